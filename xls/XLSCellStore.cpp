// Cell store operations: each Store call encodes its cell's slot (format
// index and value) or formula record into a few bytes and hands them to the
// row editor of the cell's block; the getters decode a slot found by FindCell.
// Numbers take the smallest exact form: small integers in one or two bytes,
// values with up to four decimals as scaled 32-bit integers, the rest as
// doubles.
#include "xls/XLSCellStore.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

namespace {

// Indexed by the internal error code, so entry 0 is the text of xeUnknown; XLSErrorText reads it
// directly and XLSErrorCodeOfText scans it in order.
const std::array<std::u16string, XLSErrorCount> ErrorTexts = {
    u"_ERROR_ERROR_", u"#NULL!", u"#DIV/0!", u"#VALUE!", u"#REF!", u"#NAME?", u"#NUM!", u"#N/A", u"#GETTING_DATA",
};

// Little-endian byte building for formula records, appended to a buffer.
class TBytes {
public:
    // Holds a reference to the caller's buffer and only appends to it, so the caller clears the
    // buffer when a fresh record is wanted.
    explicit TBytes(std::vector<std::uint8_t>& data) : Data(data) {}
    void U8(std::uint8_t v) { Data.push_back(v); }
    void U16(std::uint16_t v)
    {
        // Low byte first; U32 and F64 build on this, so every multi-byte field of a record is
        // little-endian throughout.
        U8(static_cast<std::uint8_t>(v));
        U8(static_cast<std::uint8_t>(v >> 8));
    }
    void U32(std::uint32_t v)
    {
        U16(static_cast<std::uint16_t>(v));
        U16(static_cast<std::uint16_t>(v >> 16));
    }
    void F64(double v)
    {
        // The double's bit pattern goes out low word first, the order TRecordReader::F64 reads it
        // back in.
        const auto bits = std::bit_cast<std::uint64_t>(v);
        U32(static_cast<std::uint32_t>(bits));
        U32(static_cast<std::uint32_t>(bits >> 32));
    }
    void Units(std::u16string_view text)
    {
        for (char16_t c : text)
            U16(c);
    }
    // Six bytes per cell position, column before row; anchors, area blocks and table blocks all
    // use this layout, and the reader's cell lambda mirrors it.
    void Cell(std::uint16_t col, std::uint32_t row)
    {
        U16(col);
        U32(row);
    }
    void Append(std::span<const std::uint8_t> bytes) { Data.insert(Data.end(), bytes.begin(), bytes.end()); }

private:
    std::vector<std::uint8_t>& Data;
};

// A default record: form ffNormal, not compiled, empty text. Its field is therefore three bytes
// (count 0, encoding 1, no data), which makes it the fallback when a real field cannot fit.
const TXLSFormulaHelper NoFormula;

// The formula field of a staging record: [count u16][encoding][data]. The
// field of a formula whose compiled form or text is too long for the count
// is that of no formula.
struct TFormulaField {
    explicit TFormulaField(const TXLSFormulaHelper& f) { Take(f); }

    // Takes f's field, or that of no formula when f's is too long, and
    // measures it.
    void Take(const TXLSFormulaHelper& f)
    {
        Formula = &f;
        switch (f.Form) {
        // Count u16 (2), marker byte 255 (1), table marker 186 (1), options (1) and two cell
        // positions (12), totalling 17; the count written is 14, the bytes after the encoding
        // byte.
        case TXLSFormulaHelper::ffTable: Size = 17; return;
        case TXLSFormulaHelper::ffArrayMember:
        // Count (2), 255 (1), member marker (1) and one anchor cell (6), totalling 10; the count
        // written is 7.
        case TXLSFormulaHelper::ffTableMember: Size = 10; return;
        default: break;
        }
        // The count is 16 bits, so a longer compiled form or text cannot be described; NoFormula
        // has ffNormal form and empty text, so the recursion ends after one step.
        if (f.IsCompiled ? f.Compiled.size() > 0xFFFF : f.Text.size() > 0xFFFF)
            return Take(NoFormula);
        // An empty text counts as narrow. For "SUM(A1)" (7 units, all below 256), Size is 3 + 7 =
        // 10; one unit of 256 or above makes it 3 + 14 = 17.
        Narrow = std::all_of(f.Text.begin(), f.Text.end(), [](char16_t c) { return c < 256; });
        Size = 3 + (f.IsCompiled ? f.Compiled.size() : (Narrow ? 1 : 2) * f.Text.size());
    }

