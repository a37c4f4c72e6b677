#!/usr/bin/python3
"""The peers of the .xlsx benchmark: the same count and sum as `vennara-cli
stat` (every non-empty cell; numbers summed, formulas by their cached
result), read with openpyxl in read-only mode or with xlrd 1.2.

usage: xlsx_peer.py openpyxl|xlrd FILE.xlsx
"""
import sys


def with_openpyxl(path):
    import openpyxl
    book = openpyxl.load_workbook(path, read_only=True, data_only=True)
    cells, total = 0, 0.0
    for sheet in book.worksheets:
        for row in sheet.iter_rows(values_only=True):
            for value in row:
                if value is None:
                    continue
                cells += 1
                if isinstance(value, (int, float)) and not isinstance(value, bool):
                    total += value
    return cells, total


def with_xlrd(path):
    import xlrd
    book = xlrd.open_workbook(path, on_demand=True)
    cells, total = 0, 0.0
    for sheet in book.sheets():
        for row in range(sheet.nrows):
            for cell in sheet.row(row):
                if cell.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
                    continue
                cells += 1
                if cell.ctype == xlrd.XL_CELL_NUMBER:
                    total += cell.value
    return cells, total


if __name__ == "__main__":
    cells, total = {"openpyxl": with_openpyxl, "xlrd": with_xlrd}[sys.argv[1]](sys.argv[2])
    print("cells=%d sum=%.6g" % (cells, total))
