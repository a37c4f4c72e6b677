// Opening a file of another schema version: an older file is upgraded in one
// transaction, keeping the taxpayer's data, or left exactly as it was; a
// newer one is refused. The old file is a database made by the build of
// version 0, with a taxpayer and saved templates of 101 and 102; a file of
// version 1 is made from it here as the program of version 1 upgraded it.
#include "dbtest.h"

#include "db/dbupgrade.h"

#include <fstream>
#include <iterator>
#include <sstream>

namespace {

using Lines = std::vector<std::string>;

const fs::path OldFile = VENNARA_SOURCE_DIR "/tests/db/fixtures/tallorin_v0.db";

const char* const ReferenceTables[] = {"dm_cwbblx", "dm_cwbb", "dm_cwbbmb", "dm_cwbbmb_bt", "dm_cwbb_bm", "dm_cwbb_gs", "dm_cwbb_jd"};

Lines Current()
{
    return {std::to_string(CurrentSchemaVersion)};
}

std::string FileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs sql on the file through SQLite alone (TDBConnect would upgrade it)
// and answers its rows, columns joined by "|", null as "∅". Read-write, so
// that SQLite rolls back a journal left behind.
Lines Rows(const fs::path& path, const std::string& sql)
{
    sqlite3* db = nullptr;
    sqlite3_stmt* statement = nullptr;
    Lines rows;
    if (sqlite3_open_v2(path.string().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db);
    } else {
        while (sqlite3_step(statement) == SQLITE_ROW) {
            std::string row;
            for (int i = 0; i < sqlite3_column_count(statement); ++i) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
                row += (i ? "|" : "") + std::string(text ? text : "∅");
            }
            rows.push_back(row);
        }
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return rows;
}

// The columns of a template table in version 0.
std::string OldTemplateColumns()
{
    std::string columns = "cwbb_dm,flh,xh,rec";
    for (int column = 1; column <= TemplateColumns; ++column)
        columns += "," + NumberedField("sj", column) + "," + NumberedField("kz", column);
    return columns;
}

// A database made new by the build's tool from the data folder's SQL files.
fs::path NewFile()
{
    std::vector<std::string> files;
    std::stringstream list(VENNARA_DATA_SQL);
    for (std::string file; std::getline(list, file, '|');)
        files.push_back(file);
    const fs::path path = TestFolder() / "new.db";
    EXPECT_EQ(CreateDatabaseFromSql(path.string(), files), "ok");
    return path;
}

// The connection as Connect makes it, before the upgrade.
void OpenWithoutUpgrade(TDBConnect& connect, const fs::path& path)
{
    ASSERT_EQ(sqlite3_open_v2(path.string().c_str(), &connect.Connection, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
}

// Brings the version 0 file at path to version 1 as the program of version 1
// did: its step, its reference data (today's without the rules, which it did
// not have, nor the lines' precision) and its version number. Then the saved templates get the labels
// that only version 1 records.
void MakeVersion1(const fs::path& path)
{
    std::string reference;
    std::stringstream lines{std::string(ReferenceSql())};
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("INSERT INTO dm_cwbb_gs ", 0) != 0 && line.rfind("INSERT INTO dm_cwbb_jd ", 0) != 0)
            reference += line + "\n";
    TDBConnect connect;
    OpenWithoutUpgrade(connect, path);
    ASSERT_EQ(SchemaSteps().at(0).Version, 1);
    connect.StartTransaction();
    SchemaSteps()[0].Run(connect);
    for (const char* table : {"dm_cwbblx", "dm_cwbb", "dm_cwbbmb", "dm_cwbbmb_bt", "dm_cwbb_bm"})
        connect.Execute(std::string("delete from ") + table);
    connect.ExecuteScript(reference);
    connect.Execute("update nsr_cwbbmb set rec_label = '标签' || xh, rec2_label = case when rec2 is null then null "
                    "else '右' || xh end");
    connect.Execute("pragma user_version = 1");
    connect.Commit();
}

// The reference tables of the file at path hold exactly what a new database holds.
void ExpectReferenceDataOfANewFile(const fs::path& path)
{
    const fs::path made = NewFile();
    for (const char* table : ReferenceTables) {
        const std::string all = std::string("select * from ") + table + " order by rowid";
        EXPECT_EQ(Rows(path, all), Rows(made, all)) << table;
    }
    EXPECT_GT(Rows(path, "select * from dm_cwbb_bm").size(), 0u);
    EXPECT_GT(Rows(path, "select * from dm_cwbb_gs").size(), 0u);
}

class SchemaUpgrade : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::remove_all(TestFolder());
        fs::create_directories(TestFolder());
        fs::copy_file(OldFile, path);
    }
    void TearDown() override { fs::remove_all(TestFolder()); }

