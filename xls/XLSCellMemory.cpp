// Row records inside block buffers: reading runs, appending a cell at a row's
// end, and decoding and re-encoding a row when a cell lands left of its end.
// A row's growth moves the records after it and the block's offsets follow
// them (Splice); the tail row grows in place (AppendToTailRow).
#include "xls/XLSCellMemory.h"

#include "xls/XLSSharedStrings.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace {

// Value bytes of the fixed storage codes (without the format bit); -1 for a
// code that is no fixed storage code.
constexpr std::array<int, 32> ValueBytes = [] {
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
    case xcDouble: return ckNumber;
    case xcString16:
    case xcString32: return ckString;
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

constexpr TCodeTables CodeTables = [] {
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

[[noreturn]] void Corrupt()
{
    throw EXLSError("Cell store record out of bounds");
}

struct TRunInfo {
    int Cols = 0;
    bool Gap = false;
    std::uint8_t Code = 0;
    std::uint32_t Size = 0;
};

TRunInfo DecodeRun(const TXLSBlock& block, std::uint32_t pos)
{
    const std::uint8_t first = block.U8(pos);
    if (first >= 128) {
        if (first == 128)
            Corrupt();
        return TRunInfo{first - 128, true, 0, 1};
    }
    if (first == 0)
        Corrupt();
    const std::uint8_t code = block.U8(pos + 1);
    if (XLSCellKindOf(code) >= ckFormulaNumber) {
        if (first != 1)
            Corrupt();
        return TRunInfo{1, false, code, 4u + block.U16(pos + 2)};
    }
    return TRunInfo{first, false, code, 2u + first * XLSSlotSize(code)};
}

void PutBytes(std::vector<std::uint8_t>& out, std::uint8_t a, std::uint8_t b)
{
    out.push_back(a);
    out.push_back(b);
}

} // namespace

std::uint32_t XLSSlotSize(std::uint8_t code)
{
    return CodeTables.SlotSize[code];
}

TXLSCellKind XLSCellKindOf(std::uint8_t code)
{
    const TXLSCellKind kind = CodeTables.Kind[code];
    if (kind == ckNone)
        throw EXLSError("Invalid XLate code");
    return kind;
}

void XLSAppendGap(std::vector<std::uint8_t>& out, int n)
{
    while (n > 0) {
        const int part = std::min(n, XLSMaxRunCells);
        out.push_back(static_cast<std::uint8_t>(128 + part));
        n -= part;
    }
}

// ---- TXLSBlock

std::uint8_t TXLSBlock::U8(std::uint32_t pos) const
{
    if (pos >= Size)
        Corrupt();
    return Buffer[pos];
}

std::uint16_t TXLSBlock::U16(std::uint32_t pos) const
{
    std::array<std::uint8_t, 2> b;
    Read(pos, b);
    return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
}

std::uint32_t TXLSBlock::U32(std::uint32_t pos) const
{
    std::array<std::uint8_t, 4> b;
    Read(pos, b);
    return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
}

void TXLSBlock::Read(std::uint32_t pos, std::span<std::uint8_t> out) const
{
    if (pos > Size || out.size() > Size - pos)
        Corrupt();
    std::copy_n(Buffer.get() + pos, out.size(), out.begin());
}

void TXLSBlock::PutU16(std::uint32_t pos, std::uint16_t value)
{
    const std::array<std::uint8_t, 2> b{static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)};
    Write(pos, b);
}