    void Write(TBytes& out) const
    {
        const TXLSFormulaHelper& f = *Formula;
        switch (f.Form) {
        case TXLSFormulaHelper::ffTable: {
            // A table-form formula without a Table value writes an all-zero table block, so the
            // field always has the 17 bytes Take measured.
            const TXLSFormulaHelper::TTable table = f.Table.value_or(TXLSFormulaHelper::TTable{});
            out.U16(14);
            out.U8(255);
            out.U8(186);
            out.U8(table.Options);
            out.Cell(table.Col1, table.Row1);
            out.Cell(table.Col2, table.Row2);
            return;
        }
        case TXLSFormulaHelper::ffArrayMember:
        case TXLSFormulaHelper::ffTableMember:
            out.U16(7);
            out.U8(255);
            // The marker tells the two member kinds apart in the bytes; the reader skips it and
            // relies on the form bits of the options byte instead.
            out.U8(f.Form == TXLSFormulaHelper::ffArrayMember ? 184 : 187);
            out.Cell(f.Anchor.Col, f.Anchor.Row);
            return;
        default:
            break;
        }
        // Encoding byte 255 marks compiled bytes, 1 narrow text (one byte per unit) and 0 wide
        // text; GetFormula switches on exactly these values. For text, the count is in code units,
        // not bytes.
        if (f.IsCompiled) {
            out.U16(static_cast<std::uint16_t>(f.Compiled.size()));
            out.U8(255);
            out.Append(f.Compiled);
            return;
        }
        out.U16(static_cast<std::uint16_t>(f.Text.size()));
        out.U8(Narrow ? 1 : 0);
        if (Narrow) {
            for (char16_t c : f.Text)
                out.U8(static_cast<std::uint8_t>(c));
        } else {
            out.Units(f.Text);
        }
    }

