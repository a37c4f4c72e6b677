// A worksheet part, streamed into the sheet's cell store: each cell is
// stored when its element ends and each row's attributes when the row ends;
// nothing else of the sheet is kept, except the array-formula and data-table
// areas and the shared-formula masters that its later cells refer to.
//
// Cells without a reference follow the one before them, rows without a
// number the row before. A shared or inline string cell reads as its text
// (an inline string cell reads its is element, also when it carries a value
// beside it); a formula keeps its text, or for a dependant of a shared
// formula a reference to the master, with the result the file stored. A
// formula without a result is stored with a stand-in noted as missing. A
// date cell (t="d", an ISO 8601 text) reads as the serial number Excel
// stores for that date and time in the workbook's date system, and so does
// a formula's date result; both are noted as dates, and a text that is no
// such date is kept as the text, still noted as a date, so that nothing
// reads it as an amount. Malformed references, rows, types and shared
// string indexes fail naming the part and, where known, the cell.
#pragma once

#include "xls/XLSCellStore.h"
#include "xls/XLSSharedStrings.h"
#include "xls/XLSXPart.h"

#include <cstddef>
#include <string>

// Where a worksheet part's cells go and what they are read against.
struct TXLSXSheetTarget {
    std::string PartName; // for the messages of failures
    TXLSCellStore& Cells;
    const TXLSSharedStrings& Strings; // the shared strings, read before
    bool Date1904 = false;
};

// How many formula results the sheets read so far stored as the number 0
// (as a writer that computes nothing stores for every formula) and otherwise.
struct TXLSXFormulaResults {
    std::size_t Zero = 0;
    std::size_t Other = 0;
};

void XLSXReadWorksheet(TXLSZipStream& part, const TXLSXSheetTarget& target, const TXLSXWarning& warning,
                       TXLSXFormulaResults& results);
