// Reading the workbook stream; see BIFFStream.h. Sequential reads walk the
// extents forward from the current one; Seek finds the extent again. Reads
// of a named file go through the window, which is refilled at the first
// byte that it does not hold: records are read in stream order, so each
// part of the file is read about once.
#include "xls/BIFFStream.h"

#include "xls/XLSSharedStrings.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include "util/paths.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

constexpr std::size_t WindowSize = 256 * 1024;

}  // namespace

#ifdef _WIN32
// Without a descriptor to read through, a named file is read whole and then
// parsed from memory.
TXLSStream::~TXLSStream() = default;

TExcelVersion TXLSStream::OpenRead(const std::string& fileName) {
    SourceName = fileName;
    try {
        return OpenRead(ReadWholeFile(fileName));
    } catch (const EXLSError&) {
        throw;
    } catch (const std::runtime_error& e) {
        throw EXLSError(e.what());
    }
}

std::size_t TXLSStream::FileBytesAt(std::uint64_t, std::uint8_t*, std::size_t) { return 0; }
#else
TXLSStream::~TXLSStream() {
    if (Source >= 0) ::close(Source);
}

TExcelVersion TXLSStream::OpenRead(const std::string& fileName) {
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw EXLSError("Cannot open file \"" + fileName + "\". " + std::strerror(errno));
    Source = fd;
    SourceName = fileName;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0)
        throw EXLSError("Cannot read file \"" + fileName + "\"");
    // Only the container's structures are read now, with pread like every
    // later read: a file that another program shortens meanwhile gives a
    // failed read, never a fault on a mapping.
    const auto size = std::uint64_t(info.st_size);
    std::uint8_t head[8];
    const std::size_t headSize = FileBytesAt(0, head, std::size_t(std::min<std::uint64_t>(size, sizeof head)));
    if (TCompoundFile::IsCompoundFile(std::span(head, headSize))) {
        const TCompoundFile document(size, [this](std::uint64_t pos, std::span<std::uint8_t> out) {
            if (FileBytesAt(pos, out.data(), out.size()) < out.size())
                throw EXLSError("Cannot read file \"" + SourceName + "\"");
        });
        return OpenDocument(document);
    }
    return OpenPlain(size, std::span(head, headSize));
}
#endif

TExcelVersion TXLSStream::OpenRead(std::vector<std::uint8_t> content) {
    File = std::move(content);
    return Open(File);
}

TExcelVersion TXLSStream::Open(std::span<const std::uint8_t> content) {
    if (TCompoundFile::IsCompoundFile(content)) return OpenDocument(TCompoundFile(content));
    return OpenPlain(content.size(), content.first(std::min<std::size_t>(content.size(), 2)));
}

TExcelVersion TXLSStream::OpenDocument(const TCompoundFile& document) {
    TExcelVersion named = xvNone;
    if (auto workbook = document.FindStream(u"Workbook")) {
        Stream = std::move(*workbook);
        named = xvExcel97;
    } else if (auto book = document.FindStream(u"Book")) {
        Stream = std::move(*book);
        named = xvExcel50;
    } else if (document.FindStream(u"EncryptionInfo") && document.FindStream(u"EncryptedPackage")) {
        EncryptedPackage = true;
        return xvNone;
    } else {
        throw EXLSError("The file is not an Excel workbook");
    }
    IndexExtents();
    const TExcelVersion version = VersionOfFirstBOF();
    return version != xvNone ? version : named;
}

// The version field of a BIFF5 or BIFF8 BOF: 0x0500 or 0x0600.
TExcelVersion TXLSStream::VersionOfFirstBOF() {
    std::uint16_t id = 0, length = 0;
    std::uint8_t field[2];
    TExcelVersion version = xvNone;
    if (ReadHeader(id, length) == 4 && id == 0x0809 && length >= 2 && ReadUndecrypted(field, 2) == 2) {
        const unsigned number = field[0] | field[1] << 8;
        version = number == 0x0600 ? xvExcel97 : number == 0x0500 ? xvExcel50 : xvNone;
    }
    Seek(0);
    return version;
}

TExcelVersion TXLSStream::OpenPlain(std::uint64_t size, std::span<const std::uint8_t> head) {
    TExcelVersion version = xvNone;
    Plain = true;
    if (size > 0xFFFFFFFFu) throw EXLSError("The file is not an Excel workbook");
    Stream = TCfbStream{size, {{0, std::uint32_t(size)}}};
    if (head.size() >= 2 && head[0] == 0x09) {
        if (head[1] == 0x00) version = xvExcel21;
        else if (head[1] == 0x02) version = xvExcel30;
        else if (head[1] == 0x04) version = xvExcel40;
    }
    IndexExtents();
    return version;
}