    const TXLSFormulaHelper* Formula = nullptr;
    bool Narrow = true;
    std::size_t Size = 0;
};

// The options byte of a formula record: the form in bits 0-2, the result's
// notes in bits 3-5, then whether an area block and a table block follow.
constexpr std::uint8_t FormBits = 7;
// Bits 3 to 5 (8, 16 and 32, mask 56). FormBits covers bits 0 to 2, enough for the highest form,
// 5.
constexpr std::uint8_t NoteBits = TXLSFormulaHelper::rnDate | TXLSFormulaHelper::rnBlank | TXLSFormulaHelper::rnMissing;

// The length field and record of a formula cell, written to out. A record
// is at most 65535 bytes: when the formula and its result do not fit, the
// formula is dropped (reading needs only the result) and then the result
// text is shortened.
void FormulaRecord(const TXLSFormulaHelper& f, std::vector<std::uint8_t>& out)
{
    // The stored length counts the bytes after the two-byte length field, so the record limit
    // applies to head + result + field.
    constexpr std::size_t maxRecord = 0xFFFF;
    // An area block is two cell positions (12 bytes); a table block is an options byte plus two
    // cell positions (13 bytes).
    const std::size_t blocks = (f.Area ? 12 : 0) + (f.Table ? 13 : 0);
    // The options byte plus, when Format is non-zero, the two-byte format index.
    const std::size_t head = 1 + (f.Format ? 2 : 0) + blocks;
    TFormulaField field(f);
    std::u16string_view text = f.ResultText;
    // Captures text by reference, so after truncation it measures the shortened result. Number
    // results take 8 bytes, string results a count and 2 bytes per unit, and boolean and error
    // results 1 byte.
    const auto resultSize = [&] {
        switch (f.ResultKind) {
        case ckFormulaNumber: return std::size_t{8};
        case ckFormulaString: return 2 + 2 * text.size();
        default: return std::size_t{1};
        }
    };
    // The formula is given up first because the result alone is enough to read the cell.
    if (head + resultSize() + field.Size > maxRecord)
        field.Take(NoFormula);
    // Example: head 1 with a 40000-unit string result (80002 bytes). Even with the 3-byte
    // NoFormula field it is too long, so the text is cut to (65535 - 1 - 3 - 2) / 2 = 32764 units,
    // giving a length of 1 + 65530 + 3 = 65534.
    if (head + resultSize() + field.Size > maxRecord) {
        text = text.substr(0, (maxRecord - head - field.Size - 2) / 2);
        // A cut that ends on a high surrogate would leave half of a character pair, so that unit
        // goes too.
        if (!text.empty() && text.back() >= 0xD800 && text.back() <= 0xDBFF)
            text.remove_suffix(1);
    }

    // The buffer is reused across cells, so it is emptied before the record is appended.
    out.clear();
    TBytes rec(out);
    rec.U16(static_cast<std::uint16_t>(head + resultSize() + field.Size));
    // Example: form 1 (array), a date-typed result and an area block give 1 | 8 | 64 = 73.
    rec.U8(static_cast<std::uint8_t>(f.Form | (f.ResultNotes & NoteBits) | (f.Area ? 64 : 0) | (f.Table ? 128 : 0)));
    if (f.Format)
        rec.U16(f.Format);
    // Result, then formula field, then area, then table: GetFormula reads the parts back in this
    // same order.
    switch (f.ResultKind) {
    case ckFormulaNumber: rec.F64(f.ResultNumber); break;
    case ckFormulaString:
        rec.U16(static_cast<std::uint16_t>(text.size()));
        rec.Units(text);
        break;
    default: rec.U8(f.ResultByte); break;
    }
    field.Write(rec);
    if (f.Area) {
        rec.Cell(f.Area->Col1, f.Area->Row1);
        rec.Cell(f.Area->Col2, f.Area->Row2);
    }
    if (f.Table) {
        rec.U8(f.Table->Options);
        rec.Cell(f.Table->Col1, f.Table->Row1);
        rec.Cell(f.Table->Col2, f.Table->Row2);
    }
}

// A cursor that reads a formula record field by field.
class TRecordReader {
public:
    // Reads fields at increasing positions in the block, in the little-endian layout that TBytes
    // writes.
    TRecordReader(const TXLSBlock& block, std::uint32_t pos) : Block(block), Pos(pos) {}
    std::uint8_t U8() { return Block.U8(Pos++); }
    std::uint16_t U16()
    {
        const std::uint16_t v = Block.U16(Pos);
        Pos += 2;
        return v;
    }
    std::uint32_t U32()
    {
        const std::uint32_t v = Block.U32(Pos);
        Pos += 4;
        return v;
    }
    double F64()
    {
        // The low word is read in its own statement because the operands of | are unsequenced; in
        // a single expression the two U32 calls could run in either order.
        const std::uint64_t low = U32();
        return std::bit_cast<double>(low | (static_cast<std::uint64_t>(U32()) << 32));
    }
    // n code units of two bytes each, read in order.
    std::u16string Units(std::size_t n)
    {
        std::u16string text(n, u'\0');
        for (char16_t& c : text)
            c = U16();
        return text;
    }
    std::vector<std::uint8_t> Bytes(std::size_t n)
    {
        std::vector<std::uint8_t> bytes(n);
        // Fills the whole vector from the block; the position then moves past the n bytes.
        Block.Read(Pos, bytes);
        Pos += static_cast<std::uint32_t>(n);
        return bytes;
    }

private:
    const TXLSBlock& Block;
    std::uint32_t Pos;
};

} // namespace

const std::u16string& XLSErrorText(std::uint8_t code)
{
    // Any code of 9 or above yields the xeUnknown text rather than reading past the table.
    return ErrorTexts[code < XLSErrorCount ? code : std::uint8_t{xeUnknown}];
}

std::uint8_t XLSErrorCodeOfText(std::u16string_view text)
{
    // An exact match of "_ERROR_ERROR_" returns 0 as well, the same result as no match.
    for (int code = 0; code < XLSErrorCount; ++code)
        if (ErrorTexts[static_cast<std::size_t>(code)] == text)
            return static_cast<std::uint8_t>(code);
    return xeUnknown;
}

std::uint8_t XLSErrorCodeOfBiff(std::uint8_t biff)
{
    // Only the seven listed BIFF bytes map to codes; xeGettingData has no byte here and cannot
    // come from this function.
    switch (biff) {
    case 0x00: return xeNull;
    case 0x07: return xeDiv0;
    case 0x0F: return xeValue;
    case 0x17: return xeRef;
    case 0x1D: return xeName;
    case 0x24: return xeNum;
    case 0x2A: return xeNA;
    default: return xeUnknown;
    }
}

// ---- TXLSFormulaHelper

void TXLSFormulaHelper::SetText(std::u16string text)
{
    // Setting text discards any compiled bytes, so only one content kind is held, and IsCompiled
    // tells Take and Write which one to use.
    Text = std::move(text);
    Compiled.clear();
    IsCompiled = false;
}

void TXLSFormulaHelper::SetCompiled(std::span<const std::uint8_t> bytes)
{
    // Copies the bytes, so the span may be released after the call.
    Compiled.assign(bytes.begin(), bytes.end());
    Text.clear();
    IsCompiled = true;
}

