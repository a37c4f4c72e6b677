// Record handlers of the BIFF read; see BIFFRecords.h. The handlers are free
// functions dispatched by identifier in HandleRecord; each checks the body's
// length through TBIFFBody before it stores anything.
#include "xls/BIFFRecords.h"

#include "xls/BIFFCodePage.h"
#include "xls/XLSNumberFormats.h"

#include <util/columns.h>

#include <bit>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

enum : std::uint16_t {
    brINTEGER2 = 0x0002,
    brNUMBER2 = 0x0003,
    brLABEL2 = 0x0004,
    brFORMULA = 0x0006,
    brFORMAT2 = 0x001E,
    brDATEMODE = 0x0022,
    brFONT = 0x0031,
    brCODEPAGE = 0x0042,
    brRK2 = 0x007E,
    brBOUNDSHEET = 0x0085,
    brPALETTE = 0x0092,
    brSHRFMLA = 0x00BC,
    brMULRK = 0x00BD,
    brMULBLANK = 0x00BE,
    brLABELSST = 0x00FD,
    brXF = 0x00E0,
    brBLANK = 0x0201,
    brNUMBER = 0x0203,
    brLABEL = 0x0204,
    brBOOLERR = 0x0205,
    brSTRING = 0x0207,
    brROW = 0x0208,
    brARRAY = 0x0221,
    brFONT3 = 0x0231,
    brXF3 = 0x0243,
    brRK = 0x027E,
    brRECALCID = 0x01C1,
    brFORMAT = 0x041E,
    brXF4 = 0x0443,
    brSHRFMLA4 = 0x04BC,
};

constexpr std::uint8_t ExpToken = 0x01;

std::uint16_t Format(const TBIFFBody& body) { return std::uint16_t(body.U16(4) + 1); }

// A record body and its CONTINUE records, read piece by piece. In BIFF8 a
// string's characters may break at a record boundary, where the next record
// starts with an option byte that gives the width of the characters in it;
// other fields, and all data of older versions, cross boundaries without one.
class TContinuedReader {
public:
    TContinuedReader(std::vector<std::vector<std::uint8_t>> pieces, bool optionBytes, const char* missing)
        : Pieces(std::move(pieces)), OptionBytes(optionBytes), Missing(missing) {}

    std::size_t Left() const { return Pieces[Piece].size() - At; }
    // Whether every byte of every piece has been read.
    bool AtEnd() const {
        for (std::size_t p = Piece + 1; p < Pieces.size(); ++p)
            if (!Pieces[p].empty()) return false;
        return Left() == 0;
    }
    void Bytes(std::uint8_t* out, std::size_t count) {
        while (count > 0) {
            if (Left() == 0) NextPiece();
            const std::size_t take = std::min(count, Left());
            if (out) {
                std::memcpy(out, Pieces[Piece].data() + At, take);
                out += take;
            }
            At += take;
            count -= take;
        }
    }
    std::uint8_t U8() {
        std::uint8_t b;
        Bytes(&b, 1);
        return b;
    }
    std::uint16_t U16() {
        std::uint8_t b[2];
        Bytes(b, 2);
        return std::uint16_t(b[0] | b[1] << 8);
    }
    std::uint32_t U32() {
        std::uint8_t b[4];
        Bytes(b, 4);
        return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
    }
    std::u16string Chars(std::size_t count, bool wide) {
        std::u16string text;
        text.reserve(count);
        while (text.size() < count) {
            const std::size_t fit = Left() / (wide ? 2 : 1);
            if (fit == 0) {
                NextPiece();
                if (OptionBytes) wide = (U8() & 0x01) != 0;
                continue;
            }
            const std::size_t take = std::min(count - text.size(), fit);
            const std::uint8_t* p = Pieces[Piece].data() + At;
            for (std::size_t i = 0; i < take; ++i)
                text.push_back(wide ? char16_t(p[2 * i] | p[2 * i + 1] << 8) : char16_t(p[i]));
            At += take * (wide ? 2 : 1);
        }
        return text;
    }

private:
    void NextPiece() {
        if (Piece + 1 >= Pieces.size()) throw EXLSError(Missing);
        ++Piece;
        At = 0;
    }

