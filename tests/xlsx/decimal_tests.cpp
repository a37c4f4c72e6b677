// Decimal texts of cell values give the double nearest to them, as the
// general parser does, also where the last digit decides a tie.
#include "xls/XLSDecimal.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstring>
#include <random>
#include <string>

namespace {

// The general parser's answer, bit for bit.
std::uint64_t Reference(const std::string& text) {
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

std::uint64_t Ours(const std::string& text) {
    double value = -12345;
    EXPECT_TRUE(XLSDecimalToDouble(text, value)) << text;
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

TEST(Decimal, MatchesTheGeneralParser) {
    const char* const texts[] = {
        "0", "-0", "0.0", "1", "-123", "4.25", "1.", ".5", "-.5", "0.1", "0.04", "2.0",
        "2.142857142857143", "5.142857142857142", "0.30000000000000004", "9007199254740993",
        "9007199254740992", "18446744073709551615", "9999999999999999999", "1234567890123456789",
        "0.1000000000000000055511151231257827", "1.7976931348623157", "0.000000000000000000", "-000000000000000000.0", "1E-3", "1e-13", "-2.25E20",
        "1e308", "4.9e-324", "inf", "-nan", "000000000000000000001", "0.0000000000000000001",
        // Ties between two doubles, decided by the digits after the 17th.
        "9007199254740993.0", "9007199254740993.000000001", "9007199254740995", "0.5000000000000000555",
        "1.00000000000000011102230246251565", "1.0000000000000001110", "1.0000000000000001111",
    };
    for (const char* text : texts) EXPECT_EQ(Ours(text), Reference(text)) << text;
}

TEST(Decimal, RandomDecimalsMatchTheGeneralParser) {
    std::mt19937_64 random(20261213);
    for (int i = 0; i < 300000; ++i) {
        // Mostly 14 to 19 digits, where rounding is hard; the rest 1 to 13,
        // as most cells' numbers have.
        const int digits = i % 4 ? 14 + static_cast<int>(random() % 6) : 1 + static_cast<int>(random() % 13);
        std::string text = random() % 4 == 0 ? "-" : "";
        std::string number;
        for (int d = 0; d < digits; ++d) number += static_cast<char>('0' + random() % 10);
        // Halfway cases come from integers just above 2^53 and from fives at the end.
        if (random() % 8 == 0) number.back() = '5';
        const auto point = static_cast<std::size_t>(random() % (number.size() + 1));
        if (point < number.size()) number.insert(point, ".");
        text += number;
        ASSERT_EQ(Ours(text), Reference(text)) << text;
    }
}

TEST(Decimal, RefusesWhatIsNoNumber) {
    for (const char* text : {"", "-", ".", "+1", " 1", "1 ", "1.2.3", "1e", "0x10", "1,5", "--1", "12a",
                             // Bytes just outside the digits, here and there in long texts.
                             "1234567/", "12345:78", "1234.5678901234:", "123456789012345\x80"}) {
        double value = 7;
        EXPECT_FALSE(XLSDecimalToDouble(text, value)) << text;
        EXPECT_EQ(value, 7) << text;
    }
}

}  // namespace
