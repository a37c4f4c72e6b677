// Cell store: the row encoding (runs, gaps, re-encoding) checked on the raw
// block, the storage codes chosen for each kind of value, formula records,
// lookups that find nothing, iteration, and a randomised comparison of the
// store against a std::map of the cells put into it (values, kinds and row
// attributes) in the orders writers put them in.
#include "xls/XLSCellStore.h"
#include "xls/XLSSheetData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <tuple>

namespace {

struct TRun {
    int FirstCol;
    int Cols;
    bool Gap;
    std::uint8_t Code;
    bool operator==(const TRun&) const = default;
};

std::ostream& operator<<(std::ostream& os, const TRun& r)
{
    return os << "{" << r.FirstCol << "," << r.Cols << "," << (r.Gap ? "gap" : "code ") << int(r.Code) << "}";
}

std::vector<TRun> Runs(const TXLSBlock& block, int rowInBlock)
{
    std::vector<TRun> runs;
    for (TXLSRunIterator it(block, static_cast<std::uint32_t>(block.RowOffset(rowInBlock))); !it.AtEnd(); it.Next())
        runs.push_back({it.FirstCol, it.Cols, it.Gap, it.Code});
    return runs;
}

std::uint32_t RowSize(const TXLSBlock& block, int rowInBlock)
{
    return block.RowSize(static_cast<std::uint32_t>(block.RowOffset(rowInBlock)));
}

// Puts a one-byte integer cell (code 2) holding value into the block.
void PutByte(TXLSRowEditor& editor, TXLSBlock& block, int row, int col, std::uint8_t value)
{
    const std::array<std::uint8_t, 1> slot{value};
    editor.PlaceCell(block, row, col, xcInt8, slot);
}

std::uint8_t ByteAt(const TXLSBlock& block, int row, int col)
{
    for (TXLSRunIterator it(block, static_cast<std::uint32_t>(block.RowOffset(row))); !it.AtEnd(); it.Next())
        if (col < it.FirstCol + it.Cols) {
            EXPECT_FALSE(it.Gap) << "column " << col;
            return block.U8(it.DataPos(col));
        }
    ADD_FAILURE() << "column " << col << " right of the row's end";
    return 0;
}

constexpr std::uint32_t Header = XLSRowHeaderSize;

} // namespace

TEST(XlsRowEncoding, EqualCodesShareRunsOfAtMost127Cells)
{
    TXLSBlock block;
    TXLSRowEditor editor;
    for (int col = 0; col <= 200; ++col)
        PutByte(editor, block, 0, col, static_cast<std::uint8_t>(col));
    EXPECT_EQ(Runs(block, 0), (std::vector<TRun>{{0, 127, false, xcInt8}, {127, 74, false, xcInt8}}));
    EXPECT_EQ(RowSize(block, 0), Header + 2 + 127 + 2 + 74);

    // Encoding the row afresh splits it the same way.
    PutByte(editor, block, 0, 0, 0);
    EXPECT_EQ(Runs(block, 0), (std::vector<TRun>{{0, 127, false, xcInt8}, {127, 74, false, xcInt8}}));

    // Column 300 after 200: one gap byte for the 99 empty columns.
    PutByte(editor, block, 0, 300, 77);
    EXPECT_EQ(Runs(block, 0).at(2), (TRun{201, 99, true, 0}));
    EXPECT_EQ(RowSize(block, 0), Header + 2 + 127 + 2 + 74 + 1 + 3);
    for (int col : {0, 126, 127, 200})
        EXPECT_EQ(ByteAt(block, 0, col), col);
    EXPECT_EQ(ByteAt(block, 0, 300), 77);
}

TEST(XlsRowEncoding, GapsTakeOneBytePerStartedGroupOf127)
{
    const std::tuple<int, std::vector<TRun>> cases[] = {
        {1, {{0, 1, true, 0}, {1, 1, false, xcInt8}}},
        {127, {{0, 127, true, 0}, {127, 1, false, xcInt8}}},
        {128, {{0, 127, true, 0}, {127, 1, true, 0}, {128, 1, false, xcInt8}}},
        {254, {{0, 127, true, 0}, {127, 127, true, 0}, {254, 1, false, xcInt8}}},
    };
    for (const auto& [col, runs] : cases) {
        TXLSBlock block;
        TXLSRowEditor editor;
        PutByte(editor, block, 7, col, 1);
        EXPECT_EQ(Runs(block, 7), runs) << "first cell at column " << col;

        // The same row encoded afresh after a cell right of it and then one
        // left of that (which forces the re-encode) has the same leading gap.
        TXLSBlock rebuilt;
        PutByte(editor, rebuilt, 7, col + 5, 2);
        PutByte(editor, rebuilt, 7, col, 1);
        const std::vector<TRun> again = Runs(rebuilt, 7);
        EXPECT_EQ(std::vector<TRun>(again.begin(), again.begin() + static_cast<long>(runs.size())), runs);
    }

    TXLSBlock block;
    TXLSRowEditor editor;
    PutByte(editor, block, 255, XLSMaxCol, 9);
    EXPECT_EQ(RowSize(block, 255), Header + (XLSMaxCol + 126) / 127 + 3);
    EXPECT_EQ(ByteAt(block, 255, XLSMaxCol), 9);
}

