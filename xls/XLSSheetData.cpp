// Cell values: one store lookup, then the cell's kind decides the alternative
// of TCellValue; error codes become their texts.
#include "xls/XLSSheetData.h"

#include "util/numtext.h"
#include "util/utf.h"

std::string CellValueText(const TCellValue& value)
{
    if (const bool* b = std::get_if<bool>(&value))
        return *b ? "True" : "False";
    if (const double* d = std::get_if<double>(&value))
        return FormatGeneral(*d);
    if (const std::u16string* text = std::get_if<std::u16string>(&value))
        return Utf16ToUtf8(*text);
    return {};
}

TXLSWorksheet::TXLSWorksheet(std::u16string name, int index, TXLSSharedStrings& strings)
    : SheetName(std::move(name)), SheetIndex(index), Store(strings)
{
}

TCellValue TXLSWorksheet::GetCellValue(int col, int row) const
{
    const std::optional<TXLSCellRef> ref = Store.FindCell(col, row);
    return ref ? ValueOf(*ref) : TCellValue{TCellNull{}};
}
