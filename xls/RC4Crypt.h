// RC4 encryption of binary workbooks ("standard" RC4 of the Office binary
// formats): a FILEPASS record carries a salt and an encrypted verifier; the
// password and salt give a 5-byte key base, and every 1024-byte block of the
// workbook stream is encrypted with RC4 keyed by MD5(key base, block number).
//
// TBIFFCipher keeps the keystream tied to stream offsets: Apply(pos, ...)
// re-keys when pos lies in another block and skips forward within a block, so
// bytes that are read undecrypted (record headers, BOF bodies) or looked at
// twice never put the keystream out of step.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

class TRC4 {
public:
    void SetKey(const std::uint8_t* key, std::size_t length);
    // XORs count bytes with the keystream; data may be null to only advance.
    void Apply(std::uint8_t* data, std::size_t count);

private:
    std::array<std::uint8_t, 256> S{};
    std::uint8_t I = 0, J = 0;
};

// The password that the format uses for workbooks without an open password.
inline constexpr std::u16string_view XLSDefaultPassword = u"VelvetSweatshop";

class TBIFFCipher {
public:
    static constexpr std::uint64_t BlockSize = 1024;

    // Derives the key base from password and salt and checks the verifier:
    // true when the password is the workbook's.
    bool Setup(std::u16string_view password, const std::uint8_t* salt16,
               const std::uint8_t* verifier16, const std::uint8_t* verifierHash16);
    // Decrypts count bytes that lie at stream offset pos, in place; with a
    // null data pointer it only moves the keystream over them.
    void Apply(std::uint64_t pos, std::uint8_t* data, std::size_t count);

private:
    void KeyBlock(std::uint64_t block);

    std::array<std::uint8_t, 5> KeyBase{};
    TRC4 Rc4;
    std::int64_t Block = -1;  // block the RC4 state was keyed for
    std::uint64_t Offset = 0; // stream offset the keystream stands at
};
