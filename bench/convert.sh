#!/usr/bin/env bash
# Benchmark: `vennara-cli convert` of the samples of both statement types,
# end to end (process start, database, workbook reads, matching, XML),
# timed with hyperfine, with each run's peak memory.
#   bench/convert.sh [BUILD_DIR]      (default build/)
# Needs Debian's hyperfine and /usr/bin/time.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
work=$build/bench/convert
rm -rf "$work"
mkdir -p "$work"
cmake --build "$build" --target vennara-cli vennara-makedb >/dev/null

cli=$build/bin/vennara-cli
commands=()
for type in 1 2; do
  db=$work/type$type.db
  "$build/bin/vennara-makedb" "$db" data/schema.sql data/reference.sql data/reference_small.sql \
    data/reference_general.sql >/dev/null
  "$cli" --db "$db" taxpayer set --nsrsbh 91320500MA1BENCH$type --nsrmc 基准 --type "$type"
  if [ "$type" = 1 ]; then
    book=samples/small_enterprise.xls
    pairs="101=资产负债表 102=利润表 103=现金流量表"
  else
    book=samples/general_enterprise.xls
    pairs="201=资产负债表 202=利润表 203=现金流量表 204=所有者权益变动表"
  fi
  command="$cli --db $db convert --period 2024-12 --out $work/XML"
  for pair in $pairs; do
    command+=" --statement ${pair%%=*}=$book:${pair#*=}"
  done
  commands+=("$command")
  /usr/bin/time -f "type $type: peak memory %M KiB" $command >/dev/null
done
hyperfine --warmup 3 --runs 30 -N "${commands[@]}"
