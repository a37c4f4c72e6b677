// The read-ahead hands out the source's bytes in order whatever the block
// and read sizes, raises the source's failure after the bytes before it, and
// can be dropped half read.
#include "xls/XLSReadAhead.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

// A source of count bytes (i * 7 mod 251) in pieces of varying size, which
// raises after failAt bytes when failAt is below count.
struct TPatternSource {
    std::size_t Count = 0;
    std::size_t FailAt = SIZE_MAX;
    std::size_t Given = 0;
    std::size_t Calls = 0;

    std::size_t operator()(std::span<std::uint8_t> out) {
        if (Given >= FailAt) throw std::runtime_error("source failed");
        std::size_t n = std::min({out.size(), Count - Given, 1 + (Calls++ * 37) % 5000, FailAt - Given});
        for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>((Given + i) * 7 % 251);
        Given += n;
        return n;
    }
};

std::string Pattern(std::size_t count) {
    std::string bytes(count, '\0');
    for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<char>(i * 7 % 251);
    return bytes;
}

// Everything the read-ahead hands out, read size after read size.
std::string Drain(TXLSReadAhead& ahead, std::size_t readSize) {
    std::string got;
    std::string buffer(readSize, '\0');
    while (std::size_t n = ahead.Read(std::span(reinterpret_cast<std::uint8_t*>(buffer.data()), readSize)))
        got.append(buffer, 0, n);
    return got;
}

TEST(ReadAhead, HandsOutTheSourceInOrder) {
    struct TCase {
        std::size_t Count, BlockSize, Blocks, ReadSize;
    };
    const TCase cases[] = {
        {0, 16, 2, 8},         {1, 16, 2, 8},           {100000, 4096, 4, 65536}, {100000, 4096, 1, 3},
        {5000, 1, 3, 4096},  {262144, 65536, 2, 65536}, {300001, 7777, 5, 1000},
    };
    for (const TCase& c : cases) {
        TXLSReadAhead ahead(TPatternSource{.Count = c.Count}, c.BlockSize, c.Blocks);
        EXPECT_EQ(Drain(ahead, c.ReadSize), Pattern(c.Count)) << c.Count << " " << c.BlockSize << " " << c.ReadSize;
        std::uint8_t byte = 0;
        EXPECT_EQ(ahead.Read(std::span(&byte, 1)), 0u) << "the end stays the end";
    }
}

TEST(ReadAhead, FailureComesAfterTheBytesBeforeIt) {
    for (const std::size_t failAt : {std::size_t{0}, std::size_t{1}, std::size_t{4096}, std::size_t{50001}}) {
        TXLSReadAhead ahead(TPatternSource{.Count = 100000, .FailAt = failAt}, 4096, 3);
        std::string got;
        std::uint8_t buffer[1000];
        try {
            while (std::size_t n = ahead.Read(buffer)) got.append(reinterpret_cast<char*>(buffer), n);
            ADD_FAILURE() << "no failure after " << failAt;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "source failed");
        }
        EXPECT_EQ(got, Pattern(failAt));
    }
}

TEST(ReadAhead, StopsWhenDroppedHalfRead) {
    // The worker waits on a full ring of a long source; dropping the reader
    // must end it rather than hang.
    for (int i = 0; i < 50; ++i) {
        TXLSReadAhead ahead(TPatternSource{.Count = 1u << 30}, 1024, 2);
        std::uint8_t buffer[100];
        ASSERT_EQ(ahead.Read(buffer), sizeof buffer);
    }
}

}  // namespace
