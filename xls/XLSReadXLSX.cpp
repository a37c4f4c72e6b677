// The package reader's driver; see XLSReadXLSX.h.
#include "xls/XLSReadXLSX.h"

#include "xls/XLSErrors.h"
#include "xls/XLSXSharedStrings.h"
#include "xls/XLSXStyles.h"
#include "xls/XLSXWorkbook.h"
#include "xls/XLSXWorksheet.h"

TXLSReadXLSX::TXLSReadXLSX(TXLSWorkbookData& data, TXLSXWarning warning) : Data(data), Warning(std::move(warning)) {}

void TXLSReadXLSX::Read(std::span<const std::uint8_t> file) {
    Package.Open(file);
    TOPCItem& workbook = Package.Workbook();
    TOPCPackage::SingleChild(Package.Root(), "metadata/core-properties");
    TOPCItem* styles = TOPCPackage::SingleChild(workbook, "styles");
    TOPCPackage::SingleChild(workbook, "connections");
    if (styles) XLSXReadStyles(*Package.OpenPart(*styles), Data, Warning);
    if (TOPCItem* strings = TOPCPackage::SingleChild(workbook, "sharedStrings"))
        XLSXReadSharedStrings(*Package.OpenPart(*strings), Data, Warning);

    TXLSXWorkbookPart book = XLSXReadWorkbook(*Package.OpenPart(workbook), Warning);
    Data.Date1904 = book.Date1904;
    for (TXLSXSheetEntry& entry : book.Sheets) Data.AddWorksheet(std::move(entry.Name));
    TXLSXFormulaResults results;
    for (std::size_t i = 0; i < book.Sheets.size(); ++i) {
        TOPCItem* item = TOPCPackage::ChildById(workbook, book.Sheets[i].RelationshipId);
        if (item && OPCIsRelationshipType(item->Type, "chartsheet")) continue;
        if (!item) throw EXLSError("Can not find worksheet in OPC");
        if (!OPCIsRelationshipType(item->Type, "worksheet"))
            throw EXLSError("OPC Item is not of excpected type \"" + OPCRelationshipType("worksheet") + "\"");
        const TXLSXSheetTarget target{item->PartName, Data.Worksheets[i]->Cells(), Data.Strings, book.Date1904};
        XLSXReadWorksheet(*Package.OpenPart(*item), target, Warning, results);
    }
    // A workbook to be calculated on load whose every stored result is 0 was
    // written by a program that computes nothing (it stores 0 for each).
    Data.Hints.BlankResultsUncomputed = book.FullCalcOnLoad && results.Zero > 0 && results.Other == 0;
}
