// Fuzz target: a cell value's decimal text gives what the general parser
// gives, bit for bit, and is refused exactly where that parser refuses it.
#include "xls/XLSDecimal.h"

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    double expected = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), expected);
    const bool parses = ec == std::errc() && end == text.data() + text.size();
    double value = 0;
    if (XLSDecimalToDouble(text, value) != parses)
        std::abort();
    if (parses && std::memcmp(&value, &expected, sizeof value) != 0 && !(value != value && expected != expected))
        std::abort();
    return 0;
}
