// TSheetView over a list of worksheets: every question goes straight to the
// sheet, so nothing is cached that a new read could make stale.
#include "xls/XLSSheetView.h"

#include "util/utf.h"

#include <stdexcept>

const TXLSWorksheet& TXLSSheetView::Sheet(int sheet) const
{
    if (sheet < 0 || sheet >= SheetCount() || !Sheets[static_cast<std::size_t>(sheet)])
        throw std::out_of_range("Sheet index out of range");
    return *Sheets[static_cast<std::size_t>(sheet)];
}

int TXLSSheetView::SheetCount() const
{
    return static_cast<int>(Sheets.size());
}

std::string TXLSSheetView::SheetName(int sheet) const
{
    return Utf16ToUtf8(Sheet(sheet).Name());
}

int TXLSSheetView::ColCount(int sheet) const
{
    return Sheet(sheet).UsedRange().LastCol + 1;
}

int TXLSSheetView::RowCount(int sheet) const
{
    return Sheet(sheet).UsedRange().LastRow + 1;
}

std::string TXLSSheetView::CellText(int sheet, int col, int row) const
{
    return CellValueText(Sheet(sheet).GetCellValue(col, row));
}