void TXLSFormulaHelper::SetResultNumber(double value)
{
    ResultKind = ckFormulaNumber;
    ResultNumber = value;
}

void TXLSFormulaHelper::SetResultText(std::u16string text)
{
    ResultKind = ckFormulaString;
    ResultText = std::move(text);
}

void TXLSFormulaHelper::SetResultBoolean(bool value)
{
    ResultKind = ckFormulaBoolean;
    ResultByte = value ? 1 : 0;
}

void TXLSFormulaHelper::SetResultError(std::uint8_t code)
{
    // Code 0 is rejected along with out-of-range codes, so an error result always has a known
    // code.
    if (code == xeUnknown || code >= XLSErrorCount)
        throw EXLSError("Invalid error value");
    ResultKind = ckFormulaError;
    ResultByte = code;
}

void TXLSFormulaHelper::SetResultError(std::u16string_view text)
{
    // A text that is not in the table, or that is "_ERROR_ERROR_", maps to code 0 and so throws.
    SetResultError(XLSErrorCodeOfText(text));
}

// ---- TXLSCellStore

TXLSCellStore::TXLSCellStore(TXLSSharedStrings& strings) : Strings(strings), Blocks(1) {}

void TXLSCellStore::OutOfRange()
{
    throw EXLSError("Cell position out of range");
}

TXLSBlock& TXLSCellStore::BlockFor(int row)
{
    // Each block holds XLSRowsPerBlock consecutive rows. Staying in the write block takes the fast
    // path and leaves the pending rows untouched.
    const auto block = static_cast<std::size_t>(row / XLSRowsPerBlock);
    if (block == WriteBlock)
        return Blocks[block];
    // PendingRows refers to rows of the current write block, so their records must be opened there
    // before WriteBlock moves on, or they would be lost.
    FlushPendingRows();
    // Growing fills the vector with empty blocks; a block gets a buffer only when a row is written
    // to it.
    if (block >= Blocks.size())
        Blocks.resize(block + 1);
    // The first cell of a block that had none means that the reader has most
    // likely left the block written before for good: give back its spare
    // capacity, and expect the new block to grow about as large. This
    // happens at most once per block.
    if (!Blocks[block].HasBuffer() && WriteBlock < Blocks.size()) {
        Blocks[WriteBlock].Trim();
        Blocks[block].Reserve(Blocks[WriteBlock].Used());
    }
    WriteBlock = block;
    return Blocks[block];
}

inline void TXLSCellStore::PlaceFixed(int col, int row, std::uint8_t baseCode, std::uint16_t format,
                                      std::uint64_t value, std::size_t valueBytes)
{
    CheckPosition(col, row);
    // The slot: [format u16 when set][value, little-endian]; all eight value
    // bytes are written, the slot keeps valueBytes of them.
    std::array<std::uint8_t, 10> slot;
    // When format is 0, the value is written at offset 0 over the format bytes. Example: the
    // number 5 with format 3 gives slot [3, 0, 5], code xcInt8 plus the format bit, and 3 bytes.
    const std::size_t at = format ? 2 : 0;
    XLSStore(slot.data(), format);
    XLSStore(slot.data() + at, value);
    // The format bit tells the getters whether the value starts at Pos or at Pos + 2.
    const auto code = static_cast<std::uint8_t>(baseCode | (format ? xcFormatBit : 0));
    PlaceCell(col, row, code, std::span(slot.data(), at + valueBytes));
}

void TXLSCellStore::StoreBlank(int col, int row, std::uint16_t format)
{
    CheckPosition(col, row);
    // A blank slot is its format alone, so it always carries the format bit, even for format 0;
    // GetFormat then reads the stored 0.
    const std::array<std::uint8_t, 2> slot{static_cast<std::uint8_t>(format), static_cast<std::uint8_t>(format >> 8)};
    PlaceCell(col, row, xcBlank | xcFormatBit, slot);
}

void TXLSCellStore::StoreBoolean(int col, int row, int value, std::uint16_t format)
{
    // Any non-zero value is stored as 1, which is the byte GetBoolean compares against.
    PlaceFixed(col, row, xcBoolean, format, value != 0, 1);
}

void TXLSCellStore::StoreError(int col, int row, std::uint8_t errorCode, std::uint16_t format)
{
    PlaceFixed(col, row, xcError, format, errorCode, 1);
}

