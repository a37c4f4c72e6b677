// The byte encoding of the cell store: storage codes, row records and runs.
//
// A sheet's rows are grouped in blocks of 256. Each block keeps one byte
// buffer in which its row records lie back to back, in the order the rows were
// first stored, and 256 offsets into it (-1 = no row). A row record is
//   [column count u16][last run u32][attributes 6 bytes][runs...]
// where the runs cover the columns from 0 to the last cell: a gap byte
// (128 + n, n = 1..127 empty columns), a fixed run ([n][code][n slots], one
// slot per column: [format u16 if code bit 6][value]) or a formula run
// ([1][code | 128][length u16][record]). All fields are little-endian.
//
// Every read of the buffer is bounds-checked; a record that does not fit its
// buffer raises an exception instead of reading past it.
//
// Cells normally arrive in file order, so the block remembers which row's
// record ends its buffer (the tail row): a cell right of that row's last cell
// is appended in place, with the same bytes the general path writes, and
// nothing behind it has to move. The buffer is a malloc'd array grown by
// half its size, so that it can be trimmed to its used bytes without a copy
// once the reader has moved on to a later block.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

enum TXLSCellKind : std::uint8_t {
    ckNone,
    ckBlank,
    ckBoolean,
    ckError,
    ckString,
    ckNumber,
    ckFormulaNumber,
    ckFormulaString,
    ckFormulaBoolean,
    ckFormulaError,
};

// Storage codes: the low five bits say how the value is stored.
enum : std::uint8_t {
    xcBlank = 1,
    xcInt8 = 2,
    xcInt16 = 3,
    xcInt32 = 4,
    xcInt32Div100 = 5,
    xcInt32Div10000 = 6,
    xcDouble = 8,
    xcString16 = 9,
    xcString32 = 10,
    xcBoolean = 11,
    xcError = 12,
    xcDateString16 = 13, // a string the file typed as a date
    xcDateString32 = 14,
    xcDateNumber = 15, // a number the file typed as a date, as a double
    xcFormulaNumber = 20,
    xcFormulaString = 21,
    xcFormulaBoolean = 22,
    xcFormulaError = 23,
    xcBaseMask = 31,
    xcFormatBit = 64,   // a 16-bit format index precedes the value
    xcFormulaBit = 128, // variable-length formula record
};

constexpr int XLSMaxCol = 16383;
constexpr int XLSMaxRow = 1048575;
constexpr int XLSRowsPerBlock = 256;
constexpr std::uint32_t XLSRowHeaderSize = 12;
constexpr int XLSMaxRunCells = 127;

// Little-endian fields of the buffers, loaded and stored in one move on a
// little-endian machine.
template <class T>
T XLSLoad(const std::uint8_t* p)
{
    T value = 0;
    if constexpr (std::endian::native == std::endian::little)
        std::memcpy(&value, p, sizeof value);
    else
        for (std::size_t i = 0; i < sizeof value; ++i)
            value = static_cast<T>(value | (T{p[i]} << (8 * i)));
    return value;
}