TEST(XlsRowEncoding, CellLeftOfTheRowEndReencodesTheRow)
{
    TXLSBlock block;
    TXLSRowEditor editor;
    PutByte(editor, block, 3, 10, 10);
    PutByte(editor, block, 3, 5, 5);
    EXPECT_EQ(Runs(block, 3), (std::vector<TRun>{{0, 5, true, 0}, {5, 1, false, xcInt8}, {6, 4, true, 0}, {10, 1, false, xcInt8}}));
    EXPECT_EQ(RowSize(block, 3), Header + 1 + 3 + 1 + 3);
    EXPECT_EQ(ByteAt(block, 3, 5), 5);
    EXPECT_EQ(ByteAt(block, 3, 10), 10);

    // Filling the gap merges the three cells into one run.
    for (int col = 6; col < 10; ++col)
        PutByte(editor, block, 3, col, static_cast<std::uint8_t>(col));
    EXPECT_EQ(Runs(block, 3), (std::vector<TRun>{{0, 5, true, 0}, {5, 6, false, xcInt8}}));

    // Replacing a cell with another code splits the run; the last run
    // position still lets the row grow at its end.
    const std::array<std::uint8_t, 2> wide{0x34, 0x12};
    editor.PlaceCell(block, 3, 7, xcInt16, wide);
    EXPECT_EQ(Runs(block, 3), (std::vector<TRun>{{0, 5, true, 0}, {5, 2, false, xcInt8}, {7, 1, false, xcInt16}, {8, 3, false, xcInt8}}));
    PutByte(editor, block, 3, 11, 11);
    EXPECT_EQ(Runs(block, 3).back(), (TRun{8, 4, false, xcInt8}));
    EXPECT_EQ(block.U16(static_cast<std::uint32_t>(block.RowOffset(3))), 12);
}

TEST(XlsRowEncoding, GrowingARowMovesTheRowsStoredAfterIt)
{
    TXLSBlock block;
    TXLSRowEditor editor;
    // Rows are stored in the order they first appear: 200, 0, 100.
    for (int row : {200, 0, 100})
        PutByte(editor, block, row, 0, static_cast<std::uint8_t>(row));
    const std::int32_t before0 = block.RowOffset(0), before100 = block.RowOffset(100);
    EXPECT_LT(block.RowOffset(200), before0);

    PutByte(editor, block, 200, 1, 201);   // grows row 200 by one slot
    PutByte(editor, block, 200, 300, 202); // then by a gap and a run
    EXPECT_EQ(block.RowOffset(0), before0 + 1 + 3 + 3);
    EXPECT_EQ(block.RowOffset(100), before100 + 1 + 3 + 3);

    PutByte(editor, block, 0, 0, 99); // a replacement of the same size moves nothing
    EXPECT_EQ(block.RowOffset(100), before100 + 7);
    EXPECT_EQ(ByteAt(block, 200, 0), 200);
    EXPECT_EQ(ByteAt(block, 200, 300), 202);
    EXPECT_EQ(ByteAt(block, 0, 0), 99);
    EXPECT_EQ(ByteAt(block, 100, 0), 100);
    EXPECT_EQ(block.Used(), 3 * Header + (3 + 1 + 3 + 3) + 3 + 3);
}

TEST(XlsRowEncoding, AppendingAtTheBuffersEndWritesWhatTheGeneralPathWrites)
{
    // Row 5 grows at the buffer's end in one block (the in-place append) and
    // in front of row 9 in the other (a splice that moves row 9). Columns
    // ascend with gaps of up to 300, codes repeat long enough to fill runs of
    // 127, and formula cells come in between.
    std::mt19937 rng(7);
    const auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const std::uint8_t codes[] = {xcInt8, xcInt16 | xcFormatBit, xcDouble, xcBlank | xcFormatBit,
                                  xcFormulaNumber | xcFormulaBit};
    TXLSBlock tail, inner;
    TXLSRowEditor editor;
    PutByte(editor, inner, 5, 0, 0);
    PutByte(editor, inner, 9, 0, 9);
    PutByte(editor, tail, 5, 0, 0);
    int col = 0;
    for (int segment = 0; segment < 40; ++segment) {
        // A stretch of adjacent cells of one code, after a gap of 0 to 300.
        const std::uint8_t code = codes[pick(0, 4)];
        col += pick(0, 2) == 0 ? 0 : pick(1, 300);
        for (int n = pick(1, 300); n > 0 && col < XLSMaxCol; --n, ++col) {
            std::vector<std::uint8_t> data;
            if (code & xcFormulaBit)
                data = {9, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8}; // length 9, options, 8-byte result
            else
                data.resize(XLSSlotSize(code), static_cast<std::uint8_t>(col));
            editor.PlaceCell(tail, 5, col, code, data);
            editor.PlaceCell(inner, 5, col, code, data);
        }
    }
    const auto record = [](const TXLSBlock& block, int row) {
        const auto pos = static_cast<std::uint32_t>(block.RowOffset(row));
        std::vector<std::uint8_t> bytes(block.RowSize(pos));
        block.Read(pos, bytes);
        return bytes;
    };
    EXPECT_EQ(record(tail, 5), record(inner, 5));
    EXPECT_EQ(tail.Used(), record(tail, 5).size());
    EXPECT_EQ(ByteAt(inner, 9, 0), 9);
    EXPECT_EQ(static_cast<std::uint32_t>(inner.RowOffset(9)), record(inner, 5).size());
}

