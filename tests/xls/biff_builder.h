// Hand-made binary workbooks for the reader's tests: BIFF records, and a
// small compound document writer (versions 3 and 4, one or more streams,
// mini stream for short streams, DIFAT sectors when asked for more than 109
// FAT sectors).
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

// One stream of a compound document's root storage.
struct TCfbTestStream {
    std::u16string Name;
    TBytes Data;
};

// A compound document holding the streams in its root storage, chained as
// right siblings in the order given. Streams under 4096 bytes lie in the
// mini stream, the others in sectors of their own; every chain is laid out
// in order, after the FAT, DIFAT, directory and mini FAT sectors.
inline TBytes CompoundDocument(const std::vector<TCfbTestStream>& streams, int sectorShift = 9,
                               std::uint32_t minFatSectors = 1) {
    const std::uint32_t ss = 1u << sectorShift, per = ss / 4;
    const std::uint32_t End = 0xFFFFFFFE, Free = 0xFFFFFFFF, NoStream = 0xFFFFFFFF;
    const auto sectorsOf = [](std::size_t bytes, std::uint32_t size) { return std::uint32_t((bytes + size - 1) / size); };
    const auto isMini = [](const TCfbTestStream& s) { return s.Data.size() < 4096; };
    std::uint32_t miniSectors = 0, regularSectors = 0;
    for (const TCfbTestStream& s : streams) {
        if (isMini(s)) miniSectors += sectorsOf(s.Data.size(), 64);
        else regularSectors += sectorsOf(s.Data.size(), ss);
    }
    const std::uint32_t containerSectors = sectorsOf(std::size_t(miniSectors) * 64, ss);
    const std::uint32_t miniFatSectors = sectorsOf(std::size_t(miniSectors) * 4, ss);
    const std::uint32_t dirSectors = sectorsOf((streams.size() + 1) * 128, ss);
    std::uint32_t fat = minFatSectors, difat = 0;
    for (;;) {
        difat = fat > 109 ? (fat - 109 + per - 2) / (per - 1) : 0;
        const std::uint32_t total = fat + difat + dirSectors + miniFatSectors + containerSectors + regularSectors;
        if (total <= fat * per) break;
        ++fat;
    }
    const std::uint32_t dirStart = fat + difat, miniFatStart = dirStart + dirSectors;
    const std::uint32_t containerStart = miniFatStart + miniFatSectors, regularStart = containerStart + containerSectors;
    std::vector<std::uint32_t> table(fat * per, Free);
    for (std::uint32_t i = 0; i < fat; ++i) table[i] = 0xFFFFFFFD;
    for (std::uint32_t i = 0; i < difat; ++i) table[fat + i] = 0xFFFFFFFC;
    const auto chain = [&table, End](std::uint32_t first, std::uint32_t count) {
        for (std::uint32_t i = 0; i < count; ++i) table[first + i] = i + 1 < count ? first + i + 1 : End;
    };
    chain(dirStart, dirSectors);
    chain(miniFatStart, miniFatSectors);
    chain(containerStart, containerSectors);
    chain(regularStart, regularSectors); // each stream's run is cut into a chain of its own below

    const std::uint32_t sectors = regularStart + regularSectors;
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
    put32(0x30, dirStart);
    put32(0x38, 4096);
    put32(0x3C, miniFatSectors ? miniFatStart : End);
    put32(0x40, miniFatSectors);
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
    // Directory: the root entry, then the streams.
    auto entry = [&](std::uint32_t index, const std::u16string& entryName, std::uint8_t type, std::uint32_t right,
                     std::uint32_t child, std::uint32_t start, std::uint32_t size) {
        const std::size_t at = sectorAt(dirStart) + 128 * index;
        for (std::size_t i = 0; i < entryName.size(); ++i) put16(at + 2 * i, entryName[i]);
        put16(at + 0x40, std::uint16_t(2 * (entryName.size() + 1)));
        file[at + 0x42] = type;
        put32(at + 0x44, NoStream);
        put32(at + 0x48, right);
        put32(at + 0x4C, child);
        put32(at + 0x74, start);
        put32(at + 0x78, size);
    };
    for (std::uint32_t i = 0; i < dirSectors * ss / 128; ++i) {
        const std::size_t at = sectorAt(dirStart) + 128 * i;
        put32(at + 0x44, NoStream);
        put32(at + 0x48, NoStream);
        put32(at + 0x4C, NoStream);
    }
    entry(0, u"Root Entry", 5, NoStream, streams.empty() ? NoStream : 1, containerSectors ? containerStart : End,
          miniSectors * 64);
    for (std::uint32_t i = 0; i < miniFatSectors * per; ++i) put32(sectorAt(miniFatStart) + 4 * i, Free);
    std::uint32_t nextMini = 0, nextRegular = regularStart;
    for (std::uint32_t n = 0; n < streams.size(); ++n) {
        const TCfbTestStream& s = streams[n];
        const std::uint32_t right = n + 1 < streams.size() ? n + 2 : NoStream;
        const auto size = std::uint32_t(s.Data.size());
        if (s.Data.empty()) {
            entry(n + 1, s.Name, 2, right, NoStream, End, 0);
        } else if (isMini(s)) {
            const std::uint32_t count = sectorsOf(s.Data.size(), 64);
            for (std::uint32_t i = 0; i < count; ++i)
                put32(sectorAt(miniFatStart) + 4 * (nextMini + i), i + 1 < count ? nextMini + i + 1 : End);
            std::copy(s.Data.begin(), s.Data.end(), file.begin() + std::ptrdiff_t(sectorAt(containerStart) + 64 * nextMini));
            entry(n + 1, s.Name, 2, right, NoStream, nextMini, size);
            nextMini += count;
        } else {
            const std::uint32_t count = sectorsOf(s.Data.size(), ss);
            table[nextRegular + count - 1] = End;
            std::copy(s.Data.begin(), s.Data.end(), file.begin() + std::ptrdiff_t(sectorAt(nextRegular)));
            entry(n + 1, s.Name, 2, right, NoStream, nextRegular, size);
            nextRegular += count;
        }
    }
    for (std::uint32_t i = 0; i < table.size(); ++i) put32(sectorAt(i / per) + 4 * (i % per), table[i]);
    return file;
}

// A compound document holding one stream in its root storage.
inline TBytes CompoundDocument(const std::u16string& name, const TBytes& stream, int sectorShift = 9,
                               std::uint32_t minFatSectors = 1) {
    return CompoundDocument(std::vector<TCfbTestStream>{{name, stream}}, sectorShift, minFatSectors);
}
