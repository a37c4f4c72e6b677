#include "textfile.h"

#include "util/paths.h"
#include "util/syserror.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>

#ifdef _WIN32
#include "util/utf.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

// A name beside the target that no other writer uses.
fs::path TemporaryBeside(const fs::path& target)
{
    fs::path temp = target;
    temp += ".~" + std::to_string(std::random_device{}() % 1000000000u) + ".tmp";
    return temp;
}

std::string Failure(const char* action, const std::string& fileName, int error)
{
    return std::string(action) + "“" + fileName + "”。\r\n" + SystemErrorText(error);
}

// Opens a file that must not exist yet, for writing bytes; null with errno
// set when it cannot. The name comes from this program alone, so no other
// writer's file is ever opened.
std::FILE* OpenNew(const fs::path& path)
{
#ifdef _WIN32
    const int fd = _wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    std::FILE* file = fd >= 0 ? _fdopen(fd, "wb") : nullptr;
#else
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    std::FILE* file = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
#endif
    if (fd >= 0 && !file) {
        const int error = errno;
#ifdef _WIN32
        _close(fd);
#else
        ::close(fd);
#endif
        errno = error;
    }
    return file;
}

#ifdef _WIN32
// The system's own description of a Windows error code, in UTF-8 and without
// the line end Windows puts after it.
std::string WindowsErrorText(DWORD error)
{
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
        reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string text = length > 0 && buffer
                           ? Utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(buffer), length))
                           : "Windows error " + std::to_string(error);
    LocalFree(buffer);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.'))
        text.pop_back();
    return text;
}

// Moves temp over target in one step. Windows refuses while another program
// holds the target open (Excel keeps a workbook's files open, an editor may
// too), or when the target is read-only; answers "" or the reason in Chinese
// with the system's own text after it.
std::string ReplaceTarget(const fs::path& temp, const fs::path& target)
{
    if (MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return {};
    DWORD error = GetLastError();
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
        !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY))) {
        // Windows answers "access denied" also for a file that is open
        // elsewhere; asking for the right to delete it tells the two apart.
        HANDLE probe = CreateFileW(target.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (probe == INVALID_HANDLE_VALUE && GetLastError() == ERROR_SHARING_VIOLATION)
            error = ERROR_SHARING_VIOLATION;
        else if (probe != INVALID_HANDLE_VALUE)
            CloseHandle(probe);
    }
    const char* explanation = nullptr;
    if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION || error == ERROR_USER_MAPPED_FILE)
        explanation = "文件正被其他程序使用，请关闭它后再试";
    else if (error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
             (attributes & FILE_ATTRIBUTE_DIRECTORY))
        explanation = "这是一个文件夹，不是文件";
    else if (error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
             (attributes & FILE_ATTRIBUTE_READONLY))
        explanation = "文件是只读的";
    else if (error == ERROR_ACCESS_DENIED)
        explanation = "没有访问权限";
    else if (error == ERROR_PATH_NOT_FOUND || error == ERROR_FILE_NOT_FOUND)
        explanation = "文件或文件夹不存在";
    const std::string system = WindowsErrorText(error);
    return explanation ? std::string(explanation) + "（" + system + "）" : system;
}
#endif

// Writes every byte and flushes it to the disk; answers errno or 0.
int WriteAll(std::FILE* file, const std::string& bytes, bool withBom)
{
    static const char bom[] = "\xEF\xBB\xBF";
    if (withBom && std::fwrite(bom, 1, 3, file) != 3)
        return errno ? errno : EIO;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size())
        return errno ? errno : EIO;
    if (std::fflush(file) != 0)
        return errno ? errno : EIO;
#ifdef _WIN32
    if (_commit(_fileno(file)) != 0)
        return errno;
#else
    if (fsync(fileno(file)) != 0)
        return errno;
#endif
    return 0;
}

}  // namespace

std::string SaveTextToFile(const std::string& fileName, const std::string& content, bool withBom)
{
    if (content.empty())
        return "ok";

    const fs::path target = Utf8Path(fileName);
    const fs::path temp = TemporaryBeside(target);
    errno = 0;
    std::FILE* file = OpenNew(temp);
    if (!file)
        return Failure("无法创建文件", fileName, errno ? errno : EIO);

    int error = WriteAll(file, content, withBom);
    if (std::fclose(file) != 0 && error == 0)
        error = errno ? errno : EIO;
    if (error != 0) {
        std::error_code ignored;
        fs::remove(temp, ignored);
        return Failure("写入文件失败", fileName, error);
    }

#ifdef _WIN32
    const std::string reason = ReplaceTarget(temp, target);
    if (!reason.empty()) {
        std::error_code ignored;
        fs::remove(temp, ignored);
        return "写入文件失败“" + fileName + "”。\r\n" + reason;
    }
#else
    std::error_code ec;
    fs::rename(temp, target, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(temp, ignored);
        return Failure("写入文件失败", fileName, ec.value());
    }
#endif
    return "ok";
}
