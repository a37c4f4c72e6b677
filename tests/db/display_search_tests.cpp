// Display data of the editor and the search data of the row matching.
#include "dbtest.h"

TEST_F(DbTest, DisplayColumnsFromTheHeaderRow)
{
    LoadAll();
    ASSERT_EQ(buffer.MbBtList.size(), 3u);
    EXPECT_EQ(buffer.MbBtList[0].cwbb_dm, "BtList");
    const TMBBt& sheet = buffer.MbBtList[buffer.IndexOfMbBt("101")];
    struct Case { int column; bool visible; const char* caption; const char* align; };
    const Case cases[] = {
        {1, true, "资产", "L"},             // blanks do not reach the caption
        {2, true, "行次", "C"},
        {3, true, "期末余额", "R"},         // anything but L and C is right
        {4, false, "", "L"},                // null cell: hidden
        {5, true, "负债和所有者权益", "L"}, // empty second item: left
        {6, true, "", "L"},                 // two items: shown, no caption
        {7, false, "", "L"},
    };
    for (const Case& c : cases) {
        const TBt& bt = sheet.Bt[c.column - 1];
        EXPECT_EQ(bt.Visible, c.visible) << c.column;
        EXPECT_EQ(bt.Caption, c.caption) << c.column;
        EXPECT_EQ(bt.Alignment, c.align) << c.column;
    }
    // No header row: every column hidden, alignments empty.
    const TMBBt& income = buffer.MbBtList[buffer.IndexOfMbBt("102")];
    for (const TBt& bt : income.Bt) {
        EXPECT_FALSE(bt.Visible);
        EXPECT_EQ(bt.Alignment, "");
    }
    EXPECT_EQ(buffer.IndexOfMbBt("999"), -1);
}

TEST_F(DbTest, LongestTextCountsGbkBytesAndKeepsTheFirst)
{
    Sql("update dm_cwbbmb set sj02 = 'abcdefgh' where cwbb_dm = '101' and xh = 0");  // 8 bytes, before 货币资金
    Sql("update dm_cwbbmb set sj02 = '货币资金' where cwbb_dm = '101' and xh = 2");   // 8 bytes
    LoadAll();
    const TMBBt& sheet = buffer.MbBtList[buffer.IndexOfMbBt("101")];
    EXPECT_EQ(sheet.Bt[1].LongestText, "abcdefgh");
    EXPECT_EQ(sheet.Bt[0].LongestText, "货 币 资 金");  // 11 bytes beat 流动资产： (10)
    EXPECT_EQ(sheet.Bt[4].LongestText, "流动负债：");
    EXPECT_EQ(buffer.GetNsrMb("101").RecNo(), 0);
}

TEST_F(DbTest, SearchListLabelsAndOccurrences)
{
    LoadAll();
    ASSERT_EQ(buffer.SerachStrList.size(), 3u);
    const TSerachStrRec& sheet = buffer.SerachStrList[buffer.IndexOfSerachStr("101")];
    EXPECT_EQ(sheet.FieldA, "sj01");
    EXPECT_EQ(sheet.FieldB, "sj05");
    ASSERT_EQ(sheet.Items.size(), 5u);
    struct Case { int xh; const char* a; int countA; const char* b; int countB; };
    const Case cases[] = {
        {0, "A", 1, "E", 1},
        {1, "流动资产：", 1, "流动负债：", 1},
        {2, "货币资金", 1, "", 2},          // an empty label is counted with the row's own empty text
        {3, "货币资金", 2, "短期借款", 1},  // blanks removed before counting
        {4, "", 2, "应付账款", 1},
    };
    for (std::size_t i = 0; i < sheet.Items.size(); ++i) {
        const TSerachStr& item = sheet.Items[i];
        EXPECT_EQ(item.xh, cases[i].xh);
        EXPECT_EQ(item.TextA, cases[i].a) << i;
        EXPECT_EQ(item.CountA, cases[i].countA) << i;
        EXPECT_EQ(item.TextB, cases[i].b) << i;
        EXPECT_EQ(item.CountB, cases[i].countB) << i;
    }
    EXPECT_EQ(buffer.CountSerachText("101", "货币资金", "A"), 2);
    EXPECT_EQ(buffer.CountSerachText("101", "短期借款", "B"), 1);
    EXPECT_EQ(buffer.CountSerachText("999", "货币资金", "A"), 0);

    // No header row: no label columns, empty texts.
    const TSerachStrRec& income = buffer.SerachStrList[buffer.IndexOfSerachStr("102")];
    EXPECT_EQ(income.FieldA, "");
    ASSERT_EQ(income.Items.size(), 2u);
    EXPECT_EQ(income.Items[1].TextA, "");
}

TEST_F(DbTest, SearchColumnsFromOneNumberOrNone)
{
    Sql("update dm_cwbbmb_bt set serachstr = '1' where cwbb_dm = '101'");
    LoadAll();
    const TSerachStrRec& one = buffer.SerachStrList[buffer.IndexOfSerachStr("101")];
    EXPECT_EQ(one.FieldA, "sj01");
    EXPECT_EQ(one.FieldB, "");
    EXPECT_EQ(one.Items[3].TextB, "");

    Sql("update dm_cwbbmb_bt set serachstr = NULL where cwbb_dm = '101'");
    ASSERT_EQ(buffer.LoadCwbbAll(), "ok");
    const TSerachStrRec& none = buffer.SerachStrList[buffer.IndexOfSerachStr("101")];
    EXPECT_EQ(none.FieldA, "");
    for (const TSerachStr& item : none.Items)
        EXPECT_EQ(item.TextA, "");
}

TEST_F(DbTest, AliasesByNameWithoutBlanksInTableOrder)
{
    using Aliases = std::unordered_map<std::string, std::vector<std::string>>;
    LoadAll();
    const Aliases sheet{{"货币资金", {"现金", "货币 资金合计"}}, {"期末余额", {"期末数"}}};
    EXPECT_EQ(buffer.SerachStrList[buffer.IndexOfSerachStr("101")].Aliases, sheet);
    EXPECT_TRUE(buffer.SerachStrList[buffer.IndexOfSerachStr("102")].Aliases.empty());
    EXPECT_TRUE(buffer.SerachStrList[0].Aliases.empty());
    ASSERT_EQ(buffer.LoadAliases(), "ok");  // loaded again, not added to
    EXPECT_EQ(buffer.SerachStrList[buffer.IndexOfSerachStr("101")].Aliases, sheet);

    Sql("drop table dm_cwbb_bm");
    EXPECT_EQ(buffer.LoadCwbbAll(), "执行[select mc, bm from dm_cwbb_bm where cwbb_dm = '101' order by rowid]错误。"
                                    "\r\nno such table: dm_cwbb_bm");
}