TEST(XlsRowEncoding, UnknownStorageCodeIsRejected)
{
    for (std::uint8_t code : {0, 7, 16, 24, 31, 20, 33, 2 | 128, 13 | 128})
        EXPECT_THROW(XLSCellKindOf(code), EXLSError) << int(code);
    try {
        XLSCellKindOf(7);
    } catch (const EXLSError& e) {
        EXPECT_STREQ(e.what(), "Invalid XLate code");
    }
    EXPECT_EQ(XLSCellKindOf(xcBlank | xcFormatBit), ckBlank);
    EXPECT_EQ(XLSCellKindOf(xcFormulaError | xcFormulaBit | xcFormatBit), ckFormulaError);
    EXPECT_EQ(XLSSlotSize(xcDouble | xcFormatBit), 10u);
}

// ---- The store

class XlsCellStore : public ::testing::Test {
protected:
    TXLSSharedStrings Strings;
    TXLSCellStore Store{Strings};

    TXLSCellRef Find(int col, int row)
    {
        const auto ref = Store.FindCell(col, row);
        EXPECT_TRUE(ref) << "no cell at " << col << "," << row;
        return ref.value_or(TXLSCellRef{});
    }
};

TEST_F(XlsCellStore, NumbersTakeTheSmallestExactForm)
{
    const std::tuple<double, std::uint8_t, double> cases[] = {
        {0, xcInt8, 0},
        {127, xcInt8, 127},
        {-128, xcInt8, -128},
        {128, xcInt16, 128},
        {-129, xcInt16, -129},
        {32767, xcInt16, 32767},
        {-32769, xcInt32, -32769},
        {2147483647, xcInt32, 2147483647},
        {-2147483646, xcInt32, -2147483646},
        {-2147483647, xcDouble, -2147483647},
        {2147483648.0, xcDouble, 2147483648.0},
        {1e20, xcDouble, 1e20},
        {1234.56, xcInt32Div100, 1234.56},
        {-0.5, xcInt32Div100, -0.5},
        {0.1234, xcInt32Div10000, 0.1234},
        {0.12345, xcDouble, 0.12345},
        {214748.3647, xcInt32Div10000, 214748.3647},
        {214748.3648, xcDouble, 214748.3648},
        // Within 1e-8 of a four-decimal value (after x 10000): that value.
        {1234.5600000000001, xcInt32Div100, 1234.56},
        {0.30000000000000004, xcInt32Div100, 0.3},
        {2.00000000000001, xcInt32, 2},
        {1e-13, xcInt32, 0},
        {std::numeric_limits<double>::infinity(), xcDouble, std::numeric_limits<double>::infinity()},
    };
    int col = 0;
    for (const auto& [value, code, back] : cases) {
        Store.StoreNumber(col, 0, value);
        Store.StoreNumber(col, 1, value, 42);
        const TXLSCellRef plain = Find(col, 0), formatted = Find(col, 1);
        EXPECT_EQ(plain.Code, code) << value;
        EXPECT_EQ(formatted.Code, code | xcFormatBit) << value;
        EXPECT_EQ(Store.GetNumber(plain), back) << value;
        EXPECT_EQ(Store.GetNumber(formatted), back) << value;
        EXPECT_EQ(Store.GetFormat(plain), 0);
        EXPECT_EQ(Store.GetFormat(formatted), 42);
        EXPECT_EQ(Store.CellKind(plain), ckNumber);
        ++col;
    }
    Store.StoreNumber(0, 2, std::nan(""));
    EXPECT_EQ(Find(0, 2).Code, xcDouble);
    EXPECT_TRUE(std::isnan(Store.GetNumber(Find(0, 2))));
}

TEST_F(XlsCellStore, ConstantsOfEveryKindAndTheGettersOfOtherCodes)
{
    for (int i = 0; i <= 65536; ++i)
        Strings.AppendString(i == 65536 ? u"last" : u"s");
    Store.StoreBlank(0, 0, 0);
    Store.StoreBlank(1, 0, 7);
    Store.StoreBoolean(2, 0, 2);
    Store.StoreBoolean(3, 0, 0, 5);
    Store.StoreError(4, 0, xeDiv0);
    Store.StoreSharedString(5, 0, 65535);
    Store.StoreSharedString(6, 0, 65536, 3);
    Store.StoreNumber(7, 0, 1.5);
    Store.StoreDateText(8, 0, u"s");       // entry 0, the first equal one
    Store.StoreDateText(9, 0, u"last", 4); // entry 65536
    Store.StoreDateNumber(10, 0, 45657, 6); // a whole number, kept in eight bytes all the same

    const std::tuple<int, std::uint8_t, TXLSCellKind, std::uint16_t> cells[] = {
        {0, xcBlank | xcFormatBit, ckBlank, 0},
        {1, xcBlank | xcFormatBit, ckBlank, 7},
        {2, xcBoolean, ckBoolean, 0},
        {3, xcBoolean | xcFormatBit, ckBoolean, 5},
        {4, xcError, ckError, 0},
        {5, xcString16, ckString, 0},
        {6, xcString32 | xcFormatBit, ckString, 3},
        {8, xcDateString16, ckString, 0},
        {9, xcDateString32 | xcFormatBit, ckString, 4},
        {10, xcDateNumber | xcFormatBit, ckNumber, 6},
    };
    for (const auto& [col, code, kind, format] : cells) {
        const TXLSCellRef ref = Find(col, 0);
        EXPECT_EQ(ref.Code, code) << col;
        EXPECT_EQ(Store.CellKind(ref), kind) << col;
        EXPECT_EQ(Store.GetFormat(ref), format) << col;
    }
    EXPECT_TRUE(Store.GetBoolean(Find(2, 0)));
    EXPECT_FALSE(Store.GetBoolean(Find(3, 0)));
    EXPECT_EQ(Store.GetError(Find(4, 0)), xeDiv0);
    EXPECT_EQ(Store.GetText(Find(6, 0)), u"last");
    EXPECT_EQ(Store.GetStringIndex(Find(6, 0)), 65536);
    EXPECT_EQ(Strings.References(65536), 2);
    EXPECT_EQ(Store.GetStringIndex(Find(8, 0)), 0);
    EXPECT_EQ(Store.GetText(Find(9, 0)), u"last");
    EXPECT_EQ(Store.GetNumber(Find(10, 0)), 45657);
    for (const int col : {8, 9, 10})
        EXPECT_TRUE(Store.IsTypedDate(Find(col, 0))) << col;
    for (const int col : {5, 7})
        EXPECT_FALSE(Store.IsTypedDate(Find(col, 0))) << col;

    // A getter asked about a cell of another code answers false, 0 or "".
    const TXLSCellRef number = Find(7, 0), text = Find(6, 0);
    EXPECT_FALSE(Store.GetBoolean(number));
    EXPECT_EQ(Store.GetError(number), 0);
    EXPECT_EQ(Store.GetText(number), u"");
    EXPECT_EQ(Store.GetNumber(text), 0);
    EXPECT_EQ(Store.GetFormulaNumber(number), 0);
    EXPECT_EQ(Store.GetFormulaText(text), u"");
    EXPECT_FALSE(Store.GetFormulaBoolean(Find(2, 0)));
    EXPECT_EQ(Store.GetFormulaError(Find(4, 0)), 0);
    TXLSFormulaHelper f;
    EXPECT_FALSE(Store.GetFormula(number, f));
    EXPECT_EQ(Store.GetFormulaNotes(number), 0);
}

