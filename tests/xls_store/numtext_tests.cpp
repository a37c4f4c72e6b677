// The general decimal form of numbers and the UTF-8 / UTF-16 conversions.
#include "util/numtext.h"
#include "util/utf.h"

#include <gtest/gtest.h>

#include <clocale>
#include <limits>

TEST(FormatGeneral, Cases)
{
    const std::pair<double, const char*> cases[] = {
        {1234.50, "1234.5"},
        {0.00005, "5E-5"},
        {0.0001, "0.0001"},
        {0.00012345, "0.00012345"},
        {0.000099999999999999999, "0.0001"}, // rounds up into plain notation
        {999999999999999, "999999999999999"},
        {999999999999999.4, "999999999999999"},
        {999999999999999.6, "1E15"}, // rounds up out of plain notation
        {1E15, "1E15"},
        {1.5E-5, "1.5E-5"},
        {-2.25E20, "-2.25E20"},
        {1E100, "1E100"},
        {5E-324, "4.94065645841247E-324"},
        {0, "0"},
        {-0.0, "0"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3, "0.333333333333333"},
        {-2.0 / 3, "-0.666666666666667"},
        {100, "100"},
        {-7, "-7"},
        {123456789012345.6, "123456789012346"},
        {1234567.891, "1234567.891"},
        {std::numeric_limits<double>::infinity(), "INF"},
        {-std::numeric_limits<double>::infinity(), "-INF"},
        {std::numeric_limits<double>::quiet_NaN(), "NAN"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(FormatGeneral(value), text) << value;
}

TEST(FormatGeneral, IgnoresTheLocalesDecimalSeparator)
{
    const char* changed = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    if (!changed)
        changed = std::setlocale(LC_NUMERIC, "fr_FR.UTF-8");
    if (!changed)
        GTEST_SKIP() << "no locale with a decimal comma installed";
    const std::string text = FormatGeneral(1234.5);
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(text, "1234.5");
}

TEST(Utf, RoundTripsAndReplacesIllFormedInput)
{
    const std::pair<std::u16string, std::string> pairs[] = {
        {u"", ""},
        {u"abc", "abc"},
        {u"é", "\xC3\xA9"},
        {u"资产负债表", "\xE8\xB5\x84\xE4\xBA\xA7\xE8\xB4\x9F\xE5\x80\xBA\xE8\xA1\xA8"},
        {u"\U0001F600", "\xF0\x9F\x98\x80"},
        {u"\uFFFF", "\xEF\xBF\xBF"},
    };
    for (const auto& [wide, utf8] : pairs) {
        EXPECT_EQ(Utf16ToUtf8(wide), utf8);
        EXPECT_EQ(Utf8ToUtf16(utf8), wide);
    }

    const std::u16string loneSurrogates{u'a', 0xD800, u'b', 0xDC00};
    EXPECT_EQ(Utf16ToUtf8(loneSurrogates), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");

    const std::pair<std::string, std::u16string> bad[] = {
        {"\x80", u"\uFFFD"},                 // stray continuation byte
        {"\xC3", u"\uFFFD"},                 // truncated sequence
        {"\xC3" "a", u"\uFFFDa"},            // a sequence cut short keeps the next character
        {"\xC0\xAF", u"\uFFFD\uFFFD"},       // overlong lead bytes
        {"\xE0\x80\xAF", u"\uFFFD"},         // overlong three-byte form
        {"\xED\xA0\x80", u"\uFFFD"},         // encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD"},     // above U+10FFFF
    };
    for (const auto& [utf8, wide] : bad)
        EXPECT_EQ(Utf8ToUtf16(utf8), wide) << utf8.size();
}
