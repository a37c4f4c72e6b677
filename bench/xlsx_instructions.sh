#!/usr/bin/env bash
# Instruction count of `vennara-cli stat` on a 20,000 x 20 copy of the .xlsx
# benchmark workbook, under callgrind: stable on a loaded machine where
# timings are not, so it judges changes to the reader between timed runs of
# bench/xlsx_read.sh.
#   bench/xlsx_instructions.sh [BUILD_DIR]   (default build/; prints the total
#   and the twenty functions with the most instructions of their own)
# Needs Debian's valgrind.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
work=$build/bench
mkdir -p "$work"

cmake --build "$build" --target vennara-cli
[ -f "$work/rows20000.xlsx" ] || /usr/bin/python3 bench/make_xlsx.py "$work/rows20000.xlsx" 20000
out=$work/xlsx_instructions.callgrind
valgrind --tool=callgrind --callgrind-out-file="$out" "$build/bin/vennara-cli" stat "$work/rows20000.xlsx" 2>&1 |
  grep -E "refs|cells="
callgrind_annotate "$out" | grep -E "^ *[0-9,]+ \(" | head -21
