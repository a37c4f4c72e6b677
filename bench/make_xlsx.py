#!/usr/bin/python3
"""Writes the .xlsx benchmark workbook: one sheet of 200,000 rows x 20
columns: a label repeated every 500 rows and a unique text (both shared
strings), integers, two-decimal amounts and general decimals, and a formula
column with its cached result. The parts are written as SpreadsheetML
directly (openpyxl cannot store cached formula results) into a deflated
package with Python's zipfile.

usage: make_xlsx.py OUT.xlsx [ROWS]
"""
import sys
import zipfile

ROWS = int(sys.argv[2]) if len(sys.argv) > 2 else 200000
COLS = "ABCDEFGHIJKLMNOPQRST"

CONTENT_TYPES = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">
<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>
<Default Extension="xml" ContentType="application/xml"/>
<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>
<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>
<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>
<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>
</Types>"""
ROOT_RELS = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>
</Relationships>"""
WORKBOOK_RELS = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>
<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>
<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>
</Relationships>"""
WORKBOOK = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">
<sheets><sheet name="数据" sheetId="1" r:id="rId1"/></sheets></workbook>"""
STYLES = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
<fonts count="1"><font><sz val="11"/><name val="Calibri"/></font></fonts>
<fills count="1"><fill><patternFill patternType="none"/></fill></fills>
<borders count="1"><border/></borders>
<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>
<cellXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/></cellXfs>
<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>
</styleSheet>"""


def strings():
    items = ["项目%d" % i for i in range(500)] + ["第%d行的说明" % r for r in range(ROWS)]
    return ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
            '<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="%d" uniqueCount="%d">'
            % (2 * ROWS, len(items)) + "".join("<si><t>%s</t></si>" % s for s in items) + "</sst>")


def sheet_rows():
    yield ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
           '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
           '<dimension ref="A1:T%d"/><sheetData>' % ROWS)
    for row in range(ROWS):
        r = row + 1
        cells = ['<c r="A%d" t="s"><v>%d</v></c>' % (r, row % 500),
                 '<c r="B%d" t="s"><v>%d</v></c>' % (r, 500 + row)]
        values = []
        for col in range(2, 19):
            kind = col % 3
            value = row * col if kind == 0 else (row * 37 + col) / 100.0 if kind == 1 else row / 7.0 + col
            values.append(value)
            cells.append('<c r="%s%d"><v>%r</v></c>' % (COLS[col], r, value))
        cells.append('<c r="T%d"><f>C%d+D%d</f><v>%r</v></c>' % (r, r, r, values[0] + values[1]))
        yield '<row r="%d">%s</row>' % (r, "".join(cells))
    yield "</sheetData></worksheet>"


def main():
    with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED, compresslevel=6) as z:
        z.writestr("[Content_Types].xml", CONTENT_TYPES)
        z.writestr("_rels/.rels", ROOT_RELS)
        z.writestr("xl/_rels/workbook.xml.rels", WORKBOOK_RELS)
        z.writestr("xl/workbook.xml", WORKBOOK)
        z.writestr("xl/styles.xml", STYLES)
        z.writestr("xl/sharedStrings.xml", strings())
        with z.open("xl/worksheets/sheet1.xml", "w", force_zip64=False) as part:
            chunk = []
            for text in sheet_rows():
                chunk.append(text)
                if len(chunk) == 1000:
                    part.write("".join(chunk).encode("utf-8"))
                    chunk = []
            part.write("".join(chunk).encode("utf-8"))


if __name__ == "__main__":
    main()
