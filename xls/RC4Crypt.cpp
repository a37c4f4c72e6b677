// RC4 and the key schedule of binary-workbook encryption; see RC4Crypt.h.
#include "xls/RC4Crypt.h"

#include "xls/MD5.h"

#include <algorithm>
#include <cstring>
#include <vector>

void TRC4::SetKey(const std::uint8_t* key, std::size_t length) {
    for (int i = 0; i < 256; ++i) S[i] = std::uint8_t(i);
    std::uint8_t j = 0;
    for (int i = 0; i < 256; ++i) {
        j = std::uint8_t(j + S[i] + key[i % length]);
        std::swap(S[i], S[j]);
    }
    I = J = 0;
}

void TRC4::Apply(std::uint8_t* data, std::size_t count) {
    for (std::size_t n = 0; n < count; ++n) {
        I = std::uint8_t(I + 1);
        J = std::uint8_t(J + S[I]);
        std::swap(S[I], S[J]);
        if (data) data[n] ^= S[std::uint8_t(S[I] + S[J])];
    }
}

bool TBIFFCipher::Setup(std::u16string_view password, const std::uint8_t* salt16,
                        const std::uint8_t* verifier16, const std::uint8_t* verifierHash16) {
    std::vector<std::uint8_t> utf16le;
    for (char16_t c : password) {
        utf16le.push_back(std::uint8_t(c));
        utf16le.push_back(std::uint8_t(c >> 8));
    }
    const TMD5::TDigest passwordHash = TMD5::Of(utf16le.data(), utf16le.size());

    std::uint8_t unit[21];
    std::memcpy(unit, passwordHash.data(), 5);
    std::memcpy(unit + 5, salt16, 16);
    TMD5 md5;
    for (int i = 0; i < 16; ++i) md5.Update(unit, sizeof unit);
    const TMD5::TDigest intermediate = md5.Final();
    std::copy_n(intermediate.begin(), 5, KeyBase.begin());

    KeyBlock(0);
    std::uint8_t check[32];
    std::memcpy(check, verifier16, 16);
    std::memcpy(check + 16, verifierHash16, 16);
    Rc4.Apply(check, sizeof check);
    const TMD5::TDigest verifierDigest = TMD5::Of(check, 16);
    Block = -1;
    return std::equal(verifierDigest.begin(), verifierDigest.end(), check + 16);
}

void TBIFFCipher::KeyBlock(std::uint64_t block) {
    std::uint8_t material[9];
    std::copy(KeyBase.begin(), KeyBase.end(), material);
    for (int i = 0; i < 4; ++i) material[5 + i] = std::uint8_t(block >> (8 * i));
    const TMD5::TDigest key = TMD5::Of(material, sizeof material);
    Rc4.SetKey(key.data(), key.size());
    Block = std::int64_t(block);
    Offset = block * BlockSize;
}

void TBIFFCipher::Apply(std::uint64_t pos, std::uint8_t* data, std::size_t count) {
    while (count > 0) {
        const std::uint64_t block = pos / BlockSize;
        if (std::int64_t(block) != Block || pos < Offset) KeyBlock(block);
        Rc4.Apply(nullptr, pos - Offset);
        const std::size_t take = std::size_t(std::min<std::uint64_t>(count, (block + 1) * BlockSize - pos));
        Rc4.Apply(data, take);
        pos += take;
        Offset = pos;
        count -= take;
        if (data) data += take;
    }
}
