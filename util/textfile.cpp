#include "textfile.h"

#include "util/paths.h"
#include "util/syserror.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

// A name beside the target that no other writer uses.
fs::path TemporaryBeside(const fs::path& target)
{
    static std::mt19937 random{std::random_device{}()};
    fs::path temp = target;
    temp += ".~" + std::to_string(random() % 1000000000u) + ".tmp";
    return temp;
}

std::string Failure(const char* action, const std::string& fileName, int error)
{
    return std::string(action) + "“" + fileName + "”。\r\n" + SystemErrorText(error);
}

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
#ifndef _WIN32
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
#ifdef _WIN32
    std::FILE* file = _wfopen(temp.c_str(), L"wbx");
#else
    std::FILE* file = std::fopen(temp.c_str(), "wbx");
#endif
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

    std::error_code ec;
    fs::rename(temp, target, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(temp, ignored);
        return Failure("写入文件失败", fileName, ec.value());
    }
    return "ok";
}
