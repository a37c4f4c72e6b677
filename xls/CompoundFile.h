// Reader of compound documents (the MS-CFB container of binary Office files).
//
// TCompoundFile reads the header, the FAT (with DIFAT sectors beyond the
// header's 109 entries), the directory and the mini FAT, sector by sector
// through a read function (or from bytes in memory), and answers a named
// stream of the root storage as a list of extents of the file's bytes, so
// that the workbook stream is then read where it lies, without a copy.
// Versions 3 (512-byte sectors) and 4 (4096-byte sectors).
//
// Every sector number, chain and directory entry is checked against the
// file's size before it is read: a damaged document raises EXLSError, it
// never reads outside the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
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

// Fills out with the file's bytes from pos on, pos + out.size() being within
// the file's size; raises when the file cannot give them.
using TCfbRead = std::function<void(std::uint64_t pos, std::span<std::uint8_t> out)>;

class TCompoundFile {
public:
    // True when the bytes start with the compound document signature.
    static bool IsCompoundFile(std::span<const std::uint8_t> bytes);

    // Parses the structures of a file of size bytes, read through read.
    TCompoundFile(std::uint64_t size, const TCfbRead& read);
    // The same on the bytes of a file in memory.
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

    // The bytes of a sector that lie within the file; all of them when
    // whole names what the sector holds, for the error when it is cut short.
    std::vector<std::uint8_t> ReadSector(const TCfbRead& read, std::uint32_t sector, const char* whole = nullptr) const;
    std::uint64_t SectorPos(std::uint32_t sector) const;
    void LoadFat(const TCfbRead& read, std::span<const std::uint8_t> header);
    std::vector<std::uint32_t> Chain(std::uint32_t start, const std::vector<std::uint32_t>& fat,
                                     std::uint64_t maxCount) const;
    TCfbStream ChainStream(std::uint32_t start, std::uint64_t size) const;
    TCfbStream MiniStream(std::uint32_t start, std::uint64_t size) const;
    void LoadDirectory(const TCfbRead& read, std::uint32_t start);
    void LoadMiniFat(const TCfbRead& read, std::uint32_t start);

    std::uint64_t FileSize = 0;
    std::uint32_t SectorSize = 512;
    std::uint32_t MiniCutoff = 4096;
    int MajorVersion = 3;
    std::vector<std::uint32_t> Fat;
    std::vector<std::uint32_t> MiniFat;
    std::vector<TDirEntry> Entries;
    // The root entry's stream that holds the mini sectors, located on first use.
    mutable std::optional<TCfbStream> MiniContainer;
};
