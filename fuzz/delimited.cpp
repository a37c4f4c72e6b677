// Fuzz target: the "$" split of header cells and search columns. Whatever
// the text, ParseBaseBt never throws, DelimitedItem throws only outside the
// items, and an item never holds a blank or a "$" outside quotes.
#include "util/delimited.h"

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> items = SplitDelimited(text);
    const TBaseBt header = ParseBaseBt(text);
    if (items.size() < 3 && (!header.Text.empty() || header.Align != "L" || header.Width != 0))
        std::abort();
    for (int n = 0; n <= static_cast<int>(items.size()) + 1; ++n) {
        try {
            if (DelimitedItem(text, n) != items.at(static_cast<std::size_t>(n - 1)))
                std::abort();
        } catch (const std::out_of_range&) {
            if (n >= 1 && n <= static_cast<int>(items.size()))
                std::abort();
        }
    }
    if (text.find('"') == std::string::npos)
        for (const std::string& item : items)
            if (item.find(' ') != std::string::npos || item.find('$') != std::string::npos)
                std::abort();
    return 0;
}
