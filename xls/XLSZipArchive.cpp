// The ZIP layer; see XLSZipArchive.h. All record fields are little-endian and
// read through bounds-checked helpers: a record that does not fit the archive
// ends the directory read (or the local header scan) instead of reading past
// the bytes.
#include "xls/XLSZipArchive.h"

#include "xls/XLSErrors.h"

#include <util/ascii.h>

#include <algorithm>
#include <array>
#include <limits>
#include <optional>

namespace {

constexpr std::uint32_t LocalHeaderSig = 0x04034B50;
constexpr std::uint32_t CentralHeaderSig = 0x02014B50;
constexpr std::uint32_t DescriptorSig = 0x08074B50;
constexpr std::size_t LocalHeaderSize = 30;
constexpr std::size_t CentralHeaderSize = 46;
constexpr std::size_t EndRecordSize = 22;
constexpr std::size_t InflateChunk = 65536;

// A deflated entry may declare at most this many bytes per compressed byte,
// beyond a small allowance. Real parts stay far below (sheet XML inflates
// about ten- to fifty-fold); deflate itself cannot exceed about 1032.
constexpr std::uint64_t MaxInflateRatio = 512;
constexpr std::uint64_t InflateAllowance = 4u << 20;

bool Fits(std::span<const std::uint8_t> data, std::size_t pos, std::size_t count) {
    return pos <= data.size() && count <= data.size() - pos;
}

std::uint16_t U16(std::span<const std::uint8_t> data, std::size_t pos) {
    return static_cast<std::uint16_t>(data[pos] | data[pos + 1] << 8);
}

std::uint32_t U32(std::span<const std::uint8_t> data, std::size_t pos) {
    return static_cast<std::uint32_t>(data[pos]) | static_cast<std::uint32_t>(data[pos + 1]) << 8 |
           static_cast<std::uint32_t>(data[pos + 2]) << 16 | static_cast<std::uint32_t>(data[pos + 3]) << 24;
}

bool HasSignature(std::span<const std::uint8_t> data, std::size_t pos, std::uint32_t signature) {
    return Fits(data, pos, 4) && U32(data, pos) == signature;
}

// The key a name is looked up by: A to Z in lower case, and "\" as "/",
// since some writers separate the folders of entry names with backslashes.
std::string FoldName(std::string_view name) {
    std::string folded(name);
    for (char& c : folded) c = c == '\\' ? '/' : AsciiLower(c);
    return folded;
}

bool DeclaresBomb(const TXLSZipEntry& entry) {
    return entry.Method == TXLSZipEntry::zmDeflated &&
           entry.UncompressedSize > InflateAllowance + MaxInflateRatio * entry.CompressedSize;
}

// Searches backwards for the end record: count positions from start down,
// skipping four positions after a "P" that does not begin the signature.
std::optional<std::size_t> SearchEndRecord(std::span<const std::uint8_t> data, std::ptrdiff_t start,
                                           std::ptrdiff_t count) {
    const std::ptrdiff_t stop = std::max<std::ptrdiff_t>(start - count, -1);
    for (std::ptrdiff_t pos = start; pos > stop;) {
        const auto p = static_cast<std::size_t>(pos);
        if (data[p] != 'P') {
            --pos;
        } else if (U32(data, p) == 0x06054B50) {
            return p;
        } else {
            pos -= 4;
        }
    }
    return std::nullopt;
}

// The three windows: 256 positions below the last place an end record fits,
// then 1024 and 65536 positions further down for archives long enough to hold
// a window of that length.
std::optional<std::size_t> FindEndRecord(std::span<const std::uint8_t> data) {
    if (data.size() < EndRecordSize) return std::nullopt;
    const auto size = static_cast<std::ptrdiff_t>(data.size());
    if (auto found = SearchEndRecord(data, size - 22, 256)) return found;
    if (size >= 1024)
        if (auto found = SearchEndRecord(data, size - 278, 1024)) return found;
    if (size >= 65536)
        if (auto found = SearchEndRecord(data, size - 1046, 65536)) return found;
    return std::nullopt;
}

// Inflates a deflate stream that starts at pos without knowing its size, to
// find where it ends: the compressed and uncompressed sizes, or nothing when
// the stream is damaged, unfinished or out of proportion.
std::optional<std::pair<std::uint32_t, std::uint32_t>> MeasureDeflate(std::span<const std::uint8_t> data,
                                                                      std::size_t pos) {
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK) return std::nullopt;
    const std::size_t available = data.size() - pos;
    const std::uint64_t limit = InflateAllowance + MaxInflateRatio * available;
    std::array<std::uint8_t, InflateChunk> scratch;
    std::size_t fed = 0;
    int rc = Z_OK;
    while (rc == Z_OK) {
        if (z.avail_in == 0 && fed < available) {
            const std::size_t chunk = std::min(InflateChunk, available - fed);
            z.next_in = const_cast<Bytef*>(data.data() + pos + fed);
            z.avail_in = static_cast<uInt>(chunk);
            fed += chunk;
        }
        z.next_out = scratch.data();
        z.avail_out = static_cast<uInt>(scratch.size());
        rc = inflate(&z, Z_NO_FLUSH);
        if (z.total_out > limit || z.total_out > std::numeric_limits<std::uint32_t>::max()) break;
    }
    const bool ended = rc == Z_STREAM_END;
    const auto sizes = std::make_pair(static_cast<std::uint32_t>(z.total_in), static_cast<std::uint32_t>(z.total_out));
    inflateEnd(&z);
    if (!ended) return std::nullopt;
    return sizes;
}

}  // namespace

