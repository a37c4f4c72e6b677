// A statement's items as the wizard sees them: the labels with amounts in
// each template row, the columns they sit in, and which have no workbook
// row yet.
//
// A template row holds one item per label column whose half has value cells
// in that row; headings ("流动资产：") have none and are no items. Balance
// sheets have two halves: template columns from the right label column on
// belong to the right half, whose workbook row is rec2; everything else
// reads rec.
#pragma once

#include "db/dbbuffer.h"
#include "wizard/sheetindex.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The statement's layout in template columns 1..30; 0 where it has none.
struct TStatementShape {
    int LabelA = 0;  // the item names of the (left) half
    int LabelB = 0;  // the item names of the right half of a balance sheet
    int LineA = 0;   // the 行次 column of each half
    int LineB = 0;
    std::array<std::string, TemplateColumns> Captions;  // header captions
    std::array<bool, TemplateColumns> Values{};         // the column has value cells

    bool RightHalf(int column) const { return LabelB > 0 && column >= LabelB; }
};

TStatementShape ShapeOf(const TDBBuffer& buffer, const std::string& cwbb_dm);

// The template's column row (xh 0), -1 when it has none.
int ColumnRowOf(const TMemData& table);
// The sheet column (0-based) that the column row names for template column n, -1 when none.
int SheetColumnOf(const TMemData& table, int n);

// A workbook row number as the template holds it (rec, rec2): the decimal
// text of a whole number, else -1.
int RowNumber(const std::string& text);

// The workbook cell that value cell n (1..30) of template row `row` reads:
// the column row's letters for n and the row's rec, or rec2 in a balance
// sheet's right half; not Found when either is missing or unusable.
TCellPos MappedCell(const TMemData& table, int row, int n, const TStatementShape& shape);

// The working template's field with a half's workbook row, and with the
// label text remembered for it when the mapping was saved.
inline const char* RowField(bool right) { return right ? "rec2" : "rec"; }
inline const char* LabelField(bool right) { return right ? "rec2_label" : "rec_label"; }

struct TStatementItem {
    std::int64_t xh = 0;
    bool Right = false;  // of the right half
    std::string Line;    // the 行次 text, or xh when the statement has no such column
    std::string Name;    // as the template holds it
    std::string Row;     // the workbook row mapped now, empty when none
    int Decimals = TDBBuffer::DefaultDecimals;  // of the line's amounts
};

// Every item of the statement's working template, in template order, left
// before right within a row.
std::vector<TStatementItem> StatementItems(TDBBuffer& buffer, const std::string& cwbb_dm);

// "资产负债表：53项中3项未找到", or "" when every item has its row.
std::string UnmatchedSummary(const std::string& cwbb, const std::vector<TStatementItem>& items);

// "第3行 应收票据" for lists of items; the right half says so.
std::string ItemText(const TStatementItem& item);
