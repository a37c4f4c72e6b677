// The number is worked on in UTF-16: every blank and full-width form it
// may hold is one code unit there, and the checks then read plain ASCII.
#include "taxpayer.h"

#include "util/utf.h"

#include <charconv>
#include <string_view>

namespace {

const std::string Expected = "纳税人识别号应为15、17、18或20位字母和数字，现在";

bool IsBlank(char16_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200B) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000 || c == 0xFEFF;
}

// Full-width digits and letters as ASCII, ASCII letters in upper case.
char16_t Fold(char16_t c)
{
    if ((c >= u'０' && c <= u'９') || (c >= u'Ａ' && c <= u'Ｚ') || (c >= u'ａ' && c <= u'ｚ'))
        c = static_cast<char16_t>(c - 0xFEE0);
    if (c >= u'a' && c <= u'z')
        c = static_cast<char16_t>(c - u'a' + u'A');
    return c;
}

bool IsDigitOrLetter(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z');
}

// How the character at `at` (not a digit or letter) is named in the message.
std::string Describe(const std::u16string& text, std::size_t at)
{
    const char16_t c = text[at];
    if (IsBlank(c))
        return "中间有空格。";
    if (c < 0x20 || c == 0x7F)
        return "含有控制字符。";
    const bool pair = c >= 0xD800 && c <= 0xDBFF && at + 1 < text.size();
    return "含有“" + Utf16ToUtf8(std::u16string_view(text).substr(at, pair ? 2 : 1)) + "”。";
}

// The characters of a unified social credit code, each worth its index.
constexpr std::string_view CreditAlphabet = "0123456789ABCDEFGHJKLMNPQRTUWXY";

// The check character of a unified social credit code: the first 17
// characters' values weighted 3^i mod 31 (i from 0), the character worth
// 31 minus the sum mod 31 (31 itself being 0). 0 when one of the 17 is
// not of the code's alphabet.
char CreditCodeCheck(std::string_view first17)
{
    int sum = 0;
    int weight = 1;
    for (char c : first17) {
        const std::size_t value = CreditAlphabet.find(c);
        if (value == std::string_view::npos)
            return 0;
        sum += static_cast<int>(value) * weight;
        weight = weight * 3 % 31;
    }
    return CreditAlphabet[(31 - sum % 31) % 31];
}

// The check character of a resident identity number (ISO 7064 MOD 11-2):
// the 17 digits weighted 2^k mod 11, k counted from 1 at the right, and
// the character of (12 - sum mod 11) mod 11, 10 written "X". 0 when one
// of the 17 is not a digit.
char IdentityCheck(std::string_view first17)
{
    int sum = 0;
    int weight = 2;
    for (std::size_t i = first17.size(); i-- > 0;) {
        if (first17[i] < '0' || first17[i] > '9')
            return 0;
        sum += (first17[i] - '0') * weight;
        weight = weight * 2 % 11;
    }
    const int check = (12 - sum % 11) % 11;
    return check == 10 ? 'X' : static_cast<char>('0' + check);
}

// The warning for an 18-character number that is neither code; empty when it is one.
std::string CheckCharacterWarning(const std::string& number)
{
    const std::string_view first17 = std::string_view(number).substr(0, 17);
    const char last = number[17];
    const char credit = CreditCodeCheck(first17);
    const char identity = IdentityCheck(first17);
    if (credit == last || identity == last)
        return {};
    const std::string intro = "请核对纳税人识别号：";
    if (credit == 0) {
        const std::size_t at = first17.find_first_not_of(CreditAlphabet);
        return intro + "统一社会信用代码不用字母I、O、S、V、Z，这里第" + std::to_string(at + 1) + "位是“" + number[at] +
               "”。";
    }
    const std::string expected = intro + "第18位校验码应为“" + credit + "”";
    if (identity == 0)
        return expected + "。";
    return expected + "（统一社会信用代码）或“" + identity + "”（身份证号码）。";
}

}  // namespace

TNsrsbhCheck CheckNsrsbh(const std::string& text)
{
    std::u16string number = Utf8ToUtf16(text);
    std::size_t first = 0;
    std::size_t end = number.size();
    while (first < end && IsBlank(number[first]))
        ++first;
    while (end > first && IsBlank(number[end - 1]))
        --end;
    number = number.substr(first, end - first);
    for (char16_t& c : number)
        c = Fold(c);

    TNsrsbhCheck check;
    check.Normalized = Utf16ToUtf8(number);
    if (number.empty()) {
        check.Error = "请输入纳税人识别号。";
        return check;
    }
    for (std::size_t i = 0; i < number.size(); ++i)
        if (!IsDigitOrLetter(number[i])) {
            check.Error = Expected + Describe(number, i);
            return check;
        }
    const std::size_t length = number.size();
    if (length != 15 && length != 17 && length != 18 && length != 20)
        check.Error = Expected + "是" + std::to_string(length) + "位。";
    else if (length == 18)
        check.Warning = CheckCharacterWarning(check.Normalized);
    return check;
}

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
    if (nsrsbh == NsrsbhHint)
        return "请输入纳税人识别号。";
    if (TNsrsbhCheck number = CheckNsrsbh(nsrsbh); !number.Error.empty())
        return number.Error;
    if (nsrmc.empty() || nsrmc == NsrmcHint)
        return "请输入纳税人名称。";
    long long key = 0;
    std::from_chars(cwbblx_dm.data(), cwbblx_dm.data() + cwbblx_dm.size(), key);
    if (cwbblx_dm.empty() || key == 0)
        return "请选择财务报表类型。";
    return "ok";
}