    const fs::path path = TestFolder() / "Tallorin.db";
};

}  // namespace

TEST_F(SchemaUpgrade, OldFileKeepsTaxpayerAndSavedTemplatesAndGetsTheNewReferenceData)
{
    const std::string taxpayer = "select * from sys_nsrxx";
    const std::string saved = "select " + OldTemplateColumns() + " from nsr_cwbbmb order by cwbb_dm, flh, xh";
    const Lines taxpayerBefore = Rows(path, taxpayer);
    const Lines savedBefore = Rows(path, saved);
    ASSERT_EQ(taxpayerBefore, Lines{"91320500MA1XXXXX0X|某某贸易有限公司|1|小企业会计准则"});
    ASSERT_EQ(savedBefore.size(), 66u);

    TDBConnect connect;
    ASSERT_EQ(connect.OpenDatabase(path.string()), "ok");
    EXPECT_EQ(Rows(path, "pragma user_version"), Current());
    EXPECT_EQ(Rows(path, taxpayer), taxpayerBefore);
    EXPECT_EQ(Rows(path, saved), savedBefore);
    // The balance sheet's right half reads the row both halves read before:
    // rec2 is rec in every row of 101 and null in 102; no labels yet.
    EXPECT_EQ(Rows(path, "select cwbb_dm, sum(rec2 is not rec), sum(rec2 is not null), "
                         "sum(rec_label is not null or rec2_label is not null) from nsr_cwbbmb group by cwbb_dm"),
              (Lines{"101|0|32|0", "102|32|0|0"}));
    ExpectReferenceDataOfANewFile(path);

    TDBBuffer buffer(&connect);
    ASSERT_EQ(buffer.LoadCwbblx(), "ok");
    ASSERT_EQ(buffer.LoadNsrxx(), "ok");
    ASSERT_EQ(buffer.LoadCwbbAll(), "ok");
    const TMemDataRecord& working = buffer.NsrMbList[buffer.IndexOfNsrMb("101")];
    EXPECT_TRUE(working.IsNsr);
    ASSERT_TRUE(working.Data->Locate("xh", "5"));
    EXPECT_EQ(working.Data->AsString("rec"), "99");  // the hand edit
    EXPECT_EQ(working.Data->AsString("rec2"), "99");
    EXPECT_EQ(buffer.SerachStrList[buffer.IndexOfSerachStr("101")].Aliases.at("期末余额"),
              (Lines{"期末数", "期末金额"}));
    ASSERT_FALSE(buffer.RulesOf("101").empty());
    EXPECT_EQ(buffer.RulesOf("101").front(), (TRule{"15", "+1..9 +14", "流动资产合计"}));

    // Opening the upgraded file again changes nothing.
    const std::string upgraded = FileBytes(path);
    TDBConnect again;
    ASSERT_EQ(again.OpenDatabase(path.string()), "ok");
    EXPECT_TRUE(FileBytes(path) == upgraded);
}

TEST_F(SchemaUpgrade, Version1FileKeepsEveryTemplateColumnAndGetsTheRules)
{
    ASSERT_NO_FATAL_FAILURE(MakeVersion1(path));
    ASSERT_EQ(Rows(path, "pragma user_version"), Lines{"1"});
    ASSERT_EQ(Rows(path, "select count(*) from sqlite_master where name = 'dm_cwbb_gs'"), Lines{"0"});
    const std::string taxpayer = "select * from sys_nsrxx";
    const std::string saved = "select * from nsr_cwbbmb order by cwbb_dm, flh, xh";
    const Lines taxpayerBefore = Rows(path, taxpayer);
    const Lines savedBefore = Rows(path, saved);
    ASSERT_EQ(Rows(path, "select count(rec_label), count(rec2_label) from nsr_cwbbmb"), Lines{"66|32"});

    TDBConnect connect;
    ASSERT_EQ(connect.OpenDatabase(path.string()), "ok");
    EXPECT_EQ(Rows(path, "pragma user_version"), Current());
    EXPECT_EQ(Rows(path, taxpayer), taxpayerBefore);
    EXPECT_EQ(Rows(path, saved), savedBefore);
    ExpectReferenceDataOfANewFile(path);

    TDBBuffer buffer(&connect);
    ASSERT_EQ(buffer.LoadNsrxx(), "ok");
    ASSERT_EQ(buffer.LoadCwbbAll(), "ok");
    EXPECT_EQ(buffer.RulesOf("102").size(), Rows(path, "select * from dm_cwbb_gs where cwbb_dm = '102'").size());
}

