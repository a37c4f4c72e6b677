// Compound document parsing; see CompoundFile.h. Sector s starts at file
// offset (s + 1) * sector size; the header fills sector -1 (and, in version
// 4, the rest of the first 4096 bytes). Chains are followed with a visited
// mark per sector, so a loop ends in an error instead of a hang.
#include "xls/CompoundFile.h"

#include "xls/XLSSharedStrings.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

constexpr std::uint8_t Signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr std::uint32_t MaxRegSect = 0xFFFFFFFA;
constexpr std::uint32_t EndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t NoStream = 0xFFFFFFFF;
constexpr std::uint32_t HeaderDifatCount = 109;
constexpr std::uint32_t MiniSectorSize = 64;
constexpr std::uint32_t DirEntrySize = 128;
constexpr std::uint8_t StreamObject = 2;

[[noreturn]] void Damaged(const char* what) {
    throw EXLSError(std::string("Damaged compound document: ") + what);
}

char16_t FoldCase(char16_t c) {
    if ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) return char16_t(c - 32);
    return c;
}

bool SameName(std::u16string_view a, std::u16string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](char16_t x, char16_t y) { return FoldCase(x) == FoldCase(y); });
}

std::uint64_t CeilDiv(std::uint64_t a, std::uint64_t b) { return (a + b - 1) / b; }

// The little-endian word at pos of bytes read from the file; a word that
// the file does not hold means a damaged structure.
std::uint32_t U32(std::span<const std::uint8_t> bytes, std::size_t pos) {
    if (pos > bytes.size() || bytes.size() - pos < 4) Damaged("a structure lies beyond the end of the file");
    const std::uint8_t* p = bytes.data() + pos;
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

constexpr std::size_t HeaderSize = 512;

}  // namespace

bool TCompoundFile::IsCompoundFile(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= sizeof Signature && std::equal(Signature, Signature + 8, bytes.begin());
}

std::uint64_t TCompoundFile::SectorPos(std::uint32_t sector) const {
    return (std::uint64_t(sector) + 1) * SectorSize;
}

std::vector<std::uint8_t> TCompoundFile::ReadSector(const TCfbRead& read, std::uint32_t sector, const char* whole) const {
    const std::uint64_t pos = SectorPos(sector);
    const std::uint64_t available = pos < FileSize ? std::min<std::uint64_t>(FileSize - pos, SectorSize) : 0;
    if (whole && available < SectorSize) Damaged(whole);
    std::vector<std::uint8_t> bytes(available);
    if (available > 0) read(pos, bytes);
    return bytes;
}

TCompoundFile::TCompoundFile(std::span<const std::uint8_t> bytes)
    : TCompoundFile(bytes.size(), [bytes](std::uint64_t pos, std::span<std::uint8_t> out) {
          std::memcpy(out.data(), bytes.data() + pos, out.size());
      }) {}

TCompoundFile::TCompoundFile(std::uint64_t size, const TCfbRead& read) : FileSize(size) {
    if (size < HeaderSize) Damaged("the header is incomplete");
    std::uint8_t header[HeaderSize];
    read(0, header);
    if (!IsCompoundFile(header)) Damaged("the header is incomplete");
    const auto word = [&](std::size_t pos) { return std::uint16_t(header[pos] | header[pos + 1] << 8); };
    MajorVersion = word(0x1A);
    const std::uint16_t sectorShift = word(0x1E);
    if (sectorShift != 9 && sectorShift != 12) Damaged("unsupported sector size");
    if (word(0x20) != 6) Damaged("unsupported mini sector size");
    SectorSize = 1u << sectorShift;
    LoadFat(read, header);
    LoadDirectory(read, U32(header, 0x30));
    LoadMiniFat(read, U32(header, 0x3C));
}

void TCompoundFile::LoadFat(const TCfbRead& read, std::span<const std::uint8_t> header) {
    const std::uint32_t fatSectors = U32(header, 0x2C);
    const std::uint32_t difatStart = U32(header, 0x44);
    const std::uint32_t difatSectors = U32(header, 0x48);
    const std::uint64_t fileSectors = CeilDiv(FileSize, SectorSize);
    if (fatSectors > fileSectors) Damaged("more FAT sectors than the file holds");
    std::vector<std::uint32_t> fatList;
    for (std::uint32_t i = 0; i < std::min(fatSectors, HeaderDifatCount); ++i) fatList.push_back(U32(header, 0x4C + 4 * i));
    // DIFAT sectors: SectorSize/4 - 1 FAT sector numbers, then the next DIFAT sector.
    std::vector<bool> seen(fileSectors, false);
    std::uint32_t difat = difatStart;
    for (std::uint32_t n = 0; fatList.size() < fatSectors; ++n) {
        if (n >= difatSectors || difat >= fileSectors || seen[difat]) Damaged("the DIFAT chain is broken");
        seen[difat] = true;
        const std::vector<std::uint8_t> sector = ReadSector(read, difat);
        const std::uint32_t perSector = SectorSize / 4 - 1;
        for (std::uint32_t i = 0; i < perSector && fatList.size() < fatSectors; ++i)
            fatList.push_back(U32(sector, 4 * i));
        difat = U32(sector, 4 * perSector);
    }
    Fat.reserve(std::size_t(fatSectors) * (SectorSize / 4));
    for (std::uint32_t number : fatList) {
        if (number > MaxRegSect) Damaged("a FAT sector number is invalid");
        const std::vector<std::uint8_t> sector = ReadSector(read, number, "a FAT sector lies beyond the end of the file");
        for (std::uint32_t i = 0; i < SectorSize / 4; ++i) Fat.push_back(U32(sector, 4 * i));
    }
}

