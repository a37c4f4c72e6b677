#!/usr/bin/env bash
# Benchmark: `vennara-cli stat` against FreeXL on a 65,000 x 20 BIFF8 workbook
# written by python3-xlwt, timed in one hyperfine run, with each reader's peak
# memory next to the file's size.
#   bench/xls_read.sh [BUILD_DIR]     (default build/, which must hold bin/vennara-cli)
# Needs Debian's hyperfine, libfreexl-dev, python3-xlwt and /usr/bin/time.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
work=$build/bench
mkdir -p "$work"

cmake --build "$build" --target vennara-cli
[ -f "$work/rows65000.xls" ] || /usr/bin/python3 bench/make_workbook.py "$work/rows65000.xls"
cc -O2 -o "$work/freexl_stat" bench/freexl_stat.c -lfreexl

file=$work/rows65000.xls
echo "workbook: $(stat -c %s "$file") bytes"
echo "vennara-cli: $("$build/bin/vennara-cli" stat "$file")"
echo "FreeXL:      $("$work/freexl_stat" "$file")"
for reader in "$build/bin/vennara-cli stat" "$work/freexl_stat"; do
  /usr/bin/time -f "peak memory %M KiB: $reader" $reader "$file" >/dev/null
done
hyperfine --warmup 2 --runs 10 -N \
  "$build/bin/vennara-cli stat $file" \
  "$work/freexl_stat $file"
