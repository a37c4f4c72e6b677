// The database's place; see dblocation.h. The first start of an installed
// program copies the shipped file under a temporary name and renames it, so
// an interrupted copy never leaves a half database that a later start opens.
#include "db/dblocation.h"

#include "util/paths.h"
#include "util/syserror.h"

#include <filesystem>
#include <fstream>
#include <vector>

#ifdef _WIN32
#include <process.h>
#define getpid _getpid
#else
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

// The copies an installation ships, in the order they are looked for.
std::vector<fs::path> ShippedCopies(const std::string& programFolder)
{
    const fs::path program = Utf8Path(programFolder);
    return {program / DatabaseFileName, program / ".." / "share" / "vennara" / DatabaseFileName};
}

std::string CopyShipped(const fs::path& shipped, const fs::path& target)
{
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    fs::path part = target;
    part += ".part";
    if (!ec)
        fs::copy_file(shipped, part, fs::copy_options::overwrite_existing, ec);
    // An installed file may be read-only; the user's copy is written to.
    if (!ec)
        fs::permissions(part, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
    if (!ec)
        fs::rename(part, target, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(part, ignored);
        return "无法在用户数据文件夹中建立数据库。\r\n" + SystemErrorText(ec.value()) + "\r\n" + PathToUtf8(target);
    }
    return "ok";
}

}  // namespace

TDatabaseFolders RunningProgramFolders()
{
    const std::string program = ExecutableFolder();
    return {program, FolderWritable(program), UserDataFolder()};
}

bool FolderWritable(const std::string& folder)
{
    const fs::path probe = Utf8Path(folder) / (".vennara-write-test-" + std::to_string(getpid()));
    {
        std::ofstream file(probe, std::ios::binary);
        if (!file)
            return false;
    }
    std::error_code ignored;
    fs::remove(probe, ignored);
    return true;
}

std::string LocateDatabase(const TDatabaseFolders& folders, TDatabasePlace& place)
{
    std::error_code ec;
    const fs::path beside = Utf8Path(folders.Program) / DatabaseFileName;
    if (folders.ProgramWritable && fs::is_regular_file(beside, ec)) {
        place = {PathToUtf8(beside), true};
        return "ok";
    }
    const fs::path own = Utf8Path(folders.User) / DatabaseFileName;
    place = {PathToUtf8(own), false};
    if (fs::exists(own, ec))
        return "ok";
    std::string searched;
    for (const fs::path& shipped : ShippedCopies(folders.Program)) {
        if (fs::is_regular_file(shipped, ec))
            return CopyShipped(shipped, own);
        searched += "\r\n" + PathToUtf8(shipped.lexically_normal());
    }
    return "找不到随程序安装的数据库 Tallorin.db，已查找：" + searched;
}
