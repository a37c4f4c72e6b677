#include "taxpayer.h"

#include <charconv>
#include <string_view>

std::string CheckNsrsbhForFileName(const std::string& nsrsbh)
{
    static constexpr std::string_view forbidden = "\\/:*?\"<>|";
    bool bad = nsrsbh.find("..") != std::string::npos;
    for (unsigned char c : nsrsbh)
        if (c < 32 || c == 127 || forbidden.find(static_cast<char>(c)) != std::string_view::npos)
            bad = true;
    return bad ? "纳税人识别号不能含有 \\ / : * ? \" < > | 、控制字符或“..”。" : "ok";
}

std::string CheckNsrxxInput(const std::string& nsrsbh, const std::string& nsrmc, const std::string& cwbblx_dm)
{
    if (nsrsbh.empty() || nsrsbh == NsrsbhHint)
        return "请输入纳税人识别号。";
    if (std::string result = CheckNsrsbhForFileName(nsrsbh); result != "ok")
        return result;
    if (nsrmc.empty() || nsrmc == NsrmcHint)
        return "请输入纳税人名称。";
    long long key = 0;
    std::from_chars(cwbblx_dm.data(), cwbblx_dm.data() + cwbblx_dm.size(), key);
    if (cwbblx_dm.empty() || key == 0)
        return "请选择财务报表类型。";
    return "ok";
}