void TCompoundFile::LoadMiniFat(const TCfbRead& read, std::uint32_t start) {
    if (start == EndOfChain || start == NoStream) return;
    for (std::uint32_t number : Chain(start, Fat, Fat.size())) {
        const std::vector<std::uint8_t> sector = ReadSector(read, number);
        for (std::uint32_t i = 0; i < SectorSize / 4; ++i) MiniFat.push_back(U32(sector, 4 * i));
    }
}

std::vector<std::uint32_t> TCompoundFile::Chain(std::uint32_t start, const std::vector<std::uint32_t>& fat,
                                                std::uint64_t maxCount) const {
    std::vector<std::uint32_t> chain;
    std::vector<bool> seen(fat.size(), false);
    for (std::uint32_t s = start; s != EndOfChain && chain.size() < maxCount; s = fat[s]) {
        if (s >= fat.size()) Damaged("a sector number lies outside the allocation table");
        if (seen[s]) Damaged("a sector chain loops");
        seen[s] = true;
        chain.push_back(s);
    }
    return chain;
}

TCfbStream TCompoundFile::ChainStream(std::uint32_t start, std::uint64_t size) const {
    if (size > FileSize) Damaged("a stream is larger than the file");
    const std::uint64_t needed = CeilDiv(size, SectorSize);
    const std::vector<std::uint32_t> chain = Chain(start, Fat, needed);
    if (chain.size() < needed) Damaged("a stream's sector chain is too short");
    TCfbStream stream{size, {}};
    std::uint64_t left = size;
    for (std::uint32_t sector : chain) {
        const std::uint32_t length = std::uint32_t(std::min<std::uint64_t>(left, SectorSize));
        const std::uint64_t pos = SectorPos(sector);
        if (pos > FileSize || FileSize - pos < length) Damaged("a stream lies beyond the end of the file");
        if (!stream.Extents.empty()) {
            TCfbExtent& last = stream.Extents.back();
            if (last.FilePos + last.Length == pos) {
                last.Length += length;
                left -= length;
                continue;
            }
        }
        stream.Extents.push_back({pos, length});
        left -= length;
    }
    return stream;
}

TCfbStream TCompoundFile::MiniStream(std::uint32_t start, std::uint64_t size) const {
    const TCfbStream& container = *MiniContainer;
    if (size > container.Size) Damaged("a small stream is larger than the mini stream");
    const std::vector<std::uint32_t> chain = Chain(start, MiniFat, CeilDiv(size, MiniSectorSize));
    if (chain.size() < CeilDiv(size, MiniSectorSize)) Damaged("a small stream's chain is too short");
    TCfbStream stream{size, {}};
    std::uint64_t left = size;
    for (std::uint32_t mini : chain) {
        const std::uint32_t length = std::uint32_t(std::min<std::uint64_t>(left, MiniSectorSize));
        std::uint64_t pos = std::uint64_t(mini) * MiniSectorSize;
        if (pos + length > container.Size) Damaged("a mini sector lies outside the mini stream");
        // Mini sectors never straddle a sector, so one container extent holds the whole piece.
        for (const TCfbExtent& extent : container.Extents) {
            if (pos < extent.Length) {
                stream.Extents.push_back({extent.FilePos + pos, length});
                break;
            }
            pos -= extent.Length;
        }
        left -= length;
    }
    return stream;
}

void TCompoundFile::LoadDirectory(const TCfbRead& read, std::uint32_t start) {
    for (std::uint32_t number : Chain(start, Fat, Fat.size())) {
        const std::vector<std::uint8_t> sector =
            ReadSector(read, number, "a directory sector lies beyond the end of the file");
        for (std::uint32_t at = 0; at < SectorSize; at += DirEntrySize) {
            const std::uint8_t* p = sector.data() + at;
            TDirEntry entry;
            const std::uint16_t nameBytes = std::min<std::uint16_t>(std::uint16_t(p[0x40] | p[0x41] << 8), 64);
            for (int i = 0; i + 1 < nameBytes / 2; ++i) entry.Name.push_back(char16_t(p[2 * i] | p[2 * i + 1] << 8));
            entry.Type = p[0x42];
            entry.Left = U32(sector, at + 0x44);
            entry.Right = U32(sector, at + 0x48);
            entry.Child = U32(sector, at + 0x4C);
            entry.Start = U32(sector, at + 0x74);
            entry.Size = U32(sector, at + 0x78);
            if (MajorVersion >= 4) entry.Size |= std::uint64_t(U32(sector, at + 0x7C)) << 32;
            Entries.push_back(std::move(entry));
        }
    }
    if (Entries.empty()) Damaged("the directory is empty");
}

std::optional<TCfbStream> TCompoundFile::FindStream(std::u16string_view name) const {
    // Every child of the root storage, walked through the sibling tree.
    std::vector<bool> seen(Entries.size(), false);
    std::vector<std::uint32_t> pending{Entries[0].Child};
    const TDirEntry* found = nullptr;
    while (!pending.empty() && !found) {
        const std::uint32_t id = pending.back();
        pending.pop_back();
        if (id == NoStream) continue;
        if (id >= Entries.size() || seen[id]) Damaged("the directory tree is broken");
        seen[id] = true;
        const TDirEntry& entry = Entries[id];
        if (entry.Type == StreamObject && SameName(entry.Name, name)) found = &entry;
        pending.push_back(entry.Left);
        pending.push_back(entry.Right);
    }
    if (!found) return std::nullopt;
    if (found->Size >= MiniCutoff) return ChainStream(found->Start, found->Size);
    if (found->Size == 0) return TCfbStream{};
    if (!MiniContainer) MiniContainer = ChainStream(Entries[0].Start, Entries[0].Size);
    return MiniStream(found->Start, found->Size);
}
