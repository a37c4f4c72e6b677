#!/usr/bin/python3
"""Makes the sample workbooks, one per statement type, one sheet per statement.

    /usr/bin/python3 samples/make_samples.py

Needs python3-openpyxl, python3-xlrd and LibreOffice (libreoffice-calc-nogui)
from Debian; these make and check the samples and are not needed to build.

openpyxl writes each workbook with values and formulas; LibreOffice, run
headless, opens it, computes the formulas and saves it as .xls (BIFF8) and
.xlsx, so that both files hold the totals as formulas with their results.

Then every written file is checked as the program will see it:
- every cached formula result equals the figure computed here, and the
  balance sheets balance;
- every item name of the statement's default template (data/*.sql) is found
  in the sheet the way the automatic row matching looks for it (blanks and
  "?" removed, exact comparison, column by column, n-th occurrence), and the
  row found holds the line's figures in the template's amount columns.
"""

import os
import shutil
import sqlite3
import subprocess
import sys
import tempfile

import openpyxl
import xlrd
from openpyxl.styles import Alignment, Border, Font, Side
from openpyxl.utils import get_column_letter

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(ROOT, "data", "gen"))
from statements import (EQUITY_COMPONENTS, EQUITY_YEARS, STATEMENTS,  # noqa: E402
                        Statement, grid_rows, layout)

DATA_SQL = ["schema.sql", "reference.sql", "reference_small.sql", "reference_general.sql"]

WORKBOOKS = [
    # (file name without extension, type code, company, period texts)
    ("small_enterprise", "1", "苏州禾川贸易有限公司",
     {"balance": "2024年12月31日", "flow": "2024年12月"}),
    ("general_enterprise", "2", "江苏澄远精密机械股份有限公司",
     {"balance": "2024年12月31日", "flow": "2024年度"}),
]

# ---------------------------------------------------------------------------
# Figures. Input lines are given per statement as {line: (first amount,
# second amount)}; lines not given are 0. Totals come from the formulas of
# statements.py. A few lines are derived so that the statements agree:
# assets = liabilities + equity, retained earnings move with the net profit,
# and the cash flow ends at the balance sheet's cash.


def r2(x: float) -> float:
    return round(x + 0.0, 2)


def parse_terms(total: str) -> list[tuple[int, int]]:
    """"+1..9 +14 -19" -> [(+1, 1), ..., (+1, 9), (+1, 14), (-1, 19)]."""
    terms = []
    for term in total.split():
        sign = -1 if term[0] == "-" else 1
        body = term.lstrip("+-")
        if ".." in body:
            a, b = (int(x) for x in body.split(".."))
            terms += [(sign, n) for n in range(a, b + 1)]
        else:
            terms.append((sign, int(body)))
    return terms


def all_lines(st: Statement):
    return [line for line in st.left + st.right if line.line is not None]


def evaluate(st: Statement, inputs: dict[int, tuple]) -> dict[int, list[float]]:
    """Every line's amounts: the inputs, and the totals computed from them."""
    lines = {line.line: line for line in all_lines(st)}
    width = len(next(iter(inputs.values()))) if inputs else 2
    values: dict[int, list[float]] = {}

    def value(n: int) -> list[float]:
        if n not in values:
            line = lines[n]
            if line.total:
                sums = [0.0] * width
                for sign, m in parse_terms(line.total):
                    sums = [s + sign * v for s, v in zip(sums, value(m))]
                values[n] = [r2(s) for s in sums]
            else:
                values[n] = [r2(v) for v in inputs.get(n, (0.0,) * width)]
        return values[n]

    for n in lines:
        value(n)
    return values


