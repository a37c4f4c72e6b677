// Automatic row matching over a real workbook, and the selection step.
#include "wizard/matching.h"
#include "wizard/selectstep.h"

#include "wizardtest.h"

TEST_F(WizardTest, MatchingWritesTheRowsFoundIntoUnsavedTemplates)
{
    LoadAll();
    SelCWBBList = {{"0", "", "", ""}, {"101", "资产负债表", StatementsXls, "资产负债表"}, {"102", "利润表", "", ""}};
    SetRec("101", "3", "99");
    TXLSBook book;
    ASSERT_EQ(MatchSheetRows(buffer, book), "ok");
    EXPECT_EQ(Rec("101", "1"), "3");  // 流动资产：
    EXPECT_EQ(Rec("101", "2"), "4");  // first 货币资金
    EXPECT_EQ(Rec("101", "3"), "5");  // second, written "货 币?资金" in the sheet
    EXPECT_EQ(Rec("101", "4"), "5");  // no A label; B label 应付账款
    EXPECT_EQ(Rec("101", "0"), "");   // column letters match no cell
    EXPECT_TRUE(buffer.SerachStrList[buffer.IndexOfSerachStr("101")].Matched);
    EXPECT_FALSE(buffer.SerachStrList[buffer.IndexOfSerachStr("102")].Matched);
    EXPECT_EQ(buffer.GetNsrMb("101").RecNo(), 0);

    // Matching again overwrites edits; a saved template is left alone.
    SetRec("101", "2", "42");
    ASSERT_EQ(MatchSheetRows(buffer, book), "ok");
    EXPECT_EQ(Rec("101", "2"), "4");
    SetRec("101", "2", "42");
    ASSERT_EQ(buffer.SaveNsrMb("101"), "ok");
    ASSERT_EQ(MatchSheetRows(buffer, book), "ok");
    EXPECT_EQ(Rec("101", "2"), "42");
}

TEST_F(WizardTest, MatchingSkipsMissingSheetsAndReportsUnreadableFiles)
{
    LoadAll();
    SelCWBBList = {{"0", "", "", ""}, {"101", "资产负债表", StatementsXls, "没有这张表"}};
    TXLSBook book;
    ASSERT_EQ(MatchSheetRows(buffer, book), "ok");
    EXPECT_EQ(Rec("101", "2"), "5");  // the default template's row stays

    const std::string bogus = (TestFolder() / "bogus.xls").string();
    std::ofstream(bogus) << "not a workbook";
    SelCWBBList[1].FileName = bogus;
    EXPECT_NE(MatchSheetRows(buffer, book), "ok");
}

TEST_F(WizardTest, SelectionStepRowsFilesSheetsAndConfirm)
{
    LoadAll();
    TSelectStep step;
    step.BuildRows(buffer.CwbbData);
    ASSERT_EQ(step.Rows.size(), 3u);
    EXPECT_EQ(step.Rows[0].cwbb_dm, "0");
    EXPECT_EQ(step.IndexOfRow("102"), 2);
    EXPECT_EQ(step.IndexOfRow("999"), 0);
    EXPECT_EQ(step.CheckRows(), "请至少选择一个财务报表。");
    EXPECT_EQ(step.Confirm(buffer).Kind, TStepOutcome::Message);

    const std::string bogus = (TestFolder() / "bogus.xls").string();
    std::ofstream(bogus) << "not a workbook";
    EXPECT_EQ(step.ChooseFile(1, bogus), "\"" + bogus + "\"不是财务报表文件。");
    EXPECT_EQ(step.Rows[1].FileName, "");

    ASSERT_EQ(step.ChooseFile(1, StatementsXls), "ok");
    EXPECT_EQ(step.Sheets[1], (std::vector<std::string>{"", "资产负债表", "利润表"}));
    EXPECT_EQ(step.ChooseFile(1, StatementsXls), "same");
    step.PickSheet(1, "资产负债表");
    EXPECT_EQ(step.CheckRows(), "ok");
    step.PickSheet(1, "");
    EXPECT_EQ(step.CheckRows(), "请至少选择一个财务报表。");
    step.PickSheet(1, "资产负债表");

    // Ctrl+D clears one row only.
    ASSERT_EQ(step.ChooseFile(2, StatementsXls), "ok");
    step.PickSheet(2, "利润表");
    step.ClearRow(2);
    EXPECT_EQ(step.Rows[2].FileName, "");
    EXPECT_EQ(step.Rows[2].SheetName, "");
    EXPECT_TRUE(step.Sheets[2].empty());
    EXPECT_EQ(step.Rows[1].SheetName, "资产负债表");

    TStepOutcome outcome = step.Confirm(buffer);
    EXPECT_EQ(outcome.Kind, TStepOutcome::Done) << outcome.Text;
    EXPECT_EQ(SelCWBBList.size(), 3u);
    EXPECT_EQ(buffer.SelCwbbData.RecordCount(), 1);
    EXPECT_EQ(Rec("101", "2"), "4");
}
