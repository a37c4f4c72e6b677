#!/usr/bin/env bash
# Benchmark: reading large workbooks, both formats in one hyperfine run.
# `vennara-cli stat` on the 65,000 x 20 BIFF8 workbook next to FreeXL, and on
# the 200,000 x 20 .xlsx next to openpyxl read-only, xlrd 1.2 and the floor
# that only inflates the package's entries; each reader's peak memory first.
# Fast commands are run 30 times, slow ones at least 3 times.
#   bench/reading.sh [BUILD_DIR]     (default build/, which must hold bin/vennara-cli)
# Needs what bench/xls_read.sh and bench/xlsx_read.sh need.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
work=$build/bench
mkdir -p "$work"

cmake --build "$build" --target vennara-cli
[ -f "$work/rows65000.xls" ] || /usr/bin/python3 bench/make_workbook.py "$work/rows65000.xls"
[ -f "$work/rows200000.xlsx" ] || /usr/bin/python3 bench/make_xlsx.py "$work/rows200000.xlsx"
cc -O2 -o "$work/freexl_stat" bench/freexl_stat.c -lfreexl
cc -O2 -o "$work/inflate_floor" bench/inflate_floor.c -lz

xls=$work/rows65000.xls
xlsx=$work/rows200000.xlsx
readers=(
  "$build/bin/vennara-cli stat $xls"
  "$work/freexl_stat $xls"
  "$build/bin/vennara-cli stat $xlsx"
  "/usr/bin/python3 bench/xlsx_peer.py openpyxl $xlsx"
  "/usr/bin/python3 bench/xlsx_peer.py xlrd $xlsx"
  "$work/inflate_floor $xlsx"
)
echo ".xls:  $(stat -c %s "$xls") bytes"
echo ".xlsx: $(stat -c %s "$xlsx") bytes"
for reader in "${readers[@]}"; do
  echo "$($reader)  <- $reader"
  /usr/bin/time -f "peak memory %M KiB: $reader" $reader >/dev/null
done
hyperfine -N --warmup 1 --min-runs 3 --max-runs 30 "${readers[@]}"
