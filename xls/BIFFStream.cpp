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

namespace {

constexpr std::size_t WindowSize = 256 * 1024;

}  // namespace

TExcelVersion TXLSStream::OpenRead(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary | std::ios::ate);
    if (!in) throw EXLSError("Cannot open file \"" + fileName + "\". " + std::strerror(errno));
    const std::streamoff size = in.tellg();
    std::vector<std::uint8_t> content(size > 0 ? std::size_t(size) : 0);
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(content.data()), std::streamsize(content.size())))
        throw EXLSError("Cannot read file \"" + fileName + "\"");
    const TExcelVersion version = OpenRead(std::move(content));
    // The container is parsed: from here on the stream's bytes come from the file.
    File = std::vector<std::uint8_t>();
    FastBegin = FastEnd = 0;
    Source = std::move(in);
    SourceName = fileName;
    Window.clear();
    return version;
}

TExcelVersion TXLSStream::OpenRead(std::vector<std::uint8_t> content) {
    File = std::move(content);
    return Open();
}

TExcelVersion TXLSStream::Open() {
    TExcelVersion version = xvNone;
    if (TCompoundFile::IsCompoundFile(File)) {
        const TCompoundFile document(File);
        if (auto workbook = document.FindStream(u"Workbook")) {
            Stream = std::move(*workbook);
            version = xvExcel97;
        } else if (auto book = document.FindStream(u"Book")) {
            Stream = std::move(*book);
            version = xvExcel50;
        } else {
            throw EXLSError("The file is not an Excel workbook");
        }
    } else {
        Plain = true;
        if (File.size() > 0xFFFFFFFFu) throw EXLSError("The file is not an Excel workbook");
        Stream = TCfbStream{File.size(), {{0, std::uint32_t(File.size())}}};
        if (File.size() >= 2 && File[0] == 0x09) {
            if (File[1] == 0x00) version = xvExcel21;
            else if (File[1] == 0x02) version = xvExcel30;
            else if (File[1] == 0x04) version = xvExcel40;
        }
    }
    std::uint64_t start = 0;
    for (const TCfbExtent& extent : Stream.Extents) {
        ExtentStart.push_back(start);
        start += extent.Length;
    }
    Seek(0);
    return version;
}

void TXLSStream::Seek(std::uint64_t pos) {
    Pos = std::min(pos, Stream.Size);
    const auto after = std::upper_bound(ExtentStart.begin(), ExtentStart.end(), Pos);
    Extent = after == ExtentStart.begin() ? 0 : std::size_t(after - ExtentStart.begin() - 1);
}

const std::uint8_t* TXLSStream::FileBytes(std::uint64_t filePos, std::size_t count) {
    if (!Source.is_open()) return File.data() + filePos;
    if (filePos < WindowPos || filePos - WindowPos + count > Window.size()) {
        // The extents lie inside the file that was parsed; a shorter file
        // has been changed since.
        FastBegin = FastEnd = 0;
        Window.resize(WindowSize);
        Source.clear();
        Source.seekg(std::streamoff(filePos));
        Source.read(reinterpret_cast<char*>(Window.data()), std::streamsize(WindowSize));
        Window.resize(std::size_t(Source.gcount()));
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
        const std::uint64_t memoryBegin = Source.is_open() ? WindowPos : 0;
        const std::uint64_t memoryEnd = Source.is_open() ? WindowPos + Window.size() : File.size();
        const std::uint64_t first = std::max(memoryBegin, extent.FilePos);
        const std::uint64_t last = std::min(memoryEnd, extent.FilePos + extent.Length);
        FastBegin = ExtentStart[Extent] + (first - extent.FilePos);
        FastEnd = ExtentStart[Extent] + (last - extent.FilePos);
        FastData = Source.is_open() ? Window.data() + (first - WindowPos) : File.data() + first;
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
