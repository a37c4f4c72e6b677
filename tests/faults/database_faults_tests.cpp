// Database faults: a file the user cannot write, a lock held by another
// program, a process killed in the middle of a template save. After each
// failed write the taxpayer record and the saved templates are as before.
#include "dbtest.h"

#include "util/paths.h"

#include <fstream>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <csignal>

namespace {

#ifndef _WIN32
// Runs body in a child process as an unprivileged user (when the tests run
// as root, who could write anything), so that file permissions are real.
void AsUnprivilegedUser(const std::function<void()>& body)
{
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
        std::_Exit(3);
    body();
    std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
}
#endif

std::vector<std::string> SavedTemplate(TDBConnect& connect, const std::string& code)
{
    TDBQuery query;
    query.SetConnection(&connect);
    query.Open("select xh, rec from nsr_cwbbmb where cwbb_dm = ? order by xh", {code});
    std::vector<std::string> rows;
    for (int row = 0; row < query.Data().RecordCount(); ++row)
        rows.push_back(ValueToString(query.Data().ValueAt(row, 0)) + ":" +
                       ValueToString(query.Data().ValueAt(row, 1)));
    return rows;
}

void SetRec(TMemData& table, const char* xh, const std::string& rec)
{
    ASSERT_TRUE(table.Locate("xh", xh));
    table.SetAsString("rec", rec);
    table.Post();
}

}  // namespace

TEST_F(DbTest, ReadOnlyFileRefusesWritesWithAClearMessage)
{
    LoadAll();
    SetRec(buffer.GetNsrMb("101"), "1", "3");
    ASSERT_EQ(buffer.SaveNsrMb("101"), "ok");
    const std::vector<std::string> saved = SavedTemplate(connect, "101");
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(TestFolder(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                      fs::perms::others_read | fs::perms::others_exec);

    const auto writeThroughAnotherConnection = [&] {
        TDBConnect readOnly;
        ASSERT_EQ(readOnly.OpenDatabase(path), "ok");
        TDBBuffer other(&readOnly);
        ASSERT_EQ(other.LoadCwbblx(), "ok");
        ASSERT_EQ(other.LoadNsrxx(), "ok");
        EXPECT_EQ(other.SaveNsrxx("B2", "乙公司", "小企业会计准则", "1"),
                  "保存纳税人信息错误。\r\n数据库文件是只读的，不能保存（attempt to write a readonly database）");
        EXPECT_EQ(other.GetNsrsbh(), "91110000123456789X");
        ASSERT_EQ(other.LoadCwbbAll(), "ok");
        SetRec(other.GetNsrMb("101"), "1", "77");
        EXPECT_EQ(other.SaveNsrMb("101"),
                  "保存财务报表模板错误。\r\n数据库文件是只读的，不能保存（attempt to write a readonly database）");
    };
#ifdef _WIN32
    // Windows: the file's read-only attribute binds every user.
    if (std::ofstream(Utf8Path(path), std::ios::app)) {
        fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
        GTEST_SKIP() << "the read-only attribute does not bind here (wine run by root keeps it as Unix "
                        "permissions, which root passes)";
    }
    writeThroughAnotherConnection();
#else
    // POSIX: root writes any file, so the writer is an unprivileged child.
    EXPECT_EXIT(AsUnprivilegedUser(writeThroughAnotherConnection), ::testing::ExitedWithCode(0), "");
#endif
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_EQ(buffer.LoadNsrxx(), "ok");
    EXPECT_EQ(buffer.GetNsrmc(), "测试公司");
    EXPECT_EQ(SavedTemplate(connect, "101"), saved);
}

TEST_F(DbTest, LockHeldByAnotherProgramFailsTheWriteAfterWaiting)
{
    LoadAll();
    SetRec(buffer.GetNsrMb("101"), "1", "3");
    ASSERT_EQ(buffer.SaveNsrMb("101"), "ok");
    const std::vector<std::string> saved = SavedTemplate(connect, "101");

    TDBConnect other;
    ASSERT_EQ(other.OpenDatabase(path), "ok");
    other.StartTransaction();
    other.Execute("update sys_nsrxx set nsrmc = '别的程序'");

    EXPECT_EQ(buffer.SaveNsrxx("B2", "乙公司", "小企业会计准则", "1"), "保存纳税人信息错误。\r\n数据库正被其他程序使用（database is locked）");
    SetRec(buffer.GetNsrMb("101"), "1", "77");
    EXPECT_EQ(buffer.SaveNsrMb("101"), "保存财务报表模板错误。\r\n数据库正被其他程序使用（database is locked）");
    EXPECT_EQ(buffer.GetNsrmc(), "测试公司");

    other.Rollback();
    ASSERT_EQ(buffer.LoadNsrxx(), "ok");
    EXPECT_EQ(buffer.GetNsrmc(), "测试公司");
    EXPECT_EQ(SavedTemplate(connect, "101"), saved);
}

// The saving process is killed after a number of engine steps; the next
// start finds the previous template or the new one, whole.
TEST_F(DbTest, ProcessKilledDuringTemplateSaveLeavesOldOrNewTemplate)
{
#ifdef _WIN32
    GTEST_SKIP() << "kills a fork()ed copy of the saving process; Windows has no fork()";
#else
    LoadAll();
    TMemData& working = buffer.GetNsrMb("101");
    for (const char* xh : {"1", "2", "3", "4"})
        SetRec(working, xh, "10");
    ASSERT_EQ(buffer.SaveNsrMb("101"), "ok");
    const std::vector<std::string> before = SavedTemplate(connect, "101");
    for (const char* xh : {"1", "2", "3", "4"})
        SetRec(working, xh, "20");

    int sawOld = 0;
    int sawNew = 0;
    for (int steps : {20, 60, 150, 400, 1000, 2500, 6000, 100000}) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            sqlite3_progress_handler(
                connect.Connection, steps, [](void*) -> int { ::raise(SIGKILL); return 0; }, nullptr);
            buffer.SaveNsrMb("101");
            std::_Exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);

        TDBConnect next;  // the next start
        ASSERT_EQ(next.OpenDatabase(path), "ok");
        const std::vector<std::string> after = SavedTemplate(next, "101");
        if (after == before) {
            ++sawOld;
        } else {
            ++sawNew;
            ASSERT_EQ(after.size(), before.size()) << steps;
            for (const std::string& row : after)
                EXPECT_TRUE(row == "0:" || row.ends_with(":20")) << row;
        }
    }
    EXPECT_GT(sawOld, 0);
    EXPECT_GT(sawNew, 0);
#endif
}
