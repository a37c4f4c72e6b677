// The compound document layer, MD5, the reader front and the real fixtures,
// including the damaged-input sweep: every truncation of a fixture and
// seeded byte flips must end in a value or an exception.
#include "biff_builder.h"

#include <util/utf.h>
#include <xls/BIFFBook.h>
#include <xls/CompoundFile.h>
#include <xls/MD5.h>
#include <xls/XLSBook.h>

#include <gtest/gtest.h>

#include <cstring>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

namespace {

const std::string Fixtures = VENNARA_SOURCE_DIR "/tests/xls/fixtures/";

TBytes Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return TBytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string Save(const std::string& name, const TBytes& bytes) {
    const std::string path = (std::filesystem::temp_directory_path() / name).string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

// Every cell of every sheet as "sheet!col,row=text" lines.
std::vector<std::string> Dump(TXLSBook& book) {
    std::vector<std::string> lines;
    for (int i = 0; i < book.SheetCount(); ++i)
        book.Sheets(i).ForEachCell([&](int col, int row, const TCellValue& value) {
            lines.push_back(Utf16ToUtf8(book.Sheets(i).Name()) + "!" + std::to_string(col) + "," +
                            std::to_string(row) + "=" + CellValueText(value));
        });
    return lines;
}

std::string ReadMessage(TXLSBook& book, const std::string& path) {
    book.SetFilename(path);
    try {
        book.Read();
        return "";
    } catch (const std::exception& e) {
        return e.what();
    }
}

TEST(xlsMD5, KnownDigests) {
    const struct { std::string text; const char* hex; } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {std::string(1000, 'a'), "cabe45dcc9ae5b66ba86600cca6b8ba8"},
    };
    for (const auto& c : cases) {
        const auto digest = TMD5::Of(reinterpret_cast<const std::uint8_t*>(c.text.data()), c.text.size());
        std::string hex;
        for (std::uint8_t b : digest) hex += "0123456789abcdef"[b >> 4], hex += "0123456789abcdef"[b & 15];
        EXPECT_EQ(hex, c.hex) << c.text.size();
    }
}

TEST(xlsCompoundFile, SectorSizesMiniStreamAndDifat) {
    TBytes big(10000);
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = std::uint8_t(i * 7);
    const TBytes small = {1, 2, 3, 4, 5};
    const struct { const char* name; TBytes file; const TBytes* stream; } cases[] = {
        {"v3 regular", CompoundDocument(u"Workbook", big), &big},
        {"v3 mini", CompoundDocument(u"Workbook", small), &small},
        {"v4 regular", CompoundDocument(u"Workbook", big, 12), &big},
        {"v4 mini", CompoundDocument(u"Workbook", small, 12), &small},
        {"v3 DIFAT", CompoundDocument(u"Workbook", big, 9, 120), &big},
    };
    for (const auto& c : cases) {
        const TCompoundFile document(c.file);
        const auto stream = document.FindStream(u"wORKBOOK");
        ASSERT_TRUE(stream) << c.name;
        TBytes content;
        for (const TCfbExtent& e : stream->Extents)
            content.insert(content.end(), c.file.begin() + std::ptrdiff_t(e.FilePos),
                           c.file.begin() + std::ptrdiff_t(e.FilePos + e.Length));
        EXPECT_EQ(content, *c.stream) << c.name;
        EXPECT_FALSE(document.FindStream(u"Book")) << c.name;
    }
}

TEST(xlsCompoundFile, NamedFilesAreReadThroughTheirStructuresOnly) {
    // The same extents as from memory, with only the header, the FAT and the
    // directory read; a failing read ends the parse with its own error.
    TBytes big(20000, 7);
    for (const int shift : {9, 12}) {
        const TBytes file = CompoundDocument(u"Workbook", big, shift);
        std::size_t bytesRead = 0;
        const TCompoundFile document(file.size(), [&](std::uint64_t pos, std::span<std::uint8_t> out) {
            ASSERT_LE(pos + out.size(), file.size());
            std::memcpy(out.data(), file.data() + pos, out.size());
            bytesRead += out.size();
        });
        const auto stream = document.FindStream(u"Workbook");
        ASSERT_TRUE(stream);
        EXPECT_EQ(stream->Extents.size(), TCompoundFile(file).FindStream(u"Workbook")->Extents.size()) << shift;
        EXPECT_EQ(stream->Extents.front().FilePos, TCompoundFile(file).FindStream(u"Workbook")->Extents.front().FilePos);
        EXPECT_LE(bytesRead, 4u * (1u << shift)) << shift;

        const auto failing = [&](std::uint64_t pos, std::span<std::uint8_t> out) {
            if (pos > 0) throw EXLSError("Cannot read file \"x.xls\"");
            std::memcpy(out.data(), file.data(), out.size());
        };
        try {
            TCompoundFile(file.size(), failing);
            ADD_FAILURE() << shift;
        } catch (const EXLSError& e) {
            EXPECT_STREQ(e.what(), "Cannot read file \"x.xls\"");
        }
    }
}

TEST(xlsCompoundFile, DamageIsReported) {
    TBytes loop = CompoundDocument(u"Workbook", TBytes(5000));
    // FAT entry of the stream's second sector (sector 3) points back to sector 2.
    loop[512 + 4 * 3] = 2;
    loop[512 + 4 * 3 + 1] = loop[512 + 4 * 3 + 2] = loop[512 + 4 * 3 + 3] = 0;
    TXLSWorkbookData data;
    TXLSErrorManager errors;
    TBIFFBook biff(data, errors);
    EXPECT_THROW(
        try { biff.ReadContent(loop); } catch (const EXLSError& e) {
            EXPECT_STREQ(e.what(), "Damaged compound document: a sector chain loops");
            throw;
        },
        EXLSError);
    try {
        biff.ReadContent(CompoundDocument(u"Other", TBytes(10)));
        ADD_FAILURE();
    } catch (const EXLSError& e) {
        EXPECT_STREQ(e.what(), "The file is not an Excel workbook");
    }
}

TEST(xlsBook, FrontChoosesTheReaderAndFindsSheets) {
    TXLSBook book;
    ASSERT_EQ(book.SheetCount(), 1);
    EXPECT_EQ(book.Sheets(0).Name(), u"Sheet1");
    EXPECT_THROW(book.Sheets(1), std::out_of_range);

    const TBytes lo = Load(Fixtures + "lo_biff8.xls");
    for (const std::string name : {"front.XLS", "front.dat"}) {
        ASSERT_EQ(ReadMessage(book, Save(name, lo)), "") << name;
        EXPECT_EQ(book.Version(), xvExcel97);
        EXPECT_EQ(book.SheetCount(), 3) << name;
    }
    ASSERT_NE(book.SheetByName("sheet2"), nullptr);
    EXPECT_EQ(book.SheetByName("SHEET2")->Index(), 1);
    EXPECT_EQ(book.SheetByName("利润表")->Index(), 0);
    EXPECT_EQ(book.SheetByName("Ｓheet2"), nullptr);  // full-width S is not folded
    EXPECT_EQ(book.SheetByName("Sheet"), nullptr);

    const std::string zip = Save("front.dat", {'P', 'K', 3, 4, 0, 0, 0, 0});
    EXPECT_NE(ReadMessage(book, zip), "");
    EXPECT_EQ(book.Version(), xvExcel2007);
    // The same ZIP named .xls goes to the binary reader, which rejects it; no sheet survives.
    EXPECT_EQ(ReadMessage(book, Save("front.xls", {'P', 'K', 3, 4, 0, 0, 0, 0})), "The file is not an Excel workbook");
    EXPECT_EQ(book.SheetCount(), 0);
    EXPECT_EQ(book.SheetByName("Sheet2"), nullptr);
    EXPECT_NE(ReadMessage(book, Fixtures + "missing.xls"), "");
}

TEST(xlsBook, FixtureValues) {
    TXLSBook book;
    ASSERT_EQ(ReadMessage(book, Fixtures + "lo_biff8.xls"), "");
    const TXLSWorksheet& sheet = *book.SheetByName("利润表");
    const struct { int col, row; TCellValue value; } cases[] = {
        {0, 0, u"项目"},       {1, 1, 1234567.89},   {3, 2, 2345.5 / 0.25}, {4, 1, u"增长"},
        {4, 3, u"下降"},       {0, 9, true},         {1, 9, u"#DIV/0!"},   {2, 9, u"#N/A"},
        {3, 9, u""},           {6, 2, 2345.5 * 2},
        {8, 1, true},         {0, 12, TCellEmpty{}}, {0, 13, u"换行\n制表\t反斜杠\\"}, {0, 14, TCellNull{}},
    };
    for (const auto& c : cases) EXPECT_EQ(sheet.GetCellValue(c.col, c.row), c.value) << c.col << "," << c.row;
    EXPECT_TRUE(std::holds_alternative<double>(sheet.GetCellValue(7, 1)));  // single-cell array formula
    EXPECT_EQ(std::get<std::u16string>(book.SheetByName("Sheet2")->GetCellValue(0, 1)), std::u16string(5000, u'长'));
    EXPECT_EQ(std::get<std::u16string>(book.SheetByName("Sheet2")->GetCellValue(0, 0)).size(), 9000u);
}

// Column B of the sheet that tests/xlsx/fixtures/make_kinds.py writes, rows
// 1 to 19, by kind: P plain, D date, U formula never computed.
TCellKind KindOf(char letter) {
    return letter == 'D' ? TCellKind::Date : letter == 'U' ? TCellKind::UncachedFormula : TCellKind::Plain;
}

TEST(xlsBook, DatesAndUncomputedFormulasOfRealWriters) {
    // xlwt computes nothing; LibreOffice writes ="" with the same "empty
    // text" result, but computes every other formula and names its engine.
    const struct { const char* file; const char* kinds; } cases[] = {
        {"xlwt_kinds.xls", "PPUUUDDDDDUPPPPDPPD"},
        {"lo_kinds.xls", "PPPPPDDDDDDPPPPDPPD"},
    };
    for (const auto& c : cases) {
        TXLSBook book;
        ASSERT_EQ(ReadMessage(book, Fixtures + c.file), "") << c.file;
        const TXLSWorksheet& sheet = *book.SheetByName("日期与公式");
        for (int row = 0; row < 19; ++row)
            EXPECT_EQ(sheet.CellKind(1, row), KindOf(c.kinds[row])) << c.file << " B" << row + 1;
        EXPECT_EQ(sheet.CellKind(0, 5), TCellKind::Plain) << c.file;  // its label
    }
    TXLSBook book;
    ASSERT_EQ(ReadMessage(book, Fixtures + "xlwt_kinds.xls"), "");
    EXPECT_EQ(book.Sheets(0).GetCellValue(1, 2), TCellValue(u""));  // the stand-in as before
    ASSERT_EQ(ReadMessage(book, Fixtures + "lo_kinds.xls"), "");
    EXPECT_EQ(book.Sheets(0).GetCellValue(1, 2), TCellValue(1334.5));
    ASSERT_EQ(ReadMessage(book, Fixtures + "xlwt_biff8.xls"), "");
    EXPECT_EQ(book.SheetByName("资产负债表")->CellKind(3, 6), TCellKind::UncachedFormula);
    ASSERT_EQ(ReadMessage(book, Fixtures + "lo_biff8.xls"), "");
    EXPECT_EQ(book.SheetByName("利润表")->CellKind(3, 9), TCellKind::Plain);  // ="" computed
}

TEST(xlsBook, EncryptedWorkbooks) {
    TXLSBook plain, encrypted;
    ASSERT_EQ(ReadMessage(plain, Fixtures + "lo_biff8.xls"), "");
    ASSERT_EQ(ReadMessage(encrypted, Fixtures + "lo_default_password.xls"), "");
    EXPECT_EQ(Dump(encrypted), Dump(plain));

    const std::string message = ReadMessage(encrypted, Fixtures + "lo_password.xls");
    EXPECT_TRUE(message.starts_with("Error on reading record # ")) << message;
    EXPECT_TRUE(message.ends_with("\rE1003: File is encrypted, password missing. If you think the file is "
                                  "unencrypted, try \"VelvetSweatshop\""))
        << message;
    EXPECT_EQ(encrypted.Errors().LastError(), 1003);
    EXPECT_EQ(encrypted.SheetCount(), 0);
    // The next read forgets the number.
    ASSERT_EQ(ReadMessage(encrypted, Fixtures + "lo_biff8.xls"), "");
    EXPECT_EQ(encrypted.Errors().LastError(), 0);
}

TEST(xlsBook, PasswordProtectedXlsxIsToldByItsErrorNumber) {
    // A password-protected .xlsx is a compound document holding the package
    // encrypted (EncryptedPackage: its size, then cipher blocks) and how
    // (EncryptionInfo: version 4.4, then the XML of the agile method).
    const TBytes info = TLe().U16(4).U16(4).U32(0x40).Text("<?xml version=\"1.0\"?><encryption/>").Bytes;
    const TBytes package = TLe().U32(4000).U32(0).Raw(TBytes(4096, 0x5A)).Bytes;
    const TBytes file = CompoundDocument({{u"EncryptionInfo", info}, {u"EncryptedPackage", package}});
    for (const std::string name : {"protected.xlsx", "protected.xls", "protected.dat"}) {
        TXLSBook book;
        EXPECT_EQ(ReadMessage(book, Save(name, file)),
                  "E1003: File is encrypted, password missing. If you think the file is unencrypted, try "
                  "\"VelvetSweatshop\"")
            << name;
        EXPECT_EQ(book.Errors().LastError(), XLSErrPasswordMissing) << name;
        EXPECT_EQ(book.SheetCount(), 0) << name;
    }
    // Either stream alone is no workbook.
    for (const char16_t* stream : {u"EncryptionInfo", u"EncryptedPackage"}) {
        TXLSBook book;
        EXPECT_EQ(ReadMessage(book, Save("half.xlsx", CompoundDocument(stream, package))), "The file is not an Excel workbook");
        EXPECT_EQ(book.Errors().LastError(), 0);
    }
}

TEST(xlsBook, LargeFileIsReadWholeAcrossItsReadingWindows) {
    // 40,000 NUMBER records, about 720 KB: records straddle the points where
    // the reader fetches the next part of the file.
    TBytes sheet;
    for (int row = 0; row < 2000; ++row)
        for (int col = 0; col < 20; ++col) {
            const TBytes number = Number(std::uint16_t(col), std::uint16_t(row), row * 20 + col + 0.5);
            sheet.insert(sheet.end(), number.begin(), number.end());
        }
    const TBytes stream = Concat({Bof8(0x05), BoundSheet8("Big"), Eof(), Bof8(0x10), sheet, Eof()});
    TXLSBook book;
    ASSERT_EQ(ReadMessage(book, Save("large.xls", CompoundDocument(u"Workbook", stream))), "");
    int cells = 0;
    book.Sheets(0).ForEachCell([&](int col, int row, const TCellValue& value) {
        ++cells;
        EXPECT_EQ(value, TCellValue(row * 20 + col + 0.5)) << col << "," << row;
    });
    EXPECT_EQ(cells, 40000);
}

// Reads content; any outcome but a crash, a hang or a non-reader exception passes.
void ReadAnything(const TBytes& content) {
    TXLSWorkbookData data;
    TXLSErrorManager errors;
    TBIFFBook biff(data, errors);
    try {
        biff.ReadContent(content);
        for (auto& sheet : data.Worksheets)
            sheet->ForEachCell([&sheet](int col, int row, const TCellValue&) { (void)sheet->CellKind(col, row); });
    } catch (const EXLSError&) {
    }
}

TEST(xlsDamagedInput, EveryTruncationOfAFixture) {
    const TBytes whole = Load(Fixtures + "xlwt_biff8.xls");
    ASSERT_FALSE(whole.empty());
    for (std::size_t size = 0; size < whole.size(); ++size) ReadAnything(TBytes(whole.begin(), whole.begin() + std::ptrdiff_t(size)));
}

TEST(xlsDamagedInput, SeededByteFlips) {
    for (const char* name : {"lo_biff8.xls", "gnumeric_biff5.xls", "lo_default_password.xls"}) {
        const TBytes whole = Load(Fixtures + name);
        std::mt19937 random(20240611);
        for (int round = 0; round < 700; ++round) {
            TBytes damaged = whole;
            const int flips = 1 + int(random() % 4);
            for (int i = 0; i < flips; ++i) damaged[random() % damaged.size()] ^= std::uint8_t(1 + random() % 255);
            ReadAnything(damaged);
        }
    }
}

}  // namespace
