// The taxpayer dialog's checks, in order, and numbers a file name cannot hold.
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
        {" 911 ", "A&B 公司", "2", "ok"},  // saved as typed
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