TEST_F(XlsCellStore, FormulaRecordsRoundTrip)
{
    using F = TXLSFormulaHelper;
    std::vector<F> formulas;
    // Readers stage every formula in one helper, reset in between: what it
    // holds after Reset must be what a fresh helper holds.
    F staged;
    auto add = [&](auto setup) {
        F f;
        f.Col = static_cast<int>(formulas.size());
        f.Row = 3;
        setup(f);
        staged.Reset();
        staged.Col = f.Col;
        staged.Row = 3;
        setup(staged);
        EXPECT_EQ(std::tie(staged.Format, staged.Form, staged.Anchor, staged.Area, staged.Table, staged.Text,
                           staged.Compiled, staged.IsCompiled, staged.ResultKind, staged.ResultText, staged.ResultByte,
                           staged.ResultNotes),
                  std::tie(f.Format, f.Form, f.Anchor, f.Area, f.Table, f.Text, f.Compiled, f.IsCompiled, f.ResultKind,
                           f.ResultText, f.ResultByte, f.ResultNotes))
            << f.Col;
        EXPECT_EQ(staged.ResultNumber, f.ResultNumber) << f.Col;
        formulas.push_back(f);
    };
    add([](F& f) { f.SetText(u"SUM(A1:A3)"); f.SetResultNumber(6.25); });
    add([](F& f) {
        f.SetText(u"\"合计\"");
        f.SetResultText(u"合计");
        f.Format = 9;
        f.ResultNotes = F::rnDate;
    });
    add([](F& f) { f.SetCompiled(std::vector<std::uint8_t>{0x1E, 0x01, 0x00}); f.SetResultBoolean(true); });
    add([](F& f) { f.SetResultError(u"#N/A"); f.Format = 1; });
    add([](F& f) {
        f.Form = F::ffArray;
        f.SetCompiled(std::vector<std::uint8_t>{1, 2, 3, 4});
        f.Area = F::TArea{1, 2, 3, 1048575};
        f.SetResultText(u"");
        f.ResultNotes = F::rnBlank;
    });
    add([](F& f) { f.Form = F::ffArrayMember; f.Anchor = {4, 3}; f.SetResultNumber(-1e-13); });
    add([](F& f) {
        f.Form = F::ffTableMember;
        f.Anchor = {16383, 70000};
        f.SetResultError(xeRef);
        f.ResultNotes = F::rnMissing | F::rnDate;
    });
    add([](F& f) {
        f.Form = F::ffTable;
        f.Table = F::TTable{3, 1, 2, 3, 4};
        f.SetResultBoolean(false);
        f.Format = 2;
    });
    for (const F& f : formulas)
        Store.StoreFormula(f);
    Store.StoreNumber(static_cast<int>(formulas.size()), 3, 1); // a fixed run after a formula

    for (const F& f : formulas) {
        const TXLSCellRef ref = Find(f.Col, 3);
        EXPECT_EQ(Store.CellKind(ref), f.ResultKind) << f.Col;
        EXPECT_EQ(Store.GetFormat(ref), f.Format) << f.Col;
        F back;
        ASSERT_TRUE(Store.GetFormula(ref, back));
        EXPECT_EQ(back.Form, f.Form) << f.Col;
        EXPECT_EQ(back.Text, f.Text) << f.Col;
        EXPECT_EQ(back.Compiled, f.Compiled) << f.Col;
        EXPECT_EQ(back.Area, f.Area) << f.Col;
        EXPECT_EQ(back.Table, f.Table) << f.Col;
        EXPECT_EQ(back.Anchor, f.Anchor) << f.Col;
        EXPECT_EQ(back.ResultNumber, f.ResultNumber) << f.Col;
        EXPECT_EQ(back.ResultText, f.ResultText) << f.Col;
        EXPECT_EQ(back.ResultByte, f.ResultByte) << f.Col;
        EXPECT_EQ(back.ResultNotes, f.ResultNotes) << f.Col;
        EXPECT_EQ(Store.GetFormulaNotes(ref), f.ResultNotes) << f.Col;
    }
    EXPECT_EQ(Store.GetFormulaNumber(Find(0, 3)), 6.25);
    EXPECT_EQ(Store.GetFormulaText(Find(1, 3)), u"合计");
    EXPECT_TRUE(Store.GetFormulaBoolean(Find(2, 3)));
    EXPECT_EQ(Store.GetFormulaError(Find(3, 3)), xeNA);
    EXPECT_EQ(Store.GetFormulaNumber(Find(5, 3)), -1e-13); // results are kept exactly
    EXPECT_EQ(Store.GetNumber(Find(static_cast<int>(formulas.size()), 3)), 1);
}

