// Value defaults, column letters and cell names, ASCII case, dates and "$" texts.
#include "util/ascii.h"
#include "util/columns.h"
#include "util/dates.h"
#include "util/delimited.h"
#include "util/value.h"

#include <gtest/gtest.h>

#include <tuple>

using namespace std::chrono;

TEST(ColumnLetters, ZeroBasedColumnsAndCellNames)
{
    const std::tuple<int, int, const char*, const char*> cases[] = {
        {0, 0, "A", "A1"},           {25, 9, "Z", "Z10"},        {26, 0, "AA", "AA1"},
        {29, 6, "AD", "AD7"},        {51, 0, "AZ", "AZ1"},       {52, 0, "BA", "BA1"},
        {701, 0, "ZZ", "ZZ1"},       {702, 0, "AAA", "AAA1"},    {16383, 1048575, "XFD", "XFD1048576"},
        {-1, 0, "", "1"},            {-5, 0, "", "1"},
    };
    for (const auto& [col, row, letters, name] : cases) {
        EXPECT_EQ(ColumnLetters(col), letters) << col;
        EXPECT_EQ(CellA1Name(col, row), name) << col << "," << row;
    }
    // The largest int has letters and a number: nothing overflows.
    EXPECT_EQ(ColumnLetters(2147483647), "FXSHRXX");
    EXPECT_EQ(CellA1Name(0, 2147483647), "A2147483648");
}

TEST(Ascii, FoldsTheLettersAToZAlone)
{
    EXPECT_EQ(AsciiLowered("Sheet1.XLSX [Content_Types]"), "sheet1.xlsx [content_types]");
    EXPECT_EQ(AsciiLowered("@[`{ ÄÖ 资产"), "@[`{ ÄÖ 资产"); // neighbours of the letters, UTF-8 untouched
    const std::tuple<const char*, const char*, bool> cases[] = {
        {"UTF-8", "utf-8", true}, {"rId1", "RID1", true}, {"", "", true},     {"abc", "abcd", false},
        {"@", "`", false},        {"[", "{", false},      {"Ä", "ä", false}, {"资产", "资产", true},
    };
    for (const auto& [a, b, equal] : cases)
        EXPECT_EQ(AsciiEqualNoCase(a, b), equal) << a << " " << b;
    EXPECT_EQ(AsciiUpper('z'), 'Z');
    EXPECT_EQ(AsciiUpper('{'), '{');
    EXPECT_EQ(AsciiUppered("integer \xC3\xA4 ab"), "INTEGER \xC3\xA4 AB");
}

TEST(ColLetterToNum, KnownAndUnknownNames)
{
    const std::pair<const char*, int> cases[] = {
        {"a", 1}, {"A", 1}, {"Z", 26}, {"z", 26}, {"AA", 27}, {"ad", 30}, {"aD", 30},
        {"AE", -1}, {" A", -1}, {"A ", -1}, {"", -1}, {"BA", -1}, {"AAA", -1}, {"1", -1}, {"@", -1},
    };
    for (auto [letters, expected] : cases)
        EXPECT_EQ(ColLetterToNum(letters), expected) << '"' << letters << '"';
    for (int column = 1; column <= 30; ++column)
        EXPECT_EQ(ColLetterToNum(ColNumToLetter(column)), column);
    EXPECT_EQ(ColNumToLetter(0), "");
    EXPECT_EQ(ColNumToLetter(31), ""); // "AE" is no template column
}

TEST(Nvl, KeepsKindAndFallsBackOnNullOrEmptyText)
{
    EXPECT_EQ(Nvl(TValue{}, TValue{std::string("0")}), TValue{std::string("0")});
    EXPECT_EQ(Nvl(TValue{std::string()}, TValue{std::string("0")}), TValue{std::string("0")});
    EXPECT_EQ(Nvl(TValue{std::string("12.5")}, TValue{std::string("0")}), TValue{std::string("12.5")});
    EXPECT_EQ(Nvl(TValue{std::int64_t{0}}, TValue{std::string("x")}), TValue{std::int64_t{0}});
    EXPECT_EQ(Nvl(TValue{0.0}, TValue{std::string("x")}), TValue{0.0});
    EXPECT_EQ(Nvl(std::string(), "0"), "0");
    EXPECT_EQ(Nvl(std::string("a"), "0"), "a");
}

