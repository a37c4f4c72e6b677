#!/usr/bin/python3
"""Writes the reference data SQL of Tallorin.db from statements.py.

    /usr/bin/python3 data/gen/makesql.py

writes data/reference.sql (statement types and their import file templates)
and one SQL file per statement type with its statements, XML fragments,
default mapping templates, header rows, the other names of items and
column captions, the rules among the statement's lines and the lines
whose amounts have other than two decimals. The SQL files are committed; the
build reads them and needs no Python.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from statements import (ALIASES, DECIMALS, STATEMENTS, STATEMENT_TYPES,  # noqa: E402
                        Statement, column_letter, grid_rows, layout, rules)

DATA_DIR = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TYPE_FILES = {"1": "reference_small.sql", "2": "reference_general.sql"}

VALUE_CELL = "2"      # amount read from the workbook
REQUIRED_CELL = "4"   # column letters the user confirms
FIXED_CELL = "9"      # item names, line numbers, cells without amounts

HEADER_WIDTH_ITEM = 260
HEADER_WIDTH_LINE = 40
HEADER_WIDTH_AMOUNT = 110


def sql_text(value) -> str:
    if value is None:
        return "NULL"
    if isinstance(value, int):
        return str(value)
    return "'" + str(value).replace("'", "''") + "'"


def insert(table: str, row: dict) -> str:
    names = ",".join(row)
    values = ",".join(sql_text(v) for v in row.values())
    return f"INSERT INTO {table} ({names}) VALUES ({values});"


def type_template(code: str, name: str, root: str) -> str:
    """The import file of one statement type: header block, then one
    placeholder per statement, filled with the statement's fragment."""
    lines = [
        '<?xml version="1.0" encoding="UTF-8"?>',
        f"<{root}>",
        "  <cwbbHead>",
        "    <nsrsbh>[nsrsbh]</nsrsbh>",
        # The conversion escapes every value it inserts, "&" and "<" included.
        "    <nsrmc>[nsrmc]</nsrmc>",
        "    <skssqq>[ssqr]</skssqq>",
        "    <skssqz>[sszr]</skssqz>",
        "    <bsrq>[bsrq]</bsrq>",
        f"    <cwbblxDm>{code}</cwbblxDm>",
        f"    <cwbblxMc>{name}</cwbblxMc>",
        "  </cwbbHead>",
        "  <cwbbBody>",
    ]
    lines += [f"[{st.code}]" for st in STATEMENTS if st.type_code == code]
    lines += ["  </cwbbBody>", f"</{root}>"]
    return "\n".join(lines)


def line_cells(st: Statement):
    """(line number, template row xh, amount columns) of every line item."""
    lay = layout(st)
    cells = []
    for xh, pair in enumerate(grid_rows(st), start=1):
        for line, side in zip(pair, lay["sides"]):
            if line is not None and line.line is not None:
                cells.append((line.line, xh, side["amounts"]))
    return sorted(cells)


def fragment(st: Statement) -> str:
    """One row element per line item, in line-number order: the line number
    and one child per amount, each a number placeholder [xh,column]."""
    out = [f"    <{st.container}>", f"      <{st.grid}>"]
    for line, xh, columns in line_cells(st):
        out.append(f"        <{st.row}>")
        out.append(f"          <ewbhxh>{line}</ewbhxh>")
        for amount, column in zip(st.amounts, columns):
            out.append(f"          <{amount.tag}>[{xh},{column}]</{amount.tag}>")
        out.append(f"        </{st.row}>")
    out += [f"      </{st.grid}>", f"    </{st.container}>"]
    return "\n".join(out)


def template_rows(st: Statement) -> list[dict]:
    lay = layout(st)
    width = lay["width"]
    amount_columns = {c for side in lay["sides"] for c in side["amounts"]}

    column_row = {"cwbb_dm": st.code, "flh": 1, "xh": 0, "rec": None}
    for n in range(1, width + 1):
        column_row[f"sj{n:02d}"] = column_letter(n)
        column_row[f"kz{n:02d}"] = REQUIRED_CELL if n in amount_columns else None
    rows = [column_row]

    for xh, pair in enumerate(grid_rows(st), start=1):
        cells = {}
        for line, side in zip(pair, lay["sides"]):
            item = line.name if line else None
            number = str(line.line) if line and line.line is not None else None
            cells[side["item"]] = (item, FIXED_CELL)
            cells[side["line"]] = (number, FIXED_CELL)
            code = VALUE_CELL if number else FIXED_CELL
            for column in side["amounts"]:
                cells[column] = (None, code)
        row = {"cwbb_dm": st.code, "flh": 1, "xh": xh, "rec": None}
        for n in range(1, width + 1):
            text, code = cells[n]
            row[f"sj{n:02d}"] = text
            row[f"kz{n:02d}"] = code
        rows.append(row)
    return rows