    std::vector<std::vector<std::uint8_t>> Pieces;
    bool OptionBytes;
    const char* Missing;
    std::size_t Piece = 0;
    std::size_t At = 0;
};

// The CONTINUE records that follow the current record, appended to pieces.
void ReadContinues(TBIFFReadState& state, std::vector<std::vector<std::uint8_t>>& pieces) {
    while (state.Stream.PeekRecordId() == brCONTINUE) {
        std::uint16_t id = 0, size = 0;
        state.Stream.ReadHeader(id, size);
        pieces.push_back(std::vector<std::uint8_t>(size));
        if (state.Stream.Read(pieces.back().data(), size) < size) throw EXLSError("Unexpected end of file");
    }
}

// count characters from body offset at, continued into CONTINUE records
// when the body does not hold them all (long labels and formula texts).
// Eight-bit characters of versions before BIFF8 are decoded by the read's code page.
std::u16string TextAt(TBIFFReadState& state, const TBIFFBody& body, std::size_t at, std::size_t count, bool wide) {
    const auto here = body.Bytes(at, body.Size() - std::min(at, body.Size()));
    std::u16string text;
    if (here.size() >= count * (wide ? 2 : 1)) {
        for (std::size_t i = 0; i < count; ++i) text.push_back(wide ? char16_t(here[2 * i] | here[2 * i + 1] << 8) : here[i]);
    } else {
        std::vector<std::vector<std::uint8_t>> pieces{{here.begin(), here.end()}};
        ReadContinues(state, pieces);
        text = TContinuedReader(std::move(pieces), state.Version >= xvExcel97, "CONTINUE record is missing").Chars(count, wide);
    }
    if (wide || state.Version >= xvExcel97) return text;
    const std::vector<std::uint8_t> bytes(text.begin(), text.end());
    return DecodeBytes(state, bytes);
}

// ---- Workbook globals ----

void BoundSheet(TBIFFReadState& state, const TBIFFBody& body) {
    const std::uint8_t count = body.U8(6);
    std::u16string name = state.Version >= xvExcel97 ? ReadUnicodeString(body, 7, count)
                                                     : DecodeBytes(state, body.Bytes(7, count));
    // Bit 1 of the sheet type marks chart and module sheets, which hold no cells.
    if ((body.U8(5) & 0x02) == 0) state.Book.AddWorksheet(name);
    state.SheetNames.push_back(std::move(name));
}

void Font(TBIFFReadState& state, std::uint16_t id, const TBIFFBody& body) {
    TXLSFont font;
    font.Height = body.U16(0);
    font.Italic = (body.U16(2) & 0x02) != 0;
    if (id == brFONT3) {
        font.Color = body.U16(4);
        font.Name = DecodeBytes(state, body.Bytes(7, body.U8(6)));
    } else if (state.Version <= xvExcel40) {
        font.Name = DecodeBytes(state, body.Bytes(5, body.U8(4)));
    } else {
        font.Color = body.U16(4);
        font.Weight = body.U16(6);
        font.Underline = body.U8(10);
        const std::uint8_t count = body.U8(14);
        font.Name = state.Version >= xvExcel97 ? ReadUnicodeString(body, 15, count)
                                               : DecodeBytes(state, body.Bytes(15, count));
    }
    state.Book.Fonts.push_back(std::move(font));
}

void FormatRecord(TBIFFReadState& state, std::uint16_t id, const TBIFFBody& body) {
    auto& formats = state.Book.Formats;
    if (id == brFORMAT2) {
        // BIFF2 and BIFF3 number formats in order of appearance.
        formats[std::uint16_t(formats.size())] = DecodeBytes(state, body.Bytes(1, body.U8(0)));
        return;
    }
    if (state.Version >= xvExcel97) {
        formats[body.U16(0)] = ReadUnicodeString(body, 4, body.U16(2));
        return;
    }
    // BIFF5 names the format's index; BIFF4 numbers formats in order of appearance.
    const std::uint16_t index = state.Version == xvExcel50 ? body.U16(0) : std::uint16_t(formats.size());
    formats[index] = DecodeBytes(state, body.Bytes(3, body.U8(2)));
}

