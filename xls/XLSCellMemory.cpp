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
            XLSCorrupt();
        return TRunInfo{first - 128, true, 0, 1};
    }
    if (first == 0)
        XLSCorrupt();
    const std::uint8_t code = block.U8(pos + 1);
    if (XLSCellKindOf(code) >= ckFormulaNumber) {
        if (first != 1)
            XLSCorrupt();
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

void XLSCorrupt()
{
    throw EXLSError("Cell store record out of bounds");
}

void XLSInvalidCode()
{
    throw EXLSError("Invalid XLate code");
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

void TXLSBlock::Read(std::uint32_t pos, std::span<std::uint8_t> out) const
{
    if (out.size() > std::numeric_limits<std::uint32_t>::max())
        XLSCorrupt();
    std::copy_n(At(pos, static_cast<std::uint32_t>(out.size())), out.size(), out.begin());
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
        XLSCorrupt();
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

void TXLSBlock::Expand(std::uint32_t count)
{
    constexpr std::uint32_t limit = std::numeric_limits<std::int32_t>::max();
    if (count > limit - Size)
        throw EXLSError("Cell store block too large");
    Reallocate(std::max({Size + count, std::min(limit, Capacity + Capacity / 2), std::uint32_t{256}}));
}

bool TXLSBlock::AppendToTailRowSlow(std::uint32_t rowPos, int col, std::uint8_t code,
                                    std::span<const std::uint8_t> data)
{
    const std::uint8_t* row = At(rowPos, XLSRowHeaderSize);
    const int count = XLSLoad<std::uint16_t>(row);
    if (col < count)
        return false;
    const auto size = static_cast<std::uint32_t>(data.size());
    const std::uint32_t lastRun = XLSLoad<std::uint32_t>(row + 2);

    bool newRun = col > count || count == 0 || (code & xcFormulaBit);
    if (!newRun) {
        const std::uint8_t* run = At(rowPos + lastRun, 2);
        newRun = run[1] != code || run[0] >= XLSMaxRunCells;
    }
    if (!newRun) {
        // One more slot in the last run.
        XLSCopy(Grow(size), data.data(), size);
        ++Buffer[rowPos + lastRun];
    } else {
        // Gap bytes for the empty columns, then a new run of one cell.
        int gap = col - count;
        const auto gapBytes = gap > 0 ? static_cast<std::uint32_t>((gap + XLSMaxRunCells - 1) / XLSMaxRunCells) : 0;
        const std::uint32_t runAt = Size - rowPos + gapBytes;
        std::uint8_t* out = Grow(gapBytes + 2 + size);
        for (; gap > 0; gap -= XLSMaxRunCells)
            *out++ = static_cast<std::uint8_t>(128 + std::min(gap, XLSMaxRunCells));
        out[0] = 1;
        out[1] = code;
        XLSCopy(out + 2, data.data(), size);
        XLSStore<std::uint32_t>(Buffer.get() + rowPos + 2, runAt);
    }
    XLSStore<std::uint16_t>(Buffer.get() + rowPos, static_cast<std::uint16_t>(col + 1));
    return true;
}

void TXLSBlock::Reserve(std::uint32_t capacity)
{
    if (capacity > Capacity && capacity <= static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()))
        Reallocate(capacity);
}

void TXLSBlock::Trim()
{
    if (Size > 0 && Size < Capacity)
        Reallocate(Size);
}

std::uint32_t TXLSBlock::CreateRow(int rowInBlock, const TXLSRowAttributes& attributes)
{
    const std::uint32_t rowPos = Used();
    std::uint8_t* header = Grow(XLSRowHeaderSize);
    XLSStore<std::uint16_t>(header, 0);
    XLSStore<std::uint32_t>(header + 2, XLSRowHeaderSize);
    Offsets.at(static_cast<std::size_t>(rowInBlock)) = static_cast<std::int32_t>(rowPos);
    TailRow = rowInBlock;
    SetAttributes(rowPos, attributes);
    return rowPos;
}

TXLSRowAttributes TXLSBlock::Attributes(std::uint32_t rowPos) const
{
    return TXLSRowAttributes{U8(rowPos + 6), U16(rowPos + 7), U8(rowPos + 9), U16(rowPos + 10)};
}

void TXLSBlock::SetAttributes(std::uint32_t rowPos, const TXLSRowAttributes& attributes)
{
    At(rowPos + 6, 6);
    std::uint8_t* p = Buffer.get() + rowPos + 6;
    p[0] = attributes.Options;
    XLSStore(p + 1, attributes.Format);
    p[3] = attributes.OutlineLevel;
    XLSStore(p + 4, attributes.Height);
}

std::uint32_t TXLSBlock::RowSize(std::uint32_t rowPos) const
{
    if (U16(rowPos) == 0)
        return XLSRowHeaderSize;
    const std::uint32_t lastRun = U32(rowPos + 2);
    const TRunInfo run = DecodeRun(*this, rowPos + lastRun);
    if (run.Gap)
        XLSCorrupt();
    return lastRun + run.Size;
}

void TXLSBlock::Splice(std::uint32_t rowPos, std::uint32_t pos, std::uint32_t removeCount,
                       std::span<const std::uint8_t> data)
{
    if (pos < rowPos || pos > Size || removeCount > Size - pos)
        XLSCorrupt();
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

// ---- TXLSRunIterator

TXLSRunIterator::TXLSRunIterator(const TXLSBlock& block, std::uint32_t rowPos)
    : ColCount(block.U16(rowPos)), Pos(rowPos + XLSRowHeaderSize), Block(block)
{
    if (!AtEnd())
        Decode();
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