// ---- TXLSZipStream ----

TXLSZipStream::TXLSZipStream(std::span<const std::uint8_t> archive, const TXLSZipEntry& entry, std::uint64_t& budget)
    : Data(archive.subspan(entry.DataPos, entry.CompressedSize)), Entry(entry), Budget(budget) {
    if (DeclaresBomb(entry))
        throw EXLSError("ZIP entry " + entry.Name + " declares " + std::to_string(entry.UncompressedSize) +
                        " bytes from " + std::to_string(entry.CompressedSize) +
                        " compressed bytes: refused as a zip bomb");
    if (entry.Method == TXLSZipEntry::zmDeflated) {
        if (inflateInit2(&Inflater, -15) != Z_OK) throw EXLSError("ZLib decompress error");
        InflaterReady = true;
    }
}

TXLSZipStream::~TXLSZipStream() {
    if (InflaterReady) inflateEnd(&Inflater);
}

void TXLSZipStream::Fail(const char* what) const { throw EXLSError("ZIP entry " + Entry.Name + " " + what); }

void TXLSZipStream::Spend(std::size_t count) {
    if (count > Budget) throw EXLSError("ZIP parts read out of proportion to the archive: refused as a zip bomb");
    Budget -= count;
}

std::size_t TXLSZipStream::Read(std::span<std::uint8_t> out) {
    std::size_t count = 0;
    if (Entry.Method == TXLSZipEntry::zmStored) count = ReadStored(out);
    else if (Entry.Method == TXLSZipEntry::zmDeflated) count = ReadDeflated(out);
    else throw EXLSError("ZIP file is not open");
    Spend(count);
    return count;
}

std::size_t TXLSZipStream::ReadStored(std::span<std::uint8_t> out) {
    const std::size_t count = std::min(out.size(), Data.size() - Fed);
    std::copy_n(Data.data() + Fed, count, out.data());
    Fed += count;
    Produced += count;
    return count;
}

