// What the automatic row matching needs of a workbook: its sheets in order
// with their names, each sheet's extent and every cell's value as text.
//
// The workbook reader serves it; tests serve it from a table of texts.
#pragma once

#include <functional>
#include <string>
#include <string_view>

class TSheetView {
public:
    virtual ~TSheetView() = default;

    virtual int SheetCount() const = 0;
    // UTF-8 name of sheet i (0-based, workbook order).
    virtual std::string SheetName(int sheet) const = 0;
    // Columns 0..ColCount-1 and rows 0..RowCount-1 hold every stored cell of the sheet.
    virtual int ColCount(int sheet) const = 0;
    virtual int RowCount(int sheet) const = 0;
    // The cell's value as text (numbers in their general decimal form), empty for no cell.
    virtual std::string CellText(int sheet, int col, int row) const = 0;

    // Calls visit(col, row, text) for every cell of the sheet with a non-empty
    // text, in any order; number cells only when withNumbers is set. This
    // base version asks CellText for every position of the extent; a reader
    // that knows its stored cells does better.
    virtual void ForEachText(int sheet, bool withNumbers,
                             const std::function<void(int col, int row, std::string_view text)>& visit) const;
};
