#include "syserror.h"

#include <cerrno>
#include <cstring>

namespace {

const char* Explanation(int error)
{
    switch (error) {
    case ENOENT: return "文件或文件夹不存在";
    case ENOTDIR: return "路径中有一部分不是文件夹";
    case EISDIR: return "这是一个文件夹，不是文件";
    case EACCES:
    case EPERM: return "没有访问权限";
    case ENOSPC: return "磁盘空间不足";
    case EFBIG: return "文件超出系统允许的大小";
#ifdef EDQUOT
    case EDQUOT: return "超出磁盘配额";
#endif
    case EROFS: return "磁盘是只读的";
    case EBUSY:
#ifdef ETXTBSY
    case ETXTBSY:
#endif
        return "文件正被其他程序使用";
    case EEXIST: return "文件已存在";
    case ENAMETOOLONG: return "文件名或路径太长";
    case EMFILE:
    case ENFILE: return "打开的文件太多";
    case EIO: return "读写磁盘出错";
    case EINVAL: return "文件名无效";
    default: return nullptr;
    }
}

}  // namespace

std::string SystemErrorText(int error)
{
    const std::string system = std::strerror(error);
    const char* explanation = Explanation(error);
    return explanation ? std::string(explanation) + "（" + system + "）" : system;
}