def header_row(st: Statement) -> dict:
    lay = layout(st)
    captions = [st.left_caption, st.right_caption]
    row = {"cwbb_dm": st.code, "flh": 1, "xh": 1, "rec": None}
    for side, caption in zip(lay["sides"], captions):
        row[f"bt{side['item']:02d}"] = f"{caption}$L${HEADER_WIDTH_ITEM}"
        row[f"bt{side['line']:02d}"] = f"行次$C${HEADER_WIDTH_LINE}"
        for amount, column in zip(st.amounts, side["amounts"]):
            row[f"bt{column:02d}"] = f"{amount.caption}$R${HEADER_WIDTH_AMOUNT}"
    row = {k: row[k] for k in ["cwbb_dm", "flh", "xh", "rec"] +
           sorted(k for k in row if k.startswith("bt"))}
    row["serachstr"] = "$".join(str(side["item"]) for side in lay["sides"])
    return row


def alias_rows(st: Statement) -> list[dict]:
    """One row per other name, in the order ALIASES lists them."""
    return [{"cwbb_dm": st.code, "mc": name, "bm": alias}
            for name, aliases in ALIASES.get(st.code, {}).items() for alias in aliases]


def rule_rows(st: Statement) -> list[dict]:
    """One row per rule: the total's line number, its expression over line
    numbers of the statement and a short description."""
    return [{"cwbb_dm": st.code, "hc": str(line), "gs": expression, "sm": name}
            for line, expression, name in rules(st)]


def decimal_rows(st: Statement) -> list[dict]:
    """One row per line whose amounts have other than two decimals."""
    return [{"cwbb_dm": st.code, "hc": str(line), "xsws": decimals}
            for line, decimals in sorted(DECIMALS.get(st.code, {}).items())]


def write(path: str, parts: list[str]) -> None:
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(parts) + "\n")
    print("wrote", os.path.relpath(path))


def main() -> None:
    generated = "-- Generated by data/gen/makesql.py from data/gen/statements.py; edit those and rerun."
    parts = ["-- Statement types, each with the XML template of its import file.",
             generated, ""]
    for code, name, root in STATEMENT_TYPES:
        parts.append(insert("dm_cwbblx", {"cwbblx_dm": code, "cwbblx": name,
                                          "pellor_cwbblx_dm": None, "tessik_cwbblx_dm": None,
                                          "xml": type_template(code, name, root)}))
        parts.append("")
    write(os.path.join(DATA_DIR, "reference.sql"), parts)

    for type_code, type_name, _ in STATEMENT_TYPES:
        parts = [f"-- {type_name}: statements with their XML fragments, default mapping",
                 "-- templates (xh 0: workbook column letters; cell codes: 2 amount from the",
                 "-- workbook, 4 column to confirm, 9 fixed text), header rows, other names",
                 "-- of items and column captions, and the rules among the lines that the",
                 "-- conversion checks (line number, expression over line numbers, name),",
                 "-- and the lines whose amounts have other than two decimals.",
                 generated]
        for st in (s for s in STATEMENTS if s.type_code == type_code):
            parts += ["", f"-- {st.code} {st.name} ({st.form})"]
            parts.append(insert("dm_cwbb", {"cwbb_dm": st.code, "cwbb": st.name,
                                            "cwbblx_dm": st.type_code,
                                            "pellor_cwbb_dm": None, "tessik_cwbb_dm": None,
                                            "xml": fragment(st)}))
            parts.append(insert("dm_cwbbmb_bt", header_row(st)))
            parts += [insert("dm_cwbbmb", row) for row in template_rows(st)]
            parts += [insert("dm_cwbb_bm", row) for row in alias_rows(st)]
            parts += [insert("dm_cwbb_gs", row) for row in rule_rows(st)]
            parts += [insert("dm_cwbb_jd", row) for row in decimal_rows(st)]
        write(os.path.join(DATA_DIR, TYPE_FILES[type_code]), parts)


if __name__ == "__main__":
    main()
