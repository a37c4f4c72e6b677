#include "fill.h"

std::uint64_t CellKey(std::int64_t xh, int n)
{
    return (static_cast<std::uint64_t>(xh) << 8) | static_cast<std::uint64_t>(n & 0xFF);
}

std::string XmlEscape(const std::string& text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        case '\'': escaped += "&apos;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

namespace {

// Reads a decimal number written as "%d" would write it (no sign, no leading
// zero) at text[pos..]; answers its length, 0 when there is none.
std::size_t ReadNumber(std::string_view text, std::size_t pos, std::int64_t& value)
{
    std::size_t end = pos;
    value = 0;
    while (end < text.size() && end - pos < 12 && text[end] >= '0' && text[end] <= '9')
        value = value * 10 + (text[end++] - '0');
    const std::size_t length = end - pos;
    if (length == 0 || (length > 1 && text[pos] == '0'))
        return 0;
    return length;
}

// A cell placeholder "[xh,n]" starting at text[pos] == '['; answers its
// length and key, 0 when the text there is none.
std::size_t ReadCellMark(std::string_view text, std::size_t pos, std::uint64_t& key)
{
    std::int64_t xh = 0;
    std::int64_t n = 0;
    std::size_t at = pos + 1;
    std::size_t length = ReadNumber(text, at, xh);
    if (length == 0 || at + length >= text.size() || text[at + length] != ',')
        return 0;
    at += length + 1;
    length = ReadNumber(text, at, n);
    if (length == 0 || at + length >= text.size() || text[at + length] != ']' || n > 255)
        return 0;
    key = CellKey(xh, static_cast<int>(n));
    return at + length + 1 - pos;
}

// A named placeholder "[name]" with a value, starting at text[pos] == '['.
const std::string* ReadNamedMark(std::string_view text, std::size_t pos, const TPlaceholderValues& values,
                                 std::size_t& length)
{
    if (values.Named.empty())
        return nullptr;
    const std::size_t close = text.find(']', pos + 1);
    if (close == std::string_view::npos || close - pos > 64)
        return nullptr;
    auto it = values.Named.find(std::string(text.substr(pos, close - pos + 1)));
    if (it == values.Named.end())
        return nullptr;
    length = close - pos + 1;
    return &it->second;
}

}  // namespace

void TPlaceholderValues::SetCell(std::int64_t xh, int n, std::string text)
{
    std::string number = text;
    SetCell(xh, n, std::move(text), std::move(number));
}

void TPlaceholderValues::SetCell(std::int64_t xh, int n, std::string value, std::string number)
{
    Cells.try_emplace(CellKey(xh, n), TCellTexts{std::move(value), std::move(number)});
}

void TPlaceholderValues::SetNamed(const std::string& placeholder, std::string text)
{
    Named.insert_or_assign(placeholder, std::move(text));
}

std::string FillPlaceholders(std::string_view text, const TPlaceholderValues& values)
{
    std::string result;
    result.reserve(text.size() + text.size() / 4);
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t open = text.find('[', pos);
        if (open == std::string_view::npos)
            break;
        std::uint64_t key = 0;
        if (std::size_t length = ReadCellMark(text, open, key)) {
            if (auto it = values.Cells.find(key); it != values.Cells.end()) {
                const bool valueForm = open > pos && text[open - 1] == 'v';
                result.append(text, pos, open - pos - (valueForm ? 1 : 0));
                const TCellTexts& texts = it->second;
                result += XmlEscape(valueForm ? texts.Value : texts.Number.empty() ? std::string("0") : texts.Number);
                pos = open + length;
                continue;
            }
        } else if (const std::string* named = ReadNamedMark(text, open, values, length)) {
            result.append(text, pos, open - pos);
            result += *named;
            pos = open + length;
            continue;
        }
        result.append(text, pos, open + 1 - pos);
        pos = open + 1;
    }
    result.append(text, pos, std::string_view::npos);
    return result;
}

std::unordered_set<std::uint64_t> NumberPlaceholders(std::string_view text)
{
    std::unordered_set<std::uint64_t> keys;
    for (std::size_t open = text.find('['); open != std::string_view::npos; open = text.find('[', open + 1)) {
        std::uint64_t key = 0;
        if (ReadCellMark(text, open, key) && (open == 0 || text[open - 1] != 'v'))
            keys.insert(key);
    }
    return keys;
}
