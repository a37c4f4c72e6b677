#!/usr/bin/env bash
# Installs what is missing, builds into build/ and runs every test.
#   ./test.sh             normal build, warnings as errors
#   ./test.sh --sanitize  also builds build-asan/ with ASan+UBSan and runs its tests
set -euo pipefail
cd "$(dirname "$0")"
. scripts/common.sh

vennara_install
vennara_build build -DVENNARA_WERROR=ON
ctest --test-dir build --output-on-failure -j"$(nproc)"

if [ "${1:-}" = "--sanitize" ]; then
  vennara_build build-asan -DVENNARA_WERROR=ON -DVENNARA_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
  ctest --test-dir build-asan --output-on-failure -j"$(nproc)"
fi