def small_figures() -> dict[str, dict[int, list[float]]]:
    # 利润表 (本年累计金额, 本月金额)
    income = {
        1: (3865420.50, 352680.00), 2: (3102650.80, 284105.60),
        6: (5600.00, 490.00), 9: (1850.60, 162.30), 10: (4000.00, 350.00),
        11: (186540.20, 17820.40), 13: (24600.00, 2100.00),
        14: (245860.70, 22486.30), 16: (18420.00, 1680.00),
        18: (12380.45, 1062.50), 19: (13200.00, 1100.00),
        20: (5000.00, 0.00),
        22: (8000.00, 0.00), 23: (8000.00, 0.00),
        24: (3260.00, 500.00), 29: (260.00, 0.00),
    }
    st = statement("102")
    profit = evaluate(st, income)[30]
    income[31] = tuple(r2(p * 0.05) for p in profit)   # 小型微利企业 effective rate
    is_values = evaluate(st, income)
    net = is_values[32][0]

    # 资产负债表 (期末余额, 年初余额); cash at year end and retained earnings
    # at the start of the year balance the two dates.
    reserve_add = r2(net * 0.10)
    balance = {
        1: (0.0, 386420.15), 2: (0.0, 50000.00), 3: (0.0, 30000.00),
        4: (468905.30, 512380.60), 5: (38200.00, 45600.00), 8: (15300.00, 12800.00),
        12: (575020.40, 610240.80), 13: (12100.00, 13300.00), 14: (6950.00, 8420.00),
        17: (100000.00, 100000.00), 18: (312800.00, 286500.00), 19: (121860.70, 96420.50),
        25: (21000.00, 24000.00), 27: (12400.00, 18600.00),
        31: (150000.00, 200000.00), 32: (20000.00, 0.0), 33: (402315.20, 356780.40),
        34: (35600.00, 28500.00), 35: (46850.00, 42360.00), 36: (21306.85, 18945.32),
        39: (19800.00, 23600.00), 42: (80000.00, 100000.00),
        48: (500000.00, 500000.00), 50: (52000.00 + reserve_add, 52000.00),
        51: (0.0, 0.0),
    }
    bs = statement("101")
    v = evaluate(bs, balance)
    begin_retained = r2(v[30][1] - v[53][1])
    end_retained = r2(begin_retained + net - reserve_add)
    balance[51] = (end_retained, begin_retained)
    v = evaluate(bs, balance)
    balance[1] = (r2(v[53][0] - v[30][0]), balance[1][1])
    bs_values = evaluate(bs, balance)

    # 现金流量表 (本年累计金额, 本月金额): other operating payments close the
    # year at the balance sheet's cash; the month starts where it must.
    cash_end, cash_begin = bs_values[1]
    flows = {
        1: (4312500.00, 398640.00), 2: (15200.00, 1200.00), 3: (3420860.30, 315420.80),
        4: (386420.00, 33150.00), 5: (142680.50, 12860.40), 6: (0.0, 9860.20),
        8: (50000.00, 0.0), 9: (5000.00, 0.0), 12: (26300.00, 0.0),
        14: (150000.00, 0.0), 16: (220000.00, 50000.00), 17: (13200.00, 1100.00),
        21: (cash_begin, 0.0),
    }
    cf = statement("103")
    v = evaluate(cf, flows)
    month_begin = r2(cash_end - v[20][1])
    flows[6] = (r2(v[22][0] - cash_end), 9860.20)
    flows[21] = (cash_begin, month_begin)
    cf_values = evaluate(cf, flows)
    return {"101": bs_values, "102": is_values, "103": cf_values}


