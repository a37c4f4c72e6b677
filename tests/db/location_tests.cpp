// Where the database is: beside a writable program, else the user's own,
// made from the shipped copy on first start and kept from then on.
#include "dbtest.h"

#include "db/dblocation.h"
#include "util/paths.h"

#include <fstream>

namespace {

std::string Folder(const fs::path& path)
{
    fs::create_directories(path);
    return WithTrailingSeparator(PathToUtf8(path));
}

void WriteFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class DatabaseLocation : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::remove_all(TestFolder());
        remover.Folder = TestFolder();
        // A folder with a Chinese name, as a user's may have.
        folders.Program = Folder(TestFolder() / Utf8Path("程序") / "bin");
        folders.User = WithTrailingSeparator(PathToUtf8(TestFolder() / Utf8Path("用户") / "vennara"));
    }
    TFolderRemover remover;
    TDatabaseFolders folders;
    TDatabasePlace place;
};

}  // namespace

TEST_F(DatabaseLocation, BesideAWritableProgramIsThePortableDatabase)
{
    WriteFile(Utf8Path(folders.Program) / "Tallorin.db", "beside");
    folders.ProgramWritable = true;
    ASSERT_EQ(LocateDatabase(folders, place), "ok");
    EXPECT_EQ(place.Path, folders.Program + "Tallorin.db");
    EXPECT_TRUE(place.Portable);
    EXPECT_FALSE(fs::exists(Utf8Path(folders.User)));
}

// An installed program: its folder read-only with the shipped file beside it
// (Windows), or the shipped file in share/vennara (Debian). The first start
// copies it; later starts keep the user's file, whatever was shipped since.
TEST_F(DatabaseLocation, InstalledProgramUsesTheUsersCopyOfTheShippedFile)
{
    const struct {
        const char* Layout;
        fs::path Shipped;
    } layouts[] = {
        {"beside a read-only program", Utf8Path(folders.Program) / "Tallorin.db"},
        {"in the shared data folder", Utf8Path(folders.Program) / ".." / "share" / "vennara" / "Tallorin.db"},
    };
    for (const auto& layout : layouts) {
        SCOPED_TRACE(layout.Layout);
        fs::remove_all(Utf8Path(folders.User));
        WriteFile(layout.Shipped, "shipped");
        ASSERT_EQ(LocateDatabase(folders, place), "ok");
        EXPECT_EQ(place.Path, folders.User + "Tallorin.db");
        EXPECT_FALSE(place.Portable);
        EXPECT_EQ(ReadText(Utf8Path(place.Path)), "shipped");

        WriteFile(Utf8Path(place.Path), "the user's taxpayer");
        WriteFile(layout.Shipped, "a newer release");
        ASSERT_EQ(LocateDatabase(folders, place), "ok");
        EXPECT_EQ(ReadText(Utf8Path(place.Path)), "the user's taxpayer");
        EXPECT_FALSE(fs::exists(Utf8Path(place.Path + ".part")));
        fs::remove(layout.Shipped);
    }
}

TEST_F(DatabaseLocation, WritableProgramFolderWithoutADatabaseUsesTheUsersOwn)
{
    folders.ProgramWritable = true;
    WriteFile(Utf8Path(folders.User) / "Tallorin.db", "own");
    ASSERT_EQ(LocateDatabase(folders, place), "ok");
    EXPECT_EQ(place.Path, folders.User + "Tallorin.db");
}

TEST_F(DatabaseLocation, NothingShippedNamesWhereItLooked)
{
    const std::string result = LocateDatabase(folders, place);
    EXPECT_EQ(result, "找不到随程序安装的数据库 Tallorin.db，已查找：\r\n" +
                          PathToUtf8(Utf8Path(folders.Program + "Tallorin.db").lexically_normal()) + "\r\n" +
                          PathToUtf8((TestFolder() / Utf8Path("程序") / "share" / "vennara" / "Tallorin.db").lexically_normal()));
    EXPECT_FALSE(fs::exists(Utf8Path(folders.User) / "Tallorin.db"));
}

// A read-only shipped file gives a copy the user can write to.
TEST_F(DatabaseLocation, TheUsersCopyIsWritableAndOpens)
{
    const fs::path shipped = Utf8Path(folders.Program) / "Tallorin.db";
    ASSERT_EQ(CreateDatabaseFromSql(PathToUtf8(shipped), {VENNARA_SOURCE_DIR "/data/schema.sql"}), "ok");
    fs::permissions(shipped, fs::perms::owner_write, fs::perm_options::remove);
    const std::string result = LocateDatabase(folders, place);
    // Windows removes no read-only file: the folder is left removable.
    fs::permissions(shipped, fs::perms::owner_write, fs::perm_options::add);
    ASSERT_EQ(result, "ok");
    EXPECT_NE(fs::status(Utf8Path(place.Path)).permissions() & fs::perms::owner_write, fs::perms::none);
    TDBConnect connect;
    ASSERT_EQ(connect.OpenDatabase(place.Path), "ok");
    connect.Execute("create table written(x)");
}

TEST_F(DatabaseLocation, FolderWritableTriesAFile)
{
    EXPECT_TRUE(FolderWritable(folders.Program));
    EXPECT_TRUE(fs::is_empty(Utf8Path(folders.Program)));
    EXPECT_FALSE(FolderWritable(PathToUtf8(TestFolder() / Utf8Path("没有这个文件夹"))));
    WriteFile(TestFolder() / "a-file", "x");
    EXPECT_FALSE(FolderWritable(PathToUtf8(TestFolder() / "a-file")));
}
