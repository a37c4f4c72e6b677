#!/usr/bin/env bash
# Benchmark: matching the balance sheet's lines against a 60,000 x 12 sheet,
# the label index against the plain search of every label.
#   bench/matching.sh [BUILD_DIR]     (default build/)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake --build "$build" --target vennara-bench-matching >/dev/null
"$build/bin/vennara-bench-matching"
