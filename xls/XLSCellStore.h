// The cell store of one worksheet.
//
// Readers put cells in with the Store operations (positions zero-based,
// columns 0..16383, rows 0..1048575; a format index of 0 means no format);
// FindCell and the getters take them out again. Each cell takes the bytes its
// value needs: numbers in the smallest exact form (a number typed as a date
// in all eight bytes, under a code of its own), strings as an index into
// the workbook's shared string table (texts typed as dates under codes of
// their own), formulas as one record holding the last result, what the file
// says about it, and the formula. Cells added in file order (rows and,
// within a row, columns ascending) append at the row's end; a cell left of a
// row's end re-encodes that row. Binary writers put the row records of a
// group of rows ahead of the group's cells: the attributes of a row without
// cells in the block being written wait beside the block, and the row's
// first cell opens its record at the block's end, so that its cells append
// there too. The store computes nothing.
#pragma once

#include "xls/XLSCellMemory.h"
#include "xls/XLSSharedStrings.h"

#include <array>
#include <bit>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Internal error codes of error cells and error results.
enum : std::uint8_t {
    xeUnknown = 0, // "_ERROR_ERROR_"
    xeNull = 1,
    xeDiv0 = 2,
    xeValue = 3,
    xeRef = 4,
    xeName = 5,
    xeNum = 6,
    xeNA = 7,
    xeGettingData = 8,
};
constexpr int XLSErrorCount = 9;

// The error's text ("#DIV/0!" for xeDiv0); "_ERROR_ERROR_" for an unknown code.
const std::u16string& XLSErrorText(std::uint8_t code);
// The code of an error text (exact, case-sensitive), 0 when none matches.
std::uint8_t XLSErrorCodeOfText(std::u16string_view text);
// The code of a BIFF error byte (0x07 -> xeDiv0), 0 for an unknown byte.
std::uint8_t XLSErrorCodeOfBiff(std::uint8_t biff);

// The staging record through which a formula cell is stored and decoded.
class TXLSFormulaHelper {
public:
    enum TForm : std::uint8_t {
        ffNormal = 0,
        ffArray = 1,       // anchor cell of an array formula
        ffTable = 2,       // data-table formula
        ffArrayMember = 3, // cell inside an array formula's area
        ffTableMember = 5, // cell inside a data table's area
    };
    struct TCellPos {
        std::uint16_t Col = 0;
        std::uint32_t Row = 0;
        bool operator==(const TCellPos&) const = default;
    };
    struct TArea {
        std::uint16_t Col1 = 0;
        std::uint32_t Row1 = 0;
        std::uint16_t Col2 = 0;
        std::uint32_t Row2 = 0;
        bool operator==(const TArea&) const = default;
    };
    struct TTable {
        std::uint8_t Options = 0;
        std::uint16_t Col1 = 0;
        std::uint32_t Row1 = 0;
        std::uint16_t Col2 = 0;
        std::uint32_t Row2 = 0;
        bool operator==(const TTable&) const = default;
    };

    // Back to the empty state: position -1, no formula, no result, form 0,
    // no area and no table block. The texts and the compiled bytes are
    // cleared, not freed: readers reset one record per formula cell, and
    // keeping their capacity saves an allocation for each.
    void Reset()
    {
        Col = Row = -1;
        Format = 0;
        Form = ffNormal;
        Anchor = {};
        Area.reset();
        Table.reset();
        Text.clear();
        Compiled.clear();
        IsCompiled = false;
        ResultKind = ckNone;
        ResultNumber = 0;
        ResultText.clear();
        ResultByte = 0;
        ResultNotes = 0;
    }

    void SetText(std::u16string text);                    // formula text
    void SetCompiled(std::span<const std::uint8_t> bytes); // compiled formula, copied
    void SetResultNumber(double value);
    void SetResultText(std::u16string text);
    void SetResultBoolean(bool value);
    // "Invalid error value" for code 0 or above 8, or a text not in the table.
    void SetResultError(std::uint8_t code);
    void SetResultError(std::u16string_view text);