void TXLSCellStore::StoreNumber(int col, int row, double value, std::uint16_t format)
{
    // The stored integer range; the lower end is -2147483646, not the smallest int32.
    constexpr double low = -2147483646.0, high = 2147483647.0;
    // The storage code, the value's bits and how many of them the slot keeps.
    std::uint8_t code = xcDouble;
    std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
    // The default: all eight bytes of the double, under xcDouble.
    std::size_t bytes = 8;
    const auto integer = [&](std::uint8_t c, std::int32_t n, std::size_t b) {
        code = c;
        bits = static_cast<std::uint32_t>(n);
        bytes = b;
    };
    // Whole: beyond 2^52 every double is (and so are infinities and NaN,
    // which then fit no integer range); below, the integer part converts.
    if (!(std::fabs(value) < 0x1p52) || static_cast<double>(static_cast<std::int64_t>(value)) == value) {
        // Examples: 3 goes into one byte, 1000 into two, 1000000 into four. A whole number such as
        // 3e9 fits no range and stays a double.
        if (value >= -128 && value <= 127)
            integer(xcInt8, static_cast<std::int32_t>(value), 1);
        else if (value >= -32768 && value <= 32767)
            integer(xcInt16, static_cast<std::int32_t>(value), 2);
        else if (value >= low && value <= high)
            integer(xcInt32, static_cast<std::int32_t>(value), 4);
    } else if (const double scaled = value * 10000; scaled >= low - 0.5 && scaled <= high + 0.5) {
        // The nearest integer, halves away from zero. Only a value within
        // 1e-8 of k is kept, so how a half is rounded does not matter.
        const auto k = static_cast<double>(static_cast<std::int64_t>(scaled + (scaled < 0 ? -0.5 : 0.5)));
        // A value with more than four decimals, such as 1.5e-5 (scaled 0.15, 0.15 away from k =
        // 0), fails this test and stays a double.
        if (std::fabs(k - scaled) < 1e-8 && k >= low && k <= high) {
            const auto n = static_cast<std::int32_t>(k);
            // Trailing zeros choose the scale: 12500 % 100 == 0 stores 125 under xcInt32Div100,
            // while 0.1234 stores 1234 under xcInt32Div10000.
            if (n % 10000 == 0)
                integer(xcInt32, n / 10000, 4);
            else if (n % 100 == 0)
                integer(xcInt32Div100, n / 100, 4);
            else
                integer(xcInt32Div10000, n, 4);
        }
    }
    PlaceFixed(col, row, code, format, bits, bytes);
}

void TXLSCellStore::StoreText(int col, int row, std::u16string_view text, std::uint16_t format)
{
    CheckPosition(col, row);
    // The position is checked first so that an invalid cell throws before the string table is
    // touched; StoreSharedString then adds the reference.
    StoreSharedString(col, row, Strings.AddString(text), format);
}

void TXLSCellStore::StoreSharedString(int col, int row, int index, std::uint16_t format)
{
    CheckPosition(col, row);
    Strings.AddReference(index);
    PlaceString(col, row, index, format, false);
}

void TXLSCellStore::StoreDateText(int col, int row, std::u16string_view text, std::uint16_t format)
{
    CheckPosition(col, row);
    // This does the same work as StoreText followed by StoreSharedString, but places a date code.
    const int index = Strings.AddString(text);
    Strings.AddReference(index);
    PlaceString(col, row, index, format, true);
}

void TXLSCellStore::StoreDateNumber(int col, int row, double serial, std::uint16_t format)
{
    // The serial keeps all eight bytes whatever its value, unlike StoreNumber's compact forms.
    PlaceFixed(col, row, xcDateNumber, format, std::bit_cast<std::uint64_t>(serial), 8);
}

void TXLSCellStore::PlaceString(int col, int row, int index, std::uint16_t format, bool date)
{
    // Example: index 70000 does not fit in 16 bits and takes the 4-byte code; index 12 takes two
    // bytes.
    if (index <= 0xFFFF)
        PlaceFixed(col, row, date ? xcDateString16 : xcString16, format, static_cast<std::uint32_t>(index), 2);
    else
        PlaceFixed(col, row, date ? xcDateString32 : xcString32, format, static_cast<std::uint32_t>(index), 4);
}

