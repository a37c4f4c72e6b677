// Writes small ZIP archives in memory for the tests: deflated or stored
// entries, optionally with data descriptors, a declared size that lies, a
// central directory name other than the local one, and an archive comment.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <zlib.h>

struct TZipTestEntry {
    std::string Name{};
    std::string Data{};
    std::uint16_t Method = 8;
    bool Descriptor = false;                   // flag bit 3, sizes after the data
    std::optional<std::uint32_t> DeclaredSize{}; // instead of the true uncompressed size
    std::optional<std::string> CentralName{};  // instead of Name in the central directory
    bool Precompressed = false;                // Data already holds the entry's compressed bytes
};

inline std::string ZipDeflate(const std::string& data) {
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, data.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

class TZipTestWriter {
public:
    void Add(const TZipTestEntry& entry) {
        const std::string data = entry.Method == 8 && !entry.Precompressed ? ZipDeflate(entry.Data) : entry.Data;
        const auto crc = static_cast<std::uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(entry.Data.data()), static_cast<uInt>(entry.Data.size())));
        const std::uint32_t size = entry.DeclaredSize.value_or(static_cast<std::uint32_t>(entry.Data.size()));
        const std::uint16_t flags = entry.Descriptor ? 8 : 0;
        const auto offset = static_cast<std::uint32_t>(Bytes.size());
        U32(Bytes, 0x04034B50);
        U16(Bytes, 20);
        U16(Bytes, flags);
        U16(Bytes, entry.Method);
        U32(Bytes, 0); // time and date
        U32(Bytes, entry.Descriptor ? 0 : crc);
        U32(Bytes, entry.Descriptor ? 0 : static_cast<std::uint32_t>(data.size()));
        U32(Bytes, entry.Descriptor ? 0 : size);
        U16(Bytes, static_cast<std::uint16_t>(entry.Name.size()));
        U16(Bytes, 0);
        Bytes += entry.Name;
        Bytes += data;
        if (entry.Descriptor) {
            U32(Bytes, 0x08074B50);
            U32(Bytes, crc);
            U32(Bytes, static_cast<std::uint32_t>(data.size()));
            U32(Bytes, size);
        }
        const std::string name = entry.CentralName.value_or(entry.Name);
        U32(Central, 0x02014B50);
        U16(Central, 20);
        U16(Central, 20);
        U16(Central, flags);
        U16(Central, entry.Method);
        U32(Central, 0);
        U32(Central, crc);
        U32(Central, static_cast<std::uint32_t>(data.size()));
        U32(Central, size);
        U16(Central, static_cast<std::uint16_t>(name.size()));
        U32(Central, 0); // extra and comment lengths
        U32(Central, 0); // disk and internal attributes
        U32(Central, 32);
        U32(Central, offset);
        Central += name;
        ++Count;
    }

    // The archive with its central directory and end record (count overrides
    // the number of entries the end record announces).
    std::string Finish(const std::string& comment = {}, std::optional<std::uint16_t> count = {}) const {
        std::string out = Bytes + Central;
        U32(out, 0x06054B50);
        U32(out, 0);
        U16(out, count.value_or(Count));
        U16(out, count.value_or(Count));
        U32(out, static_cast<std::uint32_t>(Central.size()));
        U32(out, static_cast<std::uint32_t>(Bytes.size()));
        U16(out, static_cast<std::uint16_t>(comment.size()));
        return out + comment;
    }
    // The local headers and data alone, as a damaged archive without its directory.
    const std::string& LocalPart() const { return Bytes; }

private:
    static void U16(std::string& out, std::uint16_t v) {
        out += static_cast<char>(v & 0xFF);
        out += static_cast<char>(v >> 8);
    }
    static void U32(std::string& out, std::uint32_t v) {
        U16(out, static_cast<std::uint16_t>(v & 0xFFFF));
        U16(out, static_cast<std::uint16_t>(v >> 16));
    }

    std::string Bytes, Central;
    std::uint16_t Count = 0;
};

inline std::span<const std::uint8_t> ZipBytes(const std::string& archive) {
    return {reinterpret_cast<const std::uint8_t*>(archive.data()), archive.size()};
}
