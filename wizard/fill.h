// Filling the placeholders of an XML text in one pass.
//
// A fragment holds cell placeholders "v[xh,n]" (the value) and "[xh,n]" (the
// number: the cell's number text, or "0" when it is empty); a template holds named
// placeholders such as "[nsrsbh]" or "[101]". The text is scanned once and
// every placeholder that has a value is replaced; what is inserted is never
// scanned again, so a value that itself looks like a placeholder is written
// as it stands. Cell values are escaped for XML as they are inserted; named
// values are inserted as given (the caller escapes what needs it).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

// The text with & < > " ' written as XML entities.
std::string XmlEscape(const std::string& text);

// A cell placeholder's key: (xh, n) in one number.
std::uint64_t CellKey(std::int64_t xh, int n);

struct TCellTexts {
    std::string Value;   // for "v[xh,n]"
    std::string Number;  // for "[xh,n]"; "0" when empty
};

struct TPlaceholderValues {
    // Cell texts by CellKey; the first texts set for a cell stay.
    std::unordered_map<std::uint64_t, TCellTexts> Cells;
    // Named values by their whole placeholder, brackets included.
    std::unordered_map<std::string, std::string> Named;

    // The same text for both forms.
    void SetCell(std::int64_t xh, int n, std::string text);
    void SetCell(std::int64_t xh, int n, std::string value, std::string number);
    void SetNamed(const std::string& placeholder, std::string text);
};

std::string FillPlaceholders(std::string_view text, const TPlaceholderValues& values);

// The keys of the cells that the text has a number placeholder "[xh,n]" for.
std::unordered_set<std::uint64_t> NumberPlaceholders(std::string_view text);
