#!/usr/bin/env bash
# Converts the bundled sample workbooks headless: a fresh database made from
# data/*.sql in build/demo (the real Tallorin.db is never touched), a demo
# taxpayer per statement type, then one conversion per type. Prints the XML
# files written. Run from the repository root after a build.
set -euo pipefail
bin=build/bin
demo=build/demo
rm -rf "$demo"
mkdir -p "$demo"
db="$demo/Tallorin.db"
"$bin/vennara-makedb" "$db" data/schema.sql data/reference.sql data/reference_small.sql data/reference_general.sql >/dev/null
cli=("$bin/vennara-cli" --db "$db")

convert_samples() { # type nsrsbh nsrmc workbook code=sheet...
    local type=$1 nsrsbh=$2 nsrmc=$3 book=$4
    shift 4
    "${cli[@]}" taxpayer set --nsrsbh "$nsrsbh" --nsrmc "$nsrmc" --type "$type"
    local args=()
    for pair in "$@"; do
        args+=(--statement "${pair%%=*}=$book:${pair#*=}")
    done
    "${cli[@]}" convert --period 2024-12 --out "$demo/XML" "${args[@]}"
}

convert_samples 1 91320500MA1DEM001U 苏州禾川贸易有限公司 samples/small_enterprise.xls \
    101=资产负债表 102=利润表 103=现金流量表
convert_samples 2 91320200MA1DEM002F 江苏澄远精密机械股份有限公司 samples/general_enterprise.xls \
    201=资产负债表 202=利润表 203=现金流量表 204=所有者权益变动表
