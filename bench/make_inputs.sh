#!/usr/bin/env bash
# Writes the reading benchmark's workbooks, one per writer, each 65,000 rows
# x 20 columns of the same sheet (bench/make_writers.py): .xls by xlwt, and by
# LibreOffice and gnumeric converting the xlsxwriter package; .xlsx by
# xlsxwriter, openpyxl and LibreOffice; and the 200,000-row xlsxwriter
# package. Files already there are kept. Installs the writers it needs
# (as root) the way the build scripts do.
#   bench/make_inputs.sh DIR     (DIR relative to the repository's top)
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=../scripts/common.sh
. scripts/common.sh
# LibreOffice only when no soffice is there: a desktop's own Calc will do.
vennara_install python3-xlwt python3-openpyxl python3-xlsxwriter gnumeric \
  $(command -v soffice >/dev/null || echo libreoffice-calc-nogui)
dir=$1
mkdir -p "$dir"
rows=65000

write() { # OUT WRITER ROWS
  [ -f "$1" ] && return 0
  /usr/bin/python3 bench/make_writers.py "$2" "$1.part" "$3"
  mv "$1.part" "$1"
}
write "$dir/xlsxwriter.xlsx" xlsxwriter $rows
write "$dir/xlsxwriter-200000.xlsx" xlsxwriter 200000
write "$dir/openpyxl.xlsx" openpyxl $rows
write "$dir/xlwt.xls" xlwt $rows

# LibreOffice and gnumeric convert the xlsxwriter package; LibreOffice with
# a profile of its own so that it never meets a running instance.
convert() { # OUT FILTER
  [ -f "$1" ] && return 0
  local out=$dir/libreoffice
  mkdir -p "$out"
  soffice -env:UserInstallation="file://$(realpath "$dir")/lo-profile" --headless \
    --convert-to "$2" --outdir "$out" "$dir/xlsxwriter.xlsx" >/dev/null 2>&1
  mv "$out/xlsxwriter.${1##*.}" "$1"
  rmdir "$out"
}
convert "$dir/libreoffice.xls" 'xls:MS Excel 97'
convert "$dir/libreoffice.xlsx" 'xlsx:Calc MS Excel 2007 XML'
[ -f "$dir/gnumeric.xls" ] || ssconvert --export-type=Gnumeric_Excel:excel_biff8 \
  "$dir/xlsxwriter.xlsx" "$dir/gnumeric.xls" 2>/dev/null
ls -l "$dir"
