// The workbook part: the sheet list in document order, each sheet with the
// id of the relationship that leads to its part, and of the rest what the
// values depend on: the date system (date1904) and whether the workbook asks
// to be calculated in full when opened. Defined names, views and the other
// elements of the part are skipped unread.
#pragma once

#include "xls/XLSXPart.h"

#include <string>
#include <vector>

struct TXLSXSheetEntry {
    std::u16string Name;
    std::string RelationshipId;
};

struct TXLSXWorkbookPart {
    std::vector<TXLSXSheetEntry> Sheets;
    // Serial dates count days from 1904-01-01 instead of from 1900.
    bool Date1904 = false;
    // The workbook asks to be calculated in full when opened: its writer
    // may not have computed the results it stored.
    bool FullCalcOnLoad = false;
};

TXLSXWorkbookPart XLSXReadWorkbook(TXLSZipStream& part, const TXLSXWarning& warning);
