// GBK conversions through iconv. "CP936" is tried first since it is the exact
// Windows table (it adds the euro sign at 0x80); "GBK" is the fallback name.
#include "codepage.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

namespace {

// One iconv descriptor per thread and direction, opened on first use and
// closed when the thread ends; the descriptor's shift state is reset before
// every conversion, so no conversion sees another's state.
class Converter {
public:
    Converter(const char* to, const char* from, const char* fallbackFrom, const char* fallbackTo)
    {
        cd_ = iconv_open(to, from);
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            cd_ = iconv_open(fallbackTo, fallbackFrom);
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error("GBK code page is not available");
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts as much as fits into out, appending to sink and advancing
    // in/inLeft past what was consumed. Answers true when it stopped only for
    // want of room (or at the end), false at an invalid or unconvertible sequence.
    template <typename Sink>
    bool Step(const char*& in, std::size_t& inLeft, Sink&& sink)
    {
        char out[1024];
        char* src = const_cast<char*>(in);
        char* dst = out;
        std::size_t outLeft = sizeof out;
        errno = 0;
        std::size_t rc = iconv(cd_, &src, &inLeft, &dst, &outLeft);
        int error = errno;
        in = src;
        sink(out, sizeof out - outLeft);
        return rc != static_cast<std::size_t>(-1) || error == E2BIG;
    }

    void Reset() { iconv(cd_, nullptr, nullptr, nullptr, nullptr); }

private:
    iconv_t cd_;
};

Converter& ToGbk()
{
    thread_local Converter converter("CP936", "UTF-8", "UTF-8", "GBK");
    return converter;
}

Converter& FromGbk()
{
    thread_local Converter converter("UTF-8", "CP936", "GBK", "UTF-8");
    return converter;
}

// Length of the UTF-8 sequence that starts with this byte (1 for a stray byte).
std::size_t Utf8SequenceLength(unsigned char lead)
{
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
    if (lead >= 0xC2) return 2;
    return 1;
}

}  // namespace

std::size_t GbkByteLength(std::string_view utf8)
{
    Converter& cv = ToGbk();
    cv.Reset();
    const char* in = utf8.data();
    std::size_t left = utf8.size();
    std::size_t total = 0;
    auto count = [&](const char*, std::size_t n) { total += n; };
    while (left > 0) {
        if (cv.Step(in, left, count))
            continue;
        // Unconvertible or invalid: one "?" for the whole character.
        std::size_t skip = std::min(Utf8SequenceLength(static_cast<unsigned char>(*in)), left);
        in += skip;
        left -= skip;
        total += 1;
        cv.Reset();
    }
    return total;
}

std::string GbkToUtf8(std::string_view gbk)
{
    Converter& cv = FromGbk();
    cv.Reset();
    std::string result;
    const char* in = gbk.data();
    std::size_t left = gbk.size();
    auto append = [&](const char* bytes, std::size_t n) { result.append(bytes, n); };
    while (left > 0) {
        if (cv.Step(in, left, append))
            continue;
        // An invalid or incomplete pair: one replacement character per byte skipped.
        result += "\xEF\xBF\xBD";
        ++in;
        --left;
        cv.Reset();
    }
    return result;
}