    int Col = -1;
    int Row = -1;
    std::uint16_t Format = 0;
    TForm Form = ffNormal;
    // Forms 3 and 5: the anchor cell of the array or data table.
    TCellPos Anchor;
    // The area block (an array formula's range) and the table block (a data
    // table's options and input cells, also the formula field of form 2).
    std::optional<TArea> Area;
    std::optional<TTable> Table;

    // Formula contents of forms 0 and 1: text, or compiled bytes.
    std::u16string Text;
    std::vector<std::uint8_t> Compiled;
    bool IsCompiled = false;

    // Result: ckNone, ckFormulaNumber, ckFormulaString, ckFormulaBoolean or
    // ckFormulaError, with its value.
    TXLSCellKind ResultKind = ckNone;
    double ResultNumber = 0;
    std::u16string ResultText;
    std::uint8_t ResultByte = 0; // boolean (1 = true) or internal error code

    // What the file says about the result beyond its value, stored with it.
    enum TResultNote : std::uint8_t {
        rnDate = 8,     // typed as a date: a serial number, or a text that is no date
        rnBlank = 16,   // the binary format's "empty text" result, a package's 0
        rnMissing = 32, // none at all: the result stored stands in for it
    };
    std::uint8_t ResultNotes = 0; // TResultNote bits
};

// The columns and rows that hold cells; -1 when the sheet has none.
struct TXLSUsedRange {
    int LastCol = -1;
    int LastRow = -1;
    bool operator==(const TXLSUsedRange&) const = default;
};

class TXLSCellStore {
public:
    explicit TXLSCellStore(TXLSSharedStrings& strings);

    // Every Store operation raises "Cell position out of range" for a
    // position outside the sheet. A second cell at a position replaces the
    // first.
    void StoreBlank(int col, int row, std::uint16_t format);
    // Stores true for any non-zero value.
    void StoreBoolean(int col, int row, int value, std::uint16_t format = 0);
    void StoreError(int col, int row, std::uint8_t errorCode, std::uint16_t format = 0);
    void StoreNumber(int col, int row, double value, std::uint16_t format = 0);
    // Adds the text to the shared string table (reusing an equal entry) and
    // stores a reference to it.
    void StoreText(int col, int row, std::u16string_view text, std::uint16_t format = 0);
    // Adds one reference to the entry: "Index out of range" for an index
    // outside the table, "SST String is Nil" for a released entry.
    void StoreSharedString(int col, int row, int index, std::uint16_t format = 0);
    // A text that the file typed as a date: read as a text, known as a date.
    void StoreDateText(int col, int row, std::u16string_view text, std::uint16_t format = 0);
    // A date's serial number: read as a number (all its eight bytes kept),
    // known as a date whatever its format.
    void StoreDateNumber(int col, int row, double serial, std::uint16_t format = 0);
    // "Invalid formula cell type" when the staging record has no result. A
    // record is at most 65535 bytes: a formula that does not fit with its
    // result is stored without its formula, and a result text that alone
    // does not fit is shortened.
    void StoreFormula(const TXLSFormulaHelper& formula);
    // Overwrites the row's attributes; creates an empty row record when the
    // row has none.
    void SetRowAttributes(int row, const TXLSRowAttributes& attributes);
    std::optional<TXLSRowAttributes> GetRowAttributes(int row) const;

