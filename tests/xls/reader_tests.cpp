// The BIFF record loop and handlers on hand-made workbooks: each test builds
// the records that show one behaviour and reads them like a file.
#include "biff_builder.h"

#include <xls/BIFFBook.h>
#include <xls/BIFFRecords.h>

#include <gtest/gtest.h>

namespace {

struct TRead {
    TXLSWorkbookData Book;
    TXLSErrorManager Errors;
    TBIFFBook Biff{Book, Errors};

    // The read's error message, "" on success.
    std::string From(TBytes content) {
        try {
            Biff.ReadContent(std::move(content));
            return "";
        } catch (const std::exception& e) {
            return e.what();
        }
    }
    TCellValue At(int sheet, int col, int row) const { return Book.Worksheets.at(sheet)->GetCellValue(col, row); }
};

// A BIFF8 workbook: globals (extra records, then one BOUNDSHEET per sheet) and the sheets' records.
TBytes Workbook8(const TBytes& globals, const std::vector<TBytes>& sheets) {
    TBytes stream = Concat({Bof8(0x05), globals});
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        const TBytes b = BoundSheet8("S" + std::to_string(i + 1));
        stream.insert(stream.end(), b.begin(), b.end());
    }
    stream = Concat({stream, Eof()});
    for (const TBytes& sheet : sheets) stream = Concat({stream, Bof8(0x10), sheet, Eof()});
    return CompoundDocument(u"Workbook", stream);
}

TBytes Sst(const TBytes& strings, std::uint32_t count) { return Record(0x00FC, TLe().U32(count).U32(count).Raw(strings).Bytes); }
TBytes Continue(const TBytes& body) { return Record(0x003C, body); }
TBytes LabelSst(std::uint16_t col, std::uint16_t row, std::uint32_t index) {
    return Record(0x00FD, TLe().U16(row).U16(col).U16(15).U32(index).Bytes);
}

const std::string RecordPrefix = "Error on reading record # ";

