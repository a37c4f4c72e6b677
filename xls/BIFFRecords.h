// The record handlers of a BIFF read: workbook globals (sheets, shared
// strings, fonts, formats, XF, palette, date system, recalculation engine)
// and worksheet cells (blanks, numbers, RK, texts, booleans, errors, formulas
// with their cached results, row attributes), and the cell hints drawn from
// them once the records are read.
//
// Each handler gets the record's body as a TBIFFBody, whose reads are checked
// against the body's length, and the state of the read. Handlers that need
// the records after their own (SST its CONTINUE records, FORMULA a STRING,
// SHRFMLA or ARRAY) read them from the stream themselves.
//
// Eight-bit texts of BIFF8 are Latin-1 code points ("compressed" UTF-16);
// eight-bit texts of the older versions are in the code page that the
// CODEPAGE record names (BIFFCodePage.h), the Chinese ANSI code page when
// there is none.
#pragma once

#include "xls/BIFFStream.h"
#include "xls/XLSCellStore.h"
#include "xls/XLSWorkbookData.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// Record identifiers the loop and the handlers share.
enum : std::uint16_t {
    brEOF = 0x000A,
    brFILEPASS = 0x002F,
    brCONTINUE = 0x003C,
    brSST = 0x00FC,
    brUSERSVIEWBEGIN = 0x01AA,
    brUSERSVIEWEND = 0x01AB,
};

class TBIFFBody {
public:
    explicit TBIFFBody(std::span<const std::uint8_t> bytes) : Data(bytes) {}

    std::size_t Size() const { return Data.size(); }
    // "Record is too short" when the field does not lie inside the body.
    std::span<const std::uint8_t> Bytes(std::size_t at, std::size_t count) const {
        if (at > Data.size() || Data.size() - at < count) TooShort();
        return Data.subspan(at, count);
    }
    std::uint8_t U8(std::size_t at) const { return Bytes(at, 1)[0]; }
    std::uint16_t U16(std::size_t at) const {
        const auto b = Bytes(at, 2);
        return std::uint16_t(b[0] | b[1] << 8);
    }
    std::uint32_t U32(std::size_t at) const {
        const auto b = Bytes(at, 4);
        return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
    }
    double F64(std::size_t at) const;

private:
    [[noreturn]] static void TooShort();

    std::span<const std::uint8_t> Data;
};

// A shared formula (SHRFMLA) or array formula (ARRAY) with its range.
struct TBIFFFormulaRange {
    std::uint16_t Row1 = 0, Row2 = 0;
    std::uint8_t Col1 = 0, Col2 = 0;
    std::vector<std::uint8_t> Tokens;

    bool Contains(int col, int row) const { return row >= Row1 && row <= Row2 && col >= Col1 && col <= Col2; }
};

// What the handlers work on during one read.
struct TBIFFReadState {
    TBIFFReadState(TXLSStream& stream, TXLSWorkbookData& book, TExcelVersion version)
        : Stream(stream), Book(book), Version(version) {}

    TXLSStream& Stream;
    TXLSWorkbookData& Book;
    TExcelVersion Version;
    // The worksheet that cell records go to; none outside worksheet substreams.
    TXLSWorksheet* Sheet = nullptr;
    // One name per BOUNDSHEET record, chart sheets included.
    std::vector<std::u16string> SheetNames;
    // Shared formulas of the current substream and the last ARRAY record.
    std::vector<TBIFFFormulaRange> SharedFormulas;
    std::optional<TBIFFFormulaRange> PendingArray;
    // The record being handled, for error messages; a handler that reads on
    // sets it to the record it looked at last.
    std::uint16_t RecordId = 0;
    TXLSFormulaHelper Formula;
    // The CODEPAGE record's code page; 0 until one is read.
    std::uint16_t CodePage = 0;
    // The entries of the shared string table that the SST record filled, and
    // the end that it declared (more than it held in some files).
    std::uint64_t SstEnd = 0;
    std::uint64_t SstDeclaredEnd = 0;
    // For the hints: a RECALCID record, formula results of "empty text" and
    // of any other kind.
    bool RecalcId = false;
    bool BlankResults = false;
    bool OtherResults = false;
};

// Option byte at `at` (bit 0: UTF-16LE), then count characters.
std::u16string ReadUnicodeString(const TBIFFBody& body, std::size_t at, std::size_t count);
// One byte per character, each the code point of its value.
std::u16string WidenBytes(std::span<const std::uint8_t> bytes);
// Eight-bit text of the read: widened for BIFF8, from the read's code page before.
std::u16string DecodeBytes(const TBIFFReadState& state, std::span<const std::uint8_t> bytes);

// The value of an RK number.
double DecodeRK(std::uint32_t rk);

// Reads the SST body of that length and its CONTINUE records into the
// workbook's shared string table. The strings end where the records end,
// also when the SST declared more of them.
void ReadSST(TBIFFReadState& state, std::uint16_t length);

// Handles a record of the globals or a worksheet whose body has been read;
// false when the record has no handler here.
bool HandleRecord(TBIFFReadState& state, std::uint16_t id, const TBIFFBody& body);

// Sets the workbook's cell hints from what the records gave: the date
// formats of the XFs, and whether blank formula results stand for results
// never computed.
void FinishCellHints(TBIFFReadState& state);
