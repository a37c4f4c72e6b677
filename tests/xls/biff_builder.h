// Hand-made binary workbooks for the reader's tests: BIFF records, and a
// small compound document writer (versions 3 and 4, mini stream for short
// streams, DIFAT sectors when asked for more than 109 FAT sectors).
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

using TBytes = std::vector<std::uint8_t>;

// Little-endian field packing: Le<2>(x), Le<4>(x), Le<8>(double bits).
struct TLe {
    TBytes Bytes;
    TLe& U8(std::uint8_t v) { Bytes.push_back(v); return *this; }
    TLe& U16(std::uint16_t v) { return U8(std::uint8_t(v)).U8(std::uint8_t(v >> 8)); }
    TLe& U32(std::uint32_t v) { return U16(std::uint16_t(v)).U16(std::uint16_t(v >> 16)); }
    TLe& F64(double d) {
        std::uint64_t bits;
        std::memcpy(&bits, &d, 8);
        return U32(std::uint32_t(bits)).U32(std::uint32_t(bits >> 32));
    }
    TLe& Raw(const TBytes& b) { Bytes.insert(Bytes.end(), b.begin(), b.end()); return *this; }
    TLe& Text(const std::string& s) { Bytes.insert(Bytes.end(), s.begin(), s.end()); return *this; }
    TLe& Wide(const std::u16string& s) { for (char16_t c : s) U16(c); return *this; }
};

inline TBytes Record(std::uint16_t id, const TBytes& body) {
    TLe r;
    r.U16(id).U16(std::uint16_t(body.size())).Raw(body);
    return r.Bytes;
}