void TXLSBlock::PutU32(std::uint32_t pos, std::uint32_t value)
{
    const std::array<std::uint8_t, 4> b{static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                                        static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
    Write(pos, b);
}

void TXLSBlock::Write(std::uint32_t pos, std::span<const std::uint8_t> data)
{
    if (pos > Size || data.size() > Size - pos)
        Corrupt();
    std::copy(data.begin(), data.end(), Buffer.get() + pos);
}

void TXLSBlock::Reallocate(std::uint32_t capacity)
{
    void* grown = std::realloc(Buffer.get(), capacity);
    if (!grown)
        throw std::bad_alloc();
    static_cast<void>(Buffer.release());
    Buffer.reset(static_cast<std::uint8_t*>(grown));
    Capacity = capacity;
}

std::uint8_t* TXLSBlock::Grow(std::uint32_t count)
{
    constexpr std::uint32_t limit = std::numeric_limits<std::int32_t>::max();
    if (count > limit - Size)
        throw EXLSError("Cell store block too large");
    const std::uint32_t needed = Size + count;
    if (needed > Capacity)
        Reallocate(std::max({needed, std::min(limit, Capacity + Capacity / 2), std::uint32_t{256}}));
    std::uint8_t* end = Buffer.get() + Size;
    Size = needed;
    return end;
}

void TXLSBlock::Trim()
{
    if (Size > 0 && Size < Capacity)
        Reallocate(Size);
}

std::uint32_t TXLSBlock::CreateRow(int rowInBlock, const TXLSRowAttributes& attributes)
{
    const std::uint32_t rowPos = Used();
    Offsets.at(static_cast<std::size_t>(rowInBlock)) = static_cast<std::int32_t>(rowPos);
    TailRow = rowInBlock;
    const std::array<std::uint8_t, XLSRowHeaderSize> empty{0, 0, XLSRowHeaderSize, 0, 0, 0};
    Splice(rowPos, rowPos, 0, empty);
    SetAttributes(rowPos, attributes);
    return rowPos;
}

TXLSRowAttributes TXLSBlock::Attributes(std::uint32_t rowPos) const
{
    return TXLSRowAttributes{U8(rowPos + 6), U16(rowPos + 7), U8(rowPos + 9), U16(rowPos + 10)};
}

void TXLSBlock::SetAttributes(std::uint32_t rowPos, const TXLSRowAttributes& attributes)
{
    const std::array<std::uint8_t, 1> options{attributes.Options};
    Write(rowPos + 6, options);
    PutU16(rowPos + 7, attributes.Format);
    const std::array<std::uint8_t, 1> level{attributes.OutlineLevel};
    Write(rowPos + 9, level);
    PutU16(rowPos + 10, attributes.Height);
}

std::uint32_t TXLSBlock::RowSize(std::uint32_t rowPos) const
{
    if (U16(rowPos) == 0)
        return XLSRowHeaderSize;
    const std::uint32_t lastRun = U32(rowPos + 2);
    const TRunInfo run = DecodeRun(*this, rowPos + lastRun);
    if (run.Gap)
        Corrupt();
    return lastRun + run.Size;
}

void TXLSBlock::Splice(std::uint32_t rowPos, std::uint32_t pos, std::uint32_t removeCount,
                       std::span<const std::uint8_t> data)
{
    if (pos < rowPos || pos > Size || removeCount > Size - pos)
        Corrupt();
    const std::int64_t delta = static_cast<std::int64_t>(data.size()) - removeCount;
    if (static_cast<std::int64_t>(Size) + delta > std::numeric_limits<std::int32_t>::max())
        throw EXLSError("Cell store block too large");

    // Rows that start after this one lie behind pos; at the buffer's end
    // (the usual case when cells arrive in file order) there are none.
    const std::uint32_t tail = Size - pos - removeCount;
    if (delta > 0)
        Grow(static_cast<std::uint32_t>(delta));
    else
        Size = static_cast<std::uint32_t>(Size + delta);
    std::uint8_t* at = Buffer.get() + pos;
    if (tail > 0 && delta != 0)
        std::memmove(at + data.size(), at + removeCount, tail);
    if (!data.empty())
        std::memcpy(at, data.data(), data.size());

    if (tail > 0 && delta != 0)
        for (std::int32_t& offset : Offsets)
            if (offset > static_cast<std::int64_t>(rowPos))
                offset = static_cast<std::int32_t>(offset + delta);
}

bool TXLSBlock::AppendToTailRow(int rowInBlock, int col, std::uint8_t code, std::span<const std::uint8_t> data)
{
    if (rowInBlock != TailRow)
        return false;
    const auto rowPos = static_cast<std::uint32_t>(Offsets[static_cast<std::size_t>(rowInBlock)]);
    const int count = U16(rowPos);
    if (col < count)
        return false;
    const auto size = static_cast<std::uint32_t>(data.size());

    if (col == count && count > 0 && !(code & xcFormulaBit)) {
        const std::uint32_t runPos = rowPos + U32(rowPos + 2);
        const std::uint8_t runCount = U8(runPos);
        if (U8(runPos + 1) == code && runCount < XLSMaxRunCells) {
            // One more slot in the last run.
            std::memcpy(Grow(size), data.data(), size);
            Buffer[runPos] = static_cast<std::uint8_t>(runCount + 1);
            Buffer[rowPos] = static_cast<std::uint8_t>(col + 1);
            Buffer[rowPos + 1] = static_cast<std::uint8_t>((col + 1) >> 8);
            return true;
        }
    }

    // Gap bytes for the empty columns, then a new run of one cell.
    const int empty = col - count;
    const auto gapBytes = static_cast<std::uint32_t>((empty + XLSMaxRunCells - 1) / XLSMaxRunCells);
    const std::uint32_t newRun = Size - rowPos + gapBytes;
    std::uint8_t* out = Grow(gapBytes + 2 + size);
    for (int left = empty; left > 0; left -= XLSMaxRunCells)
        *out++ = static_cast<std::uint8_t>(128 + std::min(left, XLSMaxRunCells));
    *out++ = 1;
    *out++ = code;
    std::memcpy(out, data.data(), size);
    PutU16(rowPos, static_cast<std::uint16_t>(col + 1));
    PutU32(rowPos + 2, newRun);
    return true;
}

// ---- TXLSRunIterator

TXLSRunIterator::TXLSRunIterator(const TXLSBlock& block, std::uint32_t rowPos)
    : ColCount(block.U16(rowPos)), Pos(rowPos + XLSRowHeaderSize), Block(block)
{
    if (!AtEnd())
        Decode();
}

void TXLSRunIterator::Next()
{
    FirstCol += Cols;
    Pos += Size;
    if (!AtEnd())
        Decode();
}

void TXLSRunIterator::Decode()
{
    const TRunInfo run = DecodeRun(Block, Pos);
    if (FirstCol + run.Cols > ColCount)
        Corrupt();
    Cols = run.Cols;
    Gap = run.Gap;
    Code = run.Code;
    Size = run.Size;
}

std::uint32_t TXLSRunIterator::DataPos(int col) const
{
    if (Code & xcFormulaBit)
        return Pos + 2;
    return Pos + 2 + static_cast<std::uint32_t>(col - FirstCol) * XLSSlotSize(Code);
}

// ---- TXLSRowRebuild

void TXLSRowRebuild::Decode(const TXLSBlock& block, std::uint32_t rowPos)
{
    TXLSRunIterator runs(block, rowPos);
    Cells.assign(static_cast<std::size_t>(runs.ColCount), TCell{});
    Scratch.clear();
    for (; !runs.AtEnd(); runs.Next()) {
        if (runs.Gap)
            continue;
        const std::uint32_t size = (runs.Code & xcFormulaBit) ? runs.Size - 2 : XLSSlotSize(runs.Code);
        for (int col = runs.FirstCol; col < runs.FirstCol + runs.Cols; ++col) {
            const auto start = static_cast<std::uint32_t>(Scratch.size());
            Scratch.resize(start + size);
            block.Read(runs.DataPos(col), std::span(Scratch).subspan(start));
            Cells[static_cast<std::size_t>(col)] = TCell{runs.Code, start, size};
        }
    }
}

void TXLSRowRebuild::Put(int col, std::uint8_t code, std::span<const std::uint8_t> data)
{
    if (static_cast<std::size_t>(col) >= Cells.size())
        Cells.resize(static_cast<std::size_t>(col) + 1);
    const auto start = static_cast<std::uint32_t>(Scratch.size());
    Scratch.insert(Scratch.end(), data.begin(), data.end());
    Cells[static_cast<std::size_t>(col)] = TCell{code, start, static_cast<std::uint32_t>(data.size())};
}

std::vector<std::uint8_t> TXLSRowRebuild::Encode(std::uint32_t& lastRun) const
{
    std::vector<std::uint8_t> out;
    lastRun = 0;
    int gap = 0;
    std::size_t col = 0;
    while (col < Cells.size()) {
        const TCell& cell = Cells[col];
        if (cell.Code == 0) {
            ++gap;
            ++col;
            continue;
        }
        XLSAppendGap(out, gap);
        gap = 0;
        lastRun = static_cast<std::uint32_t>(out.size());
        std::size_t end = col + 1;
        if (!(cell.Code & xcFormulaBit))
            while (end < Cells.size() && end - col < XLSMaxRunCells && Cells[end].Code == cell.Code)
                ++end;
        PutBytes(out, static_cast<std::uint8_t>(end - col), cell.Code);
        for (; col < end; ++col) {
            const auto from = Scratch.begin() + Cells[col].Start;
            out.insert(out.end(), from, from + Cells[col].Size);
        }
    }
    return out;
}

// ---- TXLSRowEditor

void TXLSRowEditor::PlaceCell(TXLSBlock& block, int rowInBlock, int col, std::uint8_t code,
                              std::span<const std::uint8_t> data)
{
    const std::int32_t offset = block.RowOffset(rowInBlock);
    const std::uint32_t rowPos = offset >= 0 ? static_cast<std::uint32_t>(offset)
                                             : block.CreateRow(rowInBlock, TXLSRowAttributes{});
    if (block.AppendToTailRow(rowInBlock, col, code, data))
        return;
    const int count = block.U16(rowPos);
    const std::uint32_t rowSize = block.RowSize(rowPos);

    if (col < count) {
        Rebuild.Decode(block, rowPos);
        Rebuild.Put(col, code, data);
        std::uint32_t lastRun = 0;
        const std::vector<std::uint8_t> runs = Rebuild.Encode(lastRun);
        block.Splice(rowPos, rowPos + XLSRowHeaderSize, rowSize - XLSRowHeaderSize, runs);
        block.PutU32(rowPos + 2, XLSRowHeaderSize + lastRun);
        return;
    }

    const std::uint32_t lastRun = count > 0 ? block.U32(rowPos + 2) : 0;
    if (col == count && count > 0 && !(code & xcFormulaBit) && block.U8(rowPos + lastRun + 1) == code &&
        block.U8(rowPos + lastRun) < XLSMaxRunCells) {
        // Extend the last run by one slot.
        block.Splice(rowPos, rowPos + rowSize, 0, data);
        const std::array<std::uint8_t, 1> runCount{static_cast<std::uint8_t>(block.U8(rowPos + lastRun) + 1)};
        block.Write(rowPos + lastRun, runCount);
    } else {
        std::vector<std::uint8_t> bytes;
        XLSAppendGap(bytes, col - count);
        const auto newRun = static_cast<std::uint32_t>(rowSize + bytes.size());
        PutBytes(bytes, 1, code);
        bytes.insert(bytes.end(), data.begin(), data.end());
        block.Splice(rowPos, rowPos + rowSize, 0, bytes);
        block.PutU32(rowPos + 2, newRun);
    }
    block.PutU16(rowPos, static_cast<std::uint16_t>(col + 1));
}
