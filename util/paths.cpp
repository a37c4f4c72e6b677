#include "paths.h"

#include "util/syserror.h"
#include "util/utf.h"

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>
#else
#include <pwd.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

fs::path Utf8Path(const std::string& utf8)
{
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string PathToUtf8(const fs::path& path)
{
    std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::string WithTrailingSeparator(const std::string& folder)
{
    if (!folder.empty() && (folder.back() == '/' || folder.back() == static_cast<char>(fs::path::preferred_separator)))
        return folder;
    return folder + static_cast<char>(fs::path::preferred_separator);
}

std::vector<std::string> ProgramArguments([[maybe_unused]] int argc, [[maybe_unused]] char** argv)
{
#ifdef _WIN32
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> args;
    for (int i = 1; wide && i < count; ++i)
        args.push_back(Utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(wide[i]))));
    LocalFree(wide);
    return args;
#else
    return std::vector<std::string>(argv + 1, argv + argc);
#endif
}

std::string ExecutableFolder()
{
#ifdef _WIN32
    std::wstring buffer(MAX_PATH, L'\0');
    DWORD length = 0;
    while ((length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()))) == buffer.size())
        buffer.resize(buffer.size() * 2);
    buffer.resize(length);
    fs::path exe(buffer);
#else
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        exe = fs::current_path(ec) / "program";
#endif
    return WithTrailingSeparator(PathToUtf8(exe.parent_path()));
}

std::string UserDataFolder()
{
#ifdef _WIN32
    fs::path base;
    PWSTR known = nullptr;
    if (SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_CREATE, nullptr, &known) == S_OK)
        base = known;
    CoTaskMemFree(known);
#else
    fs::path base;
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome && *dataHome == '/') {
        base = dataHome;
    } else {
        const char* home = std::getenv("HOME");
        const passwd* user = (home && *home) ? nullptr : getpwuid(getuid());
        base = fs::path(home && *home ? home : (user ? user->pw_dir : "/")) / ".local" / "share";
    }
#endif
    return WithTrailingSeparator(PathToUtf8(base / "vennara"));
}

std::vector<std::uint8_t> ReadWholeFile(const std::string& utf8Path)
{
    std::error_code ec;
    if (fs::exists(Utf8Path(utf8Path), ec) && !fs::is_regular_file(Utf8Path(utf8Path), ec))
        throw std::runtime_error("无法打开文件“" + utf8Path + "”。\r\n" + SystemErrorText(EISDIR));
    errno = 0;
    std::ifstream in(Utf8Path(utf8Path), std::ios::binary | std::ios::ate);
    if (!in)
        throw std::runtime_error("无法打开文件“" + utf8Path + "”。\r\n" + SystemErrorText(errno ? errno : ENOENT));
    const std::streamoff size = in.tellg();
    std::vector<std::uint8_t> bytes(size > 0 ? static_cast<std::size_t>(size) : 0);
    in.seekg(0);
    if (size < 0 || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
        throw std::runtime_error("读取文件失败“" + utf8Path + "”。\r\n" + SystemErrorText(EIO));
    return bytes;
}
