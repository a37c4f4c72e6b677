// Shared string table, cell values and kinds of a worksheet and the sheet
// view over a list of worksheets.
#include "xls/XLSSheetData.h"
#include "xls/XLSSheetView.h"

#include <gtest/gtest.h>

namespace {

// Runs the action and returns the text of the EXLSError it throws, or "no exception" when it
// returns normally; an exception of any other type passes through to the test.
std::string Message(const std::function<void()>& action)
{
    try {
        action();
    } catch (const EXLSError& e) {
        return e.what();
    }
    return "no exception";
}

} // namespace

TEST(XlsSharedStrings, AddStringReusesPlainEntriesOnly)
{
    TXLSSharedStrings sst;
    // AppendString always adds a new entry, so 0 is a rich entry and 1 and 2 hold the same plain
    // text.
    EXPECT_EQ(sst.AppendString(u"收入", {{0, 1}, {1, 2}}), 0);
    EXPECT_EQ(sst.AppendString(u"成本"), 1);
    EXPECT_EQ(sst.AppendString(u"成本"), 2);
    // AddString matches only entries without runs, so the rich "收入" at 0 is passed over and a new
    // entry 3 is made.
    EXPECT_EQ(sst.AddString(u"收入"), 3); // the equal entry has runs
    // Of the equal plain entries 1 and 2, the lookup answers the lower index.
    EXPECT_EQ(sst.AddString(u"成本"), 1); // the first of two equal entries
    EXPECT_EQ(sst.AddString(u"收入"), 3);
    EXPECT_EQ(sst.AppendString(u"利润"), 4);
    EXPECT_EQ(sst.AddString(u"利润"), 4); // appended after the index was built
    EXPECT_EQ(sst.GetString(0), u"收入");
    const auto runs = sst.GetRuns(0);
    EXPECT_EQ(std::vector(runs.begin(), runs.end()), (std::vector<TXLSFormatRun>{{0, 1}, {1, 2}}));
    EXPECT_TRUE(sst.GetRuns(1).empty());
    EXPECT_EQ(sst.Count(), 5);
    // Both a negative index and one equal to Count() (5) raise the same error.
    for (int index : {-1, 5})
        EXPECT_EQ(Message([&] { sst.GetString(index); }), "Index out of range");
}

TEST(XlsSharedStrings, ReleasedEntriesLeaveSlotsOrShrinkTheTable)
{
    TXLSSharedStrings sst;
    // Each text gets its own slot, 0 to 2, with one reference each.
    for (const char16_t* text : {u"a", u"b", u"c"})
        sst.AddReference(sst.AddString(text));
    sst.AddReference(1);
    EXPECT_EQ(sst.References(1), 2);

    sst.ReleaseReference(1);
    EXPECT_EQ(sst.GetString(1), u"b"); // one reference left
    // At zero references the slot stays but its text reads as empty.
    sst.ReleaseReference(1);
    EXPECT_EQ(sst.GetString(1), u"");
    // A released slot refuses new references until AddString refills it.
    EXPECT_EQ(Message([&] { sst.AddReference(1); }), "SST String is Nil");
    EXPECT_EQ(sst.AddString(u"a"), 0);

    // Releasing index 2, the last slot, drops Count() from 3 to 2 rather than leaving a hole; slot
    // 1 stays free.
    sst.ReleaseReference(2); // the last entry shrinks the table
    EXPECT_EQ(sst.Count(), 2);
    // AddString fills the free slot 1 before growing the table.
    EXPECT_EQ(sst.AddString(u"d"), 1); // into the free slot
    EXPECT_EQ(sst.AddString(u"b"), 2); // a released text is not found again
    EXPECT_EQ(sst.AddString(u"d"), 1);
    // The texts share one buffer: releasing and reusing entries keeps the others'.
    EXPECT_EQ(sst.GetString(0), u"a");
    EXPECT_EQ(sst.GetString(1), u"d");
    EXPECT_EQ(sst.GetString(2), u"b");
    // So do the runs: a released rich entry's go, the next one's are its own.
    const int rich = sst.AppendString(u"r", {{0, 7}});
    sst.AddReference(rich);
    sst.ReleaseReference(rich);
    const auto runs = sst.GetRuns(sst.AppendString(u"s", {{0, 8}, {1, 9}}));
    EXPECT_EQ(std::vector(runs.begin(), runs.end()), (std::vector<TXLSFormatRun>{{0, 8}, {1, 9}}));
    EXPECT_EQ(sst.GetRuns(sst.AppendString(u"t")).size(), 0u);

    // Clear resets the table, so numbering starts again at 0.
    sst.Clear();
    EXPECT_EQ(sst.Count(), 0);
    EXPECT_EQ(sst.AddString(u"d"), 0);
}

