// The workbook selection step without its window: one row per statement of
// the taxpayer's type, each with a workbook and one of its sheets.
//
// Index 0 of Rows is a placeholder (code "0") that every consumer skips.
// Sheets[i] is the sheet list offered in row i: an empty item first, then
// the workbook's sheets in order.
#pragma once

#include "db/dbbuffer.h"
#include "db/remembered.h"
#include "wizard/filing.h"
#include "xls/XLSBook.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

// What the step shows after a confirm: a red message, an error box, or nothing.
// Done may come with notes: the rows and columns of saved mappings that
// moved in the chosen sheets.
struct TStepOutcome {
    enum Kind { Done, Message, Error } Kind = Done;
    std::string Text;
    std::vector<std::string> Notes;
};

class TSelectStep {
public:
    TSelCWBBList Rows;
    std::vector<std::vector<std::string>> Sheets;

    // One row per statement of cwbbData, in its order.
    void BuildRows(const TMemData& cwbbData);
    // Index of the first row with this code; 0 when none.
    int IndexOfRow(const std::string& code) const;

    // "ok" when the file became the row's workbook, "same" when it already
    // was, else the message for a workbook with a password or for a file
    // that cannot be read. The row's sheet choice stays when the workbook
    // has a sheet of that name; otherwise the proposed sheet is chosen.
    std::string ChooseFile(int row, const std::string& path);
    // The rows that may take row's workbook too: every other row, when none
    // of them has a workbook and row's has more than one sheet; else none.
    std::vector<int> RowsToShare(int row) const;
    // Gives those rows row's workbook, each with its proposed sheet.
    void ShareWorkbook(int row);
    // Chooses again the workbooks and sheets remembered per statement
    // (exists tells whether a file is still there). Answers a note per row,
    // "" for none: a file no longer there, or one that cannot be read.
    std::vector<std::string> Restore(const std::map<std::string, TRememberedWorkbook>& remembered,
                                     const std::function<bool(const std::string&)>& exists);
    // Remembers every row's workbook and sheet; a row without one is forgotten.
    void Remember(TDBConnect& connect) const;
    void PickSheet(int row, const std::string& sheet);
    // Ctrl+D: forgets the row's workbook, sheets and sheet choice.
    void ClearRow(int row);

    // "ok" when a row has a workbook and a sheet, else the message.
    std::string CheckRows() const;
    // Hands the choice on to the filing, fills the chosen statements and
    // matches rows.
    TStepOutcome Confirm(TDBBuffer& buffer, TFiling& filing);

private:
    void SetWorkbook(int row, const std::string& path, std::vector<std::string> sheets);

    TXLSBook XLS;
};

// The sheet a statement starts with: the workbook's only sheet, or the one
// sheet named like the statement (compared as item names are); "" when
// neither. sheets begins with the empty item.
std::string ProposedSheet(const std::vector<std::string>& sheets, const std::string& cwbb);

// What the user is told about saved mappings that moved in the chosen sheets.
std::string MovedRowsMessage(const std::vector<std::string>& notes);

// ""%s"不是财务报表文件。" for the path.
std::string NotAWorkbookMessage(const std::string& path);
// What the user is told of a workbook that needs a password to open.
std::string PasswordMessage(const std::string& path);
