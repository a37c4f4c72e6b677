// Calendar helpers of the reporting period.
#pragma once

#include <chrono>

// The last day of the month of the date, leap years included.
std::chrono::year_month_day LastDayOfMonth(std::chrono::year_month_day date);

// The quarter (1..4) of the month of the date.
int QuarterOfDate(std::chrono::year_month_day date);
