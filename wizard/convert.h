// The conversion: every chosen statement's workbook cells fill the
// statement's XML fragment, the fragments fill the statement type's XML
// template, taxpayer and period values fill the header, and the result is
// written as one UTF-8 file named after the taxpayer and the period.
//
// Each text is filled in one pass (see fill.h): values are escaped for XML
// as they are inserted, so a name holding "&" or a cell holding "<" still
// gives a well-formed file, and a value that looks like a placeholder is
// written as it stands. A statement that had a
// sheet chosen but could not be filled is left out, and the completion
// message names it with the reason.
#pragma once

#include "db/dbbuffer.h"
#include "wizard/check.h"
#include "wizard/filing.h"
#include "wizard/fill.h"
#include "wizard/rules.h"
#include "xls/XLSBook.h"

#include <array>
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

// A statement's amounts by line (行次), in column order; none where a figure
// is missing or no number.
using TStatementAmounts = TLineAmounts;

// One statement to convert.
struct TConvertCWBB {
    std::string cwbb_dm;
    std::string cwbb;
    std::string FileName;
    std::string SheetName;
    std::string Xml;        // the fragment as loaded; empty without a sheet
    std::string FilledXml;  // the fragment being filled; empty when it contributes nothing
    std::string Skipped;    // why a statement with a sheet was left out; empty otherwise
};
using TConvertCWBBList = std::vector<TConvertCWBB>;

// What one conversion works on.
struct TCWBB {
    std::string cwbblx_dm;
    std::string cwbblx;
    std::string nsrsbh;
    std::string nsrmc;
    std::string StartDate;   // "yyyy-MM-dd"
    std::string EndDate;
    std::string ReportDate;  // the conversion's day
    std::string Xml;         // the type template as loaded
    std::string FilledXml;   // the content of the output file
    TConvertCWBBList List;
};

class TConvert {
public:
    TConvert(TDBBuffer& buffer, const TFiling& filing) : Buffer(buffer), Filing(filing) {}

    TCWBB CWBB;
    std::array<std::string, 30> ColumnLetters;  // of the statement being filled
    std::string OutFile;
    TCheckReport Report;  // what the last Prepare found

    void ClearConvert();
    // Gathers the taxpayer, the filing's period and chosen statements and
    // the output path in folder; creates the folder.
    std::string PrepareConvert(const std::string& folder, std::chrono::year_month_day today);
    // Fills the fragments and the template, checking every statement into Report.
    std::string FillTemplates();
    // Writes the filled template to OutFile.
    std::string WriteFile();
    // PrepareConvert, then FillTemplates: everything but the write.
    std::string Prepare(const std::string& folder, std::chrono::year_month_day today);
    // Prepare, then WriteFile whatever the check found; "ok" or the first message.
    std::string Convert(const std::string& folder, std::chrono::year_month_day today);

    // "财务报表转换完成。" with the file, and each statement left out with its reason.
    std::string CompletionMessage() const;

private:
    // Fills one statement's fragment; answers why it was left out, or "".
    std::string FillStatement(TConvertCWBB& statement);
    // The findings about a filled statement as a whole: unmatched items, its
    // arithmetic, its header.
    void CheckStatement(const TConvertCWBB& statement, const TStatementShape& shape, const TXLSWorksheet& sheet,
                        const std::vector<TStatementItem>& items, const TStatementAmounts& amounts);
    // The taxpayer and period values, escaped, read at the time of the fill.
    TPlaceholderValues HeaderValues() const;

    TDBBuffer& Buffer;
    const TFiling& Filing;
    TXLSBook XLS;
};

// Every occurrence of from in text replaced by to (exact, case-sensitive).
void ReplaceAll(std::string& text, const std::string& from, const std::string& to);
