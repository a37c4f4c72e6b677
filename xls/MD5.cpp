// Straight RFC 1321 implementation: 64-byte blocks, little-endian words,
// four rounds of sixteen steps with the published shifts and sine constants.
#include "xls/MD5.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::uint32_t Sine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

constexpr int Shift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                           5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                           4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                           6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

std::uint32_t RotateLeft(std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

}  // namespace

void TMD5::Init() {
    State = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    Length = 0;
}

void TMD5::Transform(const std::uint8_t* block) {
    std::uint32_t w[16];
    for (int i = 0; i < 16; ++i)
        w[i] = std::uint32_t(block[4 * i]) | std::uint32_t(block[4 * i + 1]) << 8 |
               std::uint32_t(block[4 * i + 2]) << 16 | std::uint32_t(block[4 * i + 3]) << 24;
    std::uint32_t a = State[0], b = State[1], c = State[2], d = State[3];
    for (int i = 0; i < 64; ++i) {
        std::uint32_t f;
        int g;
        if (i < 16) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {
            f = (d & b) | (~d & c);
            g = (5 * i + 1) % 16;
        } else if (i < 48) {
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
        }
        const std::uint32_t next = d;
        d = c;
        c = b;
        b = b + RotateLeft(a + f + Sine[i] + w[g], Shift[i]);
        a = next;
    }
    State[0] += a;
    State[1] += b;
    State[2] += c;
    State[3] += d;
}

void TMD5::Update(const std::uint8_t* data, std::size_t count) {
    std::size_t used = Length % 64;
    Length += count;
    if (used > 0) {
        const std::size_t take = std::min(count, 64 - used);
        std::memcpy(Pending.data() + used, data, take);
        data += take;
        count -= take;
        if (used + take < 64) return;
        Transform(Pending.data());
    }
    for (; count >= 64; data += 64, count -= 64) Transform(data);
    if (count > 0) std::memcpy(Pending.data(), data, count);
}

TMD5::TDigest TMD5::Final() {
    const std::uint64_t bits = Length * 8;
    std::uint8_t tail[72] = {0x80};
    const std::size_t used = Length % 64;
    const std::size_t padding = used < 56 ? 56 - used : 120 - used;
    for (int i = 0; i < 8; ++i) tail[padding + i] = std::uint8_t(bits >> (8 * i));
    Update(tail, padding + 8);
    TDigest digest;
    for (int i = 0; i < 16; ++i) digest[i] = std::uint8_t(State[i / 4] >> (8 * (i % 4)));
    Init();
    return digest;
}

TMD5::TDigest TMD5::Of(const std::uint8_t* data, std::size_t count) {
    TMD5 md5;
    md5.Update(data, count);
    return md5.Final();
}
