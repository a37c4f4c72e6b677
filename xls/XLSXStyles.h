// The styles part. Of the styles only the number formats are read, for the
// hints on which cells show dates: the formats of the workbook's own go into
// its format table, and the number format of every cell format (cellXfs)
// decides, by the style number that cells give, whether that style shows a
// date. Fonts, fills, borders and the rest are skipped unread.
#pragma once

#include "xls/XLSWorkbookData.h"
#include "xls/XLSXPart.h"

// Fills data.Formats and data.Hints.DateFormats.
void XLSXReadStyles(TXLSZipStream& part, TXLSWorkbookData& data, const TXLSXWarning& warning);