TEST_F(XlsCellStore, OversizedFormulaKeepsItsResult)
{
    TXLSFormulaHelper f;
    f.Col = 1;
    f.Row = 0;
    f.SetCompiled(std::vector<std::uint8_t>(40000, 0xAB));
    f.SetResultText(std::u16string(30000, u'x'));
    Store.StoreFormula(f); // the formula's bytes are dropped, the text kept

    f.Col = 0;
    f.SetResultText(std::u16string(40000, u'y'));
    Store.StoreFormula(f); // the text itself is too long: it is shortened

    Store.StoreNumber(2, 0, 5);
    EXPECT_EQ(Store.GetFormulaText(Find(1, 0)), std::u16string(30000, u'x'));
    const std::u16string shortened = Store.GetFormulaText(Find(0, 0));
    EXPECT_GT(shortened.size(), 32000u);
    EXPECT_EQ(shortened, std::u16string(shortened.size(), u'y'));
    EXPECT_EQ(Store.GetNumber(Find(2, 0)), 5);
}

TEST_F(XlsCellStore, BadFormulaResultsAreRejected)
{
    TXLSFormulaHelper f;
    f.Col = f.Row = 0;
    const auto message = [](auto action) {
        try {
            action();
        } catch (const EXLSError& e) {
            return std::string(e.what());
        }
        return std::string("no exception");
    };
    EXPECT_EQ(message([&] { Store.StoreFormula(f); }), "Invalid formula cell type");
    EXPECT_EQ(message([&] { f.SetResultError(std::uint8_t{0}); }), "Invalid error value");
    EXPECT_EQ(message([&] { f.SetResultError(u"#div/0!"); }), "Invalid error value");
    EXPECT_EQ(message([&] { f.SetResultError(u"_ERROR_ERROR_"); }), "Invalid error value");
    EXPECT_FALSE(Store.FindCell(0, 0));
}

TEST_F(XlsCellStore, LookupsThatFindNoCell)
{
    EXPECT_FALSE(Store.FindCell(0, 0)); // empty sheet
    Store.SetRowAttributes(4, TXLSRowAttributes{TXLSRowAttributes::roHidden, 3, 1, 400});
    Store.StoreNumber(5, 6, 1);
    Store.StoreNumber(9, 6, 2);
    const std::pair<int, int> none[] = {
        {0, 4},  // row with attributes only
        {0, 5},  // no row record
        {4, 6},  // left of the first cell
        {7, 6},  // between two cells
        {10, 6}, // right of the last cell
        {-1, 6}, {5, -1}, {XLSMaxCol + 1, 6}, {5, XLSMaxRow + 1},
        {5, 300}, // beyond the last block
    };
    for (const auto& [col, row] : none)
        EXPECT_FALSE(Store.FindCell(col, row)) << col << "," << row;
    EXPECT_EQ(Store.GetRowAttributes(4), (TXLSRowAttributes{TXLSRowAttributes::roHidden, 3, 1, 400}));
    EXPECT_EQ(Store.GetRowAttributes(6), TXLSRowAttributes{});
    EXPECT_FALSE(Store.GetRowAttributes(5));
}

TEST_F(XlsCellStore, PositionsAtTheSheetsLimits)
{
    const std::pair<int, int> positions[] = {
        {0, 0}, {XLSMaxCol, 0}, {0, 255}, {XLSMaxCol, 255}, {255, 256}, {0, XLSMaxRow}, {XLSMaxCol, XLSMaxRow},
    };
    double value = 1;
    for (const auto& [col, row] : positions)
        Store.StoreNumber(col, row, value++);
    value = 1;
    for (const auto& [col, row] : positions)
        EXPECT_EQ(Store.GetNumber(Find(col, row)), value++) << col << "," << row;
    EXPECT_EQ(Store.UsedRange(), (TXLSUsedRange{XLSMaxCol, XLSMaxRow}));

    for (const auto& [col, row] : {std::pair{-1, 0}, {0, -1}, {XLSMaxCol + 1, 0}, {0, XLSMaxRow + 1}}) {
        EXPECT_THROW(Store.StoreNumber(col, row, 1), EXLSError);
        EXPECT_THROW(Store.StoreBlank(col, row, 1), EXLSError);
    }
}

