// GBK conversions through Windows' own code page 936 (the system table of
// Chinese Windows, the one Excel wrote old workbooks in). Texts go through
// UTF-16, Windows' native form; the system functions do the table look-ups,
// this file keeps the rules of codepage.h for what GBK cannot hold.
#include "codepage.h"

#include "util/utf.h"

#include <windows.h>

#include <string>

namespace {

constexpr UINT Gbk = 936;

bool IsSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDFFF;
}

// Bytes of the text's GBK form, a character without a GBK form counted as
// the one-byte "?" that replaces it (no best-fit look-alikes).
std::size_t GbkLength(const std::u16string& text)
{
    if (text.empty())
        return 0;
    const int length = WideCharToMultiByte(Gbk, WC_NO_BEST_FIT_CHARS, reinterpret_cast<const wchar_t*>(text.data()),
                                           static_cast<int>(text.size()), nullptr, 0, "?", nullptr);
    return length > 0 ? static_cast<std::size_t>(length) : text.size();
}

// UTF-16 to UTF-8 for the wide characters the system produced.
std::string Narrow(const wchar_t* text, int length)
{
    return Utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(text), static_cast<std::size_t>(length)));
}

// The GBK bytes as UTF-16, or an empty answer when some byte sequence is no
// GBK character.
bool StrictlyToWide(std::string_view gbk, std::wstring& wide)
{
    wide.resize(gbk.size());
    const int length = MultiByteToWideChar(Gbk, MB_ERR_INVALID_CHARS, gbk.data(), static_cast<int>(gbk.size()),
                                           wide.data(), static_cast<int>(wide.size()));
    if (length <= 0)
        return false;
    wide.resize(static_cast<std::size_t>(length));
    return true;
}

}  // namespace

std::size_t GbkByteLength(std::string_view utf8)
{
    // Invalid UTF-8 arrives here as U+FFFD, which GBK lacks: one "?". A
    // character beyond the BMP (a surrogate pair) is no GBK character either.
    const std::u16string text = Utf8ToUtf16(utf8);
    std::u16string bmp;
    bmp.reserve(text.size());
    std::size_t outside = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!IsSurrogate(text[i])) {
            bmp += text[i];
            continue;
        }
        ++outside;
        if (text[i] <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
            ++i;
    }
    return GbkLength(bmp) + outside;
}

std::string GbkToUtf8(std::string_view gbk)
{
    std::wstring wide;
    if (gbk.empty())
        return {};
    if (StrictlyToWide(gbk, wide))
        return Narrow(wide.data(), static_cast<int>(wide.size()));

    // Some bytes are no character: convert character by character, one U+FFFD
    // for each byte that starts no valid character.
    std::string result;
    std::size_t at = 0;
    while (at < gbk.size()) {
        const auto lead = static_cast<unsigned char>(gbk[at]);
        if (lead < 0x80) {
            result += static_cast<char>(lead);
            ++at;
            continue;
        }
        const std::size_t size = lead >= 0x81 && lead <= 0xFE && at + 1 < gbk.size() ? 2 : 1;
        if (StrictlyToWide(gbk.substr(at, size), wide)) {
            result += Narrow(wide.data(), static_cast<int>(wide.size()));
            at += size;
        } else {
            result += "\xEF\xBF\xBD";
            ++at;
        }
    }
    return result;
}