def general_figures() -> dict[str, dict[int, list[float]]]:
    # 利润表 (本期金额, 上期金额)
    income = {
        1: (68452360.80, 61325480.50), 2: (52186450.30, 47025360.20),
        3: (486320.50, 432650.80), 4: (2865420.60, 2542180.30),
        5: (4125680.40, 3862450.70), 6: (2986540.20, 2654320.60),
        7: (486250.30, 562480.90), 8: (568420.50, 645320.80), 9: (96540.20, 88650.40),
        10: (326500.00, 285000.00), 11: (186420.00, 152300.00), 12: (120000.00, 100000.00),
        15: (-35000.00, 28000.00), 16: (-186540.20, -142360.50),
        17: (-86420.00, -52300.00), 18: (12600.00, -8450.00),
        20: (52000.00, 36500.00), 21: (28650.40, 41200.00),
        31: (112500.00, 0.0),
    }
    st = statement("202")
    profit = evaluate(st, income)[22]
    income[23] = tuple(r2(p * 0.15) for p in profit)   # high-technology rate
    net = [r2(p - t) for p, t in zip(profit, income[23])]
    income[25] = tuple(net)
    shares = 20000000.00
    income[41] = tuple(round(n / shares, 2) for n in net)
    income[42] = income[41]
    is_values = evaluate(st, income)
    net_now, net_prev = is_values[24]
    oci_now, oci_prev = is_values[27]

    # 资产负债表 (期末余额, 上年年末余额)
    reserve = (r2(net_now * 0.10), r2(net_prev * 0.10))
    dividends = (1000000.00, 800000.00)
    balance = {
        1: (0.0, 8652310.45), 2: (1200000.00, 2000000.00), 4: (860000.00, 1120500.00),
        5: (12486320.60, 10952480.30), 6: (450000.00, 380000.00), 7: (1265400.00, 986300.00),
        8: (324560.80, 298740.20), 9: (9865430.25, 8754210.60), 10: (680000.00, 520000.00),
        13: (356820.40, 412650.90),
        18: (3000000.00, 3000000.00), 19: (1500000.00, 1350000.00),
        22: (18652400.50, 17986320.80), 23: (2350000.00, 1480000.00),
        26: (864000.00, 1152000.00), 27: (4236500.00, 4398700.00),
        30: (186400.00, 248500.00), 31: (325680.40, 298450.60),
        35: (5000000.00, 6000000.00), 38: (1850000.00, 1420000.00),
        39: (8965420.30, 7862150.60), 41: (1286500.00, 965400.00),
        42: (1452380.00, 1326540.00), 43: (685420.75, 596380.40),
        44: (412360.50, 386520.30), 46: (1288000.00, 1280000.00),
        47: (167245.00, 125502.00), 49: (4000000.00, 5000000.00),
        53: (586000.00, 874000.00), 55: (120000.00, 100000.00),
        56: (860000.00, 960000.00), 57: (37500.00, 0.0),
        61: (shares, shares), 65: (5600000.00, 5600000.00),
        67: (oci_now, 0.0), 69: (r2(2450000.00 + reserve[0]), 2450000.00),
        70: (0.0, 0.0),
    }
    bs = statement("201")
    v = evaluate(bs, balance)
    begin_retained = r2(v[34][1] - v[72][1])
    end_retained = r2(begin_retained + net_now - reserve[0] - dividends[0])
    balance[70] = (end_retained, begin_retained)
    v = evaluate(bs, balance)
    balance[1] = (r2(v[72][0] - v[34][0]), balance[1][1])
    bs_values = evaluate(bs, balance)

    # 现金流量表 (本期金额, 上期金额)
    cash_end, cash_begin = bs_values[1]
    flows = {
        1: (74326580.40, 66854320.10), 2: (286450.00, 215300.00), 3: (452600.00, 386200.00),
        5: (56482310.60, 50965420.80), 6: (8652480.30, 7986540.20), 7: (3562410.80, 3215680.40),
        8: (0.0, 0.0),
        11: (765000.00, 500000.00), 12: (66420.00, 52300.00), 13: (48000.00, 12000.00),
        17: (3865420.00, 2986500.00), 18: (0.0, 500000.00),
        24: (6000000.00, 7000000.00), 27: (8000000.00, 6500000.00),
        28: (r2(dividends[0] + 568420.50), r2(dividends[1] + 645320.80)),
        29: (345600.00, 345600.00), 32: (-12350.20, 8640.50),
        34: (cash_begin, 7865420.30),
    }
    cf = statement("203")
    v = evaluate(cf, flows)
    flows[8] = (r2(v[35][0] - cash_end), r2(v[35][1] - cash_begin))
    cf_values = evaluate(cf, flows)

    # 所有者权益变动表: per year the 11 component columns; the total column
    # is a formula across them in the workbook.
    components = [61, None, None, None, 65, 66, 67, 68, 69, 70]   # balance sheet lines

    def equity_year(end_col: int, net: float, oci: float, reserve: float, dividend: float):
        end = [bs_values[n][end_col] if n else 0.0 for n in components]
        change = [0.0] * 10
        change[6] += oci
        change[9] += net - reserve - dividend
        change[8] += reserve
        begin = [r2(e - c) for e, c in zip(end, change)]
        rows = {1: begin, 7: [0.0] * 10, 14: [0.0] * 10, 15: [0.0] * 10}
        rows[7][6], rows[7][9] = oci, net
        rows[14][8], rows[14][9] = reserve, -reserve
        rows[15][9] = -dividend
        return rows, end

    now_rows, now_end = equity_year(0, net_now, oci_now, reserve[0], dividends[0])
    prev_rows, prev_end = equity_year(1, net_prev, oci_prev, reserve[1], dividends[1])
    assert prev_end == now_rows[1], "last year's closing equity is this year's opening"
    eq = statement("204")
    inputs = {}
    for n in set(now_rows) | set(prev_rows):
        now = now_rows.get(n, [0.0] * 10)
        prev = prev_rows.get(n, [0.0] * 10)
        inputs[n] = tuple(now + [equity_total(now)] + prev + [equity_total(prev)])
    eq_values = evaluate(eq, inputs)
    for n, amounts in eq_values.items():   # the total columns of derived rows
        amounts[10] = equity_total(amounts[0:10])
        amounts[21] = equity_total(amounts[11:21])
    assert eq_values[24][0:10] == [r2(x) for x in now_end]
    return {"201": bs_values, "202": is_values, "203": cf_values, "204": eq_values}


