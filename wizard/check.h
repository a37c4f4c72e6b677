// The check of a conversion before its file is written.
//
// Every finding names the statement and, where it has one, the line, the
// item and the workbook cell, and says in Chinese what is wrong. Problems
// are figures that would be wrong in the file (a text or error in an amount
// cell, a sheet that is not the statement); the file is written with them
// only when the user insists. Warnings are what may well be right but
// should be looked at (an item not found, a sum that does not add up, a
// header in 万元 or of another period).
#pragma once

#include "util/sheetview.h"
#include "wizard/items.h"
#include "xls/XLSSheetData.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

enum class TSeverity { Warning, Problem };

struct TFinding {
    TSeverity Severity = TSeverity::Problem;
    std::string cwbb;     // the statement's name
    std::string Line;     // 行次, empty for the statement as a whole
    std::string Item;     // the item's name, empty with Line
    std::string Cell;     // the workbook cell ("C12"), empty when none
    std::string Message;
};

struct TCheckReport {
    std::vector<TFinding> Findings;

    bool HasProblems() const;
    bool HasWarnings() const;
};

// "资产负债表 第3行 应收票据 C12：单元格是错误值“#REF!”，不是金额"
std::string FindingText(const TFinding& finding);

// The question before writing a file with findings (at most 15 listed, then
// the count): with problems the user must insist, with warnings only the
// user confirms. Its default answer is the second ("否") with problems.
std::string CheckQuestion(const TCheckReport& report);

// An amount cell as the file will take it.
struct TAmountCell {
    std::string Value;                   // for a value placeholder: the text as it stands
    std::string Number;                  // for a number placeholder; empty for "0"
    std::optional<std::string> Problem;  // why the cell is no amount
    std::optional<std::string> Warning;  // an amount with more decimals than the element
    std::string Display;                 // what a problem cell shows if not Value: its date, "（公式未计算）"

    // What the mapping editor shows for the cell: the number, or for a
    // problem the cell as it stands (a date as a date, "（公式未计算）" for a
    // formula without a result).
    std::string Shown() const;
};

// Reads a mapped amount cell: numbers rounded to the line's decimals,
// formatted number texts read as the accountant meant them, anything else a
// problem. A date cell is named by its day, counted in the workbook's date
// system (date1904: the 1904 system of some Mac workbooks).
TAmountCell ReadAmountCell(const TCellValue& value, TCellKind kind, int decimals = TDBBuffer::DefaultDecimals,
                           bool date1904 = false);

// What value cell n (1..30) of template row `row` will write, read from the
// sheet now; nothing when the cell has no workbook row or column.
std::optional<TAmountCell> PreviewAmount(const TMemData& table, int row, int n, const TStatementShape& shape,
                                         const TXLSWorksheet& sheet, int decimals, bool date1904);

// "C12" for zero-based column 2, one-based row 12.
std::string CellName(int col, int row);

// The sheet's header (rows 1 to lastRow, all columns): a unit other than 元,
// and dates or periods that do not overlap [start, end], as warnings.
std::vector<std::string> HeaderWarnings(const TSheetView& view, int sheet, int lastRow,
                                        std::chrono::year_month_day start, std::chrono::year_month_day end);

// The statement's items without a row, as warnings; most of them missing
// means the sheet is not this statement at all, a problem.
std::vector<TFinding> UnmatchedFindings(const std::string& cwbb, const std::string& sheet,
                                        const std::vector<TStatementItem>& items);
