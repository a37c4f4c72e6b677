#!/usr/bin/env bash
# Benchmark: `vennara-cli stat` on a 200,000 x 20 .xlsx against openpyxl in
# read-only mode, xlrd 1.2 and a floor that only inflates every entry with
# zlib, timed in one hyperfine run, with each reader's peak memory.
#   bench/xlsx_read.sh [BUILD_DIR]     (default build/, which must hold bin/vennara-cli)
# Needs Debian's hyperfine, python3-openpyxl, python3-xlrd (1.2), zlib1g-dev
# and /usr/bin/time.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
work=$build/bench
mkdir -p "$work"

cmake --build "$build" --target vennara-cli
[ -f "$work/rows200000.xlsx" ] || /usr/bin/python3 bench/make_xlsx.py "$work/rows200000.xlsx"
cc -O2 -o "$work/inflate_floor" bench/inflate_floor.c -lz

file=$work/rows200000.xlsx
cli="$build/bin/vennara-cli stat $file"
openpyxl="/usr/bin/python3 bench/xlsx_peer.py openpyxl $file"
xlrd="/usr/bin/python3 bench/xlsx_peer.py xlrd $file"
floor="$work/inflate_floor $file"
echo "workbook: $(stat -c %s "$file") bytes"
for reader in "$cli" "$openpyxl" "$xlrd" "$floor"; do
  echo "$($reader)  <- $reader"
  /usr/bin/time -f "peak memory %M KiB: $reader" $reader >/dev/null
done
hyperfine --warmup 1 --runs 3 -N "$cli" "$openpyxl" "$xlrd" "$floor"