def equity_total(parts: list[float]) -> float:
    """Owners' equity from its components; treasury shares (the sixth) subtract."""
    return r2(sum(parts) - 2 * parts[5])


def statement(code: str) -> Statement:
    return next(st for st in STATEMENTS if st.code == code)


# ---------------------------------------------------------------------------
# Writing


THIN = Side(style="thin")
BOX = Border(left=THIN, right=THIN, top=THIN, bottom=THIN)
MONEY = "#,##0.00;-#,##0.00"


def header_rows(st: Statement) -> list[list[str]]:
    """The sheet's column header rows; 会企04表 has three."""
    if st.code == "204":
        top, middle, bottom = ["项目", "行次"], ["", ""], ["", ""]
        for year, _ in EQUITY_YEARS:
            for i, (caption, group, _) in enumerate(EQUITY_COMPONENTS):
                top.append(year if i == 0 else "")
                first_of_group = group and EQUITY_COMPONENTS[i - 1][1] != group
                middle.append(group if first_of_group else ("" if group else caption))
                bottom.append(caption if group else "")
        return [top, middle, bottom]
    row = []
    captions = [st.left_caption, st.right_caption]
    for side, caption in zip(layout(st)["sides"], captions):
        row += [caption, "行次"] + [a.caption for a in st.amounts]
    return [row]