void XF(TBIFFReadState& state, std::uint16_t id, const TBIFFBody& body) {
    TXLSStyleXF xf;
    const std::size_t layoutAt = id == brXF ? 4 : 2;
    if (id == brXF) {
        xf.Font = body.U16(0);
        xf.Format = body.U16(2);
    } else {
        xf.Font = body.U8(0);
        xf.Format = body.U8(1);
    }
    const auto layout = body.Bytes(layoutAt, body.Size() - std::min(body.Size(), layoutAt));
    xf.Layout.assign(layout.begin(), layout.end());
    state.Book.XFs.push_back(std::move(xf));
}

void Palette(TBIFFReadState& state, const TBIFFBody& body) {
    const std::uint16_t count = body.U16(0);
    state.Book.Palette.clear();
    for (std::uint16_t i = 0; i < count; ++i) state.Book.Palette.push_back(body.U32(2 + 4u * i));
}

// ---- Worksheet cells ----

void Blanks(TXLSWorksheet& sheet, const TBIFFBody& body) {
    const int row = body.U16(0), first = body.U16(2);
    const int count = int(body.Size() / 2) - 3;
    for (int i = 0; i < count; ++i) sheet.Cells().StoreBlank(first + i, row, std::uint16_t(body.U16(4 + 2u * i) + 1));
}

void MulRK(TXLSWorksheet& sheet, const TBIFFBody& body) {
    const int row = body.U16(0), first = body.U16(2);
    const int count = body.Size() >= 6 ? int((body.Size() - 6) / 6) : 0;
    for (int i = 0; i < count; ++i) {
        const std::size_t at = 4 + 6u * i;
        sheet.Cells().StoreNumber(first + i, row, DecodeRK(body.U32(at + 2)), std::uint16_t(body.U16(at) + 1));
    }
}

void Label(TBIFFReadState& state, const TBIFFBody& body) {
    const std::uint16_t count = body.U16(6);
    std::u16string text;
    if (state.Version >= xvExcel97) {
        text = TextAt(state, body, 9, count, (body.U8(8) & 0x01) != 0);
    } else if (state.Version == xvExcel50 && body.Size() > 8 && body.U8(8) <= 1) {
        // Some BIFF5 writers put a BIFF8-style option byte before the characters.
        text = TextAt(state, body, 9, count, body.U8(8) == 1);
    } else {
        text = TextAt(state, body, 8, count, false);
    }
    state.Sheet->Cells().StoreText(body.U16(2), body.U16(0), text, Format(body));
}

// LABELSST: an entry that the SST declared but did not hold reads as an
// empty text; any other index outside the table fails in the store.
void SharedStringCell(TBIFFReadState& state, const TBIFFBody& body) {
    const std::uint32_t index = body.U32(6);
    TXLSCellStore& cells = state.Sheet->Cells();
    if (index >= state.SstEnd && index < state.SstDeclaredEnd) cells.StoreText(body.U16(2), body.U16(0), u"", Format(body));
    else cells.StoreSharedString(body.U16(2), body.U16(0), int(index), Format(body));
}

void BoolErr(TXLSWorksheet& sheet, const TBIFFBody& body) {
    const int row = body.U16(0), col = body.U16(2);
    if (body.U8(7) == 0) sheet.Cells().StoreBoolean(col, row, body.U8(6), Format(body));
    else sheet.Cells().StoreError(col, row, XLSErrorCodeOfBiff(body.U8(6)), Format(body));
}

void Row(TXLSWorksheet& sheet, const TBIFFBody& body) {
    const std::uint16_t options = body.U16(12);
    TXLSRowAttributes attributes;
    attributes.Height = body.U16(6);
    attributes.OutlineLevel = std::uint8_t(options & 0x07);
    if (options & 0x10) attributes.Options |= TXLSRowAttributes::roCollapsed;
    if (options & 0x20) attributes.Options |= TXLSRowAttributes::roHidden;
    if (options & 0x40) attributes.Options |= TXLSRowAttributes::roCustomHeight;
    attributes.Format = (options & 0x80) ? std::uint16_t((body.U16(14) & 0x0FFF) + 1) : 0;
    sheet.Cells().SetRowAttributes(body.U16(0), attributes);
}

