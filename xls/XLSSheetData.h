// Worksheets and the values of their cells.
//
// A TXLSWorksheet is one worksheet of a workbook: its name, its position in
// the workbook's sheet list and its cell store, which the readers fill.
// GetCellValue is how the rest of the system reads a cell: it never evaluates
// a formula (a formula answers with the result the file stored) and never
// changes the store. Errors answer with their text, so "#N/A" as an error and
// as a text cannot be told apart.
#pragma once

#include "xls/XLSCellStore.h"
#include "xls/XLSSharedStrings.h"

#include <string>
#include <variant>

enum TExcelVersion {
    xvNone,
    xvExcelUnknown,
    xvExcel21,
    xvExcel30,
    xvExcel40,
    xvExcel50,
    xvExcel97,
    xvExcel2007,
};

struct TCellNull {
    bool operator==(const TCellNull&) const = default;
};
struct TCellEmpty {
    bool operator==(const TCellEmpty&) const = default;
};
// Null: no cell; Empty: a formatted cell without a value; then boolean,
// number and text (texts, text results of formulas and error texts).
using TCellValue = std::variant<TCellNull, TCellEmpty, bool, double, std::u16string>;

// The value as the conversion writes it, in UTF-8: numbers in the general
// decimal form, booleans "True" / "False", texts as they are, "" for Null and
// Empty.
std::string CellValueText(const TCellValue& value);

class TXLSWorksheet {
public:
    // strings: the workbook's shared string table, which outlives the sheet.
    TXLSWorksheet(std::u16string name, int index, TXLSSharedStrings& strings);

    const std::u16string& Name() const { return SheetName; }
    void SetName(std::u16string name) { SheetName = std::move(name); }
    int Index() const { return SheetIndex; }
    void SetIndex(int index) { SheetIndex = index; }

    TXLSCellStore& Cells() { return Store; }
    const TXLSCellStore& Cells() const { return Store; }

    // Null for any position without a cell, including negative and too large
    // ones. "Index out of range" from a text cell whose index lies outside
    // the shared string table.
    TCellValue GetCellValue(int col, int row) const;

    // Calls visit(int col, int row, const TCellValue& value) for every
    // stored cell, rows ascending and columns ascending within a row.
    template <class TVisit>
    void ForEachCell(TVisit&& visit)
    {
        Store.ForEachCellRef([&](int col, int row, const TXLSCellRef& ref) { visit(col, row, ValueOf(ref)); });
    }
    // Last column and row holding a cell, -1 when none.
    TXLSUsedRange UsedRange() const { return Store.UsedRange(); }

private:
    TCellValue ValueOf(const TXLSCellRef& ref) const
    {
        switch (Store.CellKind(ref)) {
        case ckBlank: return TCellEmpty{};
        case ckBoolean: return Store.GetBoolean(ref);
        case ckError: return XLSErrorText(Store.GetError(ref));
        case ckString: return Store.GetText(ref);
        case ckNumber: return Store.GetNumber(ref);
        case ckFormulaNumber: return Store.GetFormulaNumber(ref);
        case ckFormulaString: return Store.GetFormulaText(ref);
        case ckFormulaBoolean: return Store.GetFormulaBoolean(ref);
        case ckFormulaError: return XLSErrorText(Store.GetFormulaError(ref));
        default: return TCellNull{};
        }
    }

    std::u16string SheetName;
    int SheetIndex;
    TXLSCellStore Store;
};