inline TBytes Concat(std::initializer_list<TBytes> parts) {
    TBytes all;
    for (const TBytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// BIFF8 BOF of a substream type (5 globals, 0x10 worksheet, 0x20 chart).
inline TBytes Bof8(std::uint16_t type) { return Record(0x0809, TLe().U16(0x0600).U16(type).U32(0).U32(0).U32(0).Bytes); }
inline TBytes Eof() { return Record(0x000A, {}); }
// BIFF8 BOUNDSHEET with a compressed name.
inline TBytes BoundSheet8(const std::string& name, std::uint8_t type = 0) {
    return Record(0x0085, TLe().U32(0).U8(0).U8(type).U8(std::uint8_t(name.size())).U8(0).Text(name).Bytes);
}
inline TBytes Number(std::uint16_t col, std::uint16_t row, double v) {
    return Record(0x0203, TLe().U16(row).U16(col).U16(15).F64(v).Bytes);
}
// FORMULA with result bytes and tokens (BIFF8 layout).
inline TBytes Formula(std::uint16_t col, std::uint16_t row, const TBytes& result, const TBytes& tokens,
                      std::uint16_t options = 0) {
    return Record(0x0006, TLe().U16(row).U16(col).U16(15).Raw(result).U16(options).U32(0)
                              .U16(std::uint16_t(tokens.size())).Raw(tokens).Bytes);
}

// A compound document holding one stream in its root storage.
inline TBytes CompoundDocument(const std::u16string& name, const TBytes& stream, int sectorShift = 9,
                               std::uint32_t minFatSectors = 1) {
    const std::uint32_t ss = 1u << sectorShift, per = ss / 4;
    const std::uint32_t End = 0xFFFFFFFE, Free = 0xFFFFFFFF, NoStream = 0xFFFFFFFF;
    const bool mini = stream.size() < 4096;
    const std::uint32_t dataBytes = mini ? std::uint32_t((stream.size() + 63) / 64 * 64) : std::uint32_t(stream.size());
    const std::uint32_t dataSectors = (dataBytes + ss - 1) / ss;
    std::uint32_t fat = minFatSectors, difat = 0;
    for (;;) {
        difat = fat > 109 ? (fat - 109 + per - 2) / (per - 1) : 0;
        const std::uint32_t total = fat + difat + 1 + (mini ? 1 : 0) + dataSectors;
        if (total <= fat * per) break;
        ++fat;
    }
    const std::uint32_t dirSector = fat + difat, miniFatSector = dirSector + 1;
    const std::uint32_t dataStart = dirSector + 1 + (mini ? 1 : 0);
    std::vector<std::uint32_t> table(fat * per, Free);
    for (std::uint32_t i = 0; i < fat; ++i) table[i] = 0xFFFFFFFD;
    for (std::uint32_t i = 0; i < difat; ++i) table[fat + i] = 0xFFFFFFFC;
    table[dirSector] = End;
    if (mini) table[miniFatSector] = End;
    for (std::uint32_t i = 0; i < dataSectors; ++i) table[dataStart + i] = i + 1 < dataSectors ? dataStart + i + 1 : End;

    const std::uint32_t sectors = dataStart + dataSectors;
    TBytes file(std::size_t(sectors + 1) * ss, 0);
    auto put32 = [&](std::size_t at, std::uint32_t v) { for (int i = 0; i < 4; ++i) file[at + i] = std::uint8_t(v >> (8 * i)); };
    auto put16 = [&](std::size_t at, std::uint16_t v) { file[at] = std::uint8_t(v); file[at + 1] = std::uint8_t(v >> 8); };
    auto sectorAt = [&](std::uint32_t s) { return std::size_t(s + 1) * ss; };
    const std::uint8_t sig[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::memcpy(file.data(), sig, 8);
    put16(0x18, 0x3E);
    put16(0x1A, sectorShift == 9 ? 3 : 4);
    put16(0x1C, 0xFFFE);
    put16(0x1E, std::uint16_t(sectorShift));
    put16(0x20, 6);
    put32(0x2C, fat);
    put32(0x30, dirSector);
    put32(0x38, 4096);
    put32(0x3C, mini ? miniFatSector : End);
    put32(0x40, mini ? 1 : 0);
    put32(0x44, difat ? fat : End);
    put32(0x48, difat);
    for (std::uint32_t i = 0; i < 109; ++i) put32(0x4C + 4 * i, i < fat ? i : Free);
    for (std::uint32_t d = 0; d < difat; ++d) {
        for (std::uint32_t i = 0; i < per - 1; ++i) {
            const std::uint32_t n = 109 + d * (per - 1) + i;
            put32(sectorAt(fat + d) + 4 * i, n < fat ? n : Free);
        }
        put32(sectorAt(fat + d) + 4 * (per - 1), d + 1 < difat ? fat + d + 1 : End);
    }
    for (std::uint32_t i = 0; i < table.size(); ++i) put32(sectorAt(i / per) + 4 * (i % per), table[i]);
    // Directory: root entry, then the stream.
    auto entry = [&](std::uint32_t index, const std::u16string& entryName, std::uint8_t type, std::uint32_t child,
                     std::uint32_t start, std::uint32_t size) {
        const std::size_t at = sectorAt(dirSector) + 128 * index;
        for (std::size_t i = 0; i < entryName.size(); ++i) put16(at + 2 * i, entryName[i]);
        put16(at + 0x40, std::uint16_t(2 * (entryName.size() + 1)));
        file[at + 0x42] = type;
        put32(at + 0x44, NoStream);
        put32(at + 0x48, NoStream);
        put32(at + 0x4C, child);
        put32(at + 0x74, start);
        put32(at + 0x78, size);
    };
    for (std::uint32_t i = 0; i < ss / 128; ++i) {
        const std::size_t at = sectorAt(dirSector) + 128 * i;
        put32(at + 0x44, NoStream);
        put32(at + 0x48, NoStream);
        put32(at + 0x4C, NoStream);
    }
    entry(0, u"Root Entry", 5, 1, mini ? dataStart : End, mini ? dataBytes : 0);
    entry(1, name, 2, NoStream, mini ? 0 : dataStart, std::uint32_t(stream.size()));
    if (mini) {
        const std::uint32_t miniSectors = dataBytes / 64;
        for (std::uint32_t i = 0; i < per; ++i) put32(sectorAt(miniFatSector) + 4 * i, Free);
        for (std::uint32_t i = 0; i < miniSectors; ++i) put32(sectorAt(miniFatSector) + 4 * i, i + 1 < miniSectors ? i + 1 : End);
    }
    std::copy(stream.begin(), stream.end(), file.begin() + std::ptrdiff_t(sectorAt(dataStart)));
    return file;
}
