// The check before the file is written: amount cells, the sheet's header,
// items not found.
#include "wizard/check.h"

#include <gtest/gtest.h>

using namespace std::chrono;

namespace {

// One sheet given as rows of texts.
struct TTextSheet : TSheetView {
    std::vector<std::vector<std::string>> Rows;
    int SheetCount() const override { return 1; }
    std::string SheetName(int) const override { return "S"; }
    int ColCount(int) const override { return 4; }
    int RowCount(int) const override { return static_cast<int>(Rows.size()); }
    std::string CellText(int, int col, int row) const override
    {
        const auto& cells = Rows[static_cast<std::size_t>(row)];
        return static_cast<std::size_t>(col) < cells.size() ? cells[static_cast<std::size_t>(col)] : std::string();
    }
};

}  // namespace

TEST(ConversionCheck, AmountCellsAsTheFileTakesThem)
{
    struct Case {
        TCellValue value;
        TCellKind kind;
        const char* number;  // for "[xh,n]"
        bool problem;
        bool warning;
        int decimals = 2;  // of the line
    } const cases[] = {
        {385290.409999999, TCellKind::Plain, "385290.41", false, false},
        {0.125, TCellKind::Plain, "0.13", false, true},
        {TCellNull{}, TCellKind::Plain, "", false, false},
        {TCellEmpty{}, TCellKind::Plain, "", false, false},
        {std::u16string(u"1,234,567.89"), TCellKind::Plain, "1234567.89", false, false},
        {std::u16string(u"（1,234.00）"), TCellKind::Plain, "-1234", false, false},
        {std::u16string(u"—"), TCellKind::Plain, "0", false, false},
        {std::u16string(u"\u3000"), TCellKind::Plain, "", false, false},
        {std::u16string(u"#REF!"), TCellKind::Plain, "#REF!", true, false},
        {std::u16string(u"货币资金"), TCellKind::Plain, "货币资金", true, false},
        {true, TCellKind::Plain, "True", true, false},
        {45657.0, TCellKind::Date, "45657", true, false},
        {0.0, TCellKind::UncachedFormula, "0", true, false},
        {0.3456, TCellKind::Plain, "0.3456", false, false, 4},  // earnings per share
        {0.123456, TCellKind::Plain, "0.1235", false, true, 4},
        {std::u16string(u"0.12345"), TCellKind::Plain, "0.1235", false, false, 4},
    };
    for (const Case& c : cases) {
        const TAmountCell cell = ReadAmountCell(c.value, c.kind, c.decimals);
        SCOPED_TRACE(cell.Value);
        EXPECT_EQ(cell.Number, c.number);
        EXPECT_EQ(cell.Problem.has_value(), c.problem);
        EXPECT_EQ(cell.Warning.has_value(), c.warning);
    }
    EXPECT_EQ(*ReadAmountCell(std::u16string(u"#DIV/0!"), TCellKind::Plain).Problem, "单元格是错误值“#DIV/0!”，不是金额");
    EXPECT_EQ(ReadAmountCell(std::u16string(u"#DIV/0!"), TCellKind::Plain).Value, "#DIV/0!");  // v[xh,n] keeps it
    // The mapping editor shows the number, or the cell as it stands.
    EXPECT_EQ(ReadAmountCell(std::u16string(u"1,234.50"), TCellKind::Plain).Shown(), "1234.5");
    EXPECT_EQ(ReadAmountCell(std::u16string(u"#DIV/0!"), TCellKind::Plain).Shown(), "#DIV/0!");
    EXPECT_EQ(ReadAmountCell(0.0, TCellKind::UncachedFormula).Shown(), "（公式未计算）");
    EXPECT_EQ(ReadAmountCell(45657.0, TCellKind::Date).Shown(), "2024-12-31");
    // Before March 1900 Excel counts a 1900-02-29 that never was.
    for (auto [serial, shown] : {std::pair{1.0, "1900-01-01"}, std::pair{59.0, "1900-02-28"},
                                 std::pair{60.0, "1900-02-29"}, std::pair{61.0, "1900-03-01"}})
        EXPECT_EQ(ReadAmountCell(serial, TCellKind::Date).Shown(), shown) << serial;
    // The 1904 system counts from 1904-01-01: the same day is 1462 days fewer.
    EXPECT_EQ(ReadAmountCell(44195.0, TCellKind::Date, 2, true).Shown(), "2024-12-31");
    EXPECT_EQ(ReadAmountCell(0.0, TCellKind::Date, 2, true).Shown(), "1904-01-01");
    EXPECT_EQ(ReadAmountCell(45657.0, TCellKind::Date).Value, "45657");  // v[xh,n] keeps it
    EXPECT_EQ(ReadAmountCell(TCellNull{}, TCellKind::Plain).Shown(), "");
}

TEST(ConversionCheck, HeaderUnitAndPeriod)
{
    TTextSheet sheet;
    sheet.Rows = {{"资产负债表"}, {"编制单位：甲公司", "２０２４年１２月３１日", "单位：元"}, {"资产", "行次"}};
    const year_month_day december = 2024y / December / 1;
    const year_month_day end = 2024y / December / 31;
    EXPECT_TRUE(HeaderWarnings(sheet, 0, 3, december, end).empty());

    struct Case {
        const char* text;
        const char* warning;  // "" for none
    } const cases[] = {
        {"单位：万元", "表头注明金额单位为“万元”，导入文件的金额以元为单位"},
        {"金额单位: 千元", "表头注明金额单位为“千元”，导入文件的金额以元为单位"},
        {"2024年11月30日", "表头的“2024年11月30日”不在所属期内"},
        {"2024年11月", "表头的“2024年11月”不在所属期内"},
        {"2024-11-30", "表头的“2024-11-30”不在所属期内"},
        {"2024年第3季度", "表头的“2024年第3季度”不在所属期内"},
        {"2023年度", "表头的“2023年度”不在所属期内"},
        {"2024年度", ""},
        {"2024年第四季度", ""},
        {"2024年12月", ""},
    };
    for (const Case& c : cases) {
        sheet.Rows[1][2] = c.text;
        const std::vector<std::string> warnings = HeaderWarnings(sheet, 0, 3, december, end);
        EXPECT_EQ(warnings, *c.warning ? std::vector<std::string>{c.warning} : std::vector<std::string>{}) << c.text;
    }
    sheet.Rows[2][1] = "单位：万元";  // below the header: not looked at
    sheet.Rows[1][2] = "";
    EXPECT_TRUE(HeaderWarnings(sheet, 0, 2, december, end).empty());
}

TEST(ConversionCheck, ItemsNotFoundAndTheWrongSheet)
{
    std::vector<TStatementItem> items;
    for (int line = 1; line <= 4; ++line)
        items.push_back({line, false, std::to_string(line), "项目" + std::to_string(line), line == 2 ? "" : "9"});
    std::vector<TFinding> findings = UnmatchedFindings("利润表", "利润表", items);
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0].Severity, TSeverity::Warning);
    EXPECT_EQ(FindingText(findings[0]), "利润表 第2行 项目2：未找到对应的工作表行，按0写入");

    for (TStatementItem& item : items)
        item.Row = item.xh == 1 ? "5" : "";
    findings = UnmatchedFindings("利润表", "附注", items);
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0].Severity, TSeverity::Problem);
    EXPECT_EQ(FindingText(findings[0]), "利润表：工作表“附注”看起来不是利润表：4项中3项未找到");
    EXPECT_EQ(CellName(2, 12), "C12");
    EXPECT_EQ(CellName(27, 1), "AB1");
}