void TXLSStream::IndexExtents() {
    std::uint64_t start = 0;
    for (const TCfbExtent& extent : Stream.Extents) {
        ExtentStart.push_back(start);
        start += extent.Length;
    }
    Seek(0);
}

void TXLSStream::Seek(std::uint64_t pos) {
    Pos = std::min(pos, Stream.Size);
    const auto after = std::upper_bound(ExtentStart.begin(), ExtentStart.end(), Pos);
    Extent = after == ExtentStart.begin() ? 0 : std::size_t(after - ExtentStart.begin() - 1);
}

#ifndef _WIN32
std::size_t TXLSStream::FileBytesAt(std::uint64_t filePos, std::uint8_t* out, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        const ssize_t got = ::pread(Source, out + done, count - done, off_t(filePos + done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += std::size_t(got);
    }
    return done;
}
#endif

const std::uint8_t* TXLSStream::FileBytes(std::uint64_t filePos, std::size_t count) {
    if (Source < 0) return File.data() + filePos;
    if (filePos < WindowPos || filePos - WindowPos + count > Window.size()) {
        // The extents lie inside the file that was parsed; a shorter file
        // has been changed since.
        FastBegin = FastEnd = 0;
        Window.resize(WindowSize);
        Window.resize(FileBytesAt(filePos, Window.data(), WindowSize));
        WindowPos = filePos;
        if (Window.size() < count) throw EXLSError("Cannot read file \"" + SourceName + "\"");
    }
    return Window.data() + (filePos - WindowPos);
}

std::size_t TXLSStream::Copy(std::uint8_t* buffer, std::size_t count) {
    const std::size_t total = std::size_t(std::min<std::uint64_t>(count, Stream.Size - Pos));
    std::size_t done = 0;
    while (done < total) {
        while (Pos - ExtentStart[Extent] >= Stream.Extents[Extent].Length) ++Extent;
        const TCfbExtent& extent = Stream.Extents[Extent];
        const std::uint64_t offset = Pos - ExtentStart[Extent];
        const std::size_t take =
            std::size_t(std::min<std::uint64_t>({total - done, extent.Length - offset, WindowSize}));
        std::memcpy(buffer + done, FileBytes(extent.FilePos + offset, take), take);
        // What of this extent is in memory can be read without coming here.
        const std::uint64_t memoryBegin = Source >= 0 ? WindowPos : 0;
        const std::uint64_t memoryEnd = Source >= 0 ? WindowPos + Window.size() : File.size();
        const std::uint64_t first = std::max(memoryBegin, extent.FilePos);
        const std::uint64_t last = std::min(memoryEnd, extent.FilePos + extent.Length);
        FastBegin = ExtentStart[Extent] + (first - extent.FilePos);
        FastEnd = ExtentStart[Extent] + (last - extent.FilePos);
        FastData = Source >= 0 ? Window.data() + (first - WindowPos) : File.data() + first;
        done += take;
        Pos += take;
    }
    return total;
}

int TXLSStream::ReadHeaderSlow(std::uint16_t& id, std::uint16_t& length) {
    std::uint8_t header[4];
    const std::uint64_t at = Pos;
    const std::size_t got = Copy(header, 4);
    if (Decrypting) Cipher.Apply(at, nullptr, got);
    if (got < 4) return int(got);
    id = std::uint16_t(header[0] | header[1] << 8);
    length = std::uint16_t(header[2] | header[3] << 8);
    return 4;
}

std::size_t TXLSStream::ReadSlow(std::uint8_t* buffer, std::size_t count) {
    const std::uint64_t at = Pos;
    const std::size_t got = Copy(buffer, count);
    if (Decrypting) Cipher.Apply(at, buffer, got);
    return got;
}

std::size_t TXLSStream::ReadUndecrypted(std::uint8_t* buffer, std::size_t count) {
    const std::uint64_t at = Pos;
    const std::size_t got = Copy(buffer, count);
    if (Decrypting) Cipher.Apply(at, nullptr, got);
    return got;
}

std::uint16_t TXLSStream::PeekRecordId() {
    const std::uint64_t at = Pos;
    std::uint8_t header[4];
    const std::size_t got = Copy(header, 4);
    Seek(at);
    return got < 4 ? 0 : std::uint16_t(header[0] | header[1] << 8);
}

bool TXLSStream::SetupDecryption(std::span<const std::uint8_t, 48> saltAndVerifier, std::u16string_view password) {
    Decrypting = Cipher.Setup(password, saltAndVerifier.data(), saltAndVerifier.data() + 16,
                              saltAndVerifier.data() + 32);
    return Decrypting;
}
