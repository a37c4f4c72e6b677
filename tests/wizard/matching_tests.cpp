// Automatic row matching over a real workbook, and the selection step.
#include "wizard/mapping.h"
#include "wizard/matching.h"
#include "wizard/selectstep.h"

#include "shipped_db.h"
#include "wizardtest.h"

TEST_F(WizardTest, MatchingWritesTheRowsFoundIntoUnsavedTemplates)
{
    LoadAll();
    filing.Statements = {{"0", "", "", ""}, {"101", "资产负债表", StatementsXls, "资产负债表"}, {"102", "利润表", "", ""}};
    SetRec("101", "3", "99");
    TXLSBook book;
    TMatchReport report;
    ASSERT_EQ(MatchSheetRows(buffer, book, filing, report), "ok");
    EXPECT_EQ(Rec("101", "1"), "3");  // 流动资产：
    EXPECT_EQ(Rec("101", "2"), "4");  // first 货币资金
    EXPECT_EQ(Rec("101", "3"), "5");  // second, written "货 币?资金" in the sheet
    EXPECT_EQ(Rec("101", "4"), "5");  // no A label; B label 应付账款
    EXPECT_EQ(Rec("101", "0"), "");   // column letters match no cell
    EXPECT_TRUE(buffer.SerachStrList[buffer.IndexOfSerachStr("101")].Matched);
    EXPECT_FALSE(buffer.SerachStrList[buffer.IndexOfSerachStr("102")].Matched);
    EXPECT_EQ(buffer.GetNsrMb("101").RecNo(), 0);

    // Matching again overwrites edits of an unsaved template.
    SetRec("101", "2", "42");
    ASSERT_EQ(MatchSheetRows(buffer, book, filing, report), "ok");
    EXPECT_EQ(Rec("101", "2"), "4");

    // A saved template keeps a row that still holds its item, and has a row
    // that does not found again and reported.
    SetRec("101", "2", "5");
    ASSERT_EQ(buffer.SaveNsrMb("101"), "ok");
    ASSERT_EQ(MatchSheetRows(buffer, book, filing, report), "ok");
    EXPECT_EQ(Rec("101", "2"), "5");
    for (const std::string& line : MovedLines(report))
        ADD_FAILURE() << line;
    SetRec("101", "2", "42");
    ASSERT_EQ(buffer.SaveNsrMb("101"), "ok");
    ASSERT_EQ(MatchSheetRows(buffer, book, filing, report), "ok");
    EXPECT_EQ(Rec("101", "2"), "4");
    EXPECT_EQ(MovedLines(report), std::vector<std::string>{"资产负债表：第1行 货币资金，工作表行号由42改为4"});
}

TEST_F(WizardTest, MatchingSkipsMissingSheetsAndReportsUnreadableFiles)
{
    LoadAll();
    filing.Statements = {{"0", "", "", ""}, {"101", "资产负债表", StatementsXls, "没有这张表"}};
    TXLSBook book;
    TMatchReport report;
    ASSERT_EQ(MatchSheetRows(buffer, book, filing, report), "ok");
    EXPECT_EQ(Rec("101", "2"), "5");  // the default template's row stays

    const std::string bogus = (TestFolder() / "bogus.xls").string();
    std::ofstream(bogus) << "not a workbook";
    filing.Statements[1].FileName = bogus;
    EXPECT_EQ(MatchSheetRows(buffer, book, filing, report).rfind("无法读取工作簿“" + bogus + "”：", 0), 0u);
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
    EXPECT_EQ(step.Confirm(buffer, filing).Kind, TStepOutcome::Message);

    const std::string bogus = (TestFolder() / "bogus.xls").string();
    std::ofstream(bogus) << "not a workbook";
    EXPECT_EQ(step.ChooseFile(1, bogus), "\"" + bogus + "\"不是财务报表文件。");
    EXPECT_EQ(step.Rows[1].FileName, "");

    const std::string locked = VENNARA_SOURCE_DIR "/tests/xls/fixtures/lo_password.xls";
    EXPECT_EQ(step.ChooseFile(1, locked), "工作簿“" + locked + "”设置了打开密码，请在Excel中取消密码后另存，再选择该文件。");

    ASSERT_EQ(step.ChooseFile(1, StatementsXls), "ok");
    EXPECT_EQ(step.Sheets[1], (std::vector<std::string>{"", "资产负债表", "利润表"}));
    EXPECT_EQ(step.Rows[1].SheetName, "资产负债表");  // proposed: named like the statement
    EXPECT_EQ(step.ChooseFile(1, StatementsXls), "same");
    EXPECT_EQ(step.CheckRows(), "ok");
    step.PickSheet(1, "");
    EXPECT_EQ(step.CheckRows(), "请为“资产负债表”选择工作表，或按Ctrl+D清除该行。");
    step.PickSheet(1, "资产负债表");

    // Ctrl+D clears one row only.
    ASSERT_EQ(step.ChooseFile(2, StatementsXls), "ok");
    step.PickSheet(2, "利润表");
    step.ClearRow(2);
    EXPECT_EQ(step.Rows[2].FileName, "");
    EXPECT_EQ(step.Rows[2].SheetName, "");
    EXPECT_TRUE(step.Sheets[2].empty());
    EXPECT_EQ(step.Rows[1].SheetName, "资产负债表");

    TStepOutcome outcome = step.Confirm(buffer, filing);
    EXPECT_EQ(outcome.Kind, TStepOutcome::Done) << outcome.Text;
    EXPECT_EQ(filing.Statements.size(), 3u);
    EXPECT_EQ(buffer.SelCwbbData.RecordCount(), 1);
    EXPECT_EQ(Rec("101", "2"), "4");
}

