// Real .xlsx files through the reader front: values written by LibreOffice,
// gnumeric, openpyxl and Python's zipfile (also texts as Excel writes them),
// dates and formulas never computed, the choice between the package and the
// binary path by name, and every truncation and many byte flips of small
// fixtures ending in values or the reader's exception.
#include "xls/XLSBook.h"
#include "xls/XLSReadXLSX.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>

namespace {

std::string Fixture(const std::string& name) { return std::string(VENNARA_SOURCE_DIR) + "/tests/xlsx/fixtures/" + name; }

std::vector<std::uint8_t> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(XlsxFixtures, ValuesWrittenByRealProgramsAreRead) {
    struct TCase {
        const char* File;
        const char* Sheet;
        int Col, Row;
        TCellValue Value;
    } cases[] = {
        {"lo_features.xlsx", "资产负债表", 0, 1, u"普通粗体斜体"},  // rich shared string
        {"lo_features.xlsx", "资产负债表", 6, 0, true},             // boolean formula result
        {"lo_features.xlsx", "资产负债表", 3, 0, u"#DIV/0!"},
        {"lo_features.xlsx", "资产负债表", 1, 3, 20.0},             // inside an array formula
        {"lo_features.xlsx", "资产负债表", 2, 5, u"line one\nline two"},
        {"lo_features.xlsx", "Second", 1, 3, u"  padded  "},        // text result of a formula
        {"gnumeric_features.xlsx", "资产负债表", 0, 1, u"普通粗体斜体"}, // inline string of runs
        {"gnumeric_features.xlsx", "Second", 1, 3, u"padded"},  // text result as a shared string, blanks not kept
        {"gnumeric_features.xlsx", "资产负债表", 3, 6, 0.1},
        {"openpyxl_features.xlsx", "Sheet3", 16383, 1048575, u"corner"},
        {"openpyxl_features.xlsx", "利润表", 1, 1, u"#N/A"},
        {"streamed_parts.xlsx", "现金流量表", 1, 2, 5.0},           // shared formula dependant
        {"streamed_parts.xlsx", "现金流量表", 1, 0, u"東京"},        // phonetic run dropped
        {"streamed_parts.xlsx", "现金流量表", 5, 5, 10.0},          // cell without r
        {"streamed_parts.xlsx", "数据", 2, 2, 42.0},                // stored part, absolute target
        {"excel_texts.xlsx", "文本", 0, 0, u"第一行\r\n第二行"},   // "_x000D_" and a newline
        {"excel_texts.xlsx", "文本", 0, 1, u"两端空格"},             // blanks not kept
        {"excel_texts.xlsx", "文本", 1, 1, u"  保留空格  "},         // blanks kept
        {"excel_texts.xlsx", "文本", 0, 2, u"项目：货币资金"},       // direct text before a run
        {"excel_texts.xlsx", "文本", 1, 2, u"_x000D_字面"},          // "_x005F_" before an escape
        {"excel_texts.xlsx", "文本", 0, 3, u"内联\r\n文字"},         // inline string beside a value
        {"excel_texts.xlsx", "文本", 1, 3, u"甲\n乙"},               // CR LF in the text
        {"commented.xlsx", "资产负债表", 1, 0, 1234.56},
        {"lo_features.XLSX", "资产负债表", 4, 0, 2469.12},
    };
    for (const TCase& c : cases) {
        TXLSBook book;
        book.SetFilename(Fixture(c.File));
        book.Read();
        EXPECT_EQ(book.Version(), xvExcel2007);
        const TXLSWorksheet* sheet = book.SheetByName(c.Sheet);
        ASSERT_NE(sheet, nullptr) << c.File << " " << c.Sheet;
        EXPECT_EQ(sheet->GetCellValue(c.Col, c.Row), c.Value) << c.File << " " << c.Col << "," << c.Row;
    }
    TXLSBook book;
    book.SetFilename(Fixture("openpyxl_features.xlsx"));
    book.Read();
    ASSERT_EQ(book.SheetCount(), 3);
    EXPECT_EQ(book.Sheets(1).Name(), u"图表");
    EXPECT_EQ(book.Sheets(1).UsedRange(), TXLSUsedRange{});
}

TEST(XlsxFixtures, DatesAndUncomputedFormulasOfRealWriters) {
    // Column B of make_kinds.py's sheet, rows 1 to 19: P plain, D date, U
    // formula never computed. openpyxl leaves every formula without its
    // result; LibreOffice computes them, ="" as an empty text. xlsxwriter
    // stores 0 for each and asks for a calculation on load; given results,
    // it stores them, and an empty text as an empty value, which is read as
    // openpyxl's missing one.
    const struct { const char* file; const char* kinds; } cases[] = {
        {"openpyxl_kinds.xlsx", "PPUUUDDDDDUPPPPDPPD"},
        {"lo_kinds.xlsx", "PPPPPDDDDDDPPPPDPPD"},
        {"xlsxwriter_kinds.xlsx", "PPUUUDDDDDUPPPPDPPD"},
        {"xlsxwriter_values.xlsx", "PPPUUDDDDDDPPPPDPPD"},
    };
    for (const auto& c : cases) {
        TXLSBook book;
        book.SetFilename(Fixture(c.file));
        book.Read();
        const TXLSWorksheet& sheet = *book.SheetByName("日期与公式");
        for (int row = 0; row < 19; ++row) {
            const char k = c.kinds[row];
            EXPECT_EQ(sheet.CellKind(1, row), k == 'D' ? TCellKind::Date : k == 'U' ? TCellKind::UncachedFormula : TCellKind::Plain)
                << c.file << " B" << row + 1;
        }
    }
    const struct { const char* file; const char* sheet; int col, row; TCellKind kind; TCellValue value; } cells[] = {
        {"openpyxl_kinds.xlsx", "日期与公式", 1, 2, TCellKind::UncachedFormula, 0.0},
        {"lo_kinds.xlsx", "日期与公式", 1, 2, TCellKind::Plain, 1334.5},
        {"lo_kinds.xlsx", "日期与公式", 1, 3, TCellKind::Plain, u""},
        {"openpyxl_iso_dates.xlsx", "日期与公式", 0, 0, TCellKind::Date, 45657.0},  // t="d": its serial number
        {"openpyxl_iso_dates.xlsx", "日期与公式", 0, 1, TCellKind::Date, 45657.5625},
        {"openpyxl_iso_dates.xlsx", "日期与公式", 0, 2, TCellKind::Plain, 45657.0},
        {"lo_features.xlsx", "资产负债表", 0, 6, TCellKind::Date, 45657.0},
        {"lo_features.xlsx", "资产负债表", 1, 6, TCellKind::Plain, 0.125},  // a percentage
        {"gnumeric_features.xlsx", "资产负债表", 0, 6, TCellKind::Date, 45657.0},
    };
    for (const auto& c : cells) {
        TXLSBook book;
        book.SetFilename(Fixture(c.file));
        book.Read();
        const TXLSWorksheet& sheet = *book.SheetByName(c.sheet);
        EXPECT_EQ(sheet.CellKind(c.col, c.row), c.kind) << c.file << " " << c.col << "," << c.row;
        EXPECT_EQ(sheet.GetCellValue(c.col, c.row), c.value) << c.file << " " << c.col << "," << c.row;
    }
}

TEST(XlsxFixtures, PackageNamedXlsGoesTheBinaryWayAndFails) {
    TXLSBook book;
    book.SetFilename(Fixture("lo_features.xlsx"));
    book.Read();
    book.SetFilename(Fixture("lo_features_renamed.xls"));
    EXPECT_THROW(book.Read(), EXLSError);
    EXPECT_EQ(book.Version(), xvExcel97);
    EXPECT_EQ(book.SheetCount(), 0);
    EXPECT_EQ(book.SheetByName("Second"), nullptr);
}

// Reads bytes; false when the reader raised its exception. Any other
// exception (or a crash under the sanitizers) fails the test.
bool ReadsOrRefuses(std::span<const std::uint8_t> bytes) {
    TXLSWorkbookData data;
    try {
        TXLSReadXLSX(data).Read(bytes);
        for (const auto& sheet : data.Worksheets)
            sheet->ForEachCell([&sheet](int col, int row, const TCellValue& v) {
                (void)CellValueText(v);
                (void)sheet->CellKind(col, row);
            });
        return true;
    } catch (const EXLSError&) {
        return false;
    }
}

TEST(XlsxFixtures, EveryTruncationEndsInValuesOrTheReadersException) {
    for (const char* name : {"streamed_parts.xlsx", "lo_features.xlsx"}) {
        const std::vector<std::uint8_t> bytes = FileBytes(Fixture(name));
        ASSERT_GT(bytes.size(), 1000u);
        int read = 0;
        for (std::size_t size = 0; size < bytes.size(); ++size)
            read += ReadsOrRefuses(std::span(bytes.data(), size));
        // Truncations that keep every part the read needs (the central
        // directory lost, the local headers scanned) still read.
        EXPECT_GT(read, 0) << name;
        EXPECT_TRUE(ReadsOrRefuses(bytes)) << name;
    }
}

TEST(XlsxFixtures, ByteFlipsEndInValuesOrTheReadersException) {
    std::mt19937 random(20241231);
    for (const char* name : {"streamed_parts.xlsx", "gnumeric_features.xlsx"}) {
        const std::vector<std::uint8_t> original = FileBytes(Fixture(name));
        for (int round = 0; round < 1500; ++round) {
            std::vector<std::uint8_t> bytes = original;
            const int flips = 1 + static_cast<int>(random() % 4);
            for (int i = 0; i < flips; ++i) bytes[random() % bytes.size()] ^= static_cast<std::uint8_t>(1 + random() % 255);
            ReadsOrRefuses(bytes);
        }
    }
}

}  // namespace