// Members are built in declaration order: Strings must exist before Sheet takes it, and Store
// binds to Sheet's cells afterwards.
class XlsCellValues : public ::testing::Test {
protected:
    TXLSSharedStrings Strings;
    TXLSWorksheet Sheet{u"资产负债表", 2, Strings};
    TXLSCellStore& Store = Sheet.Cells();
};

TEST_F(XlsCellValues, EveryKindGivesItsAlternative)
{
    const int rich = Strings.AppendString(u"货币资金", {{0, 3}});
    Store.StoreBlank(0, 0, 15);
    Store.StoreBoolean(1, 0, 1);
    // BIFF byte 0x07 maps to #DIV/0!, while 0x99 is not in the table and reads as "_ERROR_ERROR_".
    Store.StoreError(2, 0, XLSErrorCodeOfBiff(0x07));
    Store.StoreError(3, 0, XLSErrorCodeOfBiff(0x99));
    Store.StoreSharedString(4, 0, rich);
    Store.StoreText(5, 0, u"");
    Store.StoreNumber(6, 0, 0.1);
    // A stored number this small reads back as 0 (case 7,0), whereas the same value as a formula
    // result at (0,1) keeps 1e-13.
    Store.StoreNumber(7, 0, 1e-13);

    // One helper is reused: each store changes only Col and the cached result, and Row stays 1.
    TXLSFormulaHelper f;
    f.Row = 1;
    f.Col = 0;
    f.SetResultNumber(1e-13);
    Store.StoreFormula(f);
    f.Col = 1;
    f.SetResultText(u"cached");
    Store.StoreFormula(f);
    f.Col = 2;
    f.SetResultBoolean(true);
    Store.StoreFormula(f);
    f.Col = 3;
    f.SetResultError(XLSErrorCodeOfText(u"#N/A"));
    Store.StoreFormula(f);

    // Each case is column, row, expected value and its text; a stored blank gives TCellEmpty,
    // while unstored cells, negative coordinates and a column past XLSMaxCol give TCellNull.
    const std::tuple<int, int, TCellValue, std::string> cases[] = {
        {0, 0, TCellEmpty{}, ""},
        {1, 0, true, "True"},
        {2, 0, u"#DIV/0!", "#DIV/0!"},
        {3, 0, u"_ERROR_ERROR_", "_ERROR_ERROR_"},
        {4, 0, u"货币资金", "货币资金"},
        {5, 0, u"", ""},
        {6, 0, 0.1, "0.1"},
        {7, 0, 0.0, "0"},
        {0, 1, 1e-13, "1E-13"},
        {1, 1, u"cached", "cached"},
        {2, 1, true, "True"},
        {3, 1, u"#N/A", "#N/A"},
        {8, 0, TCellNull{}, ""},
        {0, 2, TCellNull{}, ""},
        {-1, 0, TCellNull{}, ""},
        {0, -1, TCellNull{}, ""},
        {XLSMaxCol + 1, 0, TCellNull{}, ""},
    };
    for (const auto& [col, row, value, text] : cases) {
        EXPECT_EQ(Sheet.GetCellValue(col, row), value) << col << "," << row;
        EXPECT_EQ(CellValueText(Sheet.GetCellValue(col, row)), text) << col << "," << row;
    }
    EXPECT_EQ(CellValueText(false), "False");
    EXPECT_EQ(Sheet.Name(), u"资产负债表");
    EXPECT_EQ(Sheet.Index(), 2);
}

