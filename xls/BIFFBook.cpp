// The record loop of a BIFF read; see BIFFBook.h.
//
// Substreams follow one another: the globals (BOF type 5) up to their EOF,
// then one substream per BOUNDSHEET entry. Worksheet substreams (type 0x10)
// fill the next worksheet; chart sheets (type 0x20) are passed over up to
// their EOF, and so are charts embedded in a worksheet, which sit as a nested
// BOF..EOF inside it. The read ends at the EOF of the last named sheet, or at
// the first EOF of a file without BOUNDSHEET records (BIFF2 to BIFF4).
#include "xls/BIFFBook.h"

#include "xls/BIFFRecords.h"
#include "xls/BIFFStream.h"

#include <cstdio>

namespace {

enum : std::uint16_t {
    bsGlobals = 0x0005,
    bsModule = 0x0006,
    bsWorksheet = 0x0010,
    bsChart = 0x0020,
    bsMacro = 0x0040,
    bsBiff4Globals = 0x0100,
};

// BOF of BIFF2, BIFF3, BIFF4 and BIFF5/8. Chart records such as 0x1009 share
// the low byte and are no BOF.
bool IsBOF(std::uint16_t id) { return id == 0x0009 || id == 0x0209 || id == 0x0409 || id == 0x0809; }

class TBIFFReader {
public:
    TBIFFReader(TXLSStream& stream, TXLSWorkbookData& book, TXLSErrorManager& errors, TExcelVersion version,
                std::size_t maxRecordSize)
        : Stream(stream), Errors(errors), State(stream, book, version), Buffer(maxRecordSize) {}

    void ReadRecords() {
        Stream.Seek(0);
        std::uint16_t id = 0, length = 0;
        while (Stream.ReadHeader(id, length) == 4) {
            bool more = true;
            try {
                more = Record(id, length);
            } catch (const std::exception& e) {
                char where[80];
                std::snprintf(where, sizeof where, "Error on reading record # %d, %.4X Offs: %.8X\r", RecordCount,
                              unsigned(State.RecordId), unsigned(Stream.Position()));
                throw EXLSError(where + std::string(e.what()));
            }
            ++RecordCount;
            if (!more) break;
        }
        FinishCellHints(State);
    }

private:
    // Handles one record; false when the read is finished.
    bool Record(std::uint16_t id, std::uint16_t length) {
        State.RecordId = id;
        if (length > Buffer.size()) Buffer.resize(length);
        if (id & 0x8000) throw EXLSError("Bad record in file");
        if (SkippingViews) {
            Stream.Seek(Stream.Position() + length);
            if (id == brUSERSVIEWEND) SkippingViews = false;
            return true;
        }
        if (IsBOF(id)) return BOF(ReadBody(length, false));
        if (id == brSST) {
            ReadSST(State, length);
            return true;
        }
        const TBIFFBody body = ReadBody(length, true);
        switch (id) {
        case brEOF:
            return EndOfSubstream();
        case brFILEPASS:
            FilePass(body);
            return true;
        case brUSERSVIEWBEGIN:
            SkippingViews = true;
            return true;
        default:
            HandleRecord(State, id, body);
            return true;
        }
    }

    TBIFFBody ReadBody(std::uint16_t length, bool decrypt) {
        const std::size_t got = decrypt ? Stream.Read(Buffer.data(), length) : Stream.ReadUndecrypted(Buffer.data(), length);
        if (got < length) throw EXLSError("Unexpected end of file");
        return TBIFFBody({Buffer.data(), length});
    }

    bool BOF(const TBIFFBody& body) {
        switch (body.U16(2)) {
        case bsGlobals:
            if (body.Size() > 256) throw EXLSError("Invalid BOF size");
            NewSubstream(nullptr);
            return true;
        case bsWorksheet:
            ++SheetIndex;
            ++WorksheetIndex;
            NewSubstream(&TargetWorksheet());
            return true;
        case bsModule:
        case bsMacro:
            ++SheetIndex;
            ++WorksheetIndex;
            throw EXLSError("Invalid sheet type in file");
        case bsChart:
            if (State.Sheet) {
                SkipSubstream(); // a chart embedded in the worksheet
                return true;
            }
            ++SheetIndex;
            SkipSubstream();
            return EndOfSubstream();
        case bsBiff4Globals:
            throw EXLSError("BIFF4 Workbook unhandled");
        default:
            return true;
        }
    }

    // The worksheet of the worksheet index; files before BIFF5 have one
    // worksheet and no BOUNDSHEET records, so it is made here.
    TXLSWorksheet& TargetWorksheet() {
        auto& sheets = State.Book.Worksheets;
        if (State.Version <= xvExcel40 && sheets.empty()) State.Book.AddWorksheet(u"Sheet1");
        if (WorksheetIndex >= int(sheets.size())) throw EXLSError("Worksheet substream without a sheet entry");
        TXLSWorksheet& sheet = *sheets[std::size_t(WorksheetIndex)];
        if (State.Version >= xvExcel50 && SheetIndex < int(State.SheetNames.size()))
            sheet.SetName(State.SheetNames[std::size_t(SheetIndex)]);
        return sheet;
    }

    void NewSubstream(TXLSWorksheet* sheet) {
        State.Sheet = sheet;
        State.SharedFormulas.clear();
        State.PendingArray.reset();
    }

    // EOF: false when no named sheet is left to read.
    bool EndOfSubstream() {
        NewSubstream(nullptr);
        return !State.SheetNames.empty() && SheetIndex < int(State.SheetNames.size()) - 1;
    }

    // Passes over a substream whose BOF has been read, up to its EOF.
    void SkipSubstream() {
        int depth = 1;
        std::uint16_t id = 0, length = 0;
        while (depth > 0 && Stream.ReadHeader(id, length) == 4) {
            Stream.Seek(Stream.Position() + length);
            if (IsBOF(id)) ++depth;
            else if (id == brEOF) --depth;
        }
    }

    // RC4 with the format's default password; CryptoAPI RC4 (header major
    // version 2 to 4) and XOR obfuscation are not read.
    void FilePass(const TBIFFBody& body) {
        if (body.U16(0) != 1 || body.U16(2) != 1) Errors.Error(XLSErrUnknownEncryption);
        const auto verifier = body.Bytes(6, 48);
        if (!Stream.SetupDecryption(std::span<const std::uint8_t, 48>(verifier.data(), 48), XLSDefaultPassword))
            Errors.Error(XLSErrPasswordMissing);
    }

    TXLSStream& Stream;
    TXLSErrorManager& Errors;
    TBIFFReadState State;
    std::vector<std::uint8_t> Buffer;
    int RecordCount = 0;
    int WorksheetIndex = -1;
    int SheetIndex = -1;
    bool SkippingViews = false;
};

}  // namespace

void TBIFFBook::ReadFile(const std::string& fileName) {
    TXLSStream stream;
    FileVersion = stream.OpenRead(fileName);
    ReadRecords(stream);
}

void TBIFFBook::ReadContent(std::vector<std::uint8_t> content) {
    TXLSStream stream;
    FileVersion = stream.OpenRead(std::move(content));
    ReadRecords(stream);
}

void TBIFFBook::ReadRecords(TXLSStream& stream) {
    // A password-protected .xlsx reads as any workbook whose password is not known.
    if (stream.IsEncryptedPackage()) Errors.Error(XLSErrPasswordMissing);
    if (FileVersion == xvNone) throw EXLSError("The file is not an Excel workbook");
    TBIFFReader(stream, Book, Errors, FileVersion, MaxRecordSize()).ReadRecords();
}
