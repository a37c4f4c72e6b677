#include "dates.h"

using namespace std::chrono;

year_month_day LastDayOfMonth(year_month_day date)
{
    return year_month_day{year_month_day_last{date.year(), month_day_last{date.month()}}};
}

int QuarterOfDate(year_month_day date)
{
    return (static_cast<int>(static_cast<unsigned>(date.month())) - 1) / 3 + 1;
}