TEST_F(XlsCellValues, ErrorTablesMapBiffBytesAndTexts)
{
    // Each entry is a BIFF byte, the code it maps to and the code's text; the three lookups must
    // agree both ways.
    const std::tuple<std::uint8_t, std::uint8_t, std::u16string> errors[] = {
        {0x00, xeNull, u"#NULL!"}, {0x07, xeDiv0, u"#DIV/0!"}, {0x0F, xeValue, u"#VALUE!"},
        {0x17, xeRef, u"#REF!"},   {0x1D, xeName, u"#NAME?"},  {0x24, xeNum, u"#NUM!"},
        {0x2A, xeNA, u"#N/A"},     {0x01, xeUnknown, u"_ERROR_ERROR_"},
    };
    for (const auto& [biff, code, text] : errors) {
        EXPECT_EQ(XLSErrorCodeOfBiff(biff), code) << int(biff);
        EXPECT_EQ(XLSErrorText(code), text);
        EXPECT_EQ(XLSErrorCodeOfText(text), code);
    }
    EXPECT_EQ(XLSErrorText(xeGettingData), u"#GETTING_DATA");
    // The text lookup is case-sensitive: lower-case "#n/a" is unknown.
    EXPECT_EQ(XLSErrorCodeOfText(u"#n/a"), xeUnknown);
    // A code outside the table, such as 200, gets the unknown text.
    EXPECT_EQ(XLSErrorText(200), u"_ERROR_ERROR_");
}

TEST(XlsCellKinds, WhatTheValueDoesNotTell)
{
    // Format index 3 shows dates; blank results stand for uncomputed ones
    // only where the workbook says so.
    TXLSSharedStrings strings;
    TXLSCellHints hints;
    // Only format index 3 is a date; format 200 lies past the vector's five entries.
    hints.DateFormats = {false, false, false, true, false};
    // Both sheets receive the same cells; bare has no hints, so only explicit date stores and
    // result notes can make a cell Date there.
    TXLSWorksheet sheet(u"S", 0, strings, &hints), bare(u"S", 1, strings);

    using F = TXLSFormulaHelper;
    // Stores one formula at row 1 of both sheets, with the given format and notes and a result set
    // by the callback.
    const auto formula = [&](int col, std::uint16_t format, std::uint8_t notes, auto result) {
        F f;
        f.Col = col;
        f.Row = 1;
        f.Format = format;
        f.ResultNotes = notes;
        result(f);
        sheet.Cells().StoreFormula(f);
        bare.Cells().StoreFormula(f);
    };
    const auto number = [](F& f) { f.SetResultNumber(45657); };
    const auto text = [](F& f) { f.SetResultText(u""); };
    for (TXLSWorksheet* s : {&sheet, &bare}) {
        s->Cells().StoreNumber(0, 0, 45657, 3);
        s->Cells().StoreNumber(1, 0, 45657, 4);
        s->Cells().StoreNumber(2, 0, 45657);
        s->Cells().StoreText(3, 0, u"2024-12-31", 3);
        s->Cells().StoreDateText(4, 0, u"2024-12-31");
        s->Cells().StoreBlank(5, 0, 3);
        s->Cells().StoreNumber(6, 0, 1, 200); // beyond the table
        s->Cells().StoreDateNumber(7, 0, 45657);
    }
    formula(0, 3, 0, number);
    formula(1, 4, 0, number);
    formula(2, 3, 0, text);                       // a text result is no date
    formula(3, 0, F::rnMissing, number);
    formula(4, 3, F::rnMissing, number);          // missing wins over a date format
    formula(5, 0, F::rnMissing | F::rnDate, text);
    formula(6, 0, F::rnDate, text);
    formula(7, 0, F::rnBlank, text);

    using K = TCellKind;
    // Each case gives the kind expected with hints and without; for example, (0,0) is a number in
    // format 3, so it is Date with hints and Plain on bare.
    const std::tuple<int, int, K, K> cases[] = {
        {0, 0, K::Date, K::Plain},    {1, 0, K::Plain, K::Plain},
        {2, 0, K::Plain, K::Plain},   {3, 0, K::Plain, K::Plain},
        {4, 0, K::Date, K::Date},     {5, 0, K::Plain, K::Plain},
        {6, 0, K::Plain, K::Plain},   {7, 0, K::Date, K::Date},
        {0, 1, K::Date, K::Plain},    {1, 1, K::Plain, K::Plain},
        {2, 1, K::Plain, K::Plain},   {3, 1, K::UncachedFormula, K::UncachedFormula},
        {4, 1, K::UncachedFormula, K::UncachedFormula},
        {5, 1, K::UncachedFormula, K::UncachedFormula},
        {6, 1, K::Date, K::Date},     {7, 1, K::Plain, K::Plain},
        {-1, 0, K::Plain, K::Plain},  {0, 5, K::Plain, K::Plain},
    };
    for (const auto& [col, row, withHints, without] : cases) {
        EXPECT_EQ(sheet.CellKind(col, row), withHints) << col << "," << row;
        EXPECT_EQ(bare.CellKind(col, row), without) << col << "," << row;
    }
    // The sheet reads the hints when queried, so setting this flag after the stores still changes
    // the answers below.
    hints.BlankResultsUncomputed = true;
    EXPECT_EQ(sheet.CellKind(7, 1), K::UncachedFormula);
    EXPECT_EQ(sheet.CellKind(2, 1), K::Plain); // an empty text without the note
    // Without hints the blank-result note alone does not mark a formula uncomputed.
    EXPECT_EQ(bare.CellKind(7, 1), K::Plain);
    // An uncomputed formula still returns its stored result, 45657.
    EXPECT_EQ(sheet.GetCellValue(3, 1), TCellValue(45657.0)); // the stand-in is read as stored
    EXPECT_EQ(sheet.GetCellValue(4, 0), TCellValue(u"2024-12-31"));
    EXPECT_EQ(sheet.GetCellValue(7, 0), TCellValue(45657.0));
}