TEST_F(SchemaUpgrade, UpgradedFileHasTheSchemaOfANewOne)
{
    const std::string columns = "select m.name, p.* from sqlite_master m, pragma_table_info(m.name) p "
                                "where m.type = 'table' order by m.name, p.cid";
    const Lines made = Rows(NewFile(), columns);
    for (int version : {0, 1}) {
        SCOPED_TRACE(version);
        fs::remove(path);
        fs::copy_file(OldFile, path);
        if (version == 1) {
            ASSERT_NO_FATAL_FAILURE(MakeVersion1(path));
        }
        TDBConnect connect;
        ASSERT_EQ(connect.OpenDatabase(path.string()), "ok");
        EXPECT_EQ(Rows(path, columns), made);
    }
}

TEST_F(SchemaUpgrade, FailureLateInTheUpgradeLeavesTheFileAsItWas)
{
    std::vector<TSchemaStep> failingLastStep = SchemaSteps();
    failingLastStep.push_back({1, [](TDBConnect& c) { c.Execute("insert into no_such_table values (1)"); }});
    const std::string failingReferenceData = std::string(ReferenceSql()) + "insert into no_such_table values (1);";
    struct Case {
        const char* name;
        const std::vector<TSchemaStep>& steps;
        std::string_view referenceSql;
    };
    const Case cases[] = {
        {"last step", failingLastStep, ReferenceSql()},
        {"end of the reference data", SchemaSteps(), failingReferenceData},
    };
    const std::string before = FileBytes(path);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDBConnect connect;
        OpenWithoutUpgrade(connect, path);
        EXPECT_EQ(UpgradeDatabase(connect, c.steps, c.referenceSql), "数据库升级失败：no such table: no_such_table");
        EXPECT_TRUE(sqlite3_get_autocommit(connect.Connection));
        EXPECT_TRUE(FileBytes(path) == before);
    }

    TDBConnect later;
    ASSERT_EQ(later.OpenDatabase(path.string()), "ok");
    EXPECT_EQ(Rows(path, "pragma user_version"), Current());
}

TEST_F(SchemaUpgrade, FailedUpgradeClosesTheConnectionWithTheEngineMessage)
{
    // The upgrade fails on this table after it changed dm_cwbbmb.
    Rows(path, "alter table nsr_cwbbmb add column rec2 TEXT");
    const std::string before = FileBytes(path);
    TDBConnect connect;
    EXPECT_EQ(connect.OpenDatabase(path.string()),
              "数据库连接失败。\r\n数据库升级失败：duplicate column name: rec2\r\n" + path.string());
    EXPECT_FALSE(connect.Connected());
    EXPECT_TRUE(FileBytes(path) == before);
}

// A copy of the file and its journal taken in the middle of the upgrade,
// after the changed pages were written to the file, is what a crash leaves.
TEST_F(SchemaUpgrade, CopyTakenDuringTheUpgradeOpensAsTheOldFile)
{
    const fs::path copy = TestFolder() / "copy" / "Tallorin.db";
    const fs::path journal = copy.string() + "-journal";
    fs::create_directories(copy.parent_path());
    std::vector<TSchemaStep> steps = SchemaSteps();
    steps.push_back({1, [&](TDBConnect& c) {
                         ASSERT_EQ(sqlite3_db_cacheflush(c.Connection), SQLITE_OK);
                         fs::copy_file(path, copy);
                         fs::copy_file(path.string() + "-journal", journal);
                     }});
    TDBConnect connect;
    OpenWithoutUpgrade(connect, path);
    ASSERT_EQ(UpgradeDatabase(connect, steps, ReferenceSql()), "ok");
    ASSERT_TRUE(FileBytes(copy) != FileBytes(OldFile));  // the copy needs its journal

    EXPECT_EQ(Rows(copy, "pragma integrity_check"), Lines{"ok"});
    EXPECT_FALSE(fs::exists(journal));
    EXPECT_TRUE(FileBytes(copy) == FileBytes(OldFile));

    TDBConnect later;
    ASSERT_EQ(later.OpenDatabase(copy.string()), "ok");
    EXPECT_EQ(Rows(copy, "pragma user_version"), Current());
}

TEST_F(SchemaUpgrade, NewerFileIsRefusedAndLeftAlone)
{
    const std::string newer = std::to_string(CurrentSchemaVersion + 1);
    Rows(path, "pragma user_version = " + newer);
    const std::string before = FileBytes(path);
    TDBConnect connect;
    EXPECT_EQ(connect.OpenDatabase(path.string()),
              "数据库连接失败。\r\n数据库文件由较新版本的程序创建（版本" + newer + "），本程序只能打开版本" +
                  std::to_string(CurrentSchemaVersion) + "及以前的数据库，请使用新版本的程序。\r\n" + path.string());
    EXPECT_FALSE(connect.Connected());
    EXPECT_TRUE(FileBytes(path) == before);
}