TEST_F(XlsCellStore, RowAttributesSurviveCellsAndCellsSurviveAttributes)
{
    const TXLSRowAttributes custom{TXLSRowAttributes::roCustomHeight, 12, 2, 555};
    Store.SetRowAttributes(10, custom);
    Store.StoreNumber(3, 10, 1);
    Store.StoreNumber(1, 10, 2); // re-encode keeps the header
    EXPECT_EQ(Store.GetRowAttributes(10), custom);

    Store.StoreNumber(0, 11, 3);
    Store.SetRowAttributes(11, custom);
    EXPECT_EQ(Store.GetRowAttributes(11), custom);
    EXPECT_EQ(Store.GetNumber(Find(0, 11)), 3);
    EXPECT_EQ(Store.GetNumber(Find(1, 10)), 2);
}

TEST_F(XlsCellStore, RowRecordsAheadOfTheirCells)
{
    // As binary writers put them: the row records of rows 0-3, then cells of
    // rows 0 and 1; row 2 never gets any, row 3 only after a later block's.
    const auto attributes = [](int row) { return TXLSRowAttributes{0, 0, 0, static_cast<std::uint16_t>(200 + row)}; };
    for (int row = 0; row < 4; ++row)
        Store.SetRowAttributes(row, attributes(row));
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col)
            Store.StoreNumber(col, row, row * 10 + col);
    EXPECT_EQ(Store.GetRowAttributes(2), attributes(2));
    EXPECT_FALSE(Store.FindCell(0, 2));
    Store.StoreNumber(0, 300, 1);
    Store.StoreNumber(5, 3, 35);
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(Store.GetRowAttributes(row), attributes(row)) << row;
    EXPECT_EQ(Store.GetNumber(Find(2, 1)), 12);
    EXPECT_EQ(Store.GetNumber(Find(5, 3)), 35);

    // A walk sees the rows whose attributes wait in the block being written.
    Store.SetRowAttributes(301, attributes(301));
    std::vector<int> rows;
    for (bool more = Store.BeginIteration(0); more; more = Store.NextRow())
        rows.push_back(Store.IterationRow());
    EXPECT_EQ(rows, (std::vector<int>{0, 1, 2, 3, 300, 301}));
    EXPECT_EQ(Store.UsedRange(), (TXLSUsedRange{5, 300}));

    Store.SetRowAttributes(302, attributes(302));
    Store.Clear();
    EXPECT_FALSE(Store.GetRowAttributes(302));
    EXPECT_FALSE(Store.GetRowAttributes(0));
}

TEST_F(XlsCellStore, IterationVisitsRowsThenColumnsAndClearEmptiesTheStore)
{
    Store.StoreNumber(3, XLSMaxRow, 1);
    Store.StoreNumber(7, 300, 2);
    Store.StoreNumber(2, 300, 3);
    Store.SetRowAttributes(299, TXLSRowAttributes{});
    Store.StoreNumber(0, 0, 4);

    const auto walk = [this](int startRow) {
        std::vector<std::tuple<int, int, double>> seen;
        std::vector<int> rows;
        for (bool more = Store.BeginIteration(startRow); more; more = Store.NextRow()) {
            rows.push_back(Store.IterationRow());
            int col = 0;
            TXLSCellRef ref;
            while (Store.NextCell(col, ref))
                seen.emplace_back(Store.IterationRow(), col, Store.GetNumber(ref));
        }
        return std::pair(rows, seen);
    };
    const auto [rows, cells] = walk(0);
    EXPECT_EQ(rows, (std::vector<int>{0, 299, 300, XLSMaxRow}));
    EXPECT_EQ(cells, (std::vector<std::tuple<int, int, double>>{{0, 0, 4}, {300, 2, 3}, {300, 7, 2}, {XLSMaxRow, 3, 1}}));
    EXPECT_EQ(walk(300).first, (std::vector<int>{300, XLSMaxRow}));
    EXPECT_EQ(Store.UsedRange(), (TXLSUsedRange{7, XLSMaxRow}));

    Store.Clear();
    EXPECT_FALSE(Store.BeginIteration(0));
    EXPECT_FALSE(Store.FindCell(0, 0));
    EXPECT_EQ(Store.UsedRange(), TXLSUsedRange{});
    Store.StoreNumber(1, 1, 5);
    EXPECT_EQ(Store.GetNumber(Find(1, 1)), 5);
}

TEST_F(XlsCellStore, RunsYieldTheNumbersTheirCellsHold)
{
    // Two cells of each storage form, with and without a format, then a
    // text and a formula that yield no numbers.
    const double values[] = {-5, 7, -300, 30000, 1e9, -2e9, 12.5, -0.25, 1.2345, -3.0001, 1.0 / 3, 1e300};
    int col = 0;
    for (const double v : values) {
        Store.StoreNumber(col++, 2, v);
        Store.StoreNumber(col++, 2, v);
        Store.StoreNumber(col++, 2, v, 7);
    }
    Store.StoreDateNumber(col++, 2, 45657.5);
    Store.StoreText(col++, 2, u"x");
    TXLSFormulaHelper f;
    f.Col = col++;
    f.Row = 2;
    f.SetResultNumber(3);
    Store.StoreFormula(f);

    std::vector<double> byRuns, byCells;
    int cells = 0;
    Store.ForEachRun([&](int row, const TXLSCellRun& run) {
        EXPECT_EQ(row, 2);
        EXPECT_EQ(run.FirstCol, cells);
        cells += run.Cols;
        Store.ForEachNumber(run, [&](double v) { byRuns.push_back(v); });
    });
    Store.ForEachCellRef([&](int, int, const TXLSCellRef& ref) {
        if (Store.CellKind(ref) == ckNumber)
            byCells.push_back(Store.GetNumber(ref));
    });
    EXPECT_EQ(cells, col);
    EXPECT_EQ(byRuns.size(), 3 * std::size(values) + 1);
    EXPECT_EQ(byRuns, byCells);
}

