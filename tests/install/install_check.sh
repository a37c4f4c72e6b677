#!/usr/bin/env bash
# Installs the build into a throwaway prefix (a folder with a Chinese name)
# and checks what a first-time user of the installed program meets: the
# shipped database in share/vennara and none beside the programs, the menu
# entry and icon when the desktop program is built, the user's own database
# made on first start and named by --verbose, a conversion written beside
# it, and the taxpayer kept when the program is installed again.
#   install_check.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1 source=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
prefix="$tmp/安装 目录/usr"
fail() { echo "install_check: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null
[ -f "$prefix/share/vennara/Tallorin.db" ] || fail "no shipped database in share/vennara"
[ ! -e "$prefix/bin/Tallorin.db" ] || fail "a database beside the installed programs"
if [ -x "$prefix/bin/vennara" ]; then
  [ -f "$prefix/share/applications/vennara.desktop" ] || fail "no menu entry"
  [ -f "$prefix/share/icons/hicolor/scalable/apps/vennara.svg" ] || fail "no icon"
  if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$prefix/share/applications/vennara.desktop" || fail "menu entry not valid"
  fi
fi

export HOME="$tmp/home" XDG_DATA_HOME="$tmp/home/数据"
own="$XDG_DATA_HOME/vennara"
cli=("$prefix/bin/vennara-cli")
"${cli[@]}" --verbose taxpayer set --nsrsbh 91320500MA1DEM001U --nsrmc 苏州禾川贸易有限公司 --type 1 2>"$tmp/err" >/dev/null
grep -qxF "数据库：$own/Tallorin.db（用户数据文件夹）" "$tmp/err" || fail "--verbose said: $(cat "$tmp/err")"

book="$source/samples/small_enterprise.xls"
"${cli[@]}" convert --period 2024-12 --report-date 2025-01-15 --statement "101=$book:资产负债表" \
  --statement "102=$book:利润表" --statement "103=$book:现金流量表" >"$tmp/out" 2>/dev/null
[ "$(cat "$tmp/out")" = "$own/XML/91320500MA1DEM001U_20241201_20241231_20250115.xml" ] \
  || fail "convert wrote $(cat "$tmp/out")"
[ -s "$(cat "$tmp/out")" ] || fail "no XML file"

cmake --install "$build" --prefix "$prefix" >/dev/null
"${cli[@]}" taxpayer | grep -qxF "nsrmc=苏州禾川贸易有限公司" || fail "the taxpayer was lost by installing again"
echo "installed programs: the user's database made, converted, kept"
