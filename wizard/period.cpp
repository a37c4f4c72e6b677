#include "period.h"

#include "util/dates.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

using namespace std::chrono;

namespace {

bool ReadInteger(const std::string& text, int& value)
{
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

int IntegerOf(const std::string& text)
{
    int value = 0;
    if (!ReadInteger(text, value)) {
        std::string message = "'";
        message += text;
        message += "' is not a valid integer value";
        throw std::invalid_argument(message);
    }
    return value;
}

}  // namespace

std::vector<std::string> PeriodItems(TPeriodKind kind)
{
    std::vector<std::string> items;
    for (int n = 1; n <= (kind == TPeriodKind::Monthly ? 12 : 4); ++n)
        items.push_back(std::to_string(n));
    return items;
}

std::string PeriodUnit(TPeriodKind kind)
{
    return kind == TPeriodKind::Monthly ? "月" : "季度";
}

TPeriodChoice DefaultPeriod(TPeriodKind kind, year_month_day today)
{
    int y = static_cast<int>(today.year());
    int number = kind == TPeriodKind::Monthly ? static_cast<int>(static_cast<unsigned>(today.month()))
                                              : QuarterOfDate(today);
    if (--number == 0) {
        number = kind == TPeriodKind::Monthly ? 12 : 4;
        --y;
    }
    return {std::to_string(y), std::to_string(number)};
}

std::string CheckPeriod(TPeriodKind kind, const std::string& year, const std::string& periodNo)
{
    int value = 0;
    if (!ReadInteger(year, value) || value < 2018)
        return "请正确输入年。";
    const std::vector<std::string> items = PeriodItems(kind);
    if (std::find(items.begin(), items.end(), periodNo) == items.end())
        return kind == TPeriodKind::Monthly ? "请选择月份。" : "请选择季度。";
    return "ok";
}

std::string SavePeriod(TPeriodKind kind, const std::string& yearText, const std::string& periodNo, TSelSKSSQ& period)
{
    try {
        const int number = IntegerOf(periodNo);
        const int y = IntegerOf(yearText);
        period.Kind.assign(1, kind == TPeriodKind::Monthly ? 'Y' : 'J');
        int last = kind == TPeriodKind::Monthly ? number : number * 3;
        int first = kind == TPeriodKind::Monthly ? number : last - 2;
        period.Year = yearText;
        period.PeriodNo = periodNo;
        year_month_day start{year{y}, month{static_cast<unsigned>(first)}, day{1}};
        if (!start.ok())
            throw std::invalid_argument("Invalid period");
        period.StartDate = FormatDate(start);
        period.EndDate = FormatDate(LastDayOfMonth(year{y} / month{static_cast<unsigned>(last)} / day{1}));
        return "ok";
    } catch (const std::exception& e) {
        return e.what();
    }
}
