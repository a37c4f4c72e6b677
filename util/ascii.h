// Case folding of the ASCII letters alone. Names in files (ZIP entry names,
// part names, relationship ids, encodings, extensions) and in the database
// (field names) compare without regard to case only for A to Z; every other
// byte, UTF-8 sequences included, stays as it is, whatever the locale.
#pragma once

#include <string>
#include <string_view>

constexpr char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The text with A to Z in lower case.
inline std::string AsciiLowered(std::string_view text)
{
    std::string lowered(text);
    for (char& c : lowered)
        c = AsciiLower(c);
    return lowered;
}

// The text with a to z in upper case.
inline std::string AsciiUppered(std::string_view text)
{
    std::string uppered(text);
    for (char& c : uppered)
        c = AsciiUpper(c);
    return uppered;
}

// Whether the texts are equal apart from the case of A to Z.
constexpr bool AsciiEqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
    return true;
}
