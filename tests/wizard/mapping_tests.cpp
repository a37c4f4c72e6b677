// The mapping editor's rules and the check and save of all chosen statements.
#include "wizard/mapping.h"

#include "dbtest.h"
#include "wizard/filing.h"

TEST(MappingRules, StylesAndEditing)
{
    EXPECT_EQ(RecCellStyle(0), TCellStyle::ReadOnly);
    EXPECT_EQ(RecCellStyle(3), TCellStyle::Request);
    EXPECT_FALSE(CanEditRec(0));
    EXPECT_TRUE(CanEditRec(1));
    struct Case { const char* code; TCellStyle style; bool editable; };
    const Case cases[] = {
        {"2", TCellStyle::ReadOnly, false}, {"5", TCellStyle::ReadOnly, false}, {"9", TCellStyle::ReadOnly, false},
        {"4", TCellStyle::Request, true},   {"0", TCellStyle::Edit, true},      {"", TCellStyle::Edit, true},
        {"7", TCellStyle::Edit, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SjCellStyle(c.code), c.style) << c.code;
        EXPECT_EQ(CanEditSj(c.code), c.editable) << c.code;
    }
}

TEST(MappingRules, KeysDisplayAndWidths)
{
    for (char32_t key : {U'0', U'9', char32_t(8), char32_t(13)})
        EXPECT_TRUE(AcceptRecKey(key));
    for (char32_t key : {U'a', U'-', U' ', U'中'})
        EXPECT_FALSE(AcceptRecKey(key));
    for (char32_t key : {U'a', U'Z', char32_t(8), char32_t(13)})
        EXPECT_TRUE(AcceptSjKey(0, key));
    for (char32_t key : {U'1', U' ', U'中', U'['})
        EXPECT_FALSE(AcceptSjKey(0, key));
    for (char32_t key : {U'1', U' ', U'中'})
        EXPECT_TRUE(AcceptSjKey(2, key));
    EXPECT_EQ(UpperLetters("ab"), "AB");
    EXPECT_EQ(SjDisplayText("货 币 资金"), "货\x7F币\x7F资金");
    EXPECT_EQ(ColumnWidth(10, 20), 60);
    EXPECT_EQ(ColumnWidth(100, 20), 108);
    EXPECT_EQ(ColumnWidth(10, 120), 128);
}

TEST_F(DbTest, CheckAllAndSaveAllCoverEveryChosenStatement)
{
    LoadAll();
    TFiling filing;
    filing.Statements = {{"0", "", "", ""}, {"101", "资产负债表", "a.xls", "S1"}, {"102", "利润表", "a.xls", "S2"}};
    ASSERT_EQ(buffer.LoadSelCwbb(filing.ChosenCodes()), "ok");
    EXPECT_EQ(CheckAll(buffer), "Check");  // 101 has unmapped rows
    TMemData& sheet = buffer.GetNsrMb("101");
    for (const char* xh : {"1", "4"}) {
        ASSERT_TRUE(sheet.Locate("xh", xh));
        sheet.SetAsString("rec", "9");
        sheet.Post();
    }
    EXPECT_EQ(CheckAll(buffer), "ok");
    TXLSBook book;
    EXPECT_EQ(SaveAll(buffer, book, filing), "ok");
    ASSERT_EQ(buffer.LoadCwbbAll(), "ok");
    EXPECT_TRUE(buffer.NsrMbList[buffer.IndexOfNsrMb("101")].IsNsr);
    EXPECT_TRUE(buffer.NsrMbList[buffer.IndexOfNsrMb("102")].IsNsr);

    Sql("drop table nsr_cwbbmb");
    EXPECT_EQ(SaveAll(buffer, book, filing), "保存财务报表模板错误.\r\nno such table: nsr_cwbbmb");
}
