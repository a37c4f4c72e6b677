#!/usr/bin/python3
"""Writes one benchmark workbook with a Python writer from Debian's packages,
the same sheet for each: ROWS rows x 20 columns of a label repeated every
500 rows and a text unique to its row (both shared strings), integers,
two-decimal amounts and general decimals over columns C to S, and a formula
column T = C + D. xlsxwriter stores the formula's result; xlwt and openpyxl
cannot and leave it to be computed.

usage: make_writers.py xlwt|openpyxl|xlsxwriter OUT ROWS
"""
import sys


def row_values(row):
    """The 20 values of a row; the last is the formula's result."""
    values = ["项目%d" % (row % 500), "第%d行的说明" % row]
    for col in range(2, 19):
        kind = col % 3
        values.append(row * col if kind == 0 else (row * 37 + col) / 100.0 if kind == 1 else row / 7.0 + col)
    values.append(values[2] + values[3])
    return values


def formula(row):
    return "C%d+D%d" % (row + 1, row + 1)


def with_xlwt(path, rows):
    import xlwt
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("数据")
    for row in range(rows):
        cells = sheet.row(row)
        values = row_values(row)
        for col, value in enumerate(values[:19]):
            cells.write(col, value)
        cells.write(19, xlwt.Formula(formula(row)))
        if row % 1000 == 0:
            sheet.flush_row_data()
    book.save(path)


def with_openpyxl(path, rows):
    import openpyxl
    book = openpyxl.Workbook(write_only=True)
    sheet = book.create_sheet("数据")
    for row in range(rows):
        sheet.append(row_values(row)[:19] + ["=" + formula(row)])
    book.save(path)


def with_xlsxwriter(path, rows):
    import xlsxwriter
    book = xlsxwriter.Workbook(path)
    sheet = book.add_worksheet("数据")
    for row in range(rows):
        values = row_values(row)
        sheet.write_row(row, 0, values[:19])
        sheet.write_formula(row, 19, "=" + formula(row), None, values[19])
    book.close()


if __name__ == "__main__":
    writer, out, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
    {"xlwt": with_xlwt, "openpyxl": with_openpyxl, "xlsxwriter": with_xlsxwriter}[writer](out, count)
