// The workbook stream of a binary workbook as BIFF records.
//
// TXLSStream reads the workbook stream: the "Workbook" or "Book" stream of a
// compound document, whose first BOF record tells BIFF8 from BIFF5 (the
// name does so only when that BOF names neither), or a whole plain file for
// the older BIFF2-BIFF4 workbooks. A compound document that holds an
// encrypted Office Open XML package (EncryptionInfo and EncryptedPackage
// streams) instead of a workbook stream is noted as such. It reads record
// headers and bodies and, once a FILEPASS record has been verified, decrypts
// every body byte at its stream offset; headers and BOF bodies stay clear.
// Reads never pass the end of the stream; they answer how much they read.
//
// Of a named file only the container's header, FAT and directory are read
// to find the stream; then the stream's bytes are read from the file through
// a window of a few hundred kilobytes. A large workbook is thus never held
// in memory next to the cells read from it, and its bytes are copied once.
// Content handed over in memory is read in place.
#pragma once

#include "xls/CompoundFile.h"
#include "xls/RC4Crypt.h"
#include "xls/XLSSheetData.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class TXLSStream {
public:
    TXLSStream() = default;
    TXLSStream(const TXLSStream&) = delete;
    TXLSStream& operator=(const TXLSStream&) = delete;
    ~TXLSStream();

    // Reads the named file and opens its workbook stream; the version found:
    // xvExcel97 or xvExcel50 by the stream's first BOF (by its name,
    // "Workbook" or "Book", when the BOF gives neither), xvExcel21 to
    // xvExcel40 for a plain file that starts with that BIFF version's BOF,
    // xvNone for any other plain file and for an encrypted package.
    TExcelVersion OpenRead(const std::string& fileName);
    // The same on a copy of a file's content.
    TExcelVersion OpenRead(std::vector<std::uint8_t> content);

    bool IsPlainFile() const { return Plain; }
    // A compound document holding a password-protected .xlsx package.
    bool IsEncryptedPackage() const { return EncryptedPackage; }
    std::uint64_t Size() const { return Stream.Size; }
    std::uint64_t Position() const { return Pos; }
    void Seek(std::uint64_t pos);

    // Identifier and body length of the next record; the number of header
    // bytes read (4, fewer at the end of the stream).
    int ReadHeader(std::uint16_t& id, std::uint16_t& length) {
        if (const std::uint8_t* p = Contiguous(4); p && !Decrypting) {
            id = std::uint16_t(p[0] | p[1] << 8);
            length = std::uint16_t(p[2] | p[3] << 8);
            Pos += 4;
            return 4;
        }
        return ReadHeaderSlow(id, length);
    }
    // Body bytes, decrypted when encryption is on; the number read.
    std::size_t Read(std::uint8_t* buffer, std::size_t count) {
        if (const std::uint8_t* p = Contiguous(count); p && !Decrypting) {
            XLSCopy(buffer, p, count);
            Pos += count;
            return count;
        }
        return ReadSlow(buffer, count);
    }
    // Body bytes that the format leaves unencrypted (BOF).
    std::size_t ReadUndecrypted(std::uint8_t* buffer, std::size_t count);
    // The identifier of the next record without moving; 0 at the end.
    std::uint16_t PeekRecordId();

    // Checks the password against a FILEPASS record's salt, verifier and
    // verifier hash (16 bytes each); on success the bytes from the current
    // position on are decrypted.
    bool SetupDecryption(std::span<const std::uint8_t, 48> saltAndVerifier, std::u16string_view password);
    bool Encrypted() const { return Decrypting; }

private:
    // Parses the content of a file or a plain BIFF file and finds its stream.
    TExcelVersion Open(std::span<const std::uint8_t> content);
    // The workbook stream of a compound document; that of a plain file of
    // size bytes that start with head.
    TExcelVersion OpenDocument(const TCompoundFile& document);
    TExcelVersion OpenPlain(std::uint64_t size, std::span<const std::uint8_t> head);
    // The version that the stream's first record names when it is a BIFF5
    // or BIFF8 BOF, else xvNone; the stream is left at its start.
    TExcelVersion VersionOfFirstBOF();
    void IndexExtents();
    // The next count bytes when they lie together in memory, else null.
    const std::uint8_t* Contiguous(std::size_t count) const {
        if (Pos < FastBegin || Pos > FastEnd || FastEnd - Pos < count) return nullptr;
        return FastData + (Pos - FastBegin);
    }
    int ReadHeaderSlow(std::uint16_t& id, std::uint16_t& length);
    std::size_t ReadSlow(std::uint8_t* buffer, std::size_t count);
    std::size_t Copy(std::uint8_t* buffer, std::size_t count);
    // count bytes of the file from filePos on (count at most the window's size).
    const std::uint8_t* FileBytes(std::uint64_t filePos, std::size_t count);
    // Reads up to count bytes of Source at filePos; the number read.
    std::size_t FileBytesAt(std::uint64_t filePos, std::uint8_t* out, std::size_t count);

    std::vector<std::uint8_t> File; // the content, unless read from Source
    int Source = -1;                // the named file
    std::string SourceName;
    std::vector<std::uint8_t> Window; // bytes of Source from WindowPos on
    std::uint64_t WindowPos = 0;
    TCfbStream Stream;
    std::vector<std::uint64_t> ExtentStart; // stream offset of each extent
    std::size_t Extent = 0;                 // extent holding Pos (when Pos < Size)
    std::uint64_t Pos = 0;
    // The stream bytes from FastBegin to FastEnd lie together at FastData:
    // the part of the last extent read that is in memory.
    const std::uint8_t* FastData = nullptr;
    std::uint64_t FastBegin = 0;
    std::uint64_t FastEnd = 0;
    bool Plain = false;
    bool EncryptedPackage = false;
    bool Decrypting = false;
    TBIFFCipher Cipher;
};