// The next record's body; the read must have it whole.
std::vector<std::uint8_t> ReadNextRecord(TBIFFReadState& state) {
    std::uint16_t id = 0, length = 0;
    if (state.Stream.ReadHeader(id, length) < 4) throw EXLSError("Unexpected end of file");
    state.RecordId = id;
    std::vector<std::uint8_t> body(length);
    if (state.Stream.Read(body.data(), length) < length) throw EXLSError("Unexpected end of file");
    return body;
}

std::uint16_t PeekNextRecord(TBIFFReadState& state) {
    const std::uint16_t id = state.Stream.PeekRecordId();
    if (id != 0) state.RecordId = id;
    return id;
}

// SHRFMLA and ARRAY: rows, columns, then tokens whose length is at tokensAt - 2.
TBIFFFormulaRange FormulaRange(const std::vector<std::uint8_t>& bytes, std::size_t tokensAt) {
    const TBIFFBody body(bytes);
    TBIFFFormulaRange range;
    range.Row1 = body.U16(0);
    range.Row2 = body.U16(2);
    range.Col1 = body.U8(4);
    range.Col2 = body.U8(5);
    const auto tokens = body.Bytes(tokensAt, body.U16(tokensAt - 2));
    range.Tokens.assign(tokens.begin(), tokens.end());
    return range;
}

// Sets the staged formula's result from the record's eight result bytes;
// false when the formula has no result to store (a text result without its
// STRING record). The "empty text" result is noted as such: writers that
// compute nothing leave every formula with it.
bool FormulaResult(TBIFFReadState& state, const TBIFFBody& body) {
    const auto r = body.Bytes(6, 8);
    TXLSFormulaHelper& formula = state.Formula;
    if (r[0] == 3 && r[6] == 0xFF && r[7] == 0xFF) {
        formula.SetResultText(u"");
        formula.ResultNotes |= TXLSFormulaHelper::rnBlank;
        state.BlankResults = true;
        return true;
    }
    state.OtherResults = true;
    if (r[0] >= 4 || r[6] != 0xFF || r[7] != 0xFF) {
        formula.SetResultNumber(body.F64(6));
        return true;
    }
    switch (r[0]) {
    case 0: {
        const std::uint16_t next = PeekNextRecord(state);
        if (next == brSHRFMLA || next == brSHRFMLA4) throw EXLSError("Unxepected SHRFMLA");
        if (next != brSTRING) return false;
        const std::vector<std::uint8_t> bytes = ReadNextRecord(state);
        const TBIFFBody text(bytes);
        formula.SetResultText(state.Version >= xvExcel97 ? TextAt(state, text, 3, text.U16(0), (text.U8(2) & 0x01) != 0)
                                                         : TextAt(state, text, 2, text.U16(0), false));
        return true;
    }
    case 1:
        formula.SetResultBoolean(r[2] != 0);
        return true;
    default:
        formula.SetResultError(XLSErrorCodeOfBiff(r[2]));
        return true;
    }
}

