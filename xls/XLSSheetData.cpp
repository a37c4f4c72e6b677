// Cell values: one store lookup, then the cell's kind decides the alternative
// of TCellValue; error codes become their texts. A cell's kind beyond its
// value comes from the notes of a formula's result, the storage code of a
// value typed as a date, and the workbook's date formats for numbers.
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

TXLSWorksheet::TXLSWorksheet(std::u16string name, int index, TXLSSharedStrings& strings, const TXLSCellHints* hints)
    : SheetName(std::move(name)), SheetIndex(index), Hints(hints), Store(strings)
{
}

TCellValue TXLSWorksheet::GetCellValue(int col, int row) const
{
    const std::optional<TXLSCellRef> ref = Store.FindCell(col, row);
    return ref ? ValueOf(*ref) : TCellValue{TCellNull{}};
}

TCellKind TXLSWorksheet::CellKind(int col, int row) const
{
    const std::optional<TXLSCellRef> ref = Store.FindCell(col, row);
    if (!ref)
        return TCellKind::Plain;
    const auto dateFormat = [&] { return Hints && Hints->IsDateFormat(Store.GetFormat(*ref)); };
    switch (Store.CellKind(*ref)) {
    case ckNumber:
        return Store.IsTypedDate(*ref) || dateFormat() ? TCellKind::Date : TCellKind::Plain;
    case ckString:
        return Store.IsTypedDate(*ref) ? TCellKind::Date : TCellKind::Plain;
    case ckFormulaNumber:
    case ckFormulaString:
    case ckFormulaBoolean:
    case ckFormulaError: {
        const std::uint8_t notes = Store.GetFormulaNotes(*ref);
        if ((notes & TXLSFormulaHelper::rnMissing) ||
            ((notes & TXLSFormulaHelper::rnBlank) && Hints && Hints->BlankResultsUncomputed))
            return TCellKind::UncachedFormula;
        if (notes & TXLSFormulaHelper::rnDate)
            return TCellKind::Date;
        return Store.CellKind(*ref) == ckFormulaNumber && dateFormat() ? TCellKind::Date : TCellKind::Plain;
    }
    default:
        return TCellKind::Plain;
    }
}
