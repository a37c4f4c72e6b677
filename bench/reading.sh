#!/usr/bin/env bash
# Benchmark: `vennara-cli stat` on large workbooks from every writer the
# reader meets (bench/make_inputs.sh), each file in one hyperfine run with its
# peers: FreeXL for a .xls; for a .xlsx openpyxl in read-only mode, the floor
# that only inflates the package's entries, and the reader held to one core
# (taskset -c 0, so that its read-ahead thread gains nothing); xlrd 1.2 too
# on the 200,000-row package. Each reader's peak memory is measured first.
# Ends with a table per file: median, min-max, peak memory and the ratios.
#   bench/reading.sh [BUILD_DIR]     (default build/, which must hold bin/vennara-cli)
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=../scripts/common.sh
. scripts/common.sh
vennara_install hyperfine libfreexl-dev zlib1g-dev time python3-xlrd python3-openpyxl util-linux
build=${1:-build}
work=$build/bench
results=$work/reading
mkdir -p "$results"

cmake --build "$build" --target vennara-cli
bench/make_inputs.sh "$work/writers" >/dev/null
cc -O2 -o "$work/freexl_stat" bench/freexl_stat.c -lfreexl
cc -O2 -o "$work/inflate_floor" bench/inflate_floor.c -lz

cli=$build/bin/vennara-cli
names=(libreoffice.xls gnumeric.xls xlwt.xls libreoffice.xlsx openpyxl.xlsx xlsxwriter.xlsx xlsxwriter-200000.xlsx)
for name in "${names[@]}"; do
  file=$work/writers/$name
  readers=("$cli stat $file")
  if [ "${name##*.}" = xls ]; then
    readers+=("$work/freexl_stat $file")
  else
    readers+=("taskset -c 0 $cli stat $file" "$work/inflate_floor $file"
              "/usr/bin/python3 bench/xlsx_peer.py openpyxl $file")
    [ "$name" = xlsxwriter-200000.xlsx ] && readers+=("/usr/bin/python3 bench/xlsx_peer.py xlrd $file")
  fi
  echo "== $name: $(stat -c %s "$file") bytes"
  stat -c %s "$file" >"$results/$name.size"
  : >"$results/$name.rss"
  for reader in "${readers[@]}"; do
    echo "$($reader)  <- $reader"
    /usr/bin/time -o "$results/$name.rss" -a -f "%M	$reader" $reader >/dev/null
  done
  # Every reader has just run twice: the page cache is warm.
  hyperfine -N --warmup 0 --min-runs 3 --max-runs 15 --export-json "$results/$name.json" "${readers[@]}"
done
/usr/bin/python3 bench/reading_table.py "$results" "${names[@]}"