def write_sheet(ws, st: Statement, company: str, periods: dict, values) -> None:
    lay = layout(st)
    width = lay["width"]
    last = get_column_letter(width)
    ws.title = st.name

    ws["A1"] = st.name
    ws["A1"].font = Font(name="宋体", size=16, bold=True)
    ws["A1"].alignment = Alignment(horizontal="center")
    ws.merge_cells(f"A1:{last}1")
    ws[f"{last}2"] = st.form
    ws[f"{last}2"].alignment = Alignment(horizontal="right")
    ws["A3"] = f"编制单位：{company}"
    period = periods["balance"] if st.two_sided else periods["flow"]
    ws.cell(row=3, column=max(2, width // 2), value=period)
    ws[f"{last}3"] = "单位：元"
    ws[f"{last}3"].alignment = Alignment(horizontal="right")

    headers = header_rows(st)
    for r, captions in enumerate(headers, start=4):
        for c, caption in enumerate(captions, start=1):
            cell = ws.cell(row=r, column=c, value=caption or None)
            cell.font = Font(bold=True)
            cell.alignment = Alignment(horizontal="center", vertical="center", wrap_text=True)
            cell.border = BOX
    if st.code == "204":
        ws.merge_cells("A4:A6")
        ws.merge_cells("B4:B6")
        ws.merge_cells("C4:M4")
        ws.merge_cells("N4:X4")
        for start in (4, 15):   # 其他权益工具 over its three columns
            ws.merge_cells(start_row=5, start_column=start, end_row=5, end_column=start + 2)
        for c in list(range(3, 4)) + list(range(7, 14)) + list(range(14, 15)) + list(range(18, 25)):
            ws.merge_cells(start_row=5, start_column=c, end_row=6, end_column=c)

    first = 4 + len(headers)
    row_of = {}      # line number -> (sheet row, side)
    rows = grid_rows(st)
    for i, pair in enumerate(rows):
        for line, side in zip(pair, lay["sides"]):
            if line is not None and line.line is not None:
                row_of[line.line] = (first + i, side)
    for i, pair in enumerate(rows):
        r = first + i
        for line, side in zip(pair, lay["sides"]):
            for c in [side["item"], side["line"]] + side["amounts"]:
                ws.cell(row=r, column=c).border = BOX
            if line is None:
                continue
            item = ws.cell(row=r, column=side["item"], value=("    " if line.indent else "") + line.name)
            if line.line is None:
                item.font = Font(bold=True)
                continue
            ws.cell(row=r, column=side["line"], value=line.line).alignment = Alignment(horizontal="center")
            for k, c in enumerate(side["amounts"]):
                cell = ws.cell(row=r, column=c)
                cell.number_format = "0.00" if st.code == "202" and line.line in (41, 42) else MONEY
                if st.code == "204" and k % 11 == 10:
                    base = side["amounts"][k - 10]
                    cols = [get_column_letter(base + j) for j in range(10)]
                    cell.value = "=" + "+".join(f"{x}{r}" for x in cols[:5]) + f"-{cols[5]}{r}+" + \
                        "+".join(f"{x}{r}" for x in cols[6:])
                elif line.total:
                    cell.value = formula(parse_terms(line.total), get_column_letter(c), row_of, side)
                else:
                    cell.value = values[line.line][k]

    ws.column_dimensions["A"].width = 46 if st.code != "204" else 40
    ws.column_dimensions["B"].width = 6
    for c in range(3, width + 1):
        ws.column_dimensions[get_column_letter(c)].width = 16
    if st.two_sided:
        ws.column_dimensions[get_column_letter(lay["sides"][1]["item"])].width = 40
        ws.column_dimensions[get_column_letter(lay["sides"][1]["line"])].width = 6
    ws.freeze_panes = ws.cell(row=first, column=3)


def formula(terms, column: str, row_of: dict, side: dict) -> str:
    """A total as the sheet writes it: SUM over runs of adjacent rows."""
    out = []
    i = 0
    while i < len(terms):
        sign, n = terms[i]
        r = row_of[n][0]
        j = i
        while (j + 1 < len(terms) and terms[j + 1][0] == sign
               and row_of[terms[j + 1][1]][0] == row_of[terms[j][1]][0] + 1):
            j += 1
        end = row_of[terms[j][1]][0]
        # Amounts of another side sit in another column of the same layout.
        col = column_for(column, side, row_of[n][1])
        ref = f"SUM({col}{r}:{col}{end})" if j > i else f"{col}{r}"
        out.append(("-" if sign < 0 else ("+" if out else "")) + ref)
        i = j + 1
    return "=" + "".join(out)


def column_for(column: str, from_side: dict, to_side: dict) -> str:
    from openpyxl.utils import column_index_from_string
    k = from_side["amounts"].index(column_index_from_string(column))
    return get_column_letter(to_side["amounts"][k])


def convert(source: str, target_dir: str, fmt: str, profile: str) -> None:
    subprocess.run(["soffice", "--headless", "--norestore", "--nologo",
                    f"-env:UserInstallation=file://{profile}",
                    "--convert-to", fmt, "--outdir", target_dir, source],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


# ---------------------------------------------------------------------------
# Checking the written files as the program reads them


def load_templates() -> sqlite3.Connection:
    db = sqlite3.connect(":memory:")
    for name in DATA_SQL:
        with open(os.path.join(ROOT, "data", name), encoding="utf-8") as f:
            db.executescript(f.read())
    return db


class Sheet:
    """Cell values of one sheet, 0-based, from either file kind."""

    def __init__(self, path: str, name: str):
        if path.endswith(".xls"):
            book = xlrd.open_workbook(path)
            sh = book.sheet_by_name(name)
            self.cols, self.rows = sh.ncols, sh.nrows
            self.get = lambda c, r: sh.cell_value(r, c) if r < sh.nrows and c < sh.ncols else None
        else:
            book = openpyxl.load_workbook(path, data_only=True)
            ws = book[name]
            self.cols, self.rows = ws.max_column, ws.max_row
            self.get = lambda c, r: ws.cell(row=r + 1, column=c + 1).value

    def text(self, c: int, r: int) -> str:
        v = self.get(c, r)
        if v is None or v == "":
            return ""
        return v if isinstance(v, str) else repr(v)


def find_row(sheet: Sheet, label: str, occurrence: int) -> int:
    """The matching's search: column by column, top to bottom; 1-based row or -1."""
    t = label.replace(" ", "")
    if not t:
        return -1
    n = 0
    for c in range(sheet.cols):
        for r in range(sheet.rows):
            if sheet.text(c, r).replace(" ", "").replace("?", "") == t:
                n += 1
                if n == occurrence:
                    return r + 1
    return -1


def check_file(path: str, type_code: str, figures: dict, db: sqlite3.Connection) -> list[str]:
    problems = []
    for st in (s for s in STATEMENTS if s.type_code == type_code):
        sheet = Sheet(path, st.name)
        serach = db.execute("select serachstr from dm_cwbbmb_bt where cwbb_dm=?", (st.code,)).fetchone()[0]
        label_cols = [f"sj{int(x):02d}" for x in serach.split("$")]
        cols = ", ".join(f"sj{n:02d}, kz{n:02d}" for n in range(1, 31))
        rows = db.execute(f"select xh, {cols} from dm_cwbbmb where cwbb_dm=? and flh=1 order by xh",
                          (st.code,)).fetchall()
        letters = rows[0][1:61:2]
        seen = [{}, {}]
        for row in rows[1:]:
            xh = row[0]
            cells = {f"sj{n:02d}": row[2 * n - 1] for n in range(1, 31)}
            codes = {n: row[2 * n] for n in range(1, 31)}
            labels = []
            for k, col in enumerate(label_cols):
                text = (cells[col] or "").replace(" ", "")
                occurrence = None
                if text:
                    seen[k][text] = seen[k].get(text, 0) + 1
                    occurrence = seen[k][text]
                labels.append((text, occurrence))
            # Each item name on its own must be found, and the names of one
            # template row must sit in one sheet row.
            rows_found = {find_row(sheet, text, occurrence) for text, occurrence in labels if text}
            if -1 in rows_found or len(rows_found) != 1:
                problems.append(f"{path} {st.name}: row {xh} {labels} found in rows {sorted(rows_found)}")
                continue
            found = rows_found.pop()
            # Every amount of the row: the figure of its line.
            lay = layout(st)
            for side in lay["sides"]:
                number = cells[f"sj{side['line']:02d}"]
                for k, c in enumerate(side["amounts"]):
                    if codes[c] != "2":
                        continue
                    col = ord(letters[c - 1][-1]) - 65 + (26 if len(letters[c - 1]) == 2 else 0)
                    got = sheet.get(col, found - 1)
                    want = figures[st.code][int(number)][k]
                    if not isinstance(got, (int, float)) or abs(got - want) > 0.005:
                        problems.append(f"{path} {st.name}: line {number} amount {k + 1}: {got!r} != {want}")
    return problems


def check_balances(figures: dict) -> list[str]:
    problems = []
    for code, assets, total in (("101", 30, 53), ("201", 34, 72)):
        if code in figures and figures[code][assets] != figures[code][total]:
            problems.append(f"{code}: assets {figures[code][assets]} != {figures[code][total]}")
    return problems


def main() -> int:
    figures = {"1": small_figures(), "2": general_figures()}
    db = load_templates()
    problems = []
    with tempfile.TemporaryDirectory() as tmp:
        profile = os.path.join(tmp, "profile")
        for name, type_code, company, periods in WORKBOOKS:
            wb = openpyxl.Workbook()
            wb.remove(wb.active)
            for st in (s for s in STATEMENTS if s.type_code == type_code):
                write_sheet(wb.create_sheet(), st, company, periods, figures[type_code][st.code])
            source = os.path.join(tmp, "src", name + ".xlsx")
            os.makedirs(os.path.dirname(source), exist_ok=True)
            wb.save(source)
            out = os.path.join(tmp, "out")
            convert(source, out, "xls:MS Excel 97", profile)
            convert(source, out, "xlsx:Calc MS Excel 2007 XML", profile)
            for ext in (".xls", ".xlsx"):
                target = os.path.join(HERE, name + ext)
                shutil.copyfile(os.path.join(out, name + ext), target)
                problems += check_file(target, type_code, figures[type_code], db)
                print(f"wrote samples/{name}{ext} ({os.path.getsize(target)} bytes)")
        problems += check_balances(figures["1"]) + check_balances(figures["2"])
    for p in problems:
        print("PROBLEM:", p)
    if not problems:
        print("checked: every template item name found, every amount as computed, balance sheets balance")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