void TXLSCellStore::StoreFormula(const TXLSFormulaHelper& formula)
{
    // The range check relies on the formula result kinds being consecutive from ckFormulaNumber to
    // ckFormulaError.
    if (formula.ResultKind < ckFormulaNumber || formula.ResultKind > ckFormulaError)
        throw EXLSError("Invalid formula cell type");
    CheckPosition(formula.Col, formula.Row);
    // This relies on the formula cell codes following the same order as the result kinds;
    // ResultPos compares against those codes.
    const auto base = static_cast<std::uint8_t>(xcFormulaNumber + (formula.ResultKind - ckFormulaNumber));
    const auto code = static_cast<std::uint8_t>(base | xcFormulaBit | (formula.Format ? xcFormatBit : 0));
    FormulaRecord(formula, RecordBytes);
    PlaceCell(formula.Col, formula.Row, code, RecordBytes);
}

void TXLSCellStore::SetRowAttributes(int row, const TXLSRowAttributes& attributes)
{
    // Column 0 is always valid, so only the row is checked.
    CheckPosition(0, row);
    RowRuns.reset();
    // Moving to another block first opens the pending rows of the block written before.
    TXLSBlock& block = BlockFor(row);
    const auto rowInBlock = static_cast<std::size_t>(row % XLSRowsPerBlock);
    const std::int32_t offset = block.RowOffset(static_cast<int>(rowInBlock));
    // A row that has a record gets its attributes overwritten in place.
    if (offset >= 0) {
        block.SetAttributes(static_cast<std::uint32_t>(offset), attributes);
        return;
    }
    // Otherwise the attributes wait until the row's first cell arrives, the write block changes or
    // a walk begins, so that the row record lands at the block's end. A second call overwrites the
    // waiting attributes.
    PendingRows.set(rowInBlock);
    PendingAttributes[rowInBlock] = attributes;
}

void TXLSCellStore::OpenPendingRow(TXLSBlock& block, int rowInBlock)
{
    const auto r = static_cast<std::size_t>(rowInBlock);
    // The pending bit is cleared before the record is created, so a row is never opened twice.
    PendingRows.reset(r);
    block.CreateRow(rowInBlock, PendingAttributes[r]);
}

void TXLSCellStore::FlushPendingRows()
{
    // The loop stops as soon as no bits remain. It uses Blocks[WriteBlock], so it must run before
    // WriteBlock changes.
    for (int r = 0; PendingRows.any() && r < XLSRowsPerBlock; ++r)
        if (PendingRows.test(static_cast<std::size_t>(r)))
            OpenPendingRow(Blocks[WriteBlock], r);
}

std::optional<TXLSRowAttributes> TXLSCellStore::GetRowAttributes(int row) const
{
    if (row < 0 || row > XLSMaxRow || static_cast<std::size_t>(row / XLSRowsPerBlock) >= Blocks.size())
        return std::nullopt;
    const auto blockNo = static_cast<std::size_t>(row / XLSRowsPerBlock);
    const auto rowInBlock = static_cast<std::size_t>(row % XLSRowsPerBlock);
    // A pending row has no record yet, so it is answered from the waiting attributes before
    // RowOffset is consulted.
    if (blockNo == WriteBlock && PendingRows.test(rowInBlock))
        return PendingAttributes[rowInBlock];
    const TXLSBlock& block = Blocks[blockNo];
    const std::int32_t offset = block.RowOffset(static_cast<int>(rowInBlock));
    if (offset < 0)
        return std::nullopt;
    return block.Attributes(static_cast<std::uint32_t>(offset));
}

std::optional<TXLSCellRef> TXLSCellStore::FindCell(int col, int row) const
{
    if (col < 0 || col > XLSMaxCol || row < 0 || row > XLSMaxRow)
        return std::nullopt;
    const auto blockNo = static_cast<std::uint32_t>(row / XLSRowsPerBlock);
    if (blockNo >= Blocks.size())
        return std::nullopt;
    const TXLSBlock& block = Blocks[blockNo];
    const std::int32_t offset = block.RowOffset(row % XLSRowsPerBlock);
    if (offset < 0)
        return std::nullopt;
    // The first run whose end lies right of col holds the column; a gap there means no cell. Past
    // the last run, no cell either.
    for (TXLSRunIterator runs(block, static_cast<std::uint32_t>(offset)); !runs.AtEnd(); runs.Next())
        if (col < runs.FirstCol + runs.Cols) {
            if (runs.Gap)
                return std::nullopt;
            return TXLSCellRef{runs.Code, blockNo, runs.DataPos(col)};
        }
    return std::nullopt;
}

std::optional<std::uint32_t> TXLSCellStore::ResultPos(const TXLSCellRef& ref, std::uint8_t formulaCode) const
{
    // Only a formula cell of the asked result kind matches, whatever its format bit. Example: a
    // number formula with a format gives Pos + 5.
    if ((ref.Code & ~xcFormatBit) != (formulaCode | xcFormulaBit))
        return std::nullopt;
    // Past the length field, the options byte and the format index.
    return ref.Pos + 3 + ((ref.Code & xcFormatBit) ? 2 : 0);
}

