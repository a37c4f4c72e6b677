// The choices that the wizard steps hand on to each other.
//
// One process-wide period record and one process-wide statement list, both
// read and written on the user-interface thread only.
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

extern TSelSKSSQ SelSKSSQ;
extern TSelCWBBList SelCWBBList;

// Index of the first entry of SelCWBBList with exactly this code, or -1.
// The placeholder takes part: "0" gives 0.
int IndexOfSelCWBB(const std::string& code);