TEST(Dates, LastDayAndQuarter)
{
    EXPECT_EQ(LastDayOfMonth(2020y / February / 3), 2020y / February / 29);
    EXPECT_EQ(LastDayOfMonth(2021y / February / 28), 2021y / February / 28);
    EXPECT_EQ(LastDayOfMonth(2000y / February / 1), 2000y / February / 29);
    EXPECT_EQ(LastDayOfMonth(1900y / February / 1), 1900y / February / 28);
    EXPECT_EQ(LastDayOfMonth(2021y / April / 1), 2021y / April / 30);
    EXPECT_EQ(LastDayOfMonth(2021y / December / 31), 2021y / December / 31);
    const std::pair<unsigned, int> quarters[] = {{1, 1}, {3, 1}, {4, 2}, {5, 2}, {6, 2}, {7, 3}, {9, 3}, {10, 4}, {12, 4}};
    for (auto [m, q] : quarters)
        EXPECT_EQ(QuarterOfDate(2021y / month{m} / 1), q) << m;
}

TEST(SplitDelimited, Items)
{
    using V = std::vector<std::string>;
    const std::pair<const char*, V> cases[] = {
        {"", V{}},
        {"a", V{"a"}},
        {"a$b$c", V{"a", "b", "c"}},
        {"a$$c", V{"a", "", "c"}},
        {"a$", V{"a", ""}},
        {"$a", V{"", "a"}},
        {"$", V{"", ""}},
        {"a b $ c", V{"ab", "c"}},
        {"a\tb", V{"a", "b"}},
        {"a\r\n$b", V{"a", "b"}},
        {"\"x$y\"$z", V{"x$y", "z"}},
        {"\"say \"\"hi\"\"\"$2", V{"say\"hi\"", "2"}},
        {"资产$C$12", V{"资产", "C", "12"}},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(SplitDelimited(text), expected) << '"' << text << '"';
}

TEST(ParseBaseBt, HeaderCells)
{
    struct Case { const char* text; const char* caption; const char* align; int width; };
    const Case cases[] = {
        {"A 1$ $3", "A1", "L", 3},
        {"x$y", "", "L", 0},
        {"a$b$c$d", "a", "b", 0},
        {"项目$C$200", "项目", "C", 200},
        {"金额$R$x", "金额", "R", 0},
        {"", "", "L", 0},
    };
    for (const Case& c : cases) {
        TBaseBt bt = ParseBaseBt(c.text);
        EXPECT_EQ(bt.Text, c.caption) << c.text;
        EXPECT_EQ(bt.Align, c.align) << c.text;
        EXPECT_EQ(bt.Width, c.width) << c.text;
    }
}

TEST(WorkbookDays, BothDateSystemsAndExcelsLeapDay)
{
    const std::tuple<year_month_day, bool, int> cases[] = {
        {1900y / January / 1, false, 1},   {1900y / February / 28, false, 59}, {1900y / March / 1, false, 61},
        {2024y / December / 31, false, 45657}, {1904y / January / 1, true, 0},  {2024y / December / 31, true, 44195},
    };
    for (const auto& [date, date1904, day] : cases) {
        EXPECT_EQ(WorkbookDayOf(date, date1904), day) << day;
        EXPECT_EQ(WorkbookDateOf(day, date1904), date) << day;
    }
    EXPECT_EQ(WorkbookDayOf(1899y / December / 31, false), std::nullopt);
    EXPECT_EQ(WorkbookDayOf(1903y / December / 31, true), std::nullopt);
    EXPECT_EQ(WorkbookDateOf(60, false), std::nullopt);  // Excel's 1900-02-29 was no day
    EXPECT_EQ(WorkbookDateOf(0, false), std::nullopt);
    EXPECT_EQ(WorkbookDateOf(-1, true), std::nullopt);
}

TEST(DelimitedItem, PicksItemOrThrows)
{
    EXPECT_EQ(DelimitedItem("a$b$c", 1), "a");
    EXPECT_EQ(DelimitedItem("a$b$c", 2), "b");
    EXPECT_EQ(DelimitedItem(" 1 $ 5 ", 2), "5");
    EXPECT_THROW(DelimitedItem("a$b$c", 4), std::out_of_range);
    EXPECT_THROW(DelimitedItem("a$b$c", 0), std::out_of_range);
    EXPECT_THROW(DelimitedItem("", 1), std::out_of_range);
}

