// Decimal texts to doubles; see XLSDecimal.h. A plain decimal is read as an
// integer N of at most nineteen digits and the count k of its fraction
// digits, and the double is N / 10^k rounded to nearest. With N below 2^53
// both operands are exact doubles, so one division rounds correctly. Above,
// N and 10^k are shifted to have their top bit set and a 128-by-64-bit
// division yields 63 or 64 bits of the quotient; the bits below the 53 kept,
// with the remainder, settle the rounding exactly.
#include "xls/XLSDecimal.h"

#include <array>
#include <bit>
#include <charconv>
#include <cstdint>

#if defined(_MSC_VER) && defined(_M_X64)
#include <intrin.h>
#endif

namespace {

// 10^0 to 10^19: all exact doubles (5^22 still fits 53 bits).
constexpr double ExactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,
                                  1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19};

// The 128-by-64-bit division below: GCC and Clang have a 128-bit integer,
// MSVC on x64 the _udiv128 intrinsic. Elsewhere long decimals go to the
// general parser.
#if defined(__SIZEOF_INT128__) || (defined(_MSC_VER) && defined(_M_X64))
#define XLS_DIVIDE_128 1
#endif

#ifdef XLS_DIVIDE_128
// (high * 2^64 + low) / divisor for high < divisor, which keeps the quotient
// within 64 bits; inexact tells whether a remainder was left.
std::uint64_t Divide128(std::uint64_t high, std::uint64_t low, std::uint64_t divisor, bool& inexact) {
#ifdef __SIZEOF_INT128__
    const unsigned __int128 dividend = static_cast<unsigned __int128>(high) << 64 | low;
    inexact = dividend % divisor != 0;
    return static_cast<std::uint64_t>(dividend / divisor);
#else
    std::uint64_t remainder = 0;
    const std::uint64_t quotient = _udiv128(high, low, divisor, &remainder);
    inexact = remainder != 0;
    return quotient;
#endif
}

// 10^0 to 10^19, all below 2^64.
constexpr auto IntegerPowers = [] {
    std::array<std::uint64_t, 20> powers{};
    powers[0] = 1;
    for (std::size_t i = 1; i < powers.size(); ++i) powers[i] = powers[i - 1] * 10;
    return powers;
}();

// n / 10^k rounded to nearest, ties to even, for n > 0 and k <= 19. The
// quotient of two normalised 64-bit numbers lies in (1/2, 2), so n' * 2^63 /
// d' has 63 or 64 bits; the double is its top 53 bits rounded, scaled back.
double DivideRounded(std::uint64_t n, int k) {
    const std::uint64_t d = IntegerPowers[static_cast<std::size_t>(k)];
    const int nShift = std::countl_zero(n);
    const int dShift = std::countl_zero(d);
    // (n << nShift) * 2^63 as two halves; the high one is below the divisor,
    // whose top bit is set.
    const std::uint64_t top = n << nShift;
    bool remainder = false;
    const std::uint64_t quotient = Divide128(top >> 1, top << 63, d << dShift, remainder);
    const int dropped = (64 - std::countl_zero(quotient)) - 53; // 10 or 11 bits below the mantissa
    std::uint64_t mantissa = quotient >> dropped;
    const std::uint64_t rest = quotient & ((std::uint64_t{1} << dropped) - 1);
    const std::uint64_t half = std::uint64_t{1} << (dropped - 1);
    if (rest > half || (rest == half && (remainder || (mantissa & 1)))) ++mantissa;
    int exponent = dropped - 63 + dShift - nShift; // value = mantissa * 2^exponent
    if (mantissa == std::uint64_t{1} << 53) {
        mantissa >>= 1;
        ++exponent;
    }
    // Between 1e-19 and 1e19 the double is normal: mantissa in [2^52, 2^53).
    const auto biased = static_cast<std::uint64_t>(exponent + 52 + 1023);
    return std::bit_cast<double>(biased << 52 | (mantissa & ((std::uint64_t{1} << 52) - 1)));
}
#endif

// [-]digits[.digits] with one to nineteen digits in all; false for any
// other text, which the general parser takes.
bool PlainDecimal(std::string_view text, double& value) {
    if (text.empty() || text.size() > 21) return false;
    const char* p = text.data();
    const char* const end = p + text.size();
    const bool negative = *p == '-';
    if (negative) ++p;
    std::uint64_t digits = 0;
    const char* point = nullptr;
    for (; p < end; ++p) {
        const unsigned digit = static_cast<unsigned char>(*p) - unsigned{'0'};
        if (digit < 10) digits = digits * 10 + digit;
        else if (*p == '.' && !point) point = p;
        else return false;
    }
    const std::ptrdiff_t fraction = point ? end - point - 1 : 0;
    const std::ptrdiff_t count = end - text.data() - (negative ? 1 : 0) - (point ? 1 : 0);
    if (count == 0 || count > 19) return false;
    double magnitude = 0; // a zero of any length stays 0
    // Below 2^53 the integer is an exact double, as 10^fraction is: one
    // division rounds correctly.
    if (digits != 0 && digits <= std::uint64_t{1} << 53) {
        magnitude = static_cast<double>(digits) / ExactPowers[fraction];
    } else if (digits != 0) {
#ifdef XLS_DIVIDE_128
        magnitude = DivideRounded(digits, static_cast<int>(fraction));
#else
        return false;
#endif
    }
    value = negative ? -magnitude : magnitude;
    return true;
}

}  // namespace

bool XLSDecimalToDouble(std::string_view text, double& value) {
    if (PlainDecimal(text, value)) return true;
    double parsed = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (ec != std::errc() || end != text.data() + text.size()) return false;
    value = parsed;
    return true;
}
