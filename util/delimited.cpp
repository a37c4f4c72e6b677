#include "delimited.h"

#include <charconv>
#include <stdexcept>

namespace {

constexpr char Delimiter = '$';
constexpr char Quote = '"';

bool IsSeparatorSpace(unsigned char c) { return c >= 1 && c <= ' '; }

// Reads a quoted item starting at the opening quote; advances past the
// closing quote (or to the end when it never closes).
std::string ReadQuoted(std::string_view text, std::size_t& pos)
{
    std::string item;
    ++pos;
    while (pos < text.size()) {
        if (text[pos] == Quote) {
            if (pos + 1 < text.size() && text[pos + 1] == Quote) {
                item += Quote;
                pos += 2;
                continue;
            }
            ++pos;
            break;
        }
        item += text[pos++];
    }
    return item;
}

}  // namespace

std::vector<std::string> SplitDelimited(std::string_view input)
{
    std::string text;
    text.reserve(input.size());
    for (char c : input)
        if (c != ' ')
            text += c;

    std::vector<std::string> items;
    std::size_t pos = 0;
    auto skipSpace = [&] {
        while (pos < text.size() && IsSeparatorSpace(text[pos]))
            ++pos;
    };
    skipSpace();
    while (pos < text.size() && text[pos] != '\0') {
        if (text[pos] == Quote) {
            items.push_back(ReadQuoted(text, pos));
        } else {
            std::size_t start = pos;
            while (pos < text.size() && static_cast<unsigned char>(text[pos]) > ' ' && text[pos] != Delimiter)
                ++pos;
            items.emplace_back(text.substr(start, pos - start));
        }
        skipSpace();
        if (pos < text.size() && text[pos] == Delimiter) {
            if (pos + 1 == text.size())
                items.emplace_back();
            ++pos;
            skipSpace();
        }
    }
    return items;
}

TBaseBt ParseBaseBt(std::string_view text)
{
    TBaseBt header;
    std::vector<std::string> items = SplitDelimited(text);
    if (items.size() < 3)
        return header;
    header.Text = items[0];
    if (!items[1].empty())
        header.Align = items[1];
    const std::string& width = items[2];
    int value = 0;
    auto [end, ec] = std::from_chars(width.data(), width.data() + width.size(), value);
    if (ec == std::errc() && end == width.data() + width.size())
        header.Width = value;
    return header;
}

std::string DelimitedItem(std::string_view text, int n)
{
    std::vector<std::string> items = SplitDelimited(text);
    if (n < 1 || static_cast<std::size_t>(n) > items.size())
        throw std::out_of_range("List index out of bounds (" + std::to_string(n - 1) + ")");
    return items[n - 1];
}
