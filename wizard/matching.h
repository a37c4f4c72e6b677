// The automatic row matching: for every chosen statement the item names of
// the default template are looked up in the chosen sheet.
//
// A statement whose template the taxpayer has not saved gets the rows found
// written into its working template. A saved template is checked instead:
// each mapped row must still hold its item (the label text remembered when
// the mapping was saved, else the item's name); rows that no longer do are
// found again and reported as moved.
//
// Finding a label runs in passes. The exact pass compares texts without
// blanks and "?" and takes the n-th occurrence column by column, as it
// always did. Labels it does not find are compared folded (every way of
// writing spaces, punctuation, quotes and dashes alike), then bare (leading
// numbering and "加：" "减：" "其中：" dropped as well), each time also under
// the item's aliases from the reference data. A tolerant hit counts only
// when it is unambiguous: the key belongs to one item name of the statement
// and the sheet holds exactly as many such cells as the template has rows
// with that name. Balance sheets have a label column per half and each half
// gets its own row. Amount columns are found by their captions above the
// first item found; where a caption is missing the template's letters stand.
#pragma once

#include "db/dbbuffer.h"
#include "util/sheetview.h"
#include "wizard/filing.h"
#include "wizard/items.h"
#include "wizard/sheetindex.h"
#include "xls/XLSBook.h"

#include <array>
#include <string>
#include <vector>

// Index of the first sheet with exactly this name, -1 when none.
int IndexOfSheet(const TSheetView& book, const std::string& name);

// Where one template row's labels were found.
struct TRowMatch {
    TCellPos A;  // the label of column A
    TCellPos B;  // the label of column B
};

// What matching found for one statement in one sheet.
struct TStatementMatch {
    std::vector<TRowMatch> Rows;  // parallel to the search data's Items
    int LabelColA = -1;           // sheet column of most A labels found, -1 when none
    int LabelColB = -1;
    std::array<int, TemplateColumns> Columns;  // sheet column found by caption per template column, -1 none

    TStatementMatch() { Columns.fill(-1); }
};

// Finds the rows of the statement's items in sheet d, exact pass first, and
// the amount columns by caption; sets Row (A label, else B label, as the
// exact search found it or the tolerant one after it) and Matched.
TStatementMatch MatchStatement(TSerachStrRec& search, const TStatementShape& shape, const TSheetView& view, int d);

// A mapped row of a saved template that no longer holds its item.
struct TMovedRow {
    std::string cwbb_dm;
    std::string cwbb;
    TStatementItem Item;  // the item, with its row before the check
    int To = -1;          // the row it was found at, -1 when nowhere
};

// What the matching tells the user besides its result text.
struct TMatchReport {
    std::vector<TMovedRow> Moved;
    std::vector<std::string> MovedColumns;  // "资产负债表：期末余额 C列 → D列"
};

// "ok" or the failure's message (a workbook that cannot be read, for one).
// Each statement's workbook is read anew into book.
std::string MatchSheetRows(TDBBuffer& buffer, TXLSBook& book, const TFiling& filing, TMatchReport& report);

// The report's lines for the user, one per moved row or column.
std::vector<std::string> MovedLines(const TMatchReport& report);