TEST(xlsBiffRecords, RKNumbers) {
    const struct { std::uint32_t rk; double value; } cases[] = {
        {0x3FF00000, 1.0}, {0x3FF00001, 0.01}, {0x00000192, 100}, {0x00000193, 1.0}, {0xFFFFFFFE, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(DecodeRK(c.rk), c.value) << std::hex << c.rk;
}

TEST(xlsBiffRecords, CellRecordsOfAWorksheet) {
    TRead read;
    const TBytes sheet = Concat({
        Number(0, 0, 1234.5),
        Record(0x027E, TLe().U16(1).U16(0).U16(15).U32(0x00000192).Bytes),                       // RK 100
        Record(0x00BD, TLe().U16(2).U16(1).U16(15).U32(0x3FF00000).U16(15).U32(0x00000006).U16(15)
                           .U32(0x3FF00001).U16(3).Bytes),                                      // MULRK B3:D3
        Record(0x00BE, TLe().U16(3).U16(0).U16(15).U16(15).U16(15).U16(2).Bytes),               // MULBLANK A4:C4
        Record(0x0204, TLe().U16(4).U16(0).U16(15).U16(3).U8(1).Wide(u"利润表").Bytes),          // LABEL
        Record(0x0205, TLe().U16(5).U16(0).U16(15).U8(2).U8(0).Bytes),                          // TRUE (any non-zero)
        Record(0x0205, TLe().U16(5).U16(1).U16(15).U8(0x2A).U8(1).Bytes),                       // #N/A
        Record(0x0205, TLe().U16(5).U16(2).U16(15).U8(0x99).U8(1).Bytes),                       // unknown error
    });
    ASSERT_EQ(read.From(Workbook8({}, {sheet})), "");
    EXPECT_EQ(read.At(0, 0, 0), TCellValue(1234.5));
    EXPECT_EQ(read.At(0, 0, 1), TCellValue(100.0));
    EXPECT_EQ(read.At(0, 1, 2), TCellValue(1.0));
    EXPECT_EQ(read.At(0, 2, 2), TCellValue(1.0));
    EXPECT_EQ(read.At(0, 3, 2), TCellValue(0.01));
    for (int col = 0; col < 3; ++col) EXPECT_EQ(read.At(0, col, 3), TCellValue(TCellEmpty{}));
    EXPECT_EQ(read.At(0, 3, 3), TCellValue(TCellNull{}));
    EXPECT_EQ(read.At(0, 0, 4), TCellValue(u"利润表"));
    EXPECT_EQ(read.At(0, 0, 5), TCellValue(true));
    EXPECT_EQ(read.At(0, 1, 5), TCellValue(u"#N/A"));
    EXPECT_EQ(read.At(0, 2, 5), TCellValue(u"_ERROR_ERROR_"));
}

TEST(xlsBiffRecords, FormulaResults) {
    const TBytes plain = {0x1E, 0x01, 0x00};  // the constant 1
    TRead read;
    const TBytes sheet = Concat({
        Formula(0, 0, {1, 0, 1, 0, 0, 0, 0xFF, 0xFF}, plain),
        Formula(0, 1, {2, 0, 7, 0, 0, 0, 0xFF, 0xFF}, plain),
        Formula(0, 2, {3, 0, 0, 0, 0, 0, 0xFF, 0xFF}, plain),
        Formula(0, 3, {0, 0, 0, 0, 0, 0, 0xFF, 0xFF}, plain),
        Record(0x0207, TLe().U16(2).U8(1).Wide(u"增长").Bytes),
        Formula(0, 4, {0, 0, 0, 0, 0, 0, 0xFF, 0xFF}, plain),  // text result without STRING: no cell
        Formula(0, 5, TLe().F64(2.5).Bytes, plain),
        Formula(0, 6, TLe().F64(7).Bytes, {}),                 // no tokens, number result: no cell
    });
    ASSERT_EQ(read.From(Workbook8({}, {sheet})), "");
    EXPECT_EQ(read.At(0, 0, 0), TCellValue(true));
    EXPECT_EQ(read.At(0, 0, 1), TCellValue(u"#DIV/0!"));
    EXPECT_EQ(read.At(0, 0, 2), TCellValue(u""));
    EXPECT_EQ(read.At(0, 0, 3), TCellValue(u"增长"));
    EXPECT_EQ(read.At(0, 0, 4), TCellValue(TCellNull{}));
    EXPECT_EQ(read.At(0, 0, 5), TCellValue(2.5));
    EXPECT_EQ(read.At(0, 0, 6), TCellValue(TCellNull{}));
}

// A BIFF8 FORMAT record and an XF record with its format id.
TBytes Format8(std::uint16_t id, const std::u16string& code) {
    return Record(0x041E, TLe().U16(id).U16(std::uint16_t(code.size())).U8(1).Wide(code).Bytes);
}
TBytes XF8(std::uint16_t format) { return Record(0x00E0, TLe().U16(0).U16(format).Raw(TBytes(16, 0)).Bytes); }
TBytes NumberXF(std::uint16_t col, std::uint16_t row, std::uint16_t xf, double v) {
    return Record(0x0203, TLe().U16(row).U16(col).U16(xf).F64(v).Bytes);
}

TEST(xlsBiffRecords, DatesByTheFormatsOfTheirXFs) {
    // XF 0..6: General, built-in 14, a custom date, a custom number, the
    // built-in Chinese date 31, a count of years, and the built-in 22 that
    // the workbook gives a number format of its own.
    const TBytes globals = Concat({
        Format8(164, u"yyyy\"年\"m\"月\""), Format8(165, u"#,##0.00"), Format8(166, u"0\"年\""),
        Format8(22, u"0.00"),
        XF8(0), XF8(14), XF8(164), XF8(165), XF8(31), XF8(166), XF8(22),
    });
    const TBytes plain = {0x1E, 0x01, 0x00};
    const TBytes cells = Concat({
        NumberXF(0, 0, 0, 45657), NumberXF(1, 0, 1, 45657), NumberXF(2, 0, 2, 45657), NumberXF(3, 0, 3, 45657),
        NumberXF(4, 0, 4, 45657), NumberXF(5, 0, 5, 3), NumberXF(6, 0, 6, 45657), NumberXF(7, 0, 99, 1),
        Record(0x00BD, TLe().U16(1).U16(0).U16(2).U32(0x00000192).U16(3).U32(0x00000192).U16(1).Bytes),  // MULRK
        Record(0x0204, TLe().U16(2).U16(0).U16(2).U16(1).U8(0).Text("x").Bytes),                        // LABEL
        Formula(0, 3, TLe().F64(45657).Bytes, plain),
        Formula(1, 3, {0, 0, 0, 0, 0, 0, 0xFF, 0xFF}, plain), Record(0x0207, TLe().U16(1).U8(0).Text("t").Bytes),
    });
    // Formula() writes XF 15: give it one that shows dates.
    TBytes xfs;
    for (int i = 7; i <= 15; ++i) xfs = Concat({xfs, XF8(i == 15 ? 164 : 0)});
    TRead read;
    ASSERT_EQ(read.From(Workbook8(Concat({globals, xfs}), {cells})), "");
    const TXLSWorksheet& sheet = *read.Book.Worksheets.at(0);
    using K = TCellKind;
    const std::tuple<int, int, K> cases[] = {
        {0, 0, K::Plain}, {1, 0, K::Date}, {2, 0, K::Date},  {3, 0, K::Plain}, {4, 0, K::Date},
        {5, 0, K::Plain}, {6, 0, K::Plain}, {7, 0, K::Plain}, {0, 1, K::Date},  {1, 1, K::Plain},
        {0, 2, K::Plain}, {0, 3, K::Date}, {1, 3, K::Plain},
    };
    for (const auto& [col, row, kind] : cases) EXPECT_EQ(sheet.CellKind(col, row), kind) << col << "," << row;

    // BIFF4 numbers its formats in order and has no built-in ones: format 1
    // is the file's date, format 14 (none in the file) shows no date.
    const TBytes biff4 = Concat({
        Record(0x0409, TLe().U16(0).U16(0x10).U16(0).Bytes),
        Record(0x041E, TLe().U16(0).U8(7).Text("General").Bytes),
        Record(0x041E, TLe().U16(0).U8(8).Text("yy-mm-dd").Bytes),
        Record(0x0443, TLe().U8(0).U8(0).Raw(TBytes(10, 0)).Bytes),
        Record(0x0443, TLe().U8(0).U8(1).Raw(TBytes(10, 0)).Bytes),
        Record(0x0443, TLe().U8(0).U8(14).Raw(TBytes(10, 0)).Bytes),
        NumberXF(0, 0, 0, 45657), NumberXF(1, 0, 1, 45657), NumberXF(2, 0, 2, 45657),
        Eof(),
    });
    TRead four;
    ASSERT_EQ(four.From(biff4), "");
    const TXLSWorksheet& old = *four.Book.Worksheets.at(0);
    EXPECT_EQ(old.CellKind(0, 0), K::Plain);
    EXPECT_EQ(old.CellKind(1, 0), K::Date);
    EXPECT_EQ(old.CellKind(2, 0), K::Plain);
}

TEST(xlsBiffRecords, BlankResultsOfAWorkbookNeverComputed) {
    // A writer that computes nothing leaves every formula with the "empty
    // text" result and names no recalculation engine. The same result among
    // others, or with RECALCID, is a computed empty text.
    const TBytes plain = {0x1E, 0x01, 0x00};
    const TBytes blank = Formula(0, 0, {3, 0, 0, 0, 0, 0, 0xFF, 0xFF}, plain);
    const TBytes blank2 = Formula(0, 1, {3, 0, 0, 0, 0, 0, 0xFF, 0xFF}, plain);
    const TBytes recalcId = Record(0x01C1, TLe().U16(0x01C1).U16(0).U32(124519).Bytes);
    const TBytes number = Formula(1, 0, TLe().F64(0).Bytes, plain);
    const TBytes text = Concat({Formula(1, 0, {0, 0, 0, 0, 0, 0, 0xFF, 0xFF}, plain), Record(0x0207, TLe().U16(0).U8(0).Bytes)});
    const TBytes boolean = Formula(1, 0, {1, 0, 0, 0, 0, 0, 0xFF, 0xFF}, plain);
    const struct { const char* name; TBytes globals; std::vector<TBytes> sheets; bool uncomputed; } cases[] = {
        {"blank results alone", {}, {Concat({blank, blank2})}, true},
        {"over two sheets", {}, {blank, blank2}, true},
        {"recalculation engine named", recalcId, {Concat({blank, blank2})}, false},
        {"a number result", {}, {Concat({blank, number, blank2})}, false},
        {"an empty text from STRING", {}, {Concat({blank, text, blank2})}, false},
        {"a boolean result on another sheet", {}, {Concat({blank, blank2}), boolean}, false},
    };
    // The blank results lie in column A, the others in column B.
    for (const auto& c : cases) {
        TRead read;
        ASSERT_EQ(read.From(Workbook8(c.globals, c.sheets)), "") << c.name;
        int blanks = 0;
        for (const auto& sheet : read.Book.Worksheets)
            sheet->ForEachCell([&](int col, int row, const TCellValue& value) {
                const bool uncomputed = col == 0 && c.uncomputed;
                EXPECT_EQ(sheet->CellKind(col, row), uncomputed ? TCellKind::UncachedFormula : TCellKind::Plain)
                    << c.name << " " << col << "," << row;
                if (col == 0) {
                    EXPECT_EQ(value, TCellValue(u"")) << c.name;
                }
                blanks += col == 0;
            });
        EXPECT_EQ(blanks, 2) << c.name;
    }
}

TEST(xlsBiffRecords, SharedAndArrayFormulas) {
    const TBytes exp = TLe().U8(0x01).U16(0).U16(1).Bytes;  // anchor B1
    const TBytes shrfmla = Record(0x00BC, TLe().U16(0).U16(2).U8(1).U8(1).U16(0).U16(3).Raw({0x1E, 0x02, 0x00}).Bytes);
    const TBytes arrayExp = TLe().U8(0x01).U16(0).U16(3).Bytes; // anchor D1
    const TBytes array = Record(0x0221, TLe().U16(0).U16(1).U8(3).U8(3).U16(0).U32(0).U16(3).Raw({0x1E, 0x04, 0x00}).Bytes);
    TRead read;
    const TBytes sheet = Concat({
        Formula(1, 0, TLe().F64(10).Bytes, exp, 0x0008), shrfmla,
        Formula(1, 1, TLe().F64(20).Bytes, exp, 0x0008),
        Formula(1, 2, {0, 0, 0, 0, 0, 0, 0xFF, 0xFF}, exp, 0x0008), Record(0x0207, TLe().U16(1).U8(0).Text("z").Bytes),
        Formula(3, 0, {1, 0, 0, 0, 0, 0, 0xFF, 0xFF}, arrayExp), array,
        Formula(3, 1, {1, 0, 1, 0, 0, 0, 0xFF, 0xFF}, arrayExp),
    });
    ASSERT_EQ(read.From(Workbook8({}, {sheet})), "");
    EXPECT_EQ(read.At(0, 1, 0), TCellValue(10.0));
    EXPECT_EQ(read.At(0, 1, 1), TCellValue(20.0));
    EXPECT_EQ(read.At(0, 1, 2), TCellValue(u"z"));
    EXPECT_EQ(read.At(0, 3, 0), TCellValue(false));
    EXPECT_EQ(read.At(0, 3, 1), TCellValue(true));

    TRead orphan;
    const std::string message = orphan.From(Workbook8({}, {Formula(1, 2, TLe().F64(1).Bytes, exp, 0x0008)}));
    EXPECT_EQ(message.substr(0, RecordPrefix.size()), RecordPrefix);
    EXPECT_TRUE(message.ends_with("\rFixup error in shared formula at C=1,R=2 (B3)")) << message;
}

TEST(xlsBiffRecords, SharedStringsAcrossContinueRecords) {
    // "abcdef" starts compressed and goes on in UTF-16; "ΩΩxy" the other way round;
    // a rich string with phonetic data breaks inside its runs.
    const TBytes strings = Concat({
        Sst(TLe().U16(6).U8(0x00).Text("abc").Bytes, 3),
        Continue(TLe().U8(0x01).Wide(u"def").U16(4).U8(0x01).Wide(u"ΩΩ").Bytes),
        Continue(TLe().U8(0x00).Text("xy").U16(2).U8(0x0C).U16(2).U32(3).Text("hi").U16(0).U16(1).Bytes),
        Continue(TLe().U16(1).U16(2).Text("ph!").Bytes),
    });
    TRead read;
    ASSERT_EQ(read.From(Workbook8(strings, {Concat({LabelSst(0, 0, 0), LabelSst(0, 1, 1), LabelSst(0, 2, 2)})})), "");
    EXPECT_EQ(read.At(0, 0, 0), TCellValue(u"abcdef"));
    EXPECT_EQ(read.At(0, 0, 1), TCellValue(u"ΩΩxy"));
    EXPECT_EQ(read.At(0, 0, 2), TCellValue(u"hi"));
    EXPECT_EQ(read.Book.Strings.GetRuns(2).size(), 2u);

    TRead compressed;  // a compressed byte is its own code point
    ASSERT_EQ(compressed.From(Workbook8(Sst(TLe().U16(1).U8(0).U8(0xE9).Bytes, 1), {LabelSst(0, 0, 0)})), "");
    EXPECT_EQ(compressed.At(0, 0, 0), TCellValue(u"\u00E9"));
}

TEST(xlsBiffRecords, SstDeclaringMoreStringsThanItHolds) {
    // Four strings declared, two held: the two are read, cells of the other
    // two declared entries are empty texts; an index beyond them still fails.
    const TBytes strings = Sst(TLe().U16(1).U8(0).Text("a").U16(1).U8(0).Text("b").Bytes, 4);
    const TBytes cells = Concat({LabelSst(0, 0, 0), LabelSst(0, 1, 1), LabelSst(0, 2, 2), LabelSst(0, 3, 3)});
    TRead read;
    ASSERT_EQ(read.From(Workbook8(strings, {cells})), "");
    const TCellValue expected[] = {u"a", u"b", u"", u""};
    for (int row = 0; row < 4; ++row) EXPECT_EQ(read.At(0, 0, row), expected[row]) << row;

    TRead beyond;
    EXPECT_TRUE(beyond.From(Workbook8(strings, {LabelSst(0, 0, 4)})).ends_with("\rIndex out of range"));
}

TEST(xlsBiffRecords, ReadErrorsAreWrappedWithTheRecord) {
    const struct { const char* name; TBytes globals; TBytes sheet; std::string ending; } cases[] = {
        {"string type", Sst(TLe().U16(1).U8(0x02).Text("a").Bytes, 1), {}, "\rSTT: Unhandled string type in Read (02)"},
        {"missing continue", Sst(TLe().U16(9).U8(0).Text("abc").Bytes, 1), {}, "\rCONTINUE record is missing in SST"},
        {"bad record", Record(0x8001, {}), {}, "\rBad record in file"},
        {"error value", {}, Formula(0, 0, {2, 0, 0x99, 0, 0, 0, 0xFF, 0xFF}, {0x1E, 1, 0}), "\rInvalid error value"},
        {"short record", {}, Record(0x0203, {0, 0, 0, 0}), "\rRecord is too short"},
        {"string index", {}, LabelSst(0, 0, 5), "\rIndex out of range"},
        {"macro sheet", {}, {}, "\rInvalid sheet type in file"},
        {"unknown encryption", Record(0x002F, TLe().U16(0).U16(0).U16(0).Bytes), {}, "\rE1002: Unknown type of encryption"},
    };
    for (const auto& c : cases) {
        TBytes file = Workbook8(c.globals, {c.sheet});
        if (std::string(c.name) == "macro sheet") {
            file = CompoundDocument(u"Workbook", Concat({Bof8(0x05), BoundSheet8("M", 1), Eof(), Bof8(0x40), Eof()}));
        }
        TRead read;
        const std::string message = read.From(file);
        EXPECT_EQ(message.substr(0, RecordPrefix.size()), RecordPrefix) << c.name;
        EXPECT_TRUE(message.ends_with(c.ending)) << c.name << ": " << message;
    }
    TRead bad;
    EXPECT_EQ(bad.From(CompoundDocument(u"Workbook", Concat({Bof8(0x05), Eof(), Record(0x8001, {})}))), "");
    const std::string message = bad.From(CompoundDocument(u"Workbook", Concat({Bof8(0x05), Record(0x8001, {})})));
    EXPECT_EQ(message, std::string("Error on reading record # 1, 8001 Offs: 00000018\rBad record in file"));
}

TEST(xlsBiffRecords, SubstreamsFollowTheSheetList) {
    // Worksheet, chart sheet, worksheet: the chart is passed over and the
    // second worksheet takes the third name. A chart embedded in a worksheet
    // (nested BOF, chart records whose low byte is 9) does not end it.
    const TBytes embedded = Concat({Bof8(0x20), Record(0x1009, TLe().U32(0).Bytes), Eof()});
    const TBytes stream = Concat({
        Bof8(0x05), BoundSheet8("表一"), BoundSheet8("Chart", 2), BoundSheet8("Last"), Eof(),
        Bof8(0x10), embedded, Number(0, 0, 1), Eof(),
        Bof8(0x20), Number(0, 0, 99), Eof(),
        Bof8(0x10), Number(0, 0, 3), Eof(),
        Record(0x8001, {}),  // after the last sheet: not read
    });
    TRead read;
    ASSERT_EQ(read.From(CompoundDocument(u"Workbook", stream)), "");
    ASSERT_EQ(read.Book.Worksheets.size(), 2u);
    EXPECT_EQ(read.Book.Worksheets[1]->Name(), u"Last");
    EXPECT_EQ(read.At(0, 0, 0), TCellValue(1.0));
    EXPECT_EQ(read.At(1, 0, 0), TCellValue(3.0));

    TRead empty;
    EXPECT_EQ(empty.From(CompoundDocument(u"Workbook", {})), "");
    EXPECT_TRUE(empty.Book.Worksheets.empty());

    TRead bigBof;
    const TBytes bof = Record(0x0809, TBytes(300, 0));
    TBytes stream2 = bof;
    stream2[6] = 0x05;
    EXPECT_TRUE(bigBof.From(CompoundDocument(u"Workbook", Concat({stream2, Eof()}))).ends_with("\rInvalid BOF size"));
}

TEST(xlsBiffRecords, OlderPlainFiles) {
    // BIFF2: INTEGER, NUMBER and a GBK label; BIFF4: label, RK, MULRK; both become "Sheet1".
    const TBytes biff2 = Concat({
        Record(0x0009, TLe().U16(2).U16(0x10).Bytes),
        Record(0x0002, TLe().U16(0).U16(0).U8(0).U8(0).U8(0).U16(42).Bytes),
        Record(0x0003, TLe().U16(1).U16(0).U8(0).U8(0).U8(0).F64(-0.5).Bytes),
        Record(0x0004, TLe().U16(2).U16(0).U8(0).U8(0).U8(0).U8(4).Raw({0xC0, 0xFB, 0xC8, 0xF3}).Bytes),  // 利润
        Eof(),
    });
    TRead two;
    ASSERT_EQ(two.From(biff2), "");
    EXPECT_EQ(two.Biff.Version(), xvExcel21);
    ASSERT_EQ(two.Book.Worksheets.size(), 1u);
    EXPECT_EQ(two.Book.Worksheets[0]->Name(), u"Sheet1");
    EXPECT_EQ(two.At(0, 0, 0), TCellValue(42.0));
    EXPECT_EQ(two.At(0, 0, 1), TCellValue(-0.5));
    EXPECT_EQ(two.At(0, 0, 2), TCellValue(u"利润"));

    const TBytes biff4 = Concat({
        Record(0x0409, TLe().U16(0).U16(0x10).U16(0).Bytes),
        Record(0x0204, TLe().U16(0).U16(0).U16(15).U16(2).Raw({0xB1, 0xED}).Bytes),  // 表
        Record(0x027E, TLe().U16(1).U16(0).U16(15).U32(0x00000192).Bytes),
        Eof(),
    });
    TRead four;
    ASSERT_EQ(four.From(biff4), "");
    EXPECT_EQ(four.Biff.Version(), xvExcel40);
    EXPECT_EQ(four.At(0, 0, 0), TCellValue(u"表"));
    EXPECT_EQ(four.At(0, 0, 1), TCellValue(100.0));

    TRead workbook4;
    EXPECT_TRUE(workbook4.From(Concat({Record(0x0409, TLe().U16(0).U16(0x100).U16(0).Bytes), Eof()}))
                    .ends_with("\rBIFF4 Workbook unhandled"));
    TRead other;
    EXPECT_EQ(other.From({'P', 'K', 3, 4, 0, 0}), "The file is not an Excel workbook");
}

// A BIFF5 workbook stream: BOF, the globals (extra records, then one
// BOUNDSHEET with an 8-bit name), the sheet's records.
TBytes Workbook5(const TBytes& globals, const TBytes& sheetName, const TBytes& sheet) {
    return Concat({
        Record(0x0809, TLe().U16(0x0500).U16(0x05).U32(0).Bytes), globals,
        Record(0x0085, TLe().U32(0).U8(0).U8(0).U8(std::uint8_t(sheetName.size())).Raw(sheetName).Bytes), Eof(),
        Record(0x0809, TLe().U16(0x0500).U16(0x10).U32(0).Bytes), sheet, Eof(),
    });
}

TEST(xlsBiffRecords, Biff5TextsInTheirCodePage) {
    // Sheet name and LABEL in the code page of the CODEPAGE record; without
    // one, or with one that has no table here, in GBK.
    const TBytes gbk = {0xC0, 0xFB, 0xC8, 0xF3};  // 利润
    const struct { int codePage; TBytes bytes; std::u16string text; } cases[] = {
        {1252, {'F', 'e', 's', 't', 'i', 'v', 'i', 't', 0xE0, 0x80, 0x81}, u"Festivit\u00E0\u20AC\uFFFD"},
        {32769, {'c', 'a', 'f', 0xE9}, u"caf\u00E9"},
        {1250, {0x8A, 'k', 'o', 'd', 'a'}, u"\u0160koda"},
        {1251, {0xCF, 0xF0, 0xE8}, u"\u041F\u0440\u0438"},
        {1253, {0xC1, 0xE8}, u"\u0391\u03B8"},
        {874, {0xA1, 'x'}, u"\u0E01x"},
        {936, gbk, u"利润"},
        {-1, gbk, u"利润"},
        {932, gbk, u"利润"},
    };
    for (const auto& c : cases) {
        const TBytes globals = c.codePage < 0 ? TBytes{} : Record(0x0042, TLe().U16(std::uint16_t(c.codePage)).Bytes);
        const TBytes label = Record(0x0204, TLe().U16(0).U16(0).U16(15).U16(std::uint16_t(c.bytes.size())).Raw(c.bytes).Bytes);
        TRead read;
        ASSERT_EQ(read.From(CompoundDocument(u"Book", Workbook5(globals, c.bytes, label))), "") << c.codePage;
        EXPECT_EQ(read.Book.Worksheets.at(0)->Name(), c.text) << c.codePage;
        EXPECT_EQ(read.At(0, 0, 0), TCellValue(c.text)) << c.codePage;
    }
}

TEST(xlsBiffRecords, VersionFromTheFirstBofNotTheStreamName) {
    // A BIFF8 stream named "Book" reads as BIFF8, a BIFF5 stream named
    // "Workbook" as BIFF5; a BOF that names neither leaves it to the name.
    const TBytes biff8 = Concat({Bof8(0x05), BoundSheet8("Sheet1"), Eof(), Bof8(0x10), Number(0, 0, 1), Eof()});
    const TBytes biff5 = Workbook5({}, {'S', 'h', 'e', 'e', 't', '1'}, Number(0, 0, 1));
    TBytes unnamed = biff8;
    unnamed[4] = unnamed[5] = 0;  // the first BOF's version field
    const struct { const char* name; std::u16string stream; TBytes records; TExcelVersion version; } cases[] = {
        {"BIFF8 in Book", u"BOOK", biff8, xvExcel97},
        {"BIFF5 in Workbook", u"Workbook", biff5, xvExcel50},
        {"unnamed version in Workbook", u"Workbook", unnamed, xvExcel97},
    };
    for (const auto& c : cases) {
        TRead read;
        ASSERT_EQ(read.From(CompoundDocument(c.stream, c.records)), "") << c.name;
        EXPECT_EQ(read.Biff.Version(), c.version) << c.name;
        EXPECT_EQ(read.Book.Worksheets.at(0)->Name(), u"Sheet1") << c.name;
        EXPECT_EQ(read.At(0, 0, 0), TCellValue(1.0)) << c.name;
    }
}

TEST(xlsBiffRecords, Biff5BookStream) {
    // BIFF5: BOUNDSHEET and LABEL with 8-bit GBK texts, the stream is "Book".
    const TBytes stream = Concat({
        Record(0x0809, TLe().U16(0x0500).U16(0x05).U32(0).Bytes),
        Record(0x0085, TLe().U32(0).U8(0).U8(0).U8(4).Raw({0xC0, 0xFB, 0xC8, 0xF3}).Bytes),
        Eof(),
        Record(0x0809, TLe().U16(0x0500).U16(0x10).U32(0).Bytes),
        Record(0x0204, TLe().U16(0).U16(0).U16(15).U16(3).Text("abc").Bytes),
        Eof(),
    });
    TRead read;
    ASSERT_EQ(read.From(CompoundDocument(u"BOOK", stream)), "");
    EXPECT_EQ(read.Biff.Version(), xvExcel50);
    EXPECT_EQ(read.Book.Worksheets.at(0)->Name(), u"利润");
    EXPECT_EQ(read.At(0, 0, 0), TCellValue(u"abc"));
}

}  // namespace
