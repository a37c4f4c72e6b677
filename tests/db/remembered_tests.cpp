// Settings and each statement's last workbook survive closing the database;
// a table that cannot be read answers nothing and a failed write says why.
#include "dbtest.h"

#include "db/remembered.h"

TEST_F(DbTest, SettingsAndLastWorkbooksAreRememberedAcrossRuns)
{
    EXPECT_EQ(RememberedSetting(connect, OutputFolderSetting), "");
    ASSERT_EQ(RememberSetting(connect, OutputFolderSetting, "/home/会计/文档/财务报表XML"), "ok");
    ASSERT_EQ(RememberSetting(connect, OpenAfterConvertSetting, "1"), "ok");
    ASSERT_EQ(RememberSetting(connect, OpenAfterConvertSetting, "0"), "ok");  // replaced, not added
    const TRememberedWorkbook balance{"/home/会计/2024年报表.xlsx", "资产负债表"};
    ASSERT_EQ(RememberWorkbook(connect, "101", balance), "ok");
    ASSERT_EQ(RememberWorkbook(connect, "102", {"/tmp/利润表.xls", "Sheet1"}), "ok");
    ASSERT_EQ(RememberWorkbook(connect, "102", {"", ""}), "ok");  // forgotten

    TDBConnect again;
    ASSERT_EQ(again.OpenDatabase(path), "ok");
    EXPECT_EQ(RememberedSetting(again, OutputFolderSetting), "/home/会计/文档/财务报表XML");
    EXPECT_EQ(RememberedSetting(again, OpenAfterConvertSetting), "0");
    EXPECT_EQ(RememberedWorkbooks(again), (std::map<std::string, TRememberedWorkbook>{{"101", balance}}));
}

TEST_F(DbTest, RememberingFailsQuietlyOnReadAndSaysWhyOnWrite)
{
    Sql("drop table sys_sz");
    Sql("drop table nsr_cwbbwj");
    EXPECT_EQ(RememberedSetting(connect, OutputFolderSetting), "");
    EXPECT_TRUE(RememberedWorkbooks(connect).empty());
    EXPECT_EQ(RememberSetting(connect, OutputFolderSetting, "x"), "no such table: sys_sz");
    EXPECT_EQ(RememberWorkbook(connect, "101", {"a.xls", "s"}), "no such table: nsr_cwbbwj");

    TDBConnect closed;
    EXPECT_EQ(RememberedSetting(closed, OutputFolderSetting), "");
    EXPECT_EQ(RememberSetting(closed, OutputFolderSetting, "x"), DatabaseNotOpen);
}
