// Calendar helpers of the reporting period, and the day numbers workbooks
// store dates as.
#pragma once

#include <chrono>
#include <optional>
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

// Workbook day numbers. In the 1900 system day 1 is 1900-01-01 and day 60 the
// 1900-02-29 Excel counts although it never was, so from day 61 (1900-03-01)
// on a day is the number of days since 1899-12-30; in the 1904 system (some
// Mac workbooks) day 0 is 1904-01-01.
// The day number of a date; nothing before the system's first day.
std::optional<int> WorkbookDayOf(std::chrono::year_month_day date, bool date1904);
// The date of a day number; nothing before the system's first day and for
// the 1900 system's day 60, which is no date.
std::optional<std::chrono::year_month_day> WorkbookDateOf(int day, bool date1904);
