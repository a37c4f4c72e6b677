// Writing text files: BOM, UTF-8, empty content, failures that harm nothing.
#include "util/textfile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct TempDir {
    fs::path path;
    TempDir()
    {
        path = fs::temp_directory_path() / ("vennara-textfile-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() { fs::permissions(path, fs::perms::owner_all); fs::remove_all(path); }
};

std::string ReadBytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

TEST(SaveTextToFile, WritesBomThenUtf8AndReplacesExistingFile)
{
    TempDir dir;
    std::string file = (dir.path / "out.xml").string();
    std::ofstream(file) << "old content";
    EXPECT_EQ(SaveTextToFile(file, "<a>资产</a>", true), "ok");
    EXPECT_EQ(ReadBytes(file), "\xEF\xBB\xBF<a>\xE8\xB5\x84\xE4\xBA\xA7</a>");
    EXPECT_EQ(SaveTextToFile(file, "plain", false), "ok");
    EXPECT_EQ(ReadBytes(file), "plain");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);
}

TEST(SaveTextToFile, EmptyContentTouchesNothing)
{
    TempDir dir;
    fs::path file = dir.path / "keep.xml";
    EXPECT_EQ(SaveTextToFile(file.string(), "", true), "ok");
    EXPECT_FALSE(fs::exists(file));
    std::ofstream(file) << "keep";
    EXPECT_EQ(SaveTextToFile(file.string(), "", true), "ok");
    EXPECT_EQ(ReadBytes(file), "keep");
}

TEST(SaveTextToFile, FailureReportsAndKeepsExistingFile)
{
    TempDir dir;
    fs::path missing = dir.path / "no-such-folder" / "out.xml";
    std::string result = SaveTextToFile(missing.string(), "x", true);
    EXPECT_NE(result, "ok");
    EXPECT_NE(result.find("out.xml"), std::string::npos);

    // A folder that cannot take new files: the existing file stays as it was.
    fs::path file = dir.path / "good.xml";
    std::ofstream(file) << "good";
    fs::permissions(dir.path, fs::perms::owner_read | fs::perms::owner_exec);
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    EXPECT_NE(SaveTextToFile(file.string(), "new", true), "ok");
    EXPECT_EQ(ReadBytes(file), "good");
}
