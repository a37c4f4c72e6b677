// Opening the database: missing files, foreign files, reopening, building.
#include "dbtest.h"

#include "db/dbupgrade.h"

#include <fstream>

TEST(DBConnect, MissingFileFailsAndIsNotCreated)
{
    fs::create_directories(TestFolder());
    const std::string missing = (TestFolder() / "Tallorin.db").string();
    fs::remove(missing);
    TDBConnect connect;
    std::string result = connect.OpenDatabase(missing);
    EXPECT_EQ(result, "数据库连接失败。\r\n无法打开数据库文件（unable to open database file）\r\n" + missing);
    EXPECT_EQ(connect.LastResult, result);
    EXPECT_FALSE(connect.Connected());
    EXPECT_FALSE(fs::exists(missing));

    TDBBuffer buffer(&connect);
    EXPECT_EQ(buffer.LoadCwbblx(), "数据库未打开。");
    fs::remove_all(TestFolder());
}

TEST(DBConnect, FileThatIsNoDatabaseFailsAtOpen)
{
    fs::create_directories(TestFolder());
    const std::string path = (TestFolder() / "Tallorin.db").string();
    std::ofstream(path) << std::string(4096, 'x');
    TDBConnect connect;
    EXPECT_EQ(connect.OpenDatabase(path), "数据库连接失败。\r\n不是数据库文件（file is not a database）\r\n" + path);
    EXPECT_FALSE(connect.Connected());
    fs::remove_all(TestFolder());
}

TEST_F(DbTest, ReopeningTheSamePathKeepsTheConnection)
{
    sqlite3* before = connect.Connection;
    std::string upper = path;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(connect.OpenDatabase(upper), "ok");
    EXPECT_EQ(connect.Connection, before);
}

TEST_F(DbTest, EveryLoadNeedsAConnection)
{
    TDBBuffer orphan(nullptr);
    using Load = std::string (TDBBuffer::*)();
    for (Load load : {&TDBBuffer::LoadCwbblx, &TDBBuffer::LoadNsrxx, &TDBBuffer::LoadCwbb, &TDBBuffer::LoadCwbbAll,
                      &TDBBuffer::LoadMbList, &TDBBuffer::LoadNsrMbList, &TDBBuffer::LoadBtList,
                      &TDBBuffer::LoadRules})
        EXPECT_EQ((orphan.*load)(), "数据库未打开。");
    EXPECT_EQ(orphan.SaveNsrxx("1", "2", "3", "4"), "保存纳税人信息错误。\r\n数据库未打开。");
}

TEST_F(DbTest, BuildingKeepsAnExistingFile)
{
    Sql("insert into sys_nsrxx values ('123', '原公司', '1', '小企业会计准则')");
    EXPECT_EQ(CreateDatabaseFromSql(path, {VENNARA_SOURCE_DIR "/data/schema.sql"}), "exists");
    ASSERT_EQ(buffer.LoadNsrxx(), "ok");
    EXPECT_EQ(buffer.GetNsrmc(), "原公司");

    // A script that fails leaves no file behind.
    const std::string broken = (TestFolder() / "broken.db").string();
    EXPECT_NE(CreateDatabaseFromSql(broken, {VENNARA_SOURCE_DIR "/data/schema.sql", VENNARA_SOURCE_DIR "/data/schema.sql"}), "ok");
    EXPECT_FALSE(fs::exists(broken));
    // So does a script that cannot be read; the message names it.
    const std::string missing = (TestFolder() / "缺少.sql").string();
    EXPECT_EQ(CreateDatabaseFromSql(broken, {VENNARA_SOURCE_DIR "/data/schema.sql", missing}).rfind("无法打开文件“" + missing + "”", 0), 0u);
    EXPECT_FALSE(fs::exists(broken));
}

TEST(ShippedDatabase, BuildMadeItCurrentWithItsTables)
{
    TDBConnect connect;
    ASSERT_EQ(connect.OpenDatabase(VENNARA_BIN_DIR "/Tallorin.db"), "ok");
    TDBQuery query;
    query.SetConnection(&connect);
    query.Open("select name from sqlite_master where type = 'table' order by name");
    std::vector<std::string> names;
    for (int row = 0; row < query.Data().RecordCount(); ++row)
        names.push_back(ValueToString(query.Data().ValueAt(row, 0)));
    EXPECT_EQ(names, (std::vector<std::string>{"dm_cwbb", "dm_cwbb_bm", "dm_cwbb_gs", "dm_cwbb_jd", "dm_cwbblx", "dm_cwbbmb",
                                               "dm_cwbbmb_bt", "nsr_cwbbmb", "nsr_cwbbwj", "sys_nsrxx", "sys_sz"}));
    query.Open("pragma user_version");
    EXPECT_EQ(ValueToInteger(query.Data().ValueAt(0, 0)), CurrentSchemaVersion);
}