void FormulaRecord(TBIFFReadState& state, const TBIFFBody& body) {
    const int row = body.U16(0), col = body.U16(2);
    const std::uint16_t options = body.U16(14);
    const std::uint16_t tokenLength = body.U16(20);
    const auto tokens = body.Bytes(22, tokenLength);
    TXLSFormulaHelper& formula = state.Formula;
    formula.Reset();
    formula.Col = col;
    formula.Row = row;
    formula.Format = Format(body);
    const bool exp = tokenLength > 0 && tokens[0] == ExpToken;

    if (exp && (options & 0x0008)) {
        // Member of a shared formula: the SHRFMLA record follows the group's first cell.
        const std::uint16_t next = PeekNextRecord(state);
        if (next == brSHRFMLA || next == brSHRFMLA4) state.SharedFormulas.push_back(FormulaRange(ReadNextRecord(state), 10));
        const int anchorRow = body.U16(23);
        const int anchorCol = state.Version >= xvExcel97 ? body.U16(25) : body.U8(25);
        const TBIFFFormulaRange* shared = nullptr;
        for (const TBIFFFormulaRange& candidate : state.SharedFormulas)
            if (candidate.Contains(anchorCol, anchorRow)) shared = &candidate;
        if (!shared) {
            char message[96];
            std::snprintf(message, sizeof message, "Fixup error in shared formula at C=%d,R=%d (%s)", col, row,
                          CellA1Name(col, row).c_str());
            throw EXLSError(message);
        }
        // The group's tokens are kept as stored; nothing evaluates them.
        formula.SetCompiled(shared->Tokens);
    } else if (exp && PeekNextRecord(state) == brARRAY) {
        state.PendingArray = FormulaRange(ReadNextRecord(state), 14);
        const TBIFFFormulaRange& array = *state.PendingArray;
        formula.Form = TXLSFormulaHelper::ffArray;
        formula.SetCompiled(array.Tokens);
        formula.Area = TXLSFormulaHelper::TArea{array.Col1, array.Row1, array.Col2, array.Row2};
    } else if (exp && state.PendingArray && state.PendingArray->Contains(col, row)) {
        formula.Form = TXLSFormulaHelper::ffArrayMember;
        formula.Anchor = {state.PendingArray->Col1, state.PendingArray->Row1};
    } else {
        if (exp) state.PendingArray.reset();
        // Plain formula: its tokens and any extra data after them.
        formula.SetCompiled(body.Bytes(22, body.Size() - 22));
    }
    if (!FormulaResult(state, body)) return;
    if (formula.Form == TXLSFormulaHelper::ffNormal && tokenLength == 0 &&
        formula.ResultKind == ckFormulaNumber)
        return;
    state.Sheet->Cells().StoreFormula(formula);
}

bool CellRecord(TBIFFReadState& state, std::uint16_t id, const TBIFFBody& body) {
    TXLSWorksheet* sheet = state.Sheet;
    switch (id) {
    case brBLANK:
        if (sheet) sheet->Cells().StoreBlank(body.U16(2), body.U16(0), Format(body));
        return true;
    case brMULBLANK:
        if (sheet) Blanks(*sheet, body);
        return true;
    case brNUMBER:
        if (sheet) sheet->Cells().StoreNumber(body.U16(2), body.U16(0), body.F64(6), Format(body));
        return true;
    case brRK:
    case brRK2:
        if (sheet) sheet->Cells().StoreNumber(body.U16(2), body.U16(0), DecodeRK(body.U32(6)), Format(body));
        return true;
    case brMULRK:
        if (sheet) MulRK(*sheet, body);
        return true;
    case brLABEL:
        if (sheet) Label(state, body);
        return true;
    case brLABELSST:
        if (sheet) SharedStringCell(state, body);
        return true;
    case brBOOLERR:
        if (sheet) BoolErr(*sheet, body);
        return true;
    case brROW:
        if (sheet) Row(*sheet, body);
        return true;
    case brINTEGER2:
        if (sheet) sheet->Cells().StoreNumber(body.U16(2), body.U16(0), body.U16(7));
        return true;
    case brNUMBER2:
        if (sheet) sheet->Cells().StoreNumber(body.U16(2), body.U16(0), body.F64(7));
        return true;
    case brLABEL2:
        if (sheet) sheet->Cells().StoreText(body.U16(2), body.U16(0), DecodeBytes(state, body.Bytes(8, body.U8(7))));
        return true;
    case brFORMULA:
        // BIFF2 lays its formula record out differently; formulas are read from BIFF5 on.
        if (sheet && state.Version >= xvExcel50) FormulaRecord(state, body);
        return true;
    default:
        return false;
    }
}

}  // namespace

void TBIFFBody::TooShort() { throw EXLSError("Record is too short"); }

double TBIFFBody::F64(std::size_t at) const { return std::bit_cast<double>(XLSLoad<std::uint64_t>(Bytes(at, 8).data())); }

std::u16string ReadUnicodeString(const TBIFFBody& body, std::size_t at, std::size_t count) {
    if ((body.U8(at) & 0x01) == 0) return WidenBytes(body.Bytes(at + 1, count));
    const auto bytes = body.Bytes(at + 1, 2 * count);
    std::u16string text(count, u'\0');
    for (std::size_t i = 0; i < count; ++i) text[i] = char16_t(bytes[2 * i] | bytes[2 * i + 1] << 8);
    return text;
}