std::uint16_t TXLSCellStore::GetFormat(const TXLSCellRef& ref) const
{
    if (!(ref.Code & xcFormatBit))
        return 0;
    // In a formula record the format follows the length field and the options byte; in a fixed
    // slot it comes first.
    return RefBlock(ref).U16((ref.Code & xcFormulaBit) ? ref.Pos + 3 : ref.Pos);
}

bool TXLSCellStore::GetBoolean(const TXLSCellRef& ref) const
{
    // FixedCode gives 0 for formula codes, so a formula reference yields false here and 0 from
    // GetError.
    return FixedCode(ref) == xcBoolean && RefBlock(ref).U8(ValuePos(ref)) == 1;
}

std::uint8_t TXLSCellStore::GetError(const TXLSCellRef& ref) const
{
    return FixedCode(ref) == xcError ? RefBlock(ref).U8(ValuePos(ref)) : 0;
}

int TXLSCellStore::GetStringIndex(const TXLSCellRef& ref) const
{
    switch (FixedCode(ref)) {
    case xcString16:
    case xcDateString16: return RefBlock(ref).U16(ValuePos(ref));
    case xcString32:
    case xcDateString32: return static_cast<std::int32_t>(RefBlock(ref).U32(ValuePos(ref)));
    default: return -1;
    }
}

std::u16string TXLSCellStore::GetText(const TXLSCellRef& ref) const
{
    const int index = GetStringIndex(ref);
    // Index -1 means the cell is not a string cell, and the result is the empty text.
    return index < 0 ? std::u16string() : std::u16string(Strings.GetString(index));
}

double TXLSCellStore::GetFormulaNumber(const TXLSCellRef& ref) const
{
    const auto pos = ResultPos(ref, xcFormulaNumber);
    return pos ? TRecordReader(RefBlock(ref), *pos).F64() : 0;
}

std::u16string TXLSCellStore::GetFormulaText(const TXLSCellRef& ref) const
{
    const auto pos = ResultPos(ref, xcFormulaString);
    if (!pos)
        return {};
    TRecordReader rec(RefBlock(ref), *pos);
    // The unit count comes first, then the units.
    return rec.Units(rec.U16());
}

bool TXLSCellStore::GetFormulaBoolean(const TXLSCellRef& ref) const
{
    const auto pos = ResultPos(ref, xcFormulaBoolean);
    return pos && RefBlock(ref).U8(*pos) == 1;
}

std::uint8_t TXLSCellStore::GetFormulaError(const TXLSCellRef& ref) const
{
    const auto pos = ResultPos(ref, xcFormulaError);
    return pos ? RefBlock(ref).U8(*pos) : 0;
}

std::uint8_t TXLSCellStore::GetFormulaNotes(const TXLSCellRef& ref) const
{
    if (!(ref.Code & xcFormulaBit))
        return 0;
    // Masking drops the form and block bits that share the options byte.
    return RefBlock(ref).U8(ref.Pos + 2) & NoteBits; // the options byte after the length field
}