// Inflates into out, never beyond the declared size: once that is reached,
// the stream must end without another byte.
std::size_t TXLSZipStream::ReadDeflated(std::span<std::uint8_t> out) {
    if (Finished || out.empty()) return 0;
    std::size_t done = 0;
    while (done < out.size()) {
        if (Inflater.avail_in == 0 && Fed < Data.size()) {
            const std::size_t chunk = std::min(InflateChunk, Data.size() - Fed);
            Inflater.next_in = const_cast<Bytef*>(Data.data() + Fed);
            Inflater.avail_in = static_cast<uInt>(chunk);
            Fed += chunk;
        }
        const std::uint64_t remaining = Entry.UncompressedSize - (Produced + done);
        std::uint8_t spare = 0;
        const std::size_t room = static_cast<std::size_t>(std::min<std::uint64_t>(out.size() - done, remaining));
        Inflater.next_out = remaining == 0 ? &spare : out.data() + done;
        Inflater.avail_out = remaining == 0 ? 1u : static_cast<uInt>(room);
        const uInt before = Inflater.avail_out;
        const int rc = inflate(&Inflater, Z_NO_FLUSH);
        const std::size_t made = before - Inflater.avail_out;
        if (remaining == 0 && made > 0) Fail("inflates beyond its declared size");
        done += made;
        if (rc == Z_STREAM_END) {
            Finished = true;
            if (Produced + done != Entry.UncompressedSize) Fail("ends before its declared size");
            break;
        }
        if (rc == Z_BUF_ERROR && Inflater.avail_in == 0 && Fed == Data.size()) Fail("ends before its declared size");
        if (rc != Z_OK && rc != Z_BUF_ERROR) throw EXLSError("ZLib decompress error");
    }
    Produced += done;
    return done;
}

std::string XLSZipReadAll(TXLSZipStream& stream) {
    std::string all;
    std::array<std::uint8_t, 65536> chunk;
    while (const std::size_t count = stream.Read(chunk)) all.append(reinterpret_cast<const char*>(chunk.data()), count);
    return all;
}

// ---- TXLSZipArchive ----

void TXLSZipArchive::Open(std::span<const std::uint8_t> data) {
    Data = data;
    Entries.clear();
    if (const auto endRecord = FindEndRecord(data)) {
        if (!ReadCentralDirectory(*endRecord)) throw EXLSError("File is not a valid ZIP file");
    } else {
        ScanLocalHeaders();
    }
    if (EntriesOverlap()) throw EXLSError("File is not a valid ZIP file");
    Budget = InflateAllowance + MaxInflateRatio * data.size();
    IndexNames();
}

// Whether two entries share bytes (header or data): real archives never do,
// overlapping ones make a few compressed bytes count many times.
bool TXLSZipArchive::EntriesOverlap() const {
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    for (const TXLSZipEntry& entry : Entries) ranges.emplace_back(entry.LocalOffset, entry.DataPos + entry.CompressedSize);
    std::sort(ranges.begin(), ranges.end());
    for (std::size_t i = 1; i < ranges.size(); ++i)
        if (ranges[i].first < ranges[i - 1].second) return true;
    return false;
}

// The central directory headers that the end record announces, then each
// entry's local header for the position of its data.
bool TXLSZipArchive::ReadCentralDirectory(std::size_t endRecord) {
    const std::uint16_t count = U16(Data, endRecord + 8);
    std::size_t pos = U32(Data, endRecord + 16);
    for (std::uint16_t i = 0; i < count; ++i) {
        if (!Fits(Data, pos, CentralHeaderSize) || U32(Data, pos) != CentralHeaderSig) return false;
        const std::size_t nameLength = U16(Data, pos + 28);
        const std::size_t recordSize = CentralHeaderSize + nameLength + U16(Data, pos + 30) + U16(Data, pos + 32);
        if (!Fits(Data, pos, recordSize)) return false;
        TXLSZipEntry& entry = Entries.emplace_back();
        entry.Name.assign(reinterpret_cast<const char*>(Data.data() + pos + CentralHeaderSize), nameLength);
        entry.Flags = U16(Data, pos + 8);
        entry.Method = U16(Data, pos + 10);
        entry.Crc = U32(Data, pos + 16);
        entry.CompressedSize = U32(Data, pos + 20);
        entry.UncompressedSize = U32(Data, pos + 24);
        entry.LocalOffset = U32(Data, pos + 42);
        pos += recordSize;
    }
    for (TXLSZipEntry& entry : Entries) {
        const std::size_t local = entry.LocalOffset;
        if (!Fits(Data, local, LocalHeaderSize) || U32(Data, local) != LocalHeaderSig) throw EXLSError("Unknown zip file");
        entry.Flags = U16(Data, local + 6);
        entry.Method = U16(Data, local + 8);
        if (!(entry.Flags & TXLSZipEntry::zfDataDescriptor)) {
            entry.Crc = U32(Data, local + 14);
            entry.CompressedSize = U32(Data, local + 18);
            entry.UncompressedSize = U32(Data, local + 22);
        }
        entry.DataPos = local + LocalHeaderSize + U16(Data, local + 26) + U16(Data, local + 28);
        if (!Fits(Data, entry.DataPos, entry.CompressedSize)) return false;
    }
    return true;
}