    // No cell for a position outside the sheet, a row without record, a gap
    // or a column right of the row's last cell.
    std::optional<TXLSCellRef> FindCell(int col, int row) const;
    TXLSCellKind CellKind(const TXLSCellRef& ref) const { return XLSCellKindOf(ref.Code); }
    std::uint16_t GetFormat(const TXLSCellRef& ref) const;
    // The constants; a reference of another code gives false, 0 or "".
    bool GetBoolean(const TXLSCellRef& ref) const;
    std::uint8_t GetError(const TXLSCellRef& ref) const;
    double GetNumber(const TXLSCellRef& ref) const
    {
        const TXLSBlock& block = RefBlock(ref);
        const std::uint8_t code = FixedCode(ref);
        if (XLSCodes::BaseKind(code) != ckNumber)
            return 0;
        return XLSSlotNumber(code, block.Bytes(ValuePos(ref), static_cast<std::uint32_t>(XLSCodes::ValueBytes[code])));
    }
    std::u16string GetText(const TXLSCellRef& ref) const;
    // Whether a string or number cell holds a value the file typed as a date.
    bool IsTypedDate(const TXLSCellRef& ref) const
    {
        const std::uint8_t code = FixedCode(ref);
        return code == xcDateString16 || code == xcDateString32 || code == xcDateNumber;
    }
    // The shared string index of a string cell, -1 for other codes.
    int GetStringIndex(const TXLSCellRef& ref) const;
    // The last results of formulas; a reference of another code gives false, 0 or "".
    double GetFormulaNumber(const TXLSCellRef& ref) const;
    std::u16string GetFormulaText(const TXLSCellRef& ref) const;
    bool GetFormulaBoolean(const TXLSCellRef& ref) const;
    std::uint8_t GetFormulaError(const TXLSCellRef& ref) const;
    // The TResultNote bits of a formula's result; 0 for other codes.
    std::uint8_t GetFormulaNotes(const TXLSCellRef& ref) const;
    // The whole formula record; false for a reference that is no formula.
    bool GetFormula(const TXLSCellRef& ref, TXLSFormulaHelper& formula) const;

    // Walks the stored rows from startRow on, ascending; false when there is
    // none. NextCell yields the row's cells, columns ascending. Any change
    // to the store ends a walk.
    bool BeginIteration(int startRow);
    bool NextRow();
    int IterationRow() const { return CurRow; }
    bool NextCell(int& col, TXLSCellRef& ref)
    {
        for (; RowRuns && !RowRuns->AtEnd(); RowRuns->Next()) {
            const int next = ColCursor + 1 > RowRuns->FirstCol ? ColCursor + 1 : RowRuns->FirstCol;
            if (RowRuns->Gap || next >= RowRuns->FirstCol + RowRuns->Cols)
                continue;
            col = ColCursor = next;
            ref = TXLSCellRef{RowRuns->Code, static_cast<std::uint32_t>(CurRow / XLSRowsPerBlock),
                              RowRuns->DataPos(next)};
            return true;
        }
        return false;
    }

    // Calls visit(int row, const TXLSCellRun& run) for every run of stored
    // cells (gaps left out), rows ascending and within a row columns
    // ascending, in one pass over each row's runs and without the walk's
    // state. The store must not change meanwhile.
    template <class TVisit>
    void ForEachRun(TVisit&& visit) const
    {
        for (std::uint32_t b = 0; b < Blocks.size(); ++b) {
            const TXLSBlock& block = Blocks[b];
            if (!block.HasBuffer())
                continue;
            for (int r = 0; r < XLSRowsPerBlock; ++r) {
                const std::int32_t offset = block.RowOffset(r);
                if (offset < 0)
                    continue;
                const int row = static_cast<int>(b) * XLSRowsPerBlock + r;
                for (TXLSRunIterator runs(block, static_cast<std::uint32_t>(offset)); !runs.AtEnd(); runs.Next())
                    if (!runs.Gap)
                        visit(row, TXLSCellRun{runs.Code, b, runs.DataPos(runs.FirstCol), runs.FirstCol, runs.Cols});
            }
        }
    }

    // Calls visit(int col, int row, const TXLSCellRef& ref) for every stored
    // cell in the order of ForEachRun.
    template <class TVisit>
    void ForEachCellRef(TVisit&& visit) const
    {
        ForEachRun([&visit](int row, const TXLSCellRun& run) {
            for (int i = 0; i < run.Cols; ++i)
                visit(run.FirstCol + i, row, run.Ref(i));
        });
    }