bool TXLSCellStore::GetFormula(const TXLSCellRef& ref, TXLSFormulaHelper& formula) const
{
    if (!(ref.Code & xcFormulaBit))
        return false;
    // The caller's record is emptied first so that no field from an earlier formula survives.
    formula.Reset();
    TRecordReader rec(RefBlock(ref), ref.Pos);
    rec.U16(); // record length
    const std::uint8_t options = rec.U8();
    formula.Form = static_cast<TXLSFormulaHelper::TForm>(options & FormBits);
    formula.ResultNotes = options & NoteBits;
    if (ref.Code & xcFormatBit)
        formula.Format = rec.U16();
    // The result kind comes from the cell code, not from the record.
    formula.ResultKind = XLSCellKindOf(ref.Code);
    switch (formula.ResultKind) {
    case ckFormulaNumber: formula.ResultNumber = rec.F64(); break;
    case ckFormulaString: formula.ResultText = rec.Units(rec.U16()); break;
    default: formula.ResultByte = rec.U8(); break;
    }

    // Every field form starts with the count and the encoding byte. For forms 2, 3 and 5, the
    // encoding byte holds 255 and the marker byte follows.
    const std::uint16_t count = rec.U16();
    const std::uint8_t encoding = rec.U8();
    const auto cell = [&rec](std::uint16_t& col, std::uint32_t& row) {
        col = rec.U16();
        row = rec.U32();
    };
    const auto table = [&rec, &cell] {
        TXLSFormulaHelper::TTable t;
        t.Options = rec.U8();
        cell(t.Col1, t.Row1);
        cell(t.Col2, t.Row2);
        return t;
    };
    switch (formula.Form) {
    case TXLSFormulaHelper::ffTable:
        rec.U8(); // marker
        // For form 2 the table sits in the formula field; a table block (bit 128) read later
        // overwrites it.
        formula.Table = table();
        break;
    case TXLSFormulaHelper::ffArrayMember:
    case TXLSFormulaHelper::ffTableMember:
        rec.U8(); // marker
        cell(formula.Anchor.Col, formula.Anchor.Row);
        break;
    default:
        if (encoding == 255)
            formula.SetCompiled(rec.Bytes(count));
        else if (encoding == 1) {
            std::u16string text;
            // Each byte of narrow text becomes one code unit.
            for (std::uint8_t c : rec.Bytes(count))
                text.push_back(c);
            formula.SetText(std::move(text));
        } else
            formula.SetText(rec.Units(count));
        break;
    }
    // The bits written by FormulaRecord: 64 means an area block follows, 128 a table block.
    if (options & 64) {
        TXLSFormulaHelper::TArea area;
        cell(area.Col1, area.Row1);
        cell(area.Col2, area.Row2);
        formula.Area = area;
    }
    if (options & 128)
        formula.Table = table();
    return true;
}

bool TXLSCellStore::BeginIteration(int startRow)
{
    FlushPendingRows(); // rows with attributes alone are walked too
    LastRow = -1;
    // The scan runs from the last block downwards and stops at the first block that has any row
    // record, so LastRow is the highest stored row.
    for (std::size_t b = Blocks.size(); b-- > 0 && LastRow < 0;)
        for (int r = XLSRowsPerBlock - 1; r >= 0; --r)
            if (Blocks[b].RowOffset(r) >= 0) {
                LastRow = static_cast<int>(b) * XLSRowsPerBlock + r;
                break;
            }
    // NextRow increments before looking, so startRow 10 makes CurRow 9 and row 10 is tried first.
    // A negative startRow starts at row 0.
    CurRow = std::max(startRow, 0) - 1;
    return NextRow();
}

bool TXLSCellStore::NextRow()
{
    // Clearing the run cursor and the column cursor makes NextCell start at the new row's first
    // cell, and yield nothing once the walk has ended.
    RowRuns.reset();
    ColCursor = -1;
    while (CurRow < LastRow) {
        ++CurRow;
        const TXLSBlock& block = Blocks[static_cast<std::size_t>(CurRow / XLSRowsPerBlock)];
        if (!block.HasBuffer()) {
            // A block without a buffer has no rows: CurRow jumps to that block's last row, and the
            // next increment enters the following block.
            CurRow = (CurRow / XLSRowsPerBlock + 1) * XLSRowsPerBlock - 1;
            continue;
        }
        const std::int32_t offset = block.RowOffset(CurRow % XLSRowsPerBlock);
        if (offset >= 0) {
            RowRuns.emplace(block, static_cast<std::uint32_t>(offset));
            return true;
        }
    }
    return false;
}

TXLSUsedRange TXLSCellStore::UsedRange() const
{
    TXLSUsedRange used;
    for (std::size_t b = 0; b < Blocks.size(); ++b)
        for (int r = 0; r < XLSRowsPerBlock; ++r) {
            const std::int32_t offset = Blocks[b].RowOffset(r);
            // The row record's leading 16-bit field is taken as the row's column span. A row of
            // span 0, holding only attributes, does not count; span 5 gives last column 4.
            const int count = offset >= 0 ? Blocks[b].U16(static_cast<std::uint32_t>(offset)) : 0;
            if (count > 0) {
                // Rows are scanned in ascending order, so the last row assigned is the highest row
                // with cells.
                used.LastRow = static_cast<int>(b) * XLSRowsPerBlock + r;
                used.LastCol = std::max(used.LastCol, count - 1);
            }
        }
    return used;
}

void TXLSCellStore::Clear()
{
    Blocks.clear();
    // One empty block, as after construction, so that Blocks[WriteBlock] stays valid.
    Blocks.resize(1);
    WriteBlock = 0;
    PendingRows.reset();
    RowRuns.reset();
    // Pending attributes and any walk are dropped along with the rows.
    CurRow = LastRow = ColCursor = -1;
}
