// The ZIP layer of an Office Open XML package: finds the entries of an
// archive held in memory and hands out each entry's uncompressed bytes as a
// stream.
//
// The directory comes from the end-of-central-directory record, searched for
// backwards in three windows below the end of the archive (an archive comment
// of up to 64 KiB), and the central directory it points to. An archive
// without an end record (a truncated or damaged file) is read by scanning its
// local headers from the start; entries written with data descriptors are
// then measured by inflating them (deflated) or by finding their descriptor
// (stored). Sizes and offsets are 32-bit; ZIP64, multi-disk archives and
// encryption are not interpreted.
//
// Every read is bounded by the archive: entry counts and name lengths cannot
// exceed what the bytes hold, an entry's data must lie inside the archive and
// overlap no other entry, a deflated entry may neither inflate beyond its
// declared size nor declare a size out of proportion to its compressed size,
// and all streams of an archive together hand out no more than that
// proportion of the whole archive (zip bombs, also those that read one part
// many times).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <zlib.h>

struct TXLSZipEntry {
    enum : std::uint16_t { zfEncrypted = 1, zfDataDescriptor = 8 };
    enum : std::uint16_t { zmStored = 0, zmDeflated = 8 };
    std::string Name; // 8-bit, exactly as stored
    std::uint16_t Flags = 0;
    std::uint16_t Method = 0;
    std::uint32_t Crc = 0;
    std::uint32_t CompressedSize = 0;
    std::uint32_t UncompressedSize = 0;
    std::uint32_t LocalOffset = 0;
    std::size_t DataPos = 0; // first byte of the data, after the local header's name and extra field
};

// The uncompressed bytes of one entry. Deflated data is inflated on demand,
// fed to zlib in chunks of at most 64 KiB; stored data is handed out as is.
class TXLSZipStream {
public:
    // budget: the bytes that the archive's streams may still hand out,
    // shared by them and counted down by each read.
    TXLSZipStream(std::span<const std::uint8_t> archive, const TXLSZipEntry& entry, std::uint64_t& budget);
    ~TXLSZipStream();
    TXLSZipStream(const TXLSZipStream&) = delete; // zlib keeps a pointer to Inflater
    TXLSZipStream& operator=(const TXLSZipStream&) = delete;

    // The declared uncompressed size.
    std::uint32_t Size() const { return Entry.UncompressedSize; }
    // Up to out.size() bytes; 0 at the end of the entry. Raises "ZIP file is
    // not open" for a method other than stored and deflated, "ZLib
    // decompress error" for a damaged deflate stream, and a message naming
    // the entry when its data ends before or goes on after its declared size.
    std::size_t Read(std::span<std::uint8_t> out);

private:
    std::size_t ReadStored(std::span<std::uint8_t> out);
    std::size_t ReadDeflated(std::span<std::uint8_t> out);
    [[noreturn]] void Fail(const char* what) const;

    void Spend(std::size_t count);

    std::span<const std::uint8_t> Data; // the entry's compressed bytes
    TXLSZipEntry Entry;
    std::uint64_t& Budget;
    std::size_t Fed = 0;                // compressed bytes given to zlib or handed out
    std::uint64_t Produced = 0;         // uncompressed bytes handed out
    bool Finished = false;
    bool InflaterReady = false;
    z_stream Inflater{};
};

class TXLSZipArchive {
public:
    // Reads the directory of the archive; the bytes must outlive the archive
    // and its streams. "File is not a valid ZIP file" when the central
    // directory cannot be read as its end record describes it or entries
    // overlap, "Unknown zip file" when an entry's local header is missing.
    void Open(std::span<const std::uint8_t> data);

    int Count() const { return static_cast<int>(Entries.size()); }
    const TXLSZipEntry& Entry(int index) const { return Entries.at(static_cast<std::size_t>(index)); }
    // Index of the first entry whose name equals name apart from the case of
    // A to Z and with "\" read as "/"; -1 when none does.
    int Find(std::string_view name) const;
    // "Can not find file <name> in ZIP" when there is no such entry.
    std::unique_ptr<TXLSZipStream> OpenEntry(std::string_view name) const;

private:
    bool ReadCentralDirectory(std::size_t endRecord);
    void ScanLocalHeaders();
    void IndexNames();
    bool EntriesOverlap() const;

    std::span<const std::uint8_t> Data;
    mutable std::uint64_t Budget = 0;
    std::vector<TXLSZipEntry> Entries;
    std::unordered_map<std::string, int> ByFoldedName;
};

// The whole uncompressed contents of an entry, for small parts and tests.
std::string XLSZipReadAll(TXLSZipStream& stream);