    // Calls visit(double value) for each cell of a run of numbers, columns
    // ascending: the values GetNumber gives, with one bounds check for the
    // whole run. Nothing for a run of another kind.
    template <class TVisit>
    void ForEachNumber(const TXLSCellRun& run, TVisit&& visit) const
    {
        if (XLSCellKindOf(run.Code) != ckNumber)
            return;
        const std::uint32_t slot = XLSSlotSize(run.Code);
        const std::uint8_t* p = RefBlock(run.Ref(0)).Bytes(run.Pos, slot * static_cast<std::uint32_t>(run.Cols)) +
                                ((run.Code & xcFormatBit) ? 2 : 0);
        const std::uint8_t* const end = p + slot * static_cast<std::uint32_t>(run.Cols);
        const auto base = static_cast<std::uint8_t>(run.Code & ~xcFormatBit);
        for (; p < end; p += slot)
            visit(XLSSlotNumber(base, p));
    }

    TXLSUsedRange UsedRange() const;
    // Drops all rows and blocks.
    void Clear();

private:
    void CheckPosition(int col, int row) const
    {
        if (col < 0 || col > XLSMaxCol || row < 0 || row > XLSMaxRow)
            OutOfRange();
    }
    [[noreturn]] static void OutOfRange();
    TXLSBlock& BlockFor(int row);
    // Appends at the end of the block's last row when it can, else hands
    // the cell to the row editor. The position has been checked.
    void PlaceCell(int col, int row, std::uint8_t code, std::span<const std::uint8_t> data)
    {
        RowRuns.reset(); // a change ends any walk over the cells
        const auto blockNo = static_cast<unsigned>(row) / XLSRowsPerBlock;
        TXLSBlock& block = blockNo == WriteBlock ? Blocks[blockNo] : BlockFor(row);
        const int rowInBlock = static_cast<int>(static_cast<unsigned>(row) % XLSRowsPerBlock);
        if (block.AppendToTailRow(rowInBlock, col, code, data))
            return;
        if (PendingRows.test(static_cast<std::size_t>(rowInBlock)))
            OpenPendingRow(block, rowInBlock);
        Editor.PlaceCell(block, rowInBlock, col, code, data);
    }
    // Opens the record of a row whose attributes wait, at the block's end.
    void OpenPendingRow(TXLSBlock& block, int rowInBlock);
    // Opens the records of all rows whose attributes wait.
    void FlushPendingRows();
    // valueBytes low bytes of value after the format index, if any.
    void PlaceFixed(int col, int row, std::uint8_t baseCode, std::uint16_t format, std::uint64_t value,
                    std::size_t valueBytes);
    std::uint8_t FixedCode(const TXLSCellRef& ref) const
    {
        return (ref.Code & xcFormulaBit) ? 0 : static_cast<std::uint8_t>(ref.Code & ~xcFormatBit);
    }
    std::uint32_t ValuePos(const TXLSCellRef& ref) const { return ref.Pos + ((ref.Code & xcFormatBit) ? 2 : 0); }
    // Places a reference to a string already counted in the table.
    void PlaceString(int col, int row, int index, std::uint16_t format, bool date);
    std::optional<std::uint32_t> ResultPos(const TXLSCellRef& ref, std::uint8_t formulaCode) const;
    const TXLSBlock& RefBlock(const TXLSCellRef& ref) const
    {
        if (ref.Block >= Blocks.size())
            XLSCorrupt();
        return Blocks[ref.Block];
    }

    TXLSSharedStrings& Strings;
    std::vector<TXLSBlock> Blocks;
    std::size_t WriteBlock = 0; // the block that received the last cell
    // Rows of the write block with attributes but no record yet.
    std::bitset<XLSRowsPerBlock> PendingRows;
    std::array<TXLSRowAttributes, XLSRowsPerBlock> PendingAttributes;
    TXLSRowEditor Editor;
    std::vector<std::uint8_t> RecordBytes; // the formula record being stored, kept for its capacity

    // Iteration state.
    int CurRow = -1;
    int LastRow = -1;
    int ColCursor = -1;
    std::optional<TXLSRunIterator> RowRuns;
};
