#!/usr/bin/env bash
# Runs vennara-cli under valgrind memcheck over every workbook fixture and
# sample, and one whole conversion; fails on any memory error or leak.
set -euo pipefail
check() {
  "$VALGRIND" --quiet --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=definite,indirect \
    "$CLI" "$@" >/dev/null 2>"$tmp/err" || { [ $? -ne 99 ] || { cat "$tmp/err"; exit 1; }; }
}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for book in tests/xls/fixtures/*.xls tests/xlsx/fixtures/*.xls* tests/wizard/fixtures/*.xls* samples/*.xls*; do
  check stat "$book"
done
"$MAKEDB" "$tmp/Tallorin.db" data/schema.sql data/reference.sql data/reference_small.sql data/reference_general.sql >/dev/null
check --db "$tmp/Tallorin.db" taxpayer set --nsrsbh 91320500MEMCHECK1 --nsrmc 测试 --type 1
check --db "$tmp/Tallorin.db" convert --period 2024-12 --out "$tmp/XML" \
  --statement "101=samples/small_enterprise.xlsx:资产负债表" --statement "102=samples/small_enterprise.xls:利润表"
ls "$tmp/XML"/91320500MEMCHECK1_*.xml >/dev/null
echo "memcheck clean"