std::u16string WidenBytes(std::span<const std::uint8_t> bytes) { return std::u16string(bytes.begin(), bytes.end()); }

std::u16string DecodeBytes(const TBIFFReadState& state, std::span<const std::uint8_t> bytes) {
    if (state.Version >= xvExcel97) return WidenBytes(bytes);
    return DecodeCodePage(state.CodePage, bytes);
}

double DecodeRK(std::uint32_t rk) {
    double value;
    if (rk & 0x02) {
        value = double(std::int32_t(rk) >> 2);
    } else {
        const std::uint64_t bits = std::uint64_t(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return (rk & 0x01) ? value / 100 : value;
}

void ReadSST(TBIFFReadState& state, std::uint16_t length) {
    std::vector<std::vector<std::uint8_t>> pieces;
    pieces.push_back(std::vector<std::uint8_t>(length));
    if (state.Stream.Read(pieces.back().data(), length) < length) throw EXLSError("Unexpected end of file");
    ReadContinues(state, pieces);
    TContinuedReader sst(std::move(pieces), true, "CONTINUE record is missing in SST");
    sst.U32(); // total number of references, not needed
    const std::uint32_t unique = sst.U32();
    TXLSSharedStrings& strings = state.Book.Strings;
    state.SstDeclaredEnd = std::uint64_t(strings.Count()) + unique;
    std::vector<TXLSFormatRun> runs; // the string's, kept for its capacity
    for (std::uint32_t n = 0; n < unique && !sst.AtEnd(); ++n) {
        const std::uint16_t count = sst.U16();
        const std::uint8_t flags = sst.U8();
        if (flags & ~0x0D) {
            char message[64];
            std::snprintf(message, sizeof message, "STT: Unhandled string type in Read (%.2X)", flags);
            throw EXLSError(message);
        }
        const std::uint16_t runCount = (flags & 0x08) ? sst.U16() : 0;
        const std::uint32_t phoneticSize = (flags & 0x04) ? sst.U32() : 0;
        std::u16string text = sst.Chars(count, (flags & 0x01) != 0);
        runs.clear();
        for (std::uint16_t i = 0; i < runCount; ++i) {
            const std::uint16_t first = sst.U16();
            runs.push_back({first, sst.U16()});
        }
        sst.Bytes(nullptr, phoneticSize); // East Asian reading data is not kept
        strings.AppendString(text, runs);
    }
    state.SstEnd = std::uint64_t(strings.Count());
}

bool HandleRecord(TBIFFReadState& state, std::uint16_t id, const TBIFFBody& body) {
    switch (id) {
    case brBOUNDSHEET:
        BoundSheet(state, body);
        return true;
    case brDATEMODE:
        state.Book.Date1904 = body.U16(0) == 1;
        return true;
    case brCODEPAGE:
        state.CodePage = body.U16(0);
        return true;
    case brFONT:
    case brFONT3:
        Font(state, id, body);
        return true;
    case brFORMAT:
    case brFORMAT2:
        FormatRecord(state, id, body);
        return true;
    case brRECALCID:
        state.RecalcId = true;
        return true;
    case brXF:
    case brXF3:
    case brXF4:
        XF(state, id, body);
        return true;
    case brPALETTE:
        Palette(state, body);
        return true;
    default:
        return CellRecord(state, id, body);
    }
}

void FinishCellHints(TBIFFReadState& state) {
    TXLSWorkbookData& book = state.Book;
    std::vector<std::uint16_t> ids;
    ids.reserve(book.XFs.size());
    for (const TXLSStyleXF& xf : book.XFs) ids.push_back(xf.Format);
    // A cell's format index is its XF's index + 1; formats of the versions
    // before BIFF5 are all in the file.
    book.Hints.DateFormats = XLSDateFormats(book.Formats, ids, 1, state.Version >= xvExcel50);
    book.Hints.BlankResultsUncomputed = state.BlankResults && !state.OtherResults && !state.RecalcId;
}
