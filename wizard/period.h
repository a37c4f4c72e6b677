// Rules of the reporting period step: the period list, the proposal of the
// previous period, the check and the save into the filing's period.
#pragma once

#include "wizard/filing.h"

#include <chrono>
#include <string>
#include <vector>

enum class TPeriodKind { Monthly, Quarterly };

// "1".."12" for months, "1".."4" for quarters.
std::vector<std::string> PeriodItems(TPeriodKind kind);

// The label right of the list: "月" or "季度".
std::string PeriodUnit(TPeriodKind kind);

struct TPeriodChoice {
    std::string Year;
    std::string PeriodNo;
};

// The period before the one that holds today.
TPeriodChoice DefaultPeriod(TPeriodKind kind, std::chrono::year_month_day today);

// "ok", "请正确输入年。", "请选择月份。" or "请选择季度。".
std::string CheckPeriod(TPeriodKind kind, const std::string& year, const std::string& periodNo);

// Fills the record with the kind, the texts and the period's first and last
// day; "ok" or the failure's message.
std::string SavePeriod(TPeriodKind kind, const std::string& year, const std::string& periodNo, TSelSKSSQ& period);
