#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan) into build-fuzz/ and
# runs each for SECONDS (default 60), growing a working corpus seeded from
# fuzz/corpus/. A finding stops the run and is left in build-fuzz/findings/;
# once fixed, copy it into fuzz/regressions/TARGET/ so ./test.sh replays it.
#   scripts/fuzz.sh [SECONDS] [TARGET...]     targets: biff xlsx sheet xml delimited numtext decimal
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/common.sh

seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(biff xlsx sheet xml delimited numtext decimal)

vennara_install clang libclang-rt-14-dev
CC=clang CXX=clang++ vennara_build_targets build-fuzz \
  "$(printf 'fuzz-%s ' "${targets[@]}")" \
  -DVENNARA_FUZZ=ON -DVENNARA_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo

for target in "${targets[@]}"; do
  corpus=build-fuzz/corpus/$target
  findings=build-fuzz/findings/$target
  mkdir -p "$corpus" "$findings"
  echo "== fuzz-$target for ${seconds}s"
  build-fuzz/bin/fuzz-"$target" -max_total_time="$seconds" -timeout=1 -rss_limit_mb=512 \
    -artifact_prefix="$findings/" -print_final_stats=1 "$corpus" fuzz/corpus/"$target" 2>&1 |
    grep -E '^(#[0-9]+ +DONE|stat::number_of_executed_units|stat::peak_rss|==|SUMMARY|Done)|cov:' | tail -4
done
