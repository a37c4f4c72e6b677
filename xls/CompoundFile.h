// Reader of compound documents (the MS-CFB container of binary Office files).
//
// The whole file is held in memory; TCompoundFile parses the header, the FAT
// (with DIFAT sectors beyond the header's 109 entries), the directory and the
// mini stream, and answers a named stream of the root storage as a list of
// extents of the file's bytes, so that the workbook stream is read in place
// without a copy. Versions 3 (512-byte sectors) and 4 (4096-byte sectors).
//
// Every sector number, chain and directory entry is checked against the file:
// a damaged document raises EXLSError, it never reads outside the buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// A stream as pieces of the file's bytes, in stream order.
struct TCfbExtent {
    std::uint64_t FilePos = 0;
    std::uint32_t Length = 0;
};

struct TCfbStream {
    std::uint64_t Size = 0;
    std::vector<TCfbExtent> Extents;
};

class TCompoundFile {
public:
    // True when the bytes start with the compound document signature.
    static bool IsCompoundFile(std::span<const std::uint8_t> bytes);

    // Parses the structures; the bytes must outlive the object.
    explicit TCompoundFile(std::span<const std::uint8_t> bytes);

    // The stream of that name among the root storage's children, names
    // compared without regard to case; nothing when there is none.
    std::optional<TCfbStream> FindStream(std::u16string_view name) const;

private:
    struct TDirEntry {
        std::u16string Name;
        std::uint8_t Type = 0;
        std::uint32_t Left = 0, Right = 0, Child = 0;
        std::uint32_t Start = 0;
        std::uint64_t Size = 0;
    };

    std::uint32_t ReadU32(std::uint64_t pos) const;
    std::uint64_t SectorPos(std::uint32_t sector) const;
    void LoadFat(std::uint32_t fatSectors, std::uint32_t difatStart, std::uint32_t difatSectors);
    std::vector<std::uint32_t> Chain(std::uint32_t start, const std::vector<std::uint32_t>& fat,
                                     std::uint64_t maxCount) const;
    TCfbStream ChainStream(std::uint32_t start, std::uint64_t size) const;
    TCfbStream MiniStream(std::uint32_t start, std::uint64_t size) const;
    void LoadDirectory(std::uint32_t start);

    std::span<const std::uint8_t> Bytes;
    std::uint32_t SectorSize = 512;
    std::uint32_t MiniCutoff = 4096;
    int MajorVersion = 3;
    std::vector<std::uint32_t> Fat;
    std::vector<std::uint32_t> MiniFat;
    std::vector<TDirEntry> Entries;
    // The root entry's stream that holds the mini sectors, located on first use.
    mutable std::optional<TCfbStream> MiniContainer;
};
