// GBK byte lengths and GBK to UTF-8.
#include "util/codepage.h"

#include <gtest/gtest.h>

TEST(GbkByteLength, CountsTwoPerChineseCharacter)
{
    EXPECT_EQ(GbkByteLength(""), 0u);
    EXPECT_EQ(GbkByteLength("abc"), 3u);
    EXPECT_EQ(GbkByteLength("资产负债表"), 10u);
    EXPECT_EQ(GbkByteLength("1、货币资金"), 11u);         // "、" is a GBK character too
    EXPECT_EQ(GbkByteLength("（一）"), 6u);                 // full-width brackets
    EXPECT_EQ(GbkByteLength("a\xF0\x9F\x98\x80" "b"), 3u);  // an emoji becomes one "?"
    EXPECT_EQ(GbkByteLength("a\xFF" "b"), 3u);              // a stray byte counts one
}

TEST(GbkByteLength, LongTextCrossesBufferBoundaries)
{
    std::string text;
    for (int i = 0; i < 1000; ++i)
        text += "表a";
    EXPECT_EQ(GbkByteLength(text), 3000u);
}

TEST(GbkToUtf8, ConvertsAndReplacesInvalidBytes)
{
    EXPECT_EQ(GbkToUtf8("\xD7\xCA\xB2\xFA"), "资产");
    EXPECT_EQ(GbkToUtf8("Sheet1"), "Sheet1");
    EXPECT_EQ(GbkToUtf8("a\xD7"), "a\xEF\xBF\xBD");  // a lead byte without its pair
    EXPECT_EQ(GbkToUtf8(""), "");
}
