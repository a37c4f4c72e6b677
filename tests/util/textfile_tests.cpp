// Writing text files: BOM, UTF-8, empty content, failures that harm nothing.
#include "util/textfile.h"

#include "util/paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#ifndef _WIN32
#include <sys/resource.h>

#include <csignal>
#endif

namespace fs = std::filesystem;

namespace {

// A fresh folder whose name has Chinese characters, as a user's folders do;
// paths go to the code under test in UTF-8.
struct TempDir {
    fs::path path;
    TempDir()
    {
        path = fs::temp_directory_path() / Utf8Path("vennara-文本-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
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
    std::string file = PathToUtf8(dir.path / "out.xml");
    std::ofstream(Utf8Path(file)) << "old content";
    EXPECT_EQ(SaveTextToFile(file, "<a>资产</a>", true), "ok");
    EXPECT_EQ(ReadBytes(Utf8Path(file)), "\xEF\xBB\xBF<a>\xE8\xB5\x84\xE4\xBA\xA7</a>");
    EXPECT_EQ(SaveTextToFile(file, "plain", false), "ok");
    EXPECT_EQ(ReadBytes(Utf8Path(file)), "plain");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);
}

TEST(SaveTextToFile, EmptyContentTouchesNothing)
{
    TempDir dir;
    fs::path file = dir.path / "keep.xml";
    EXPECT_EQ(SaveTextToFile(PathToUtf8(file), "", true), "ok");
    EXPECT_FALSE(fs::exists(file));
    std::ofstream(file) << "keep";
    EXPECT_EQ(SaveTextToFile(PathToUtf8(file), "", true), "ok");
    EXPECT_EQ(ReadBytes(file), "keep");
}

TEST(SaveTextToFile, FailureReportsAndKeepsExistingFile)
{
    TempDir dir;
    fs::path missing = dir.path / "no-such-folder" / "out.xml";
    std::string result = SaveTextToFile(PathToUtf8(missing), "x", true);
    EXPECT_NE(result, "ok");
    EXPECT_NE(result.find("out.xml"), std::string::npos);

    // The target is a folder: the rename fails, the folder is untouched.
    fs::create_directories(dir.path / "taken" / "inside");
    EXPECT_NE(SaveTextToFile(PathToUtf8(dir.path / "taken"), "x", false), "ok");
    EXPECT_TRUE(fs::exists(dir.path / "taken" / "inside"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);
}

TEST(SaveTextToFile, DiskFullHalfwayKeepsExistingFile)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no per-process file-size limit (RLIMIT_FSIZE) to make the disk full with";
#else
    // The disk fills up halfway (a file-size limit): the good file stays as it
    // was and no temporary file is left behind.
    TempDir dir;
    fs::path file = dir.path / "good.xml";
    std::ofstream(file) << "good";
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::string result = SaveTextToFile(PathToUtf8(file), std::string(64 * 1024, 'x'), true);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_NE(result, "ok");
    EXPECT_EQ(ReadBytes(file), "good");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);
#endif
}

// A target another program holds open, and a read-only one. POSIX replaces
// the name and the holder keeps reading the old bytes; Windows refuses while
// the file is open (without delete sharing, as Excel and most editors open
// files) or marked read-only. A refusal says why and leaves the file whole.
TEST(SaveTextToFile, TargetHeldOpenOrReadOnly)
{
    TempDir dir;
    const fs::path file = dir.path / Utf8Path("报表.xml");
    std::ofstream(file) << "old";
    {
        std::ifstream held(file, std::ios::binary);
        ASSERT_TRUE(held);
        const std::string result = SaveTextToFile(PathToUtf8(file), "new", false);
#ifdef _WIN32
        EXPECT_EQ(result.rfind("写入文件失败“" + PathToUtf8(file) + "”。\r\n文件正被其他程序使用，请关闭它后再试（", 0), 0u)
            << result;
        EXPECT_EQ(ReadBytes(file), "old");
#else
        EXPECT_EQ(result, "ok");
        EXPECT_EQ(ReadBytes(file), "new");
        std::ostringstream seen;
        seen << held.rdbuf();
        EXPECT_EQ(seen.str(), "old");
#endif
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);

    std::ofstream(file, std::ios::trunc) << "old";
    fs::permissions(file, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
#ifdef _WIN32
    if (std::ofstream(file, std::ios::app)) {
        fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
        GTEST_SKIP() << "the read-only attribute does not bind here (wine run by root keeps it as Unix "
                        "permissions, which root passes)";
    }
#endif
    const std::string result = SaveTextToFile(PathToUtf8(file), "new", false);
#ifdef _WIN32
    EXPECT_EQ(result.rfind("写入文件失败“" + PathToUtf8(file) + "”。\r\n文件是只读的（", 0), 0u) << result;
    EXPECT_EQ(ReadBytes(file), "old");
#else
    EXPECT_EQ(result, "ok");  // the folder is writable: the name is replaced
    EXPECT_EQ(ReadBytes(file), "new");
#endif
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);
    fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
}
