// The workbook reader's sheets seen through TSheetView, for the row matching
// and the command-line tool: names and texts in UTF-8, extents from the cells
// actually stored.
#pragma once

#include "util/sheetview.h"
#include "xls/XLSSheetData.h"

#include <memory>
#include <vector>

class TXLSSheetView : public TSheetView {
public:
    // sheets: the book's sheet list, which must outlive the view. It is read
    // afresh on every call, so the view follows a later read of the book.
    explicit TXLSSheetView(const std::vector<std::unique_ptr<TXLSWorksheet>>& sheets) : Sheets(sheets) {}

    int SheetCount() const override;
    // Sheet positions outside 0..SheetCount()-1 raise std::out_of_range.
    std::string SheetName(int sheet) const override;
    // Last used column / row + 1; 0 for a sheet without cells.
    int ColCount(int sheet) const override;
    int RowCount(int sheet) const override;
    // CellValueText of the cell; "" for no cell and for a blank cell.
    std::string CellText(int sheet, int col, int row) const override;
    // Visits the stored cells only, and formats numbers only when asked to.
    void ForEachText(int sheet, bool withNumbers,
                     const std::function<void(int col, int row, std::string_view text)>& visit) const override;

private:
    const TXLSWorksheet& Sheet(int sheet) const;

    const std::vector<std::unique_ptr<TXLSWorksheet>>& Sheets;
};
