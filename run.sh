#!/usr/bin/env bash
# Installs what is missing, builds into build/ and starts the application.
#   ./run.sh --demo   converts the bundled samples headless instead
set -euo pipefail
cd "$(dirname "$0")"
. scripts/common.sh

vennara_install
vennara_build build
if [ "${1:-}" = "--demo" ]; then
  exec scripts/demo.sh
fi
if [ -x build/bin/vennara ]; then
  exec build/bin/vennara "$@"
fi
echo "The desktop application is not built yet; the libraries and tests are in build/."
