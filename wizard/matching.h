// The automatic row matching: for every chosen statement whose template the
// taxpayer has not saved, the item names of the default template are looked
// up in the chosen sheet and the rows found go into the working template.
#pragma once

#include "db/dbbuffer.h"
#include "util/sheetview.h"
#include "xls/XLSBook.h"

// Index of the first sheet with exactly this name, -1 when none.
int IndexOfSheet(const TSheetView& book, const std::string& name);

// Finds the workbook row of each item of one statement in sheet d: by its A
// label, else by its B label; marks the statement as matched.
void MatchStatement(TSerachStrRec& search, const TSheetView& view, int d);

// "ok" or the failure's message (a workbook that cannot be read, for one).
// Each statement's workbook is read anew into book.
std::string MatchSheetRows(TDBBuffer& buffer, TXLSBook& book);
