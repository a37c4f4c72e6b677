// Calendar helpers of the reporting period.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

// The last day of the month of the date, leap years included.
std::chrono::year_month_day LastDayOfMonth(std::chrono::year_month_day date);

// The quarter (1..4) of the month of the date.
int QuarterOfDate(std::chrono::year_month_day date);

// "yyyy-MM-dd", the form in which dates travel between the steps.
std::string FormatDate(std::chrono::year_month_day date);

// A valid "yyyy-MM-dd" date; false for anything else.
bool ParseDate(std::string_view text, std::chrono::year_month_day& date);

// Today's date on the local calendar.
std::chrono::year_month_day Today();
