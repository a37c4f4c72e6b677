// MD5 message digest (RFC 1321), used only to derive and verify the RC4 keys
// of encrypted binary workbooks. A plain streaming class: Init, any number of
// Update calls, then Final gives the 16-byte digest.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

class TMD5 {
public:
    using TDigest = std::array<std::uint8_t, 16>;

    TMD5() { Init(); }
    void Init();
    void Update(const std::uint8_t* data, std::size_t count);
    TDigest Final();

    static TDigest Of(const std::uint8_t* data, std::size_t count);

private:
    void Transform(const std::uint8_t* block);

    std::array<std::uint32_t, 4> State{};
    std::array<std::uint8_t, 64> Pending{};
    std::uint64_t Length = 0;  // bytes hashed so far
};