// ---- Randomised comparison with a map of the cells put in

namespace {

using TCells = std::map<std::pair<int, int>, TCellValue>; // (row, col) -> value
using TKinds = std::map<std::pair<int, int>, TCellKind>;  // (row, col) -> kind other than Plain
using TRows = std::map<int, TXLSRowAttributes>;           // row -> attributes set

struct TRandomCells {
    std::mt19937 Rng;
    explicit TRandomCells(unsigned seed) : Rng(seed) {}

    int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(Rng); }

    std::pair<int, int> Position()
    {
        static const int edgeRows[] = {0, 255, 256, 511, 512, XLSMaxRow};
        static const int edgeCols[] = {0, 126, 127, 128, 254, 255, XLSMaxCol};
        const int row = Pick(0, 9) == 0 ? edgeRows[Pick(0, 5)] : Pick(0, 700);
        const int col = Pick(0, 9) == 0 ? edgeCols[Pick(0, 6)] : Pick(0, 3) == 0 ? Pick(0, 2000) : Pick(0, 40);
        return {row, col};
    }

    double Number()
    {
        switch (Pick(0, 4)) {
        case 0: return Pick(-200, 200);
        case 1: return Pick(-2147483647, 2147483647);
        case 2: return Pick(-999999, 999999) / 100.0;
        case 3: return Pick(-999999, 999999) / 10000.0;
        default: return std::uniform_real_distribution<double>(-1e9, 1e9)(Rng);
        }
    }

    std::u16string Text()
    {
        std::u16string text(static_cast<std::size_t>(Pick(0, 12)), u'a');
        for (char16_t& c : text)
            c = static_cast<char16_t>(Pick(0, 3) == 0 ? Pick(0x4E00, 0x4E20) : Pick('a', 'e'));
        return text;
    }

    TXLSRowAttributes Attributes()
    {
        return TXLSRowAttributes{static_cast<std::uint8_t>(Pick(0, 7)), static_cast<std::uint16_t>(Pick(0, 500)),
                                 static_cast<std::uint8_t>(Pick(0, 7)), static_cast<std::uint16_t>(Pick(0, 2000))};
    }

    // Stores one random cell and records the value it must read back as,
    // and its kind where that is not Plain (the sheet has no date formats).
    void StoreOne(TXLSCellStore& store, TCells& cells, TKinds& kinds, int row, int col)
    {
        kinds.erase({row, col});
        const auto format = static_cast<std::uint16_t>(Pick(0, 2) == 0 ? Pick(1, 500) : 0);
        TCellValue value;
        switch (Pick(0, 6)) {
        case 0:
            store.StoreBlank(col, row, format);
            value = TCellEmpty{};
            break;
        case 1: {
            const int b = Pick(0, 2);
            store.StoreBoolean(col, row, b, format);
            value = b != 0;
            break;
        }
        case 2: {
            const auto code = static_cast<std::uint8_t>(Pick(0, 8));
            store.StoreError(col, row, code, format);
            value = XLSErrorText(code);
            break;
        }
        case 3:
        case 4: {
            const double x = Number();
            if (Pick(0, 3) == 0) {
                store.StoreDateNumber(col, row, x, format);
                kinds[{row, col}] = TCellKind::Date;
            } else {
                store.StoreNumber(col, row, x, format);
            }
            value = x;
            break;
        }
        case 5: {
            const std::u16string text = Text();
            if (Pick(0, 3) == 0) {
                store.StoreDateText(col, row, text, format);
                kinds[{row, col}] = TCellKind::Date;
            } else {
                store.StoreText(col, row, text, format);
            }
            value = text;
            break;
        }
        default: {
            TXLSFormulaHelper f;
            f.Col = col;
            f.Row = row;
            f.Format = format;
            if (Pick(0, 1))
                f.SetText(Text());
            else
                f.SetCompiled(std::vector<std::uint8_t>(static_cast<std::size_t>(Pick(0, 30)), 7));
            switch (Pick(0, 3)) {
            case 0: f.SetResultNumber(std::uniform_real_distribution<double>(-1, 1)(Rng)); value = f.ResultNumber; break;
            case 1: f.SetResultText(Text()); value = f.ResultText; break;
            case 2: f.SetResultBoolean(Pick(0, 1)); value = f.ResultByte == 1; break;
            default: f.SetResultError(static_cast<std::uint8_t>(Pick(1, 8))); value = XLSErrorText(f.ResultByte); break;
            }
            static const std::uint8_t notes[] = {0, 0, TXLSFormulaHelper::rnBlank, TXLSFormulaHelper::rnDate,
                                                 TXLSFormulaHelper::rnMissing | TXLSFormulaHelper::rnDate};
            f.ResultNotes = notes[Pick(0, 4)];
            if (f.ResultNotes & TXLSFormulaHelper::rnMissing)
                kinds[{row, col}] = TCellKind::UncachedFormula;
            else if (f.ResultNotes & TXLSFormulaHelper::rnDate)
                kinds[{row, col}] = TCellKind::Date;
            store.StoreFormula(f);
            break;
        }
        }
        cells[{row, col}] = value;
    }
};

