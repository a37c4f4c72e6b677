#include "dates.h"

#include <charconv>
#include <cstdio>
#include <ctime>

using namespace std::chrono;

year_month_day LastDayOfMonth(year_month_day date)
{
    return year_month_day{year_month_day_last{date.year(), month_day_last{date.month()}}};
}

int QuarterOfDate(year_month_day date)
{
    return (static_cast<int>(static_cast<unsigned>(date.month())) - 1) / 3 + 1;
}

std::string FormatDate(year_month_day date)
{
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

bool ParseDate(std::string_view text, year_month_day& date)
{
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return false;
    int parts[3] = {};
    const std::string_view fields[3] = {text.substr(0, 4), text.substr(5, 2), text.substr(8, 2)};
    for (int i = 0; i < 3; ++i) {
        auto [end, ec] = std::from_chars(fields[i].data(), fields[i].data() + fields[i].size(), parts[i]);
        if (ec != std::errc() || end != fields[i].data() + fields[i].size())
            return false;
    }
    year_month_day parsed{year{parts[0]}, month{static_cast<unsigned>(parts[1])}, day{static_cast<unsigned>(parts[2])}};
    if (!parsed.ok())
        return false;
    date = parsed;
    return true;
}

year_month_day Today()
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    return year{local.tm_year + 1900} / month{static_cast<unsigned>(local.tm_mon + 1)} /
           day{static_cast<unsigned>(local.tm_mday)};
}

std::optional<int> WorkbookDayOf(std::chrono::year_month_day date, bool date1904)
{
    using namespace std::chrono;
    if (date1904) {
        const int day = (sys_days(date) - sys_days(1904y / January / 1)).count();
        return day >= 0 ? std::optional<int>(day) : std::nullopt;
    }
    int day = (sys_days(date) - sys_days(1899y / December / 30)).count();
    if (day < 61)
        --day;
    return day >= 1 ? std::optional<int>(day) : std::nullopt;
}

std::optional<std::chrono::year_month_day> WorkbookDateOf(int day, bool date1904)
{
    using namespace std::chrono;
    if (date1904)
        return day >= 0 ? std::optional<year_month_day>(sys_days(1904y / January / 1) + days(day)) : std::nullopt;
    if (day < 1 || day == 60)
        return std::nullopt;
    return year_month_day(sys_days(1899y / December / 30) + days(day < 60 ? day + 1 : day));
}