template <class T>
void XLSStore(std::uint8_t* p, T value)
{
    if constexpr (std::endian::native == std::endian::little)
        std::memcpy(p, &value, sizeof value);
    else
        for (std::size_t i = 0; i < sizeof value; ++i)
            p[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Copies n bytes; sizes up to 16, those of slots and of most records, in a
// few moves instead of a library call.
inline void XLSCopy(std::uint8_t* to, const std::uint8_t* from, std::size_t n)
{
    if (n > 16) {
        std::memcpy(to, from, n);
    } else if (n >= 8) {
        const auto head = XLSLoad<std::uint64_t>(from), tail = XLSLoad<std::uint64_t>(from + n - 8);
        XLSStore(to, head);
        XLSStore(to + n - 8, tail);
    } else if (n >= 4) {
        const auto head = XLSLoad<std::uint32_t>(from), tail = XLSLoad<std::uint32_t>(from + n - 4);
        XLSStore(to, head);
        XLSStore(to + n - 4, tail);
    } else if (n > 0) {
        const std::uint8_t first = from[0], middle = from[n / 2], last = from[n - 1];
        to[0] = first;
        to[n / 2] = middle;
        to[n - 1] = last;
    }
}

namespace XLSCodes {

// Value bytes of the fixed storage codes (without the format bit); -1 for a
// code that is no fixed storage code.
inline constexpr std::array<int, 32> ValueBytes = [] {
    std::array<int, 32> bytes{};
    bytes.fill(-1);
    bytes[xcBlank] = 0;
    bytes[xcInt8] = 1;
    bytes[xcInt16] = 2;
    bytes[xcInt32] = 4;
    bytes[xcInt32Div100] = 4;
    bytes[xcInt32Div10000] = 4;
    bytes[xcDouble] = 8;
    bytes[xcString16] = 2;
    bytes[xcString32] = 4;
    bytes[xcBoolean] = 1;
    bytes[xcError] = 1;
    bytes[xcDateString16] = 2;
    bytes[xcDateString32] = 4;
    bytes[xcDateNumber] = 8;
    return bytes;
}();

constexpr TXLSCellKind BaseKind(std::uint8_t base)
{
    switch (base) {
    case xcBlank: return ckBlank;
    case xcInt8:
    case xcInt16:
    case xcInt32:
    case xcInt32Div100:
    case xcInt32Div10000:
    case xcDouble:
    case xcDateNumber: return ckNumber;
    case xcString16:
    case xcString32:
    case xcDateString16:
    case xcDateString32: return ckString;
    case xcBoolean: return ckBoolean;
    case xcError: return ckError;
    case xcFormulaNumber: return ckFormulaNumber;
    case xcFormulaString: return ckFormulaString;
    case xcFormulaBoolean: return ckFormulaBoolean;
    case xcFormulaError: return ckFormulaError;
    default: return ckNone;
    }
}

// The process-wide tables indexed by the full code byte.
struct TCodeTables {
    std::array<std::uint32_t, 256> SlotSize{};
    std::array<TXLSCellKind, 256> Kind{};
};

inline constexpr TCodeTables CodeTables = [] {
    TCodeTables tables{};
    for (int code = 0; code < 256; ++code) {
        const auto full = static_cast<std::uint8_t>(code);
        const auto base = static_cast<std::uint8_t>(code & ~xcFormatBit & ~xcFormulaBit);
        if (base > xcBaseMask)
            continue; // bit 5 is never used
        const TXLSCellKind kind = BaseKind(base);
        const bool formulaKind = kind >= ckFormulaNumber;
        if (kind == ckNone || formulaKind != ((full & xcFormulaBit) != 0))
            continue;
        tables.Kind[code] = kind;
        if (!formulaKind)
            tables.SlotSize[code] = static_cast<std::uint32_t>(ValueBytes[base] + ((full & xcFormatBit) ? 2 : 0));
    }
    return tables;
}();

} // namespace XLSCodes

// Bytes of one fixed slot under the full code byte (value plus two with the
// format bit); 0 for a code that is not a fixed storage code.
inline std::uint32_t XLSSlotSize(std::uint8_t code)
{
    return XLSCodes::CodeTables.SlotSize[code];
}

// Raises "Invalid XLate code".
[[noreturn]] void XLSInvalidCode();
// Raises "Cell store record out of bounds".
[[noreturn]] void XLSCorrupt();

// The kind of a full code byte; "Invalid XLate code" when the code is no
// storage code (fixed codes have bit 7 clear, formula codes have it set).
inline TXLSCellKind XLSCellKindOf(std::uint8_t code)
{
    const TXLSCellKind kind = XLSCodes::CodeTables.Kind[code];
    if (kind == ckNone)
        XLSInvalidCode();
    return kind;
}

// The number a fixed slot holds under a number code (format bit clear),
// from its value bytes: an integer of one, two or four bytes, four bytes in
// hundredths or ten-thousandths, or a double.
inline double XLSSlotNumber(std::uint8_t base, const std::uint8_t* value)
{
    switch (base) {
    case xcInt8: return static_cast<std::int8_t>(*value);
    case xcInt16: return static_cast<std::int16_t>(XLSLoad<std::uint16_t>(value));
    case xcInt32: return static_cast<std::int32_t>(XLSLoad<std::uint32_t>(value));
    case xcInt32Div100: return static_cast<std::int32_t>(XLSLoad<std::uint32_t>(value)) / 100.0;
    case xcInt32Div10000: return static_cast<std::int32_t>(XLSLoad<std::uint32_t>(value)) / 10000.0;
    default: return std::bit_cast<double>(XLSLoad<std::uint64_t>(value)); // xcDouble, xcDateNumber
    }
}

// Row attributes, six bytes in every row record.
struct TXLSRowAttributes {
    enum : std::uint8_t { roHidden = 1, roCustomHeight = 2, roCollapsed = 4 };
    std::uint8_t Options = 0;
    std::uint16_t Format = 0;
    std::uint8_t OutlineLevel = 0;
    std::uint16_t Height = 300; // twentieths of a point
    bool operator==(const TXLSRowAttributes&) const = default;
};

// Where a stored cell lies: its full code byte, its block and the position of
// its data (the slot of a fixed run, the length field of a formula run).
// Valid until the next change to the same block.
struct TXLSCellRef {
    std::uint8_t Code = 0;
    std::uint32_t Block = 0;
    std::uint32_t Pos = 0;
};

// Cols cells of one code from column FirstCol on in a row of a block, the
// first one's data at Pos: a run of fixed slots, or a formula run of one.
struct TXLSCellRun {
    std::uint8_t Code = 0;
    std::uint32_t Block = 0;
    std::uint32_t Pos = 0;
    int FirstCol = 0;
    int Cols = 0;

    // The reference of the run's i-th cell.
    TXLSCellRef Ref(int i) const
    {
        return TXLSCellRef{Code, Block, Pos + static_cast<std::uint32_t>(i) * XLSSlotSize(Code)};
    }
};

// One block of 256 rows.
class TXLSBlock {
public:
    TXLSBlock() { Offsets.fill(-1); }

    std::int32_t RowOffset(int rowInBlock) const { return Offsets.at(static_cast<std::size_t>(rowInBlock)); }
    std::uint32_t Used() const { return Size; }
    bool HasBuffer() const { return Size > 0; }

    // Bounds-checked little-endian reads and writes.
    std::uint8_t U8(std::uint32_t pos) const { return At(pos, 1)[0]; }
    std::uint16_t U16(std::uint32_t pos) const { return XLSLoad<std::uint16_t>(At(pos, 2)); }
    std::uint32_t U32(std::uint32_t pos) const { return XLSLoad<std::uint32_t>(At(pos, 4)); }
    // The count bytes at pos.
    const std::uint8_t* Bytes(std::uint32_t pos, std::uint32_t count) const { return At(pos, count); }
    void Read(std::uint32_t pos, std::span<std::uint8_t> out) const;
    void PutU16(std::uint32_t pos, std::uint16_t value);
    void PutU32(std::uint32_t pos, std::uint32_t value);
    void Write(std::uint32_t pos, std::span<const std::uint8_t> data);

    // Appends an empty row record (header and attributes) for the row.
    std::uint32_t CreateRow(int rowInBlock, const TXLSRowAttributes& attributes);
    TXLSRowAttributes Attributes(std::uint32_t rowPos) const;
    void SetAttributes(std::uint32_t rowPos, const TXLSRowAttributes& attributes);
    // Bytes of the row record that starts at rowPos.
    std::uint32_t RowSize(std::uint32_t rowPos) const;

    // Replaces removeCount bytes at pos, inside the record of the row at
    // rowPos, with data: the bytes after them move, and every row offset
    // greater than rowPos moves with them.
    void Splice(std::uint32_t rowPos, std::uint32_t pos, std::uint32_t removeCount,
                std::span<const std::uint8_t> data);

    // Puts a cell at the end of the row when that row's record ends the
    // buffer and the column lies right of its last cell, writing exactly
    // what the general path would; false (nothing changed) otherwise.
    bool AppendToTailRow(int rowInBlock, int col, std::uint8_t code, std::span<const std::uint8_t> data)
    {
        if (rowInBlock != TailRow)
            return false;
        // The usual case inline: a fixed cell right after the last one, with
        // room in the buffer; it extends the last run or opens the next one.
        const auto rowPos = static_cast<std::uint32_t>(Offsets[static_cast<std::size_t>(rowInBlock)]);
        const auto size = static_cast<std::uint32_t>(data.size());
        const std::uint8_t* row = At(rowPos, XLSRowHeaderSize);
        const int count = XLSLoad<std::uint16_t>(row);
        if (col != count || count == 0 || (code & xcFormulaBit) || Capacity - Size < size + 2)
            return AppendToTailRowSlow(rowPos, col, code, data);
        const std::uint32_t lastRun = XLSLoad<std::uint32_t>(row + 2);
        At(rowPos + lastRun, 2);
        std::uint8_t* const base = Buffer.get();
        std::uint8_t* const run = base + rowPos + lastRun;
        if (run[1] == code && run[0] < XLSMaxRunCells) {
            XLSCopy(base + Size, data.data(), size);
            ++run[0];
            Size += size;
        } else {
            base[Size] = 1;
            base[Size + 1] = code;
            XLSCopy(base + Size + 2, data.data(), size);
            XLSStore<std::uint32_t>(base + rowPos + 2, Size - rowPos);
            Size += size + 2;
        }
        XLSStore<std::uint16_t>(base + rowPos, static_cast<std::uint16_t>(col + 1));
        return true;
    }
    // Gives back the buffer's unused capacity.
    void Trim();
    // Makes room for a buffer of that many bytes.
    void Reserve(std::uint32_t capacity);

private:
    // AppendToTailRow for the row at rowPos, in every case.
    bool AppendToTailRowSlow(std::uint32_t rowPos, int col, std::uint8_t code, std::span<const std::uint8_t> data);
    // The count bytes at pos; "Cell store record out of bounds" when they
    // do not lie inside the used part of the buffer.
    const std::uint8_t* At(std::uint32_t pos, std::uint32_t count) const
    {
        if (std::uint64_t{pos} + count > Size)
            XLSCorrupt();
        return Buffer.get() + pos;
    }

    struct TFree {
        void operator()(std::uint8_t* p) const { std::free(p); }
    };
    // Makes room for count more bytes at the end; the used size grows by
    // count. Returns where they start.
    std::uint8_t* Grow(std::uint32_t count)
    {
        if (count > Capacity - Size)
            Expand(count);
        std::uint8_t* end = Buffer.get() + Size;
        Size += count;
        return end;
    }
    // Raises the capacity to hold count more bytes, by at least half.
    void Expand(std::uint32_t count);
    void Reallocate(std::uint32_t capacity);

    std::unique_ptr<std::uint8_t[], TFree> Buffer;
    std::uint32_t Size = 0;
    std::uint32_t Capacity = 0;
    std::int32_t TailRow = -1; // the row whose record ends the buffer
    std::array<std::int32_t, XLSRowsPerBlock> Offsets;
};

// A cursor over the runs of one row record.
class TXLSRunIterator {
public:
    TXLSRunIterator(const TXLSBlock& block, std::uint32_t rowPos);

    bool AtEnd() const { return FirstCol >= ColCount; }
    void Next()
    {
        FirstCol += Cols;
        Pos += Size;
        if (!AtEnd())
            Decode();
    }
    // The position of the data of column col inside the current (non-gap) run.
    std::uint32_t DataPos(int col) const
    {
        if (Code & xcFormulaBit)
            return Pos + 2;
        return Pos + 2 + static_cast<std::uint32_t>(col - FirstCol) * XLSSlotSize(Code);
    }

    int ColCount = 0;    // the row's last cell column + 1
    int FirstCol = 0;    // first column of the current run
    int Cols = 0;        // columns the current run covers
    bool Gap = false;
    std::uint8_t Code = 0;
    std::uint32_t Pos = 0;  // the run's first byte
    std::uint32_t Size = 0; // the run's bytes, header included

private:
    // Reads the run at Pos; "Cell store record out of bounds" for a run
    // that is no run or does not fit the row.
    void Decode()
    {
        const std::uint8_t first = Block.U8(Pos);
        if (first > 128) {
            Cols = first - 128;
            Gap = true;
            Code = 0;
            Size = 1;
        } else {
            if (first == 0 || first == 128)
                XLSCorrupt();
            const std::uint8_t code = Block.U8(Pos + 1);
            const bool formula = XLSCellKindOf(code) >= ckFormulaNumber;
            if (formula && first != 1)
                XLSCorrupt();
            Cols = first;
            Gap = false;
            Code = code;
            Size = formula ? 4u + Block.U16(Pos + 2) : 2u + first * XLSSlotSize(code);
        }
        if (FirstCol + Cols > ColCount)
            XLSCorrupt();
    }

    const TXLSBlock& Block;
};

// A decoded copy of one row: per column the cell's code and data bytes (the
// slot of a fixed cell, length field and record of a formula cell), used to
// put a cell left of the row's end and to encode the row afresh.
class TXLSRowRebuild {
public:
    void Decode(const TXLSBlock& block, std::uint32_t rowPos);
    void Put(int col, std::uint8_t code, std::span<const std::uint8_t> data);
    int ColCount() const { return static_cast<int>(Cells.size()); }
    // The runs of the row: gaps, fixed runs of equal codes up to 127 cells,
    // each formula cell a run of its own. LastRun is the offset of the last
    // run's header within the result.
    std::vector<std::uint8_t> Encode(std::uint32_t& lastRun) const;

private:
    struct TCell {
        std::uint8_t Code = 0; // 0 = no cell
        std::uint32_t Start = 0;
        std::uint32_t Size = 0;
    };
    std::vector<TCell> Cells;
    std::vector<std::uint8_t> Scratch;
};

// Puts one cell into a row of a block: appends at the row's end when the cell
// lies right of the last cell, else re-encodes the row. data is the slot of a
// fixed code, or the length field and record of a formula code.
class TXLSRowEditor {
public:
    void PlaceCell(TXLSBlock& block, int rowInBlock, int col, std::uint8_t code,
                   std::span<const std::uint8_t> data);

private:
    TXLSRowRebuild Rebuild;
};

// Bytes of gap runs for n empty columns: one per started group of 127.
void XLSAppendGap(std::vector<std::uint8_t>& out, int n);
