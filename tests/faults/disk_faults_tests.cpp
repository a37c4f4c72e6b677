// Disk faults during a conversion: an output folder the user cannot write,
// a disk that fills up, an output file held open by another program. The
// conversion reports the failure and an existing file stays as it was.
#include "wizard/convert.h"
#include "wizard/period.h"

#include "wizardtest.h"

#ifndef _WIN32
#include <sys/resource.h>
#include <unistd.h>
#endif

#include <csignal>

using namespace std::chrono;

namespace {

class DiskFaultTest : public WizardTest {
protected:
    void SetUp() override
    {
        WizardTest::SetUp();
        LoadAll();
        ASSERT_EQ(SavePeriod(TPeriodKind::Monthly, "2024", "6", filing.Period), "ok");
        filing.Statements = {{"0", "", "", ""}, {"101", "资产负债表", StatementsXls, "资产负债表"}};
        folder = (TestFolder() / "XML").string();
        TConvert convert(buffer, filing);
        ASSERT_EQ(convert.Convert(folder, 2024y / July / 5), "ok");
        outFile = convert.OutFile;
        before = ReadFileBytes(outFile);
        SetRec("101", "2", "4");  // the next conversion would write other figures
    }

    std::string folder;
    std::string outFile;
    std::string before;
};

}  // namespace

TEST_F(DiskFaultTest, FolderThatCannotBeWritten)
{
#ifdef _WIN32
    GTEST_SKIP() << "needs POSIX folder permissions and another user (setuid); Windows folder rights are ACLs";
#else
    fs::permissions(TestFolder(), fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(Utf8Path(folder), fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    EXPECT_EXIT(
        {
            if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
                std::_Exit(3);
            TConvert convert(buffer, filing);
            const std::string result = convert.Convert(folder, 2024y / July / 5);
            std::_Exit(result.rfind("保存财务报表XML文件错误。\r\n无法创建文件", 0) == 0 &&
                               result.find("\r\n没有访问权限（") != std::string::npos
                           ? 0
                           : 1);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(ReadFileBytes(outFile), before);
#endif
}

TEST_F(DiskFaultTest, DiskFullHalfway)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no per-process file-size limit (RLIMIT_FSIZE) to make the disk full with";
#else
    EXPECT_EXIT(
        {
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{};
            getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = 40;  // bytes: the file cannot be written whole
            setrlimit(RLIMIT_FSIZE, &limit);
            TConvert convert(buffer, filing);
            const std::string result = convert.Convert(folder, 2024y / July / 5);
            std::_Exit(result.rfind("保存财务报表XML文件错误。\r\n写入文件失败", 0) == 0 &&
                               result.find("\r\n文件超出系统允许的大小（") != std::string::npos
                           ? 0
                           : 1);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(ReadFileBytes(outFile), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(Utf8Path(folder)), fs::directory_iterator()), 1);
#endif
}

TEST_F(DiskFaultTest, FileHeldOpenByAnotherProgram)
{
    std::ifstream held(Utf8Path(outFile), std::ios::binary);
    TConvert convert(buffer, filing);
#ifdef _WIN32
    // Windows keeps the name of an open file: the conversion says the file is
    // in use and leaves it as it was.
    const std::string result = convert.Convert(folder, 2024y / July / 5);
    EXPECT_EQ(result.rfind("保存财务报表XML文件错误。\r\n写入文件失败“" + outFile + "”。\r\n文件正被其他程序使用", 0), 0u)
        << result;
    EXPECT_EQ(ReadFileBytes(outFile), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(Utf8Path(folder)), fs::directory_iterator()), 1);
#else
    // A reader that opened the old file keeps reading it whole; the new file
    // replaces it under the same name.
    ASSERT_EQ(convert.Convert(folder, 2024y / July / 5), "ok");
    std::ostringstream seen;
    seen << held.rdbuf();
    EXPECT_EQ(seen.str(), before);
    EXPECT_NE(ReadFileBytes(outFile), before);
#endif
}
