// The period step's rules (list, proposal, check, the stored period) and the filing that holds the choices.
#include "wizard/period.h"

#include "wizard/filing.h"

#include <gtest/gtest.h>

using namespace std::chrono;

TEST(Period, ListsAndLabels)
{
    EXPECT_EQ(PeriodItems(TPeriodKind::Monthly).size(), 12u);
    EXPECT_EQ(PeriodItems(TPeriodKind::Monthly).front(), "1");
    EXPECT_EQ(PeriodItems(TPeriodKind::Monthly).back(), "12");
    EXPECT_EQ(PeriodItems(TPeriodKind::Quarterly), (std::vector<std::string>{"1", "2", "3", "4"}));
    EXPECT_EQ(PeriodUnit(TPeriodKind::Monthly), "月");
    EXPECT_EQ(PeriodUnit(TPeriodKind::Quarterly), "季度");
}

TEST(Period, ProposesThePreviousPeriod)
{
    struct Case { year_month_day today; TPeriodKind kind; const char* year; const char* number; };
    const Case cases[] = {
        {2025y / January / 15, TPeriodKind::Monthly, "2024", "12"},
        {2025y / January / 15, TPeriodKind::Quarterly, "2024", "4"},
        {2025y / May / 20, TPeriodKind::Quarterly, "2025", "1"},
        {2025y / May / 20, TPeriodKind::Monthly, "2025", "4"},
        {2025y / December / 31, TPeriodKind::Quarterly, "2025", "3"},
    };
    for (const Case& c : cases) {
        TPeriodChoice choice = DefaultPeriod(c.kind, c.today);
        EXPECT_EQ(choice.Year, c.year);
        EXPECT_EQ(choice.PeriodNo, c.number);
    }
}

TEST(Period, ChecksYearThenNumber)
{
    struct Case { TPeriodKind kind; const char* year; const char* number; const char* result; };
    const Case cases[] = {
        {TPeriodKind::Monthly, "2017", "1", "请正确输入年。"},
        {TPeriodKind::Monthly, "", "1", "请正确输入年。"},
        {TPeriodKind::Monthly, "20a8", "1", "请正确输入年。"},
        {TPeriodKind::Monthly, "", "", "请正确输入年。"},
        {TPeriodKind::Monthly, "2018", "1", "ok"},
        {TPeriodKind::Monthly, "9999", "12", "ok"},
        {TPeriodKind::Monthly, "2024", "", "请选择月份。"},
        {TPeriodKind::Quarterly, "2024", "", "请选择季度。"},
        {TPeriodKind::Quarterly, "2024", "5", "请选择季度。"},  // only the list's own items
        {TPeriodKind::Monthly, "2024", "01", "请选择月份。"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckPeriod(c.kind, c.year, c.number), c.result) << c.year << "/" << c.number;
}

TEST(Period, StoresKindTextsAndDays)
{
    struct Case { TPeriodKind kind; const char* year; const char* number; const char* k; const char* start; const char* end; };
    const Case cases[] = {
        {TPeriodKind::Monthly, "2024", "2", "Y", "2024-02-01", "2024-02-29"},
        {TPeriodKind::Monthly, "2023", "12", "Y", "2023-12-01", "2023-12-31"},
        {TPeriodKind::Quarterly, "2024", "1", "J", "2024-01-01", "2024-03-31"},
        {TPeriodKind::Quarterly, "2024", "3", "J", "2024-07-01", "2024-09-30"},
    };
    for (const Case& c : cases) {
        TSelSKSSQ period;
        ASSERT_EQ(SavePeriod(c.kind, c.year, c.number, period), "ok");
        EXPECT_EQ(period.Kind, c.k);
        EXPECT_EQ(period.Year, c.year);
        EXPECT_EQ(period.PeriodNo, c.number);
        EXPECT_EQ(period.StartDate, c.start);
        EXPECT_EQ(period.EndDate, c.end);
    }
    TSelSKSSQ period;
    EXPECT_NE(SavePeriod(TPeriodKind::Monthly, "2024", "x", period), "ok");
}

TEST(Filing, ChoicesAndChosenStatements)
{
    TFiling filing;
    EXPECT_EQ(filing.Choice("0"), nullptr);
    filing.Statements = {{"0", "", "", ""},
                         {"101", "资产负债表", "a.xls", "资产负债表"},
                         {"102", "利润表", "a.xls", ""},
                         {"103", "现金流量表", "", ""},
                         {"101", "dup", "b.xls", "S"}};
    EXPECT_EQ(filing.Choice("0"), nullptr);  // the placeholder is no statement
    ASSERT_NE(filing.Choice("101"), nullptr);
    EXPECT_EQ(filing.Choice("101")->FileName, "a.xls");  // the first of that code
    EXPECT_EQ(filing.Choice("10"), nullptr);
    // Only statements with both a workbook and a sheet are chosen.
    EXPECT_EQ(filing.ChosenCodes(), (std::vector<std::string>{"101", "101"}));
}
