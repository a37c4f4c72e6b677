// Filling the placeholders of an XML text in one pass.
//
// A fragment holds cell placeholders "v[xh,n]" (the value) and "[xh,n]" (the
// number: the value, or "0" when it is empty); a template holds named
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

struct TPlaceholderValues {
    // Cell texts by (xh, n); the first value set for a cell stays.
    std::unordered_map<std::uint64_t, std::string> Cells;
    // Named values by their whole placeholder, brackets included.
    std::unordered_map<std::string, std::string> Named;

    void SetCell(std::int64_t xh, int n, std::string text);
    void SetNamed(const std::string& placeholder, std::string text);
};

std::string FillPlaceholders(std::string_view text, const TPlaceholderValues& values);
