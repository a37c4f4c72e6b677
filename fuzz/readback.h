// What the workbook fuzz targets do with a workbook they could read: every
// stored cell of every sheet read back as text and as its kind, so that a
// store the reader left inconsistent shows.
#pragma once

#include "xls/XLSWorkbookData.h"

inline void ReadBackCells(const TXLSWorkbookData& book)
{
    for (const auto& sheet : book.Worksheets)
        sheet->ForEachCell([&sheet](int col, int row, const TCellValue& value) {
            (void)CellValueText(value);
            (void)sheet->CellKind(col, row);
        });
}