TEST(SelectionStep, ProposesTheOnlySheetOrTheOneNamedLikeTheStatement)
{
    struct Case {
        std::vector<std::string> sheets;
        const char* proposed;
    } const cases[] = {
        {{"", "Sheet1"}, "Sheet1"},
        {{"", "Sheet1", "Sheet2"}, ""},
        {{"", "封面", " 利润表 ", "资产负债表"}, " 利润表 "},
        {{"", "一、利润表", "资产负债表"}, "一、利润表"},
        {{"", "利润表", "利润表\u3000"}, ""},  // two alike: the user chooses
        {{""}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProposedSheet(c.sheets, "利润表"), c.proposed) << c.sheets.back();
}

// The first workbook may serve every statement; the choices of a confirmed
// step come back in the next run, a file no longer there is named.
TEST_F(WizardTest, SelectionStepSharesAWorkbookAndRemembersTheChoice)
{
    LoadAll();
    TSelectStep step;
    step.BuildRows(buffer.CwbbData);
    ASSERT_EQ(step.ChooseFile(2, StatementsXls), "ok");
    EXPECT_EQ(step.RowsToShare(2), std::vector<int>{1});
    step.ShareWorkbook(2);
    EXPECT_EQ(step.Rows[1].FileName, StatementsXls);
    EXPECT_EQ(step.Rows[1].SheetName, "资产负债表");
    EXPECT_EQ(step.Rows[2].SheetName, "利润表");
    EXPECT_TRUE(step.RowsToShare(1).empty());  // the others have their workbook
    ASSERT_EQ(step.Confirm(buffer, filing).Kind, TStepOutcome::Done);

    TSelectStep next;
    next.BuildRows(buffer.CwbbData);
    std::vector<std::string> notes = next.Restore(RememberedWorkbooks(connect), [](const std::string&) { return true; });
    EXPECT_EQ(notes, (std::vector<std::string>{"", "", ""}));
    EXPECT_EQ(next.Rows[1].FileName, StatementsXls);
    EXPECT_EQ(next.Rows[1].SheetName, "资产负债表");
    EXPECT_EQ(next.Rows[2].SheetName, "利润表");
    EXPECT_EQ(next.Sheets[2], next.Sheets[1]);

    TSelectStep moved;
    moved.BuildRows(buffer.CwbbData);
    notes = moved.Restore(RememberedWorkbooks(connect), [](const std::string&) { return false; });
    EXPECT_EQ(notes[1], "上次使用的文件已不存在：" + StatementsXls);
    EXPECT_EQ(moved.Rows[1].FileName, "");
}

namespace {

const std::string LayoutsFolder = VENNARA_SOURCE_DIR "/tests/wizard/fixtures/layouts/";

// The shipped reference data instead of the small test data, type 1 chosen.
class ShippedTest : public WizardTest {
protected:
    void SetUp() override
    {
        fs::remove_all(TestFolder());
        fs::create_directories(TestFolder());
        removeFolder.Folder = TestFolder();
        path = (TestFolder() / "Tallorin.db").string();
        ASSERT_EQ(CreateDatabaseFromSql(path, shipped::SqlFiles()), "ok");
        ASSERT_EQ(connect.OpenDatabase(path), "ok");
        LoadAll();
    }

    // Chooses the workbook for the income statement and matches.
    void MatchIncome(const std::string& file)
    {
        filing.Statements = {{"0", "", "", ""}, {"102", "利润表", LayoutsFolder + file, "利润表"}};
        ASSERT_EQ(buffer.LoadSelCwbb(filing.ChosenCodes()), "ok");
        ASSERT_EQ(MatchSheetRows(buffer, book, filing, report), "ok");
    }
    // The item of statement line `line`.
    TStatementItem Item(const char* line)
    {
        for (const TStatementItem& item : StatementItems(buffer, "102"))
            if (item.Line == line)
                return item;
        return {};
    }

    TXLSBook book;
    TMatchReport report;
};

}  // namespace

// A row mapped by hand to the user's own wording is remembered by that
// wording: it stays where it is, and follows when next month's sheet moves.
TEST_F(ShippedTest, HandMappedRowSurvivesAndFollowsItsLabel)
{
    MatchIncome("is_plain.xls");
    ASSERT_EQ(Item("9").Row, "");  // "其中：房产税等" is no name of the template
    EXPECT_EQ(Item("1").Row, "5");
    SetRec("102", std::to_string(Item("9").xh).c_str(), "13");
    ASSERT_EQ(SaveAll(buffer, book, filing), "ok");
    ASSERT_EQ(buffer.LoadCwbbAll(), "ok");

    MatchIncome("is_plain.xls");
    EXPECT_TRUE(report.Moved.empty());
    EXPECT_EQ(Item("9").Row, "13");

    MatchIncome("is_extra_title.xls");
    EXPECT_EQ(report.Moved.size(), 32u);  // every line, one row lower
    EXPECT_EQ(Item("9").Row, "14");
    EXPECT_EQ(Item("32").Row, "37");
    for (const TStatementItem& item : StatementItems(buffer, "102"))
        EXPECT_FALSE(item.Row.empty()) << item.Line;
    EXPECT_EQ(MovedLines(report), std::vector<std::string>{"利润表：32项均下移1行"});

    // Current names and another column order: the rows are found by bare
    // names and aliases, and the amount column that moved is reported.
    MatchIncome("is_renamed.xlsx");
    EXPECT_EQ(Item("1").Row, "5");
    EXPECT_EQ(Item("3").Row, "7");  // 税金及附加
    EXPECT_EQ(report.MovedColumns, std::vector<std::string>{"利润表：本月金额 D列 → B列"});
}
