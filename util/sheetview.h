// What the automatic row matching needs of a workbook: its sheets in order
// with their names, each sheet's extent and every cell's value as text.
//
// The workbook reader serves it; tests serve it from a table of texts.
#pragma once

#include <string>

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
};
