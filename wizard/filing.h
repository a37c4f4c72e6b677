// A filing in progress: what the wizard's steps choose and hand on to each
// other — the reporting period and, per statement, the workbook and sheet.
// The taxpayer and the working templates live in the data buffer
// (db/dbbuffer.h), which is passed beside the filing.
//
// A plain value: the desktop program's main window and each command of
// vennara-cli own one and pass it to the steps, the row matching and the
// conversion.
#pragma once

#include <string>
#include <vector>

// The chosen reporting period; every field empty until the period step runs.
struct TSelSKSSQ {
    std::string Kind;       // "Y" monthly, "J" quarterly
    std::string Year;       // four digits as typed
    std::string PeriodNo;   // month "1".."12" or quarter "1".."4"
    std::string StartDate;  // "yyyy-MM-dd"
    std::string EndDate;    // "yyyy-MM-dd"
};

// One statement row of the workbook selection. The desktop form keeps the
// row's controls itself; this record holds only the choice.
struct TSelCWBB {
    std::string cwbb_dm;    // statement code; "0" for the placeholder at index 0
    std::string cwbb;       // statement name
    std::string FileName;   // chosen workbook, full path, empty when none
    std::string SheetName;  // chosen sheet, empty when none
};

// Index 0 is a placeholder (code "0"); the statements follow in ascending code.
using TSelCWBBList = std::vector<TSelCWBB>;

struct TFiling {
    TSelSKSSQ Period;
    TSelCWBBList Statements;

    // The statement's choice, nullptr for a code not listed and for the
    // placeholder.
    const TSelCWBB* Choice(const std::string& code) const;
    // The codes of the statements with both a workbook and a sheet, in order.
    std::vector<std::string> ChosenCodes() const;
};