// Local headers one after another from offset 0; the first position without
// one, or an entry whose data cannot be measured or does not fit, ends the scan.
void TXLSZipArchive::ScanLocalHeaders() {
    std::size_t pos = 0;
    while (Fits(Data, pos, LocalHeaderSize) && U32(Data, pos) == LocalHeaderSig) {
        const std::size_t nameLength = U16(Data, pos + 26);
        const std::size_t dataPos = pos + LocalHeaderSize + nameLength + U16(Data, pos + 28);
        if (!Fits(Data, pos, dataPos - pos)) return;
        TXLSZipEntry entry;
        entry.Name.assign(reinterpret_cast<const char*>(Data.data() + pos + LocalHeaderSize), nameLength);
        entry.Flags = U16(Data, pos + 6);
        entry.Method = U16(Data, pos + 8);
        entry.Crc = U32(Data, pos + 14);
        entry.CompressedSize = U32(Data, pos + 18);
        entry.UncompressedSize = U32(Data, pos + 22);
        entry.LocalOffset = static_cast<std::uint32_t>(pos);
        entry.DataPos = dataPos;
        std::size_t next = 0;
        if (!(entry.Flags & TXLSZipEntry::zfDataDescriptor)) {
            next = dataPos + entry.CompressedSize;
        } else if (entry.Method == TXLSZipEntry::zmDeflated) {
            const auto sizes = MeasureDeflate(Data, dataPos);
            if (!sizes) return;
            entry.CompressedSize = sizes->first;
            entry.UncompressedSize = sizes->second;
            next = dataPos + entry.CompressedSize;
            next += HasSignature(Data, next, DescriptorSig) ? 16 : 12;
        } else if (entry.Method == TXLSZipEntry::zmStored) {
            // The descriptor whose compressed size equals its distance from the data.
            std::size_t q = dataPos;
            while (Fits(Data, q, 16) && !(U32(Data, q) == DescriptorSig && U32(Data, q + 8) == q - dataPos)) ++q;
            if (!Fits(Data, q, 16)) return;
            entry.CompressedSize = U32(Data, q + 8);
            entry.UncompressedSize = U32(Data, q + 12);
            next = q + 16;
        } else {
            return;
        }
        if (!Fits(Data, dataPos, entry.CompressedSize) || next > Data.size()) return;
        Entries.push_back(std::move(entry));
        pos = next;
    }
}

void TXLSZipArchive::IndexNames() {
    ByFoldedName.clear();
    for (int i = 0; i < Count(); ++i) ByFoldedName.try_emplace(FoldName(Entries[static_cast<std::size_t>(i)].Name), i);
}

int TXLSZipArchive::Find(std::string_view name) const {
    const auto found = ByFoldedName.find(FoldName(name));
    return found == ByFoldedName.end() ? -1 : found->second;
}

std::unique_ptr<TXLSZipStream> TXLSZipArchive::OpenEntry(std::string_view name) const {
    const int index = Find(name);
    if (index < 0) throw EXLSError("Can not find file " + std::string(name) + " in ZIP");
    return std::make_unique<TXLSZipStream>(Data, Entry(index), Budget);
}
