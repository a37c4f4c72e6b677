// Office Open XML workbooks: TXLSReadXLSX reads a package into the workbook
// data, one part after the other, each by the reader of its own file:
//
//   XLSXPackage     the ZIP archive, content types and relationship tree
//   XLSXStyles      the number formats, for the hints on dates
//   XLSXSharedStrings  the shared strings (and the string items of inline strings)
//   XLSXWorkbook    the sheet list, the date system, the calculation flag
//   XLSXWorksheet   each worksheet's cells, streamed into its cell store
//
// The styles and the shared strings come first, since cells refer to them,
// then the workbook part and the worksheets in the order of its sheet list.
// Chart sheets become sheets without cells. XLSXPart holds what the part
// readers share.
#pragma once

#include "xls/XLSWorkbookData.h"
#include "xls/XLSXPackage.h"
#include "xls/XLSXPart.h"

#include <cstdint>
#include <span>

class TXLSReadXLSX {
public:
    explicit TXLSReadXLSX(TXLSWorkbookData& data, TXLSXWarning warning = {});
    // Reads the package in file into the (cleared) workbook data; raises
    // EXLSError on any failure, leaving the data partly filled.
    void Read(std::span<const std::uint8_t> file);

private:
    TXLSWorkbookData& Data;
    TXLSXWarning Warning;
    TOPCPackage Package;
};
