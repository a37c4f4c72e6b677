#!/usr/bin/python3
"""Writes the benchmark workbook with python3-xlwt: one BIFF8 sheet of
65,000 rows x 20 columns: a text label, integers, two-decimal amounts and
general decimals, repeated over the columns.

usage: make_workbook.py OUT.xls
"""
import sys

import xlwt

book = xlwt.Workbook(encoding="utf-8")
sheet = book.add_sheet("数据")
for row in range(65000):
    cells = sheet.row(row)
    cells.write(0, "项目%d" % (row % 500))
    for col in range(1, 20):
        kind = col % 3
        if kind == 0:
            cells.write(col, row * col)
        elif kind == 1:
            cells.write(col, (row * 37 + col) / 100.0)
        else:
            cells.write(col, row / 7.0 + col)
    if row % 1000 == 0:
        sheet.flush_row_data()
book.save(sys.argv[1])
