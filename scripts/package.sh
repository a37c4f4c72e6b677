#!/usr/bin/env bash
# Makes the Debian package of build/ with CPack: build/package/vennara_VERSION_amd64.deb.
#   scripts/package.sh          builds and packages
#   scripts/package.sh --try    also installs the package on this machine
#                               (dpkg -i, as root), starts the installed desktop
#                               program under Xvfb for a screenshot
#                               (build/package/installed.png), converts the
#                               samples with the installed vennara-cli as a new
#                               user, and removes the package again
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/common.sh

vennara_install dpkg-dev
vennara_build build -DVENNARA_WERROR=ON
cpack --config build/CPackConfig.cmake -B build/package >/dev/null
deb=$(ls build/package/vennara_*_amd64.deb)
echo "$deb"
[ "${1:-}" = "--try" ] || exit 0

vennara_install xvfb xauth x11-apps imagemagick
[ "$(id -u)" -eq 0 ] || { echo "--try installs the package: run as root" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'dpkg -r vennara >/dev/null 2>&1 || true; rm -rf "$tmp"' EXIT
apt-get install -y -q "./$deb" >/dev/null

# A new user: no database of their own yet.
export HOME="$tmp/home" XDG_DATA_HOME="$tmp/home/.local/share"
mkdir -p "$HOME"
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  vennara & pid=$!
  sleep 6
  xwd -root -silent | convert xwd:- build/package/installed.png
  kill $pid' >/dev/null 2>&1
[ -f "$XDG_DATA_HOME/vennara/Tallorin.db" ] || { echo "the desktop program made no database of the user's" >&2; exit 1; }
echo "desktop program started; screenshot in build/package/installed.png"

book=$PWD/samples/small_enterprise.xls
vennara-cli --verbose taxpayer set --nsrsbh 91320500MA1DEM001U --nsrmc 苏州禾川贸易有限公司 --type 1 >/dev/null
vennara-cli --verbose convert --period 2024-12 --statement "101=$book:资产负债表" \
  --statement "102=$book:利润表" --statement "103=$book:现金流量表"
