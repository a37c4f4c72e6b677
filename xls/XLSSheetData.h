// Worksheets and the values of their cells.
//
// A TXLSWorksheet is one worksheet of a workbook: its name, its position in
// the workbook's sheet list and its cell store, which the readers fill.
// GetCellValue is how the rest of the system reads a cell: it never evaluates
// a formula (a formula answers with the result the file stored) and never
// changes the store. Errors answer with their text, so "#N/A" as an error and
// as a text cannot be told apart. CellKind tells what the value alone does
// not: that a number is shown as a date, or that a formula's result was
// never computed (its value is then a stand-in, 0 or an empty text).
#pragma once

#include "xls/XLSCellStore.h"
#include "xls/XLSSharedStrings.h"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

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

// What a cell's value alone does not tell.
enum class TCellKind { Plain, Date, UncachedFormula };

// What a workbook tells about its cells beyond their values; the readers
// fill it. DateFormats says, by the cell store's format index, which
// formats show a number as a date or a time. BlankResultsUncomputed says
// that the blank results of the workbook's formulas stand for results never
// computed: for a binary workbook the "empty text" result, set when every
// formula of the workbook has one and no recalculation engine is named; for
// a package the number 0, set when every stored result is 0 and the
// workbook asks to be calculated in full on load (the files of writers that
// compute nothing).
struct TXLSCellHints {
    std::vector<bool> DateFormats;
    bool BlankResultsUncomputed = false;

    bool IsDateFormat(std::uint16_t format) const { return format < DateFormats.size() && DateFormats[format]; }
    void Clear()
    {
        DateFormats.clear();
        BlankResultsUncomputed = false;
    }
};

class TXLSWorksheet {
public:
    // strings: the workbook's shared string table, which outlives the sheet;
    // hints: the workbook's, which outlive it too (none: no cell is a date).
    TXLSWorksheet(std::u16string name, int index, TXLSSharedStrings& strings, const TXLSCellHints* hints = nullptr);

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
    // Zero-based like GetCellValue; Plain for a position without a cell.
    // UncachedFormula for a formula whose file holds no result for it;
    // Date for a number or a formula's number shown in a date or time
    // format, and for a value (number or text) the file typed as a date.
    TCellKind CellKind(int col, int row) const;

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
    const TXLSCellHints* Hints;
    TXLSCellStore Store;
};