// The attributes of a row: those set last, the defaults for a row that only
// has cells, none for a row that has neither.
void ExpectRowAttributes(const TXLSCellStore& store, const TCells& cells, const TRows& rows, int row)
{
    std::optional<TXLSRowAttributes> expected;
    if (const auto set = rows.find(row); set != rows.end())
        expected = set->second;
    else if (const auto cell = cells.lower_bound({row, 0}); cell != cells.end() && cell->first.first == row)
        expected = TXLSRowAttributes{};
    ASSERT_EQ(store.GetRowAttributes(row), expected) << "row " << row;
}

void ExpectSame(TXLSWorksheet& sheet, const TCells& cells, const TKinds& kinds, const TRows& rows,
                TRandomCells& random)
{
    for (const auto& [row, attributes] : rows)
        ExpectRowAttributes(sheet.Cells(), cells, rows, row);
    for (const auto& [pos, value] : cells) {
        ASSERT_EQ(sheet.GetCellValue(pos.second, pos.first), value) << "row " << pos.first << " col " << pos.second;
        const auto kind = kinds.find(pos);
        ASSERT_EQ(sheet.CellKind(pos.second, pos.first), kind == kinds.end() ? TCellKind::Plain : kind->second)
            << "row " << pos.first << " col " << pos.second;
    }
    for (int i = 0; i < 2000; ++i) {
        const auto [row, col] = random.Position();
        if (!cells.count({row, col})) {
            ASSERT_EQ(sheet.GetCellValue(col, row), TCellValue{TCellNull{}}) << "row " << row << " col " << col;
        }
        ExpectRowAttributes(sheet.Cells(), cells, rows, row);
    }

    TCells visited;
    std::pair<int, int> last{-1, -1};
    sheet.ForEachCell([&](int col, int row, const TCellValue& value) {
        EXPECT_LT(last, std::pair(row, col)) << "out of order";
        last = {row, col};
        visited[{row, col}] = value;
    });
    EXPECT_TRUE(visited == cells);

    TXLSUsedRange used;
    for (const auto& [pos, value] : cells) {
        used.LastRow = std::max(used.LastRow, pos.first);
        used.LastCol = std::max(used.LastCol, pos.second);
    }
    EXPECT_EQ(sheet.UsedRange(), used);
}

} // namespace

// One step of a store's filling: a cell, or a row's attributes (a row record).
struct TStep {
    int Row;
    int Col;
    bool RowRecord;
};

// The orders in which writers put cells into a sheet.
enum class TOrder {
    File,             // rows, then columns within a row, ascending
    RowRecordsFirst,  // per group of 32 rows: the row records, then the cells in file order
    RowsInterleaved,  // per group of 32 rows: the row records, then the columns in turn over the rows
    Random,           // anywhere, with overwrites and row records in between
};

std::vector<TStep> Steps(TOrder order, TRandomCells& random)
{
    std::vector<std::pair<int, int>> positions;
    for (int i = 0; i < 6000; ++i)
        positions.push_back(random.Position());
    std::vector<TStep> steps;
    if (order == TOrder::Random) {
        for (const auto& [row, col] : positions) {
            if (random.Pick(0, 9) == 0)
                steps.push_back({random.Position().first, 0, true});
            steps.push_back({row, col, false});
        }
        return steps;
    }
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    if (order == TOrder::File) {
        for (const auto& [row, col] : positions)
            steps.push_back({row, col, false});
        return steps;
    }
    // Row records of the rows with cells, and of some without, ahead of
    // each group's cells.
    for (std::size_t first = 0; first < positions.size();) {
        const int group = positions[first].first / 32;
        std::size_t end = first;
        while (end < positions.size() && positions[end].first / 32 == group)
            ++end;
        for (int row = group * 32; row < group * 32 + 32 && row <= XLSMaxRow; ++row)
            if (random.Pick(0, 3) == 0 ||
                std::any_of(positions.begin() + first, positions.begin() + end, [row](auto& p) { return p.first == row; }))
                steps.push_back({row, 0, true});
        std::vector<std::pair<int, int>> cells(positions.begin() + first, positions.begin() + end);
        if (order == TOrder::RowsInterleaved)
            std::sort(cells.begin(), cells.end(), [](auto& a, auto& b) { return std::pair(a.second, a.first) < std::pair(b.second, b.first); });
        for (const auto& [row, col] : cells)
            steps.push_back({row, col, false});
        first = end;
    }
    return steps;
}

TEST(XlsCellStoreRandom, MatchesAMapOfTheCellsPutIn)
{
    const std::pair<unsigned, TOrder> runs[] = {{1, TOrder::File},
                                                {5, TOrder::RowRecordsFirst},
                                                {6, TOrder::RowsInterleaved},
                                                {2, TOrder::Random},
                                                {3, TOrder::Random},
                                                {4, TOrder::Random}};
    for (const auto& [seed, order] : runs) {
        SCOPED_TRACE(seed);
        TXLSSharedStrings strings;
        TXLSWorksheet sheet(u"S", 0, strings);
        TRandomCells random(seed);
        TCells cells;
        TKinds kinds;
        TRows rows;

        const std::vector<TStep> steps = Steps(order, random);
        for (std::size_t i = 0; i < steps.size(); ++i) {
            const TStep& step = steps[i];
            if (step.RowRecord) {
                rows[step.Row] = random.Attributes();
                sheet.Cells().SetRowAttributes(step.Row, rows[step.Row]);
            } else {
                random.StoreOne(sheet.Cells(), cells, kinds, step.Row, step.Col);
            }
            if (i % 1500 == 1499)
                ExpectSame(sheet, cells, kinds, rows, random);
        }
        ExpectSame(sheet, cells, kinds, rows, random);
    }
}
