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

}  // namespace

bool TCompoundFile::IsCompoundFile(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= sizeof Signature && std::equal(Signature, Signature + 8, bytes.begin());
}

std::uint32_t TCompoundFile::ReadU32(std::uint64_t pos) const {
    if (pos > Bytes.size() || Bytes.size() - pos < 4) Damaged("a structure lies beyond the end of the file");
    const std::uint8_t* p = Bytes.data() + pos;
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

std::uint64_t TCompoundFile::SectorPos(std::uint32_t sector) const {
    return (std::uint64_t(sector) + 1) * SectorSize;
}

TCompoundFile::TCompoundFile(std::span<const std::uint8_t> bytes) : Bytes(bytes) {
    if (!IsCompoundFile(bytes) || bytes.size() < 512) Damaged("the header is incomplete");
    const auto word = [&](std::size_t pos) { return std::uint16_t(bytes[pos] | bytes[pos + 1] << 8); };
    MajorVersion = word(0x1A);
    const std::uint16_t sectorShift = word(0x1E);
    if (sectorShift != 9 && sectorShift != 12) Damaged("unsupported sector size");
    if (word(0x20) != 6) Damaged("unsupported mini sector size");
    SectorSize = 1u << sectorShift;
    LoadFat(ReadU32(0x2C), ReadU32(0x44), ReadU32(0x48));
    LoadDirectory(ReadU32(0x30));
    const std::uint32_t miniFatStart = ReadU32(0x3C);
    if (miniFatStart != EndOfChain && miniFatStart != NoStream) {
        for (std::uint32_t sector : Chain(miniFatStart, Fat, Fat.size()))
            for (std::uint32_t i = 0; i < SectorSize / 4; ++i) MiniFat.push_back(ReadU32(SectorPos(sector) + 4 * i));
    }
}

void TCompoundFile::LoadFat(std::uint32_t fatSectors, std::uint32_t difatStart, std::uint32_t difatSectors) {
    const std::uint64_t fileSectors = CeilDiv(Bytes.size(), SectorSize);
    if (fatSectors > fileSectors) Damaged("more FAT sectors than the file holds");
    std::vector<std::uint32_t> fatList;
    for (std::uint32_t i = 0; i < std::min(fatSectors, HeaderDifatCount); ++i) fatList.push_back(ReadU32(0x4C + 4 * i));
    // DIFAT sectors: SectorSize/4 - 1 FAT sector numbers, then the next DIFAT sector.
    std::vector<bool> seen(fileSectors, false);
    std::uint32_t difat = difatStart;
    for (std::uint32_t n = 0; fatList.size() < fatSectors; ++n) {
        if (n >= difatSectors || difat >= fileSectors || seen[difat]) Damaged("the DIFAT chain is broken");
        seen[difat] = true;
        const std::uint32_t perSector = SectorSize / 4 - 1;
        for (std::uint32_t i = 0; i < perSector && fatList.size() < fatSectors; ++i)
            fatList.push_back(ReadU32(SectorPos(difat) + 4 * i));
        difat = ReadU32(SectorPos(difat) + 4 * perSector);
    }
    Fat.reserve(std::size_t(fatSectors) * (SectorSize / 4));
    for (std::uint32_t sector : fatList) {
        if (sector > MaxRegSect) Damaged("a FAT sector number is invalid");
        const std::uint64_t pos = SectorPos(sector);
        if (pos > Bytes.size() || Bytes.size() - pos < SectorSize) Damaged("a FAT sector lies beyond the end of the file");
        for (std::uint32_t i = 0; i < SectorSize / 4; ++i) Fat.push_back(ReadU32(pos + 4 * i));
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
    if (size > Bytes.size()) Damaged("a stream is larger than the file");
    const std::uint64_t needed = CeilDiv(size, SectorSize);
    const std::vector<std::uint32_t> chain = Chain(start, Fat, needed);
    if (chain.size() < needed) Damaged("a stream's sector chain is too short");
    TCfbStream stream{size, {}};
    std::uint64_t left = size;
    for (std::uint32_t sector : chain) {
        const std::uint32_t length = std::uint32_t(std::min<std::uint64_t>(left, SectorSize));
        const std::uint64_t pos = SectorPos(sector);
        if (pos > Bytes.size() || Bytes.size() - pos < length) Damaged("a stream lies beyond the end of the file");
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

void TCompoundFile::LoadDirectory(std::uint32_t start) {
    for (std::uint32_t sector : Chain(start, Fat, Fat.size())) {
        const std::uint64_t base = SectorPos(sector);
        if (base > Bytes.size() || Bytes.size() - base < SectorSize) Damaged("a directory sector lies beyond the end of the file");
        for (std::uint32_t at = 0; at < SectorSize; at += DirEntrySize) {
            const std::uint8_t* p = Bytes.data() + base + at;
            TDirEntry entry;
            const std::uint16_t nameBytes = std::min<std::uint16_t>(std::uint16_t(p[0x40] | p[0x41] << 8), 64);
            for (int i = 0; i + 1 < nameBytes / 2; ++i) entry.Name.push_back(char16_t(p[2 * i] | p[2 * i + 1] << 8));
            entry.Type = p[0x42];
            entry.Left = ReadU32(base + at + 0x44);
            entry.Right = ReadU32(base + at + 0x48);
            entry.Child = ReadU32(base + at + 0x4C);
            entry.Start = ReadU32(base + at + 0x74);
            entry.Size = ReadU32(base + at + 0x78);
            if (MajorVersion >= 4) entry.Size |= std::uint64_t(ReadU32(base + at + 0x7C)) << 32;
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
