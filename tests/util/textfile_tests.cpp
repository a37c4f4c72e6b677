// Writing text files: BOM, UTF-8, empty content, failures that harm nothing.
#include "util/textfile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/resource.h>

#include <csignal>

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
    ~TempDir() { fs::remove_all(path); }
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

    // The disk fills up halfway (a file-size limit): the good file stays as it
    // was and no temporary file is left behind.
    fs::path file = dir.path / "good.xml";
    std::ofstream(file) << "good";
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    result = SaveTextToFile(file.string(), std::string(64 * 1024, 'x'), true);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_NE(result, "ok");
    EXPECT_EQ(ReadBytes(file), "good");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);

    // The target is a folder: the rename fails, the folder is untouched.
    fs::create_directories(dir.path / "taken" / "inside");
    EXPECT_NE(SaveTextToFile((dir.path / "taken").string(), "x", false), "ok");
    EXPECT_TRUE(fs::exists(dir.path / "taken" / "inside"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 2);
}
