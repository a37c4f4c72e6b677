// The taxpayer dialog's checks, in order; the rules of the taxpayer number
// (valid codes computed by the check character algorithms); numbers a file
// name cannot hold.
#include "wizard/taxpayer.h"

#include <gtest/gtest.h>

TEST(Taxpayer, ChecksInOrder)
{
    struct Case { const char* nsrsbh; const char* nsrmc; const char* type; const char* result; };
    const Case cases[] = {
        {"", "", "", "请输入纳税人识别号。"},
        {"纳税人识别号", "纳税人名称", "", "请输入纳税人识别号。"},  // untouched boxes hold their hints
        {"91110000123456789X", "", "1", "请输入纳税人名称。"},
        {"91110000123456789X", "纳税人名称", "1", "请输入纳税人名称。"},
        {"91110000123456789X", "甲公司", "", "请选择财务报表类型。"},
        {"91110000123456789X", "甲公司", "0", "请选择财务报表类型。"},
        {"91110000123456789X", "甲公司", "1", "ok"},
        {" 911 ", "A&B 公司", "2", "纳税人识别号应为15、17、18或20位字母和数字，现在是3位。"},
        {"91110000123456789X", "甲公司", "1", "ok"},  // a wrong check character only warns
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckNsrxxInput(c.nsrsbh, c.nsrmc, c.type), c.result) << c.nsrsbh;
}

TEST(Taxpayer, NumbersThatCannotBePartOfAFileName)
{
    for (const char* bad : {"../x", "a/b", "a\\b", "a:b", "a*b", "a?b", "a\"b", "a<b", "a>b", "a|b", "a\tb", "..", "a..b"})
        EXPECT_NE(CheckNsrsbhForFileName(bad), "ok") << bad;
    for (const char* good : {"91110000123456789X", "A.B", "甲-01", "x y", " 911 ", "ab."})
        EXPECT_EQ(CheckNsrsbhForFileName(good), "ok") << good;
    EXPECT_NE(CheckNsrxxInput("a/b", "甲公司", "1"), "ok");
}

TEST(Taxpayer, NumbersAcceptedAsNormalised)
{
    struct Case { const char* typed; const char* normalized; };
    const Case cases[] = {
        {"91350100M000100Y43", "91350100M000100Y43"},  // unified social credit codes
        {"91320500MA1XXXXX0J", "91320500MA1XXXXX0J"},
        {"12100000400011018M", "12100000400011018M"},
        {"914403007152672630", "914403007152672630"},  // weighted sum a multiple of 31: check "0"
        {"11010519491231002X", "11010519491231002X"},  // resident identity numbers
        {"11010519491231002x", "11010519491231002X"},
        {"110105194912310070", "110105194912310070"},
        {"121000004000110186", "121000004000110186"},  // a wrong credit code that is a valid identity number
        {"110105123456789", "110105123456789"},        // 15, 17 and 20 characters have no check character
        {"91320500MA1TEST01", "91320500MA1TEST01"},
        {"11010519491231002X01", "11010519491231002X01"},
        {"  91350100m000100y43\u3000", "91350100M000100Y43"},
        {"\u00A0\t91350100M000100Y43\r\n", "91350100M000100Y43"},
        {"９１３５０１００Ｍ０００１００ｙ４３", "91350100M000100Y43"},
    };
    for (const Case& c : cases) {
        const TNsrsbhCheck check = CheckNsrsbh(c.typed);
        EXPECT_EQ(check.Normalized, c.normalized) << c.typed;
        EXPECT_EQ(check.Error, "") << c.typed;
        EXPECT_EQ(check.Warning, "") << c.typed;
    }
}

TEST(Taxpayer, NumbersRefused)
{
    const std::string expected = "纳税人识别号应为15、17、18或20位字母和数字，现在";
    const std::string sixty = "9132 0500 MA1X XXXX 0J91 3205 00MA 1XXX XX0J 9132 0500 MA1XX";
    ASSERT_EQ(sixty.size(), 60u);
    struct Case { std::string typed; std::string error; };
    const Case cases[] = {
        {"", "请输入纳税人识别号。"},
        {" \u3000\t", "请输入纳税人识别号。"},
        {"12345abc", expected + "是8位。"},
        {"1 2", expected + "中间有空格。"},
        {sixty, expected + "中间有空格。"},
        {"91350100M000100Y43X", expected + "是19位。"},
        {"1101051234567890", expected + "是16位。"},
        {"9135-0100M000100Y43", expected + "含有“-”。"},
        {"a/b", expected + "含有“/”。"},
        {"91350100M000100Y4\x01", expected + "含有控制字符。"},
        {"91350100M000100Y4３－", expected + "含有“－”。"},
        {"91350100M000100Y4\xF0\x9F\x98\x80", expected + "含有“\xF0\x9F\x98\x80”。"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckNsrsbh(c.typed).Error, c.error) << c.typed;
    EXPECT_EQ(CheckNsrsbh(" 12345abc ").Normalized, "12345ABC");  // shown normalised although refused
    EXPECT_EQ(CheckNsrxxInput(sixty, "甲公司", "1"), expected + "中间有空格。");
}

TEST(Taxpayer, EighteenCharactersWithAWrongCheckCharacterWarn)
{
    struct Case { const char* typed; const char* warning; };
    const Case cases[] = {
        {"91350100M000100Y4Z", "请核对纳税人识别号：第18位校验码应为“3”。"},
        {"91350100m000100y44", "请核对纳税人识别号：第18位校验码应为“3”。"},
        {"91320500MA1XXXXX0X", "请核对纳税人识别号：第18位校验码应为“J”。"},
        {"110105194912310021", "请核对纳税人识别号：第18位校验码应为“B”（统一社会信用代码）或“X”（身份证号码）。"},
        {"91110000123456789X", "请核对纳税人识别号：第18位校验码应为“Q”（统一社会信用代码）或“0”（身份证号码）。"},
        {"91320500MA1TEST018", "请核对纳税人识别号：统一社会信用代码不用字母I、O、S、V、Z，这里第14位是“S”。"},
    };
    for (const Case& c : cases) {
        const TNsrsbhCheck check = CheckNsrsbh(c.typed);
        EXPECT_EQ(check.Error, "") << c.typed;
        EXPECT_EQ(check.Warning, c.warning) << c.typed;
    }
}