TEST_F(XlsCellValues, StringOutsideTheTableRaises)
{
    // Index 0 does not exist in the empty table, so the store is refused.
    EXPECT_EQ(Message([&] { Store.StoreSharedString(0, 0, 0); }), "Index out of range");
    // The text cell holds an entry of Strings, so after Clear its read fails with the same error.
    Store.StoreText(0, 0, u"x");
    Strings.Clear();
    EXPECT_EQ(Message([&] { Sheet.GetCellValue(0, 0); }), "Index out of range");
}

TEST(XlsSheetView, NamesExtentsAndTexts)
{
    TXLSSharedStrings strings;
    std::vector<std::unique_ptr<TXLSWorksheet>> sheets;
    sheets.push_back(std::make_unique<TXLSWorksheet>(u"利润表", 0, strings));
    sheets.push_back(std::make_unique<TXLSWorksheet>(u"Empty", 1, strings));
    TXLSCellStore& cells = sheets[0]->Cells();
    cells.StoreText(0, 0, u"项目");
    cells.StoreNumber(2, 0, 1234.5);
    cells.StoreNumber(1, 9, 1e15);
    cells.StoreBoolean(1, 3, 0);
    cells.StoreError(0, 3, xeDiv0);
    cells.StoreBlank(4, 2, 1);
    // Only attributes of row 50 are set, with no cells stored in that sheet.
    sheets[1]->Cells().SetRowAttributes(50, TXLSRowAttributes{});

    // The view keeps a reference to the vector, not a copy, as the count after the later push
    // shows.
    const TXLSSheetView view(sheets);
    ASSERT_EQ(view.SheetCount(), 2);
    EXPECT_EQ(view.SheetName(0), "利润表");
    EXPECT_EQ(view.SheetName(1), "Empty");
    // Columns A to E: the blank at column 4 extends the width to 5, and row 9 gives 10 rows.
    EXPECT_EQ(view.ColCount(0), 5); // the blank at column E counts
    EXPECT_EQ(view.RowCount(0), 10);
    EXPECT_EQ(view.ColCount(1), 0); // a row with attributes only does not
    EXPECT_EQ(view.RowCount(1), 0);

    // Both unstored cells inside the extent, such as (3,3), and cells past it, such as (100,100),
    // read as empty text.
    const std::tuple<int, int, std::string> texts[] = {
        {0, 0, "项目"}, {2, 0, "1234.5"}, {1, 9, "1E15"}, {1, 3, "False"},
        {0, 3, "#DIV/0!"}, {4, 2, ""}, {3, 3, ""}, {100, 100, ""},
    };
    for (const auto& [col, row, text] : texts)
        EXPECT_EQ(view.CellText(0, col, row), text) << col << "," << row;

    // The view reads the list afresh: a sheet added later is seen.
    sheets.push_back(std::make_unique<TXLSWorksheet>(u"New", 2, strings));
    EXPECT_EQ(view.SheetCount(), 3);
    // Bad sheet indexes raise std::out_of_range, not EXLSError.
    EXPECT_THROW(view.SheetName(3), std::out_of_range);
    EXPECT_THROW(view.CellText(-1, 0, 0), std::out_of_range);
}
