// The package and SpreadsheetML layers on small hand-made packages: every
// kind of cell, formulas with their cached results, rows, shared strings,
// the relationship tree, and the failures of bad packages and cells.
#include "tests/xlsx/zip_builder.h"
#include "xls/XLSBook.h"
#include "xls/XLSReadXLSX.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <tuple>

namespace {

// Tests the XLSX reader on workbooks built in memory. TTestPackage puts the parts of a one-sheet
// package into a map, Bytes zips them, and Read passes the zip to TXLSReadXLSX, which fills a
// TXLSWorkbookData and reports each warning as a code and a text. Failure runs the same path and
// returns the EXLSError message instead. Most tests check the values, kinds, formats, formulas,
// runs and fonts that are read back, or change single parts before zipping so the reader fails or
// warns. A few open a TOPCPackage directly or read a file through TXLSBook. Rel is the prefix that
// each relationship Type gets.
constexpr const char* Rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// Builds a relationships part from (Id, type, Target) triples, where type is the suffix after Rel:
// {"rId1", "worksheet", "worksheets/sheet1.xml"} gives Type Rel followed by "worksheet". Targets
// are written as given, so tests can pass relative, dotted or absolute paths.
std::string Relationships(std::initializer_list<std::array<std::string, 3>> items) {
    std::string xml = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    for (const auto& [id, type, target] : items)
        xml += "<Relationship Id=\"" + id + "\" Type=\"" + Rel + type + "\" Target=\"" + target + "\"/>";
    return xml + "</Relationships>";
}

// A workbook of one sheet "Sheet1" whose sheetData holds rows, with the
// shared strings sst when given; Parts may be changed before Bytes().
struct TTestPackage {
    // Keyed by ZIP entry name; std::map keeps the entries in name order, and tests edit, erase or
    // add entries before calling Bytes.
    std::map<std::string, std::string> Parts;

    // Content types declare only the xml default. The package rels point to xl/workbook.xml, and
    // the sheet is always relationship rId1 of the workbook. The sharedStrings relationship rId2
    // and its part exist only when sst is non-empty. rows is spliced unescaped inside sheetData,
    // so callers supply well-formed row XML or deliberately broken XML.
    explicit TTestPackage(const std::string& rows, const std::string& sst = {}) {
        Parts["[Content_Types].xml"] = "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                                       "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>";
        Parts["_rels/.rels"] = Relationships({{"rId1", "officeDocument", "xl/workbook.xml"}});
        Parts["xl/workbook.xml"] = Workbook("<sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/>");
        Parts["xl/_rels/workbook.xml.rels"] =
            sst.empty() ? Relationships({{"rId1", "worksheet", "worksheets/sheet1.xml"}})
                        : Relationships({{"rId1", "worksheet", "worksheets/sheet1.xml"},
                                         {"rId2", "sharedStrings", "sharedStrings.xml"}});
        Parts["xl/worksheets/sheet1.xml"] = "<worksheet><sheetData>" + rows + "</sheetData></worksheet>";
        if (!sst.empty()) Parts["xl/sharedStrings.xml"] = sst;
    }
    // Declares the r prefix bound to Rel so that the r:id attributes of the given sheet elements
    // resolve against the workbook rels.
    static std::string Workbook(const std::string& sheets) {
        return "<workbook xmlns:r=\"" + std::string(Rel) + "\"><sheets>" + sheets + "</sheets></workbook>";
    }
    // Rebuilds the ZIP from the current Parts on every call, so changes made after construction
    // reach the bytes. Each entry gets only a Name and Data.
    std::string Bytes() const {
        TZipTestWriter zip;
        for (const auto& [name, text] : Parts) zip.Add({.Name = name, .Data = text});
        return zip.Finish();
    }
};

// The outcome of one read. Warnings holds each warning as "code text", for example "2001 Row 0:
// Unknown Element \"bogus\"".
struct TRead {
    TXLSWorkbookData Data;
    std::vector<std::string> Warnings;
};

// The callback captures the owning pointer by reference and appends to its Warnings. The reader is
// a temporary that lives only through its Read call, and any EXLSError propagates to the caller.
// The bytes stay in a local string that lives until the read is done.
std::unique_ptr<TRead> Read(const TTestPackage& package) {
    auto read = std::make_unique<TRead>();
    const std::string bytes = package.Bytes();
    TXLSReadXLSX(read->Data, [&read](int code, const std::string& text) {
        read->Warnings.push_back(std::to_string(code) + " " + text);
    }).Read(ZipBytes(bytes));
    return read;
}

// Returns the message of the EXLSError thrown while reading. Other exception types are not caught.
// A successful read returns "no failure", so a failed EXPECT_EQ shows that text against the
// expected message.
std::string Failure(const TTestPackage& package) {
    try {
        Read(package);
    } catch (const EXLSError& e) {
        return e.what();
    }
    return "no failure";
}

// Handles single-letter columns only: "F4" gives 5. Row strips that letter: "B10" gives 9. All
// cell names in these tests therefore stay within A to Z.
int Col(const std::string& cell) { return cell[0] - 'A'; }
int Row(const std::string& cell) { return std::stoi(cell.substr(1)) - 1; }

// Four items: 0 "zero", 1 a preserved "  padded  ", 2 a rich "a" plus bold "b" with a phonetic run
// and phoneticPr, and 3 "fourth". The count of four appears in the out-of-range index message
// below.
const std::string Sst =
    "<sst><si><t>zero</t></si><si><t xml:space=\"preserve\">  padded  </t></si>"
    "<si><r><t>a</t></r><r><rPr><b/><sz val=\"11\"/></rPr><t>b</t></r><rPh sb=\"0\" eb=\"1\"><t>PH</t></rPh>"
    "<phoneticPr fontId=\"0\"/></si><si><t>fourth</t></si></sst>";

// Groups cases by row. Row 2 is a shared string, row 3 is empty cells with and without a style,
// row 4 holds numbers, errors and booleans, row 5 formulas with cached results of each type, row 6
// date cells, row 7 inline strings, rows 9 to 12 array and shared formulas, rows 13 and 14 cells
// and a row without r, row 20 a data table, and row 30 row attributes.
const std::string Cells =
    "<row r=\"2\"><c r=\"B2\" t=\"s\"><v>3</v></c></row>"
    "<row r=\"3\"><c r=\"C3\" s=\"5\"/><c r=\"D3\"/></row>"
    "<row r=\"4\"><c r=\"A4\"><v>0.1</v></c><c r=\"B4\" t=\"e\"><v>#DIV/0!</v></c><c r=\"C4\" t=\"e\"><v>#BOGUS</v></c>"
    "<c r=\"D4\" t=\"b\"><v>TRUE</v></c><c r=\"E4\" t=\"b\"><v>1</v></c><c r=\"F4\" t=\"b\"><v>yes</v></c>"
    "<c r=\"G4\"><v>1E-3</v></c><c r=\"H4\"><v></v></c></row>"
    "<row r=\"5\"><c r=\"A5\"><f>1+1</f><v>2</v></c><c r=\"B5\" t=\"str\"><f>\"a\"</f><v>cached</v></c>"
    "<c r=\"C5\" t=\"b\"><f>TRUE()</f><v>1</v></c><c r=\"D5\" t=\"e\"><f>NA()</f><v>#N/A</v></c>"
    "<c r=\"E5\" t=\"s\"><f>A1</f><v>1</v></c><c r=\"F5\"><f>1/3</f><v>1e-13</v></c></row>"
    "<row r=\"6\"><c r=\"A6\" t=\"d\"><v>2024-01-01</v></c><c r=\"B6\" t=\"d\"/></row>"
    "<row r=\"7\"><c r=\"A7\" t=\"inlineStr\"><is><t>inline</t></is></c>"
    "<c r=\"B7\" t=\"inlineStr\"><is><r><t>a</t></r><r><rPr><i/></rPr><t>b</t></r></is></c>"
    "<c r=\"C7\" t=\"inlineStr\"><is><t>A&amp;B&#x4E2D;C</t></is></c></row>"
    "<row r=\"9\"><c r=\"A9\"><f t=\"array\" ref=\"A9:B10\">C9:D10</f><v>1</v></c><c r=\"B9\"><v>2</v></c></row>"
    "<row r=\"10\"><c r=\"A10\"><v>3</v></c><c r=\"B10\"><v>4</v></c><c r=\"C10\"><v>5</v></c></row>"
    "<row r=\"11\"><c r=\"A11\"><f t=\"shared\" ref=\"A11:A12\" si=\"0\">B11*2</f><v>5</v></c></row>"
    "<row r=\"12\"><c r=\"A12\"><f t=\"shared\" si=\"0\"/><v>6</v></c></row>"
    "<row r=\"13\"><c><v>1</v></c><c r=\"C13\"><v>3</v></c><c><v>4</v></c></row>"
    "<row><c><v>9</v></c></row>"
    "<row r=\"20\"><c r=\"E20\"><f t=\"dataTable\" ref=\"E20:F21\" dt2D=\"1\" r1=\"A1\" r2=\"B1\"/><v>3</v></c>"
    "<c r=\"F20\"><v>4</v></c></row>"
    "<row r=\"30\" ht=\"20.5\" customHeight=\"1\" hidden=\"1\" outlineLevel=\"2\" s=\"3\"><c r=\"A30\"><v>1</v></c></row>";

// B13 is never written and reads as Null, while C3, D3 and H4 are written without a value and read
// as Empty. "TRUE" and "1" are both true, and "yes" reads false. D13 takes the column after C13,
// and the row without r becomes row 14.
TEST(XlsxCells, EveryKindOfCellGivesItsValue) {
    const auto read = Read(TTestPackage(Cells, Sst));
    const TXLSWorksheet& sheet = *read->Data.Worksheets.at(0);
    const TCellValue Null = TCellNull{}, Empty = TCellEmpty{};
    const std::pair<std::string, TCellValue> cases[] = {
        {"B2", u"fourth"},    {"C3", Empty},          {"D3", Empty},        {"A4", 0.1},
        {"B4", u"#DIV/0!"},   {"C4", u"_ERROR_ERROR_"}, {"D4", true},       {"E4", true},
        {"F4", false},        {"G4", 0.001},          {"H4", Empty},        {"A5", 2.0},
        {"B5", u"cached"},    {"C5", true},           {"D5", u"#N/A"},      {"E5", u"  padded  "},
        {"F5", 1e-13},        {"A6", 45292.0},       {"B6", Empty},        {"A7", u"inline"},
        {"B7", u"ab"},        {"C7", u"A&B中C"},      {"A9", 1.0},          {"B9", 2.0},
        {"A10", 3.0},         {"B10", 4.0},           {"C10", 5.0},         {"A11", 5.0},
        {"A12", 6.0},         {"A13", 1.0},           {"B13", Null},        {"C13", 3.0},
        {"D13", 4.0},         {"A14", 9.0},           {"E20", 3.0},         {"F20", 4.0},
    };
    for (const auto& [cell, value] : cases) EXPECT_EQ(sheet.GetCellValue(Col(cell), Row(cell)), value) << cell;

    const TXLSCellStore& store = sheet.Cells();
    // FindCell takes (column, row) from zero: (2,2) is C3 with s="5", (3,2) is D3 with no s and so
    // format 0, and (1,3) is the error cell B4.
    EXPECT_EQ(store.GetFormat(*store.FindCell(2, 2)), 5);
    EXPECT_EQ(store.GetFormat(*store.FindCell(3, 2)), 0);
    EXPECT_EQ(store.CellKind(*store.FindCell(1, 3)), ckError);
}

TEST(XlsxCells, FormulaFormsAreStoredWithTheirAreasAndAnchors) {
    const auto read = Read(TTestPackage(Cells, Sst));
    const TXLSCellStore& store = read->Data.Worksheets.at(0)->Cells();
    // Fails the test, naming the cell, if that cell has no formula. The helper is still returned
    // so the remaining checks run.
    const auto formula = [&store](const std::string& cell) {
        TXLSFormulaHelper f;
        EXPECT_TRUE(store.GetFormula(*store.FindCell(Col(cell), Row(cell)), f)) << cell;
        return f;
    };
    const TXLSFormulaHelper anchor = formula("A9");
    EXPECT_EQ(anchor.Form, TXLSFormulaHelper::ffArray);
    // The area from ref A9:B10: columns 0 and 1, rows 8 and 9.
    EXPECT_EQ(anchor.Area, (TXLSFormulaHelper::TArea{0, 8, 1, 9}));
    const TXLSFormulaHelper member = formula("B10");
    EXPECT_EQ(member.Form, TXLSFormulaHelper::ffArrayMember);
    // B10 has no f element but lies inside the array's area, so it is marked as a member anchored
    // at A9.
    EXPECT_EQ(member.Anchor, (TXLSFormulaHelper::TCellPos{0, 8}));
    // A shared formula's dependant refers to its master (A11: column 0, row 10).
    EXPECT_EQ(formula("A12").Compiled, (std::vector<std::uint8_t>{1, 10, 0, 0, 0, 0, 0}));
    // The master of a shared formula keeps its text.
    EXPECT_EQ(formula("A11").Text, u"B11*2");
    const TXLSFormulaHelper table = formula("E20");
    EXPECT_EQ(table.Form, TXLSFormulaHelper::ffTable);
    EXPECT_EQ(table.Table, (TXLSFormulaHelper::TTable{4, 0, 0, 1, 0}));
    // F20 lies inside E20:F21, the ref of the data table whose formula sits in E20.
    EXPECT_EQ(formula("F20").Form, TXLSFormulaHelper::ffTableMember);
    EXPECT_EQ(store.CellKind(*store.FindCell(2, 9)), ckNumber); // C10 lies outside the array
}

TEST(XlsxCells, RowAttributesAndRichSharedStrings) {
    const auto read = Read(TTestPackage(Cells, Sst));
    const TXLSCellStore& store = read->Data.Worksheets.at(0)->Cells();
    // Row 30 is index 29. The 410 equals the ht of 20.5 times 20.
    EXPECT_EQ(store.GetRowAttributes(29), (TXLSRowAttributes{3, 3, 2, 410}));
    EXPECT_EQ(store.GetRowAttributes(1)->Height, 65535); // no height given
    // A row carrying attributes still gives its cell value.
    EXPECT_EQ(read->Data.Worksheets[0]->GetCellValue(0, 29), TCellValue(1.0));

    const TXLSSharedStrings& strings = read->Data.Strings;
    EXPECT_EQ(strings.GetString(1), u"  padded  ");
    // Runs without properties add no run entry. Item 2's first run "a" uses the default font, so
    // the only run is "b", starting at character 1.
    EXPECT_EQ(strings.GetString(2), u"ab"); // phonetic run dropped
    ASSERT_EQ(strings.GetRuns(2).size(), 1u);
    EXPECT_EQ(strings.GetRuns(2)[0].FirstChar, 1);
    const TXLSFont& font = read->Data.Fonts.at(strings.GetRuns(2)[0].Font);
    // b gives weight 700, and sz 11 gives height 220, that is 11 times 20.
    EXPECT_EQ(font.Weight, 700);
    EXPECT_EQ(font.Height, 220);
}

TEST(XlsxCells, EachRichItemStartsItsRunsAfresh) {
    // The runs of one item must not leak their texts, fonts or properties
    // into the runs of the next, which may have fewer of them.
    const std::string sst =
        "<sst><si><r><rPr><rFont val=\"Noto Sans\"/><b/><sz val=\"14\"/></rPr><t>x</t></r>"
        "<r><rPr><i/><rFont val=\"&#23435;\xE4\xBD\x93\"/></rPr><t>y</t></r><r><t>z</t></r></si>"
        "<si><r><t>a</t></r><r><rPr><sz val=\"11\"/></rPr><t>b</t></r></si></sst>";
    // The cell only makes the sheet valid; the checks read the shared strings directly.
    const auto read = Read(TTestPackage("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>1</v></c></row>", sst));
    const TXLSSharedStrings& strings = read->Data.Strings;
    const auto font = [&](int item, std::size_t run) { return read->Data.Fonts.at(strings.GetRuns(item)[run].Font); };
    EXPECT_EQ(strings.GetString(0), u"xyz");
    ASSERT_EQ(strings.GetRuns(0).size(), 3u);
    EXPECT_EQ(font(0, 0).Name, u"Noto Sans");
    EXPECT_EQ(font(0, 0).Weight, 700);
    // sz 14 gives 280, that is 14 times 20.
    EXPECT_EQ(font(0, 0).Height, 280);
    // The name is written partly as a character reference and partly as raw UTF-8, and still reads
    // as one name.
    EXPECT_EQ(font(0, 1).Name, u"宋体");
    EXPECT_TRUE(font(0, 1).Italic);
    // The third run has no rPr but follows formatted runs, so it gets an entry with the default
    // font: an empty name and weight 400, nothing carried over from "y".
    EXPECT_EQ(font(0, 2).Name, u"");
    EXPECT_EQ(font(0, 2).Weight, 400);
    EXPECT_EQ(strings.GetString(1), u"ab");
    // Unlike item 0's last run, a leading run without properties gets no entry, so the only run is
    // "b" at character 1. It takes only its own sz and none of item 0's name, weight or italic.
    ASSERT_EQ(strings.GetRuns(1).size(), 1u); // its first run has no properties
    EXPECT_EQ(strings.GetRuns(1)[0].FirstChar, 1);
    EXPECT_EQ(font(1, 0).Name, u"");
    EXPECT_EQ(font(1, 0).Weight, 400);
    EXPECT_FALSE(font(1, 0).Italic);
    EXPECT_EQ(font(1, 0).Height, 220);
}

TEST(XlsxCells, RepeatedRunPropertiesReadAsWhenParsed) {
    // Run properties as LibreOffice writes them, block after block alike;
    // the same items with a comment in every <rPr>, which makes the reader
    // parse each, must give the same strings, runs, fonts and warnings.
    const std::string cjk = "<rPr><sz val=\"11\"/><color rgb=\"FF000000\"/><rFont val=\"Noto Sans CJK SC\"/></rPr>";
    const std::string latin = "<rPr><sz val=\"11\"/><b/><rFont val=\"Calibri\"/><charset val=\"1\"/></rPr>";
    const std::string unknown = "<rPr><sz val=\"9\"/><glow/></rPr>";
    std::string items;
    // Twelve items of six runs each. Only the sz block changes from item to item (8 + i).
    for (int i = 0; i < 12; ++i) {
        items += "<si><r>" + cjk + "<t>项目</t></r><r>" + latin + "<t>" + std::to_string(i) + "</t></r>";
        // More distinct blocks than are kept, one that warns, a second block in one run.
        items += "<r><rPr><sz val=\"" + std::to_string(8 + i) + "\"/></rPr><t>s</t></r><r>" + unknown + "<t>u</t></r>";
        items += "<r><rPr><i/></rPr><t>i</t></r><r><t>x</t>" + latin + "<rPr><i/></rPr></r></si>";
    }
    const auto read = [&items](bool parsed) {
        std::string sst = "<sst>" + items + "</sst>";
        // Inserts an empty comment right after each <rPr>. at then advances past the tag, so the
        // next search starts at the comment, which cannot match "<rPr>".
        for (std::size_t at = 0; parsed && (at = sst.find("<rPr>", at)) != std::string::npos; at += 5)
            sst.insert(at + 5, "<!---->");
        return Read(TTestPackage("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>", sst));
    };
    const auto known = read(false), parsed = read(true);
    const TXLSSharedStrings &a = known->Data.Strings, &b = parsed->Data.Strings;
    // Both reads must give all twelve items before they are compared one by one.
    ASSERT_EQ(a.Count(), 12);
    ASSERT_EQ(b.Count(), 12);
    // Compares fonts by content rather than by index, since each workbook keeps its own font
    // table.
    const auto fontText = [](const TXLSWorkbookData& data, std::uint16_t index) {
        const TXLSFont& f = data.Fonts.at(index);
        return std::make_tuple(f.Name, f.Height, f.Weight, f.Italic, f.Underline, f.Color);
    };
    for (int i = 0; i < a.Count(); ++i) {
        EXPECT_EQ(a.GetString(i), b.GetString(i)) << i;
        ASSERT_EQ(a.GetRuns(i).size(), b.GetRuns(i).size()) << i;
        for (std::size_t r = 0; r < a.GetRuns(i).size(); ++r) {
            EXPECT_EQ(a.GetRuns(i)[r].FirstChar, b.GetRuns(i)[r].FirstChar) << i << " " << r;
            EXPECT_EQ(fontText(known->Data, a.GetRuns(i)[r].Font), fontText(parsed->Data, b.GetRuns(i)[r].Font)) << i << " " << r;
        }
    }
    EXPECT_EQ(known->Data.Fonts.size(), parsed->Data.Fonts.size());
    EXPECT_EQ(known->Warnings, parsed->Warnings);
    // One warning per item, from the unknown <glow/> element.
    EXPECT_EQ(known->Warnings.size(), 12u);
    // Item 3's last run holds the latin block and then an italic block. They combine: the latin
    // name, 220 from sz 11, 700 from b, and italic set.
    EXPECT_EQ(fontText(known->Data, a.GetRuns(3)[5].Font), std::make_tuple(std::u16string(u"Calibri"),
              std::uint16_t{220}, std::uint16_t{700}, true, std::uint8_t{0}, std::uint16_t{0}));
}

TEST(XlsxCells, TextsReadAsExcelReadsThem) {
    // Escapes, line ends, blanks at the ends of a <t>, a direct text before
    // runs; in shared strings, inline strings and values.
    const std::string sst =
        "<sst><si><t>ABC_x000D_\nDEF</t></si>"
        "<si><t>_x005F_x000D_ _x0041__x4e2d_ _x00zz_ _x41_ _X0041_ _x0000_</t></si>"
        "<si><t>crlf\r\nlone\rref&#13;end</t></si>"
        "<si><t> \t unkept \r\n</t></si>"
        "<si><t xml:space=\"preserve\">  kept  </t></si>"
        "<si><t>plain </t><r><t>run </t></r><r><rPr><b/></rPr><t xml:space=\"preserve\"> bold</t></r></si>"
        "<si><t>_xD83D__xDE00_</t></si>"
        "<si><t>  a<!-- split -->  </t></si>"
        "<si><t>_x0020_</t></si></sst>";
    // A1 to I1 refer to shared items 0 to 8 in order.
    std::string row1 = "<row r=\"1\">";
    for (int i = 0; i < 9; ++i)
        row1 += "<c r=\"" + std::string(1, char('A' + i)) + "1\" t=\"s\"><v>" + std::to_string(i) + "</v></c>";
    // Row 2 tests inline strings with a stray <v>, rich inline runs, an inline cell with only <v>,
    // and text results with CR/LF in a str formula and a d cell.
    const std::string rows = row1 + "</row>"
        "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><v>7</v><is><t>in_x000D_line\r\n</t></is></c>"
        "<c r=\"B2\" t=\"inlineStr\"><is><r><t>a </t></r><r><t xml:space=\"preserve\"> b</t></r></is></c>"
        "<c r=\"C2\" t=\"inlineStr\"><v>value alone</v></c>"
        "<c r=\"D2\" t=\"str\"><f>A1</f><v>x\r\ny</v></c><c r=\"E2\" t=\"d\"><v>x\ry</v></c></row>";
    const auto read = Read(TTestPackage(rows, sst));
    const TXLSWorksheet& sheet = *read->Data.Worksheets.at(0);
    // B1: _x005F_ escapes the underscore, so the following _x000D_ stays literal. Lower-case hex
    // digits decode, while the forms with too few digits, a bad digit or an upper-case X stay as
    // written, and _x0000_ becomes U+FFFD. C1: CRLF and a lone CR become LF, but &#13; stays CR.
    // D1 loses its unpreserved end blanks. H1 is trimmed across the comment. I1 shows that the
    // escaped space survives trimming. A2 ignores the <v> beside <is>.
    const std::pair<std::string, std::u16string> cases[] = {
        {"A1", u"ABC\r\nDEF"},
        {"B1", u"_x000D_ A中 _x00zz_ _x41_ _X0041_ \uFFFD"},
        {"C1", u"crlf\nlone\nref\rend"},
        {"D1", u"unkept"},
        {"E1", u"  kept  "},
        {"F1", u"plainrun bold"},
        {"G1", u"\U0001F600"},
        {"H1", u"a"},
        {"I1", u" "},
        {"A2", u"in\rline"},
        {"B2", u"a b"},
        {"C2", u"value alone"},
        {"D2", u"x\ny"},
        {"E2", u"x\ny"},
    };
    for (const auto& [cell, text] : cases) EXPECT_EQ(sheet.GetCellValue(Col(cell), Row(cell)), TCellValue(text)) << cell;
    // The direct text keeps the default font; the runs' formatting starts after it.
    const auto& runs = read->Data.Strings.GetRuns(5);
    ASSERT_EQ(runs.size(), 1u);
    // The first two texts are trimmed to "plain" and "run", so the bold run starts at character 8,
    // the length of "plainrun".
    EXPECT_EQ(runs[0].FirstChar, 8);
    EXPECT_EQ(read->Data.Fonts.at(runs[0].Font).Weight, 700);
}

TEST(XlsxCells, CellsReadAlikeHoweverTheirTagsAreWritten) {
    // The same cell, 12.5 in style 2, written as writers write it and in
    // every other way XML allows; each in column A of its own row.
    const std::string forms[] = {
        "<c r=\"A1\" s=\"2\"><v>12.5</v></c>",
        "<c r='A2' s='2'><v>12.5</v></c>",
        "<c  r=\"A3\"\n\ts=\"2\" ><v>12.5</v></c>",
        "<c s=\"2\" t=\"n\" r=\"A4\"><v>12.5</v></c>",
        "<c r=\"A5\" s=\"2\" x14ac:dy=\"1\" cm=\"1\"><v>12.5</v></c>",
        "<c r=\"A6\" s=\"2\"><v>1&#50;.5</v></c>",
        "<c r=\"A7\" s=\"2\"><v xml:space=\"preserve\"> 12.5 </v></c>",
        "<c r=\"A8\" s=\"2\"><v>12.5</v><extLst/></c>",
        "<c r=\"A9\" s=\"2\"><v>12.5\r\n</v></c>",
        "<c r=\"$A$10\" s=\"2\"><v>12.5</v></c>",
        "<c r=\"A011\" s=\"2\"><v>12.5</v></c>",
        "<c r=\"a12\" s=\"2\"><v>12.5</v></c>",
        "<c r=\"A13\" s=\"2\" r=\"B13\" s=\"3\"><v>12.5</v></c>",
        "<c r=\"A14\" s=\"2\"><f>1+1</f><v>12.5</v></c>",
        "<c r=\"A15\" s=\"2\" t=\"n\"><f aca=\"false\">1+1</f><v>12.5</v></c>",
        "<c r=\"A16\" s=\"2\"><v>12.5</v></c >",
        "<c r=\"A17\" s=\"2\"><!-- note --><v>12.5</v></c>",
        "<c r=\"A18\" s=\"2\"><v><![CDATA[12.5]]></v></c>",
        "<c s=\"2\"><v>12.5</v></c>\n  <c s=\"2\"><v>12.5</v></c>",
        "<c r=\"A20\" s=\"2\"><v>12.5</v></c><c r=\"B21\" s=\"2\"><v>12.5</v></c>",
    };
    std::string rows;
    // forms[i] goes into row i + 1, so each cell that carries a reference matches its row.
    for (std::size_t i = 0; i < std::size(forms); ++i)
        rows += "<row r=\"" + std::to_string(i + 1) + "\">" + forms[i] + "</row>";
    const auto read = Read(TTestPackage(rows));
    const TXLSWorksheet& sheet = *read->Data.Worksheets.at(0);
    const TXLSCellStore& store = sheet.Cells();
    const auto expectCell = [&sheet, &store](int col, int row) {
        const auto cell = store.FindCell(col, row);
        ASSERT_TRUE(cell) << col << "," << row;
        EXPECT_EQ(sheet.GetCellValue(col, row), TCellValue(12.5)) << col << "," << row;
        EXPECT_EQ(store.GetFormat(*cell), 2) << col << "," << row;
    };
    // Rows 0 to 19 each hold the value in column A. In row 13 the first r and the first s of the
    // duplicated attributes are the ones used.
    for (int row = 0; row < static_cast<int>(std::size(forms)); ++row) expectCell(0, row);
    expectCell(1, 18); // the second cell without a reference
    expectCell(1, 20); // a cell naming a row other than its own
    TXLSFormulaHelper formula;
    // (0,14) is A15, whose f carries an extra attribute but keeps its text.
    ASSERT_TRUE(store.GetFormula(*store.FindCell(0, 14), formula));
    EXPECT_EQ(formula.Text, u"1+1");

    // Inline strings, one text or more, written plainly or not.
    const std::pair<std::string, std::u16string> inlineForms[] = {
        {"<is><t>a&#20013;b</t></is>", u"a中b"},
        {"<is><t xml:space=\"preserve\"> a </t></is>", u" a "},
        {"<is><t> a\r\n</t></is>", u"a"},
        {"<is><t/></is>", u""},
        {"<is><t>a</t><r><t>b</t></r></is>", u"ab"},
        {"<is><t>a</t></is ><v>1</v>", u"a"},
    };
    std::string inlineRows;
    // Each inline form goes into cell A of its own row, i + 1. The third form loses its
    // unpreserved blank and CRLF, and <t/> gives an empty text.
    for (std::size_t i = 0; i < std::size(inlineForms); ++i)
        inlineRows += "<row r=\"" + std::to_string(i + 1) + "\"><c r=\"A" + std::to_string(i + 1) +
                      "\" t=\"inlineStr\">" + inlineForms[i].first + "</c></row>";
    const auto inlines = Read(TTestPackage(inlineRows));
    for (std::size_t i = 0; i < std::size(inlineForms); ++i)
        EXPECT_EQ(inlines->Data.Worksheets.at(0)->GetCellValue(0, static_cast<int>(i)), TCellValue(inlineForms[i].second))
            << inlineForms[i].first;
}

TEST(XlsxCells, DatesByStyleAndFormulasWithoutResults) {
    // Cell formats 0-7: General, built-in 14, a custom date, a custom
    // number, the built-in Chinese date 31, no number format, the built-in
    // 22 given a number format of the workbook's own, the duration 46.
    TTestPackage package(
        "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\" s=\"1\"><v>1</v></c><c r=\"C1\" s=\"2\"><v>1</v></c>"
        "<c r=\"D1\" s=\"3\"><v>1</v></c><c r=\"E1\" s=\"4\"><v>1</v></c><c r=\"F1\" s=\"5\"><v>1</v></c>"
        "<c r=\"G1\" s=\"6\"><v>1</v></c><c r=\"H1\" s=\"7\"><v>1</v></c><c r=\"I1\" s=\"99\"><v>1</v></c></row>"
        "<row r=\"2\"><c r=\"A2\"><f>1+1</f></c><c r=\"B2\" s=\"1\"><f>1+1</f><v></v></c>"
        "<c r=\"C2\" t=\"str\"><f>\"\"</f><v></v></c><c r=\"D2\" t=\"str\"><f>\"a\"</f></c>"
        "<c r=\"E2\" t=\"b\"><f>TRUE()</f></c><c r=\"F2\" t=\"e\"><f>NA()</f><v/></c>"
        "<c r=\"G2\" t=\"d\"><f>TODAY()</f><v>2024-12-31</v></c><c r=\"H2\" s=\"1\"><f>1+1</f><v>2</v></c>"
        "<c r=\"I2\" t=\"s\"><f>A1</f></c><c r=\"J2\" t=\"inlineStr\"><f>\"x\"</f><is><t>x</t></is></c></row>"
        "<row r=\"3\"><c r=\"A3\" t=\"d\"><v>2024-12-31T13:30:00</v></c><c r=\"B3\" t=\"d\" s=\"3\"><v>2024-12-31</v></c>"
        "<c r=\"C3\" t=\"s\" s=\"1\"><v>0</v></c></row>"
        "<row r=\"4\"><c r=\"A4\"><f t=\"array\" ref=\"A4:B4\">C3:D3</f></c><c r=\"B4\"/></row>",
        Sst);
    package.Parts["xl/_rels/workbook.xml.rels"] = Relationships({{"rId1", "worksheet", "worksheets/sheet1.xml"},
                                                                 {"rId2", "sharedStrings", "sharedStrings.xml"},
                                                                 {"rId3", "styles", "styles.xml"}});
    package.Parts["xl/styles.xml"] =
        "<x:styleSheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<x:numFmts count=\"3\"><x:numFmt numFmtId=\"164\" formatCode=\"yyyy&quot;年&quot;m&quot;月&quot;\"/>"
        "<x:numFmt numFmtId=\"165\" formatCode=\"#,##0.00\"/><x:numFmt numFmtId=\"22\" formatCode=\"0.00\"/></x:numFmts>"
        "<x:fonts count=\"1\"><x:font><x:sz val=\"11\"/></x:font></x:fonts>"
        "<x:cellStyleXfs count=\"1\"><x:xf numFmtId=\"14\"/></x:cellStyleXfs>"
        "<x:cellXfs count=\"8\"><x:xf numFmtId=\"0\"/><x:xf numFmtId=\"14\" applyNumberFormat=\"1\"/>"
        "<x:xf numFmtId=\"164\"><x:alignment horizontal=\"center\"/></x:xf><x:xf numFmtId=\"165\"/>"
        "<x:xf numFmtId=\"31\"/><x:xf fontId=\"0\"/><x:xf numFmtId=\"22\"/><x:xf numFmtId=\"46\"/></x:cellXfs>"
        "<x:extLst><x:ext uri=\"{x}\"/></x:extLst></x:styleSheet>";
    const auto read = Read(package);
    // No warning arises from s="99", which is beyond the eight cellXfs, or from the styles part's
    // extLst.
    EXPECT_EQ(read->Warnings, std::vector<std::string>{});
    // The custom format code is stored with &quot; decoded to quote marks.
    EXPECT_EQ(read->Data.Formats.at(164), u"yyyy\"年\"m\"月\"");
    const TXLSWorksheet& sheet = *read->Data.Worksheets.at(0);
    using K = TCellKind;
    // Row 1 follows the formats listed above: C1 takes custom 164, D1 custom 165, G1 takes 22
    // redefined as "0.00", F1 has an xf without numFmtId, and I1 is out of range. In row 2, C2's
    // empty str result still counts as a result, G2 and H2 take their kind from type d or style 1,
    // and J2's inline text is read although a formula is present. C3 is a shared string whose date
    // style does not make it a date.
    const std::tuple<std::string, K, TCellValue> cases[] = {
        {"A1", K::Plain, 1.0},  {"B1", K::Date, 1.0},   {"C1", K::Date, 1.0},   {"D1", K::Plain, 1.0},
        {"E1", K::Date, 1.0},   {"F1", K::Plain, 1.0},  {"G1", K::Plain, 1.0},  {"H1", K::Date, 1.0},
        {"I1", K::Plain, 1.0},
        // Without a result the formula reads as before, a stand-in of its type.
        {"A2", K::UncachedFormula, 0.0},   {"B2", K::UncachedFormula, 0.0}, {"C2", K::Plain, u""},
        {"D2", K::UncachedFormula, u""},   {"E2", K::UncachedFormula, false}, {"F2", K::UncachedFormula, u""},
        {"G2", K::Date, 45657.0},          {"H2", K::Date, 2.0},            {"I2", K::UncachedFormula, u""},
        {"J2", K::Plain, u"x"},
        {"A3", K::Date, 45657.5625},       {"B3", K::Date, 45657.0},        {"C3", K::Plain, u"zero"},
        {"A4", K::UncachedFormula, 0.0},   {"B4", K::UncachedFormula, 0.0},
    };
    for (const auto& [cell, kind, value] : cases) {
        EXPECT_EQ(sheet.CellKind(Col(cell), Row(cell)), kind) << cell;
        EXPECT_EQ(sheet.GetCellValue(Col(cell), Row(cell)), value) << cell;
    }

    // Without a styles part no format shows a date.
    package.Parts["xl/_rels/workbook.xml.rels"] = Relationships({{"rId1", "worksheet", "worksheets/sheet1.xml"},
                                                                 {"rId2", "sharedStrings", "sharedStrings.xml"}});
    // (1,0) is B1, style 1, which reads as plain once no styles part is related.
    EXPECT_EQ(Read(package)->Data.Worksheets.at(0)->CellKind(1, 0), K::Plain);
}

TEST(XlsxCells, DateCellsAndDateResultsReadAsTheirSerialNumbers) {
    // Each text as a date cell (column A) and as a formula's date result
    // (column B): both read alike, in the 1900 and the 1904 date system, as
    // the serial number Excel stores, or a text that is no such date as the
    // text; either way noted as a date.
    const double time = 48600.5 / 86400; // 13:30:00.5
    // Each 1904 value is 1462 less than its 1900 value (45657 − 44195), and 13:30 is 0.5625 of a
    // day. Dates before 1904 stay as text in the 1904 system, and 1904-01-01 becomes 0 there. A
    // day before 1900, 29 February 2023, hour 24, a space separator and day-first order stay as
    // text in both systems.
    const std::tuple<std::string, TCellValue, TCellValue> cases[] = {
        {"2024-12-31", 45657.0, 44195.0},
        {"2024-12-31T13:30:00.5Z", 45657 + time, 44195 + time},
        {" 2024-12-31T13:30 ", 45657.5625, 44195.5625},
        {"13:30:00", 0.5625, 0.5625}, // a time alone
        {"1900-01-01", 1.0, u"1900-01-01"},
        {"1900-02-28", 59.0, u"1900-02-28"},
        {"1900-03-01", 61.0, u"1900-03-01"}, // day 60 is the 29th of February that never was
        {"1904-01-01", 1462.0, 0.0},
        {"9999-12-31", 2958465.0, 2957003.0},
        {"1899-12-31", u"1899-12-31", u"1899-12-31"},
        {"2023-02-29", u"2023-02-29", u"2023-02-29"},
        {"2024-12-31T24:00:00", u"2024-12-31T24:00:00", u"2024-12-31T24:00:00"},
        {"2024-12-31 13:30", u"2024-12-31 13:30", u"2024-12-31 13:30"},
        {"31.12.2024", u"31.12.2024", u"31.12.2024"},
    };
    std::string rows;
    // Row i + 1 gets the text as a d cell in A and as the cached d result of a formula in B.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string r = std::to_string(i + 1), text = std::get<0>(cases[i]);
        rows += "<row r=\"" + r + "\"><c r=\"A" + r + "\" t=\"d\"><v>" + text + "</v></c><c r=\"B" + r +
                "\" t=\"d\"><f>A" + r + "</f><v>" + text + "</v></c></row>";
    }
    TTestPackage package(rows);
    for (const bool date1904 : {false, true}) {
        if (date1904) {
            std::string& workbook = package.Parts["xl/workbook.xml"];
            // Edits the shared package in place, so the second pass reads the same cells with
            // workbookPr placed before <sheets>.
            workbook.insert(workbook.find("<sheets>"), "<workbookPr date1904=\"true\"/>");
        }
        const auto read = Read(package);
        EXPECT_EQ(read->Data.Date1904, date1904);
        const TXLSWorksheet& sheet = *read->Data.Worksheets.at(0);
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            const TCellValue& value = date1904 ? std::get<2>(cases[i]) : std::get<1>(cases[i]);
            for (const int col : {0, 1}) {
                const std::string cell = std::string(1, char('A' + col)) + std::to_string(i + 1) + (date1904 ? " 1904" : "");
                EXPECT_EQ(sheet.GetCellValue(col, static_cast<int>(i)), value) << cell;
                // A text that is not a date is still reported with kind Date.
                EXPECT_EQ(sheet.CellKind(col, static_cast<int>(i)), TCellKind::Date) << cell;
            }
        }
    }
}

TEST(XlsxCells, BadCellsFailNamingThePartAndTheCell) {
    const std::string part = " in xl/worksheets/sheet1.xml";
    // The first two messages have no part or cell suffix. XFE1 is one column past XFD. Index 9
    // lies beyond the four items of Sst, si 3 names no master, and "C3:" lacks its end cell.
    const std::pair<std::string, std::string> cases[] = {
        {"<c r=\"A1\" t=\"str\"><v>x</v></c>", "Illegal use of formula string"},
        {"<c r=\"A1\" t=\"e\"><f>1/0</f><v>#BOGUS</v></c>", "Invalid error value"},
        {"<c r=\"A0\"><v>1</v></c>", "Invalid cell reference \"A0\"" + part},
        {"<c r=\"XFE1\"><v>1</v></c>", "Invalid cell reference \"XFE1\"" + part},
        {"<c r=\"B2\" t=\"s\"><v>9</v></c>", "Shared string index 9 outside the table of 4 strings" + part + ", cell B2"},
        {"<c r=\"B2\" t=\"s\"><v>x</v></c>", "Invalid shared string index \"x\"" + part + ", cell B2"},
        {"<c r=\"B2\"><f t=\"shared\" si=\"3\"/><v>1</v></c>", "Shared formula 3 has no master cell" + part + ", cell B2"},
        {"<c r=\"C3\" t=\"q\"><v>1</v></c>", "Unknown cell type \"q\"" + part + ", cell C3"},
        {"<c r=\"C3\"><f t=\"array\" ref=\"C3:\">1</f><v>1</v></c>", "Invalid formula range \"C3:\"" + part + ", cell C3"},
    };
    for (const auto& [cell, message] : cases)
        EXPECT_EQ(Failure(TTestPackage("<row r=\"1\">" + cell + "</row>", Sst)), message) << cell;
    // Rows are numbered from 1, so r="0" fails with the part name but no cell.
    EXPECT_EQ(Failure(TTestPackage("<row r=\"0\"/>")), "Invalid row number \"0\"" + part);
    // The unreferenced cell after XFD1 would take the column past the last.
    EXPECT_EQ(Failure(TTestPackage("<row r=\"1\"><c r=\"XFD1\"/><c/></row>")),
              "Cell without reference right of the last column" + part + ", row 1");
}

// A sheet part of some megabytes is inflated ahead of the parse: its cells
// arrive whole, a damaged stream or cell deep inside it fails as in a small
// part, and the parse can end early without waiting for the rest.
TEST(XlsxCells, LargeSheetPartsReadAheadAndFailAsSmallOnes) {
    std::string rows;
    // 40000 rows of two cells, enough to make the sheet part larger than 2u << 20 bytes (2 MiB).
    for (int r = 1; r <= 40000; ++r) {
        const std::string n = std::to_string(r);
        rows += "<row r=\"" + n + "\"><c r=\"A" + n + "\"><v>" + n + "</v></c><c r=\"B" + n + "\"><v>0.5</v></c></row>";
    }
    const TTestPackage package(rows);
    ASSERT_GT(package.Parts.at("xl/worksheets/sheet1.xml").size(), 2u << 20);
    const auto read = Read(package);
    const TXLSWorksheet& sheet = *read->Data.Worksheets.at(0);
    EXPECT_EQ(sheet.GetCellValue(0, 0), TCellValue(1.0));
    // Index 39999 is the last row, which shows the part was read to its end.
    EXPECT_EQ(sheet.GetCellValue(0, 39999), TCellValue(40000.0));
    EXPECT_EQ(sheet.GetCellValue(1, 39999), TCellValue(0.5));

    // The sheet's deflate stream cut in half.
    TZipTestWriter zip;
    // Rebuilds the ZIP, changing only the sheet's entry.
    for (const auto& [name, text] : package.Parts) {
        if (name != "xl/worksheets/sheet1.xml") {
            zip.Add({.Name = name, .Data = text});
            continue;
        }
        const std::string deflated = ZipDeflate(text);
        // The entry declares the full text size but carries only the first half of the deflated
        // bytes.
        zip.Add({.Name = name, .Data = deflated.substr(0, deflated.size() / 2),
                 .DeclaredSize = static_cast<std::uint32_t>(text.size()), .Precompressed = true});
    }
    const std::string cut = zip.Finish();
    TXLSWorkbookData data;
    try {
        // Reads with an empty warning callback; a read that does not throw is reported as a
        // failure.
        TXLSReadXLSX(data, {}).Read(ZipBytes(cut));
        ADD_FAILURE() << "no failure";
    } catch (const EXLSError& e) {
        EXPECT_STREQ(e.what(), "ZIP entry xl/worksheets/sheet1.xml ends before its declared size");
    }

    // A bad cell near the start, with megabytes of the part still to come.
    TTestPackage bad(package);
    std::string& sheetXml = bad.Parts["xl/worksheets/sheet1.xml"];
    // Replaces the ten characters of row 1's first "<v>0.5</v>" with an unclosed element, leaving
    // 39999 rows after it. Only the 20-character start of the message is compared.
    sheetXml.replace(sheetXml.find("<v>0.5</v>"), 10, "<v>#</v><bogus");
    EXPECT_EQ(Failure(bad).substr(0, 20), "Syntax error in XML:");
}

TEST(XlsxPackage, BadPackagesFailWithTheirMessage) {
    const auto changed = [](const std::string& part, const std::string& text) {
        // An empty sheetData keeps cells out of these cases. An empty text erases the part instead
        // of replacing it.
        TTestPackage package("");
        if (text.empty()) package.Parts.erase(part);
        else package.Parts[part] = text;
        return Failure(package);
    };
    EXPECT_EQ(changed("[Content_Types].xml", ""), "Can not find file [Content_Types].xml in ZIP");
    // The only package relationship is of type styles, so no workbook is found.
    EXPECT_EQ(changed("_rels/.rels", Relationships({{"rId1", "styles", "xl/workbook.xml"}})),
              "Can not find workbook in OPC");
    EXPECT_EQ(changed("_rels/.rels", Relationships({{"rId1", "officeDocument", "xl/workbook.xml"},
                                                    {"rId2", "officeDocument", "xl/workbook.xml"}})),
              "More than one workbook in OPC");
    // rId9 is not among the workbook's relationships.
    EXPECT_EQ(changed("xl/workbook.xml", TTestPackage::Workbook("<sheet name=\"S\" sheetId=\"1\" r:id=\"rId9\"/>")),
              "Can not find worksheet in OPC");
    // rId1 exists but has type styles, so the check against the worksheet type fails.
    EXPECT_EQ(changed("xl/_rels/workbook.xml.rels", Relationships({{"rId1", "styles", "worksheets/sheet1.xml"}})),
              std::string("OPC Item is not of excpected type \"") + Rel + "worksheet\"");
    // Two sharedStrings relationships fail before either target is opened; neither s1.xml nor
    // s2.xml exists in the package.
    EXPECT_EQ(changed("xl/_rels/workbook.xml.rels", Relationships({{"rId1", "worksheet", "worksheets/sheet1.xml"},
                                                                   {"rId2", "sharedStrings", "s1.xml"},
                                                                   {"rId3", "sharedStrings", "s2.xml"}})),
              std::string("OPC: only one item of type ") + Rel + "sharedStrings excpected");
    EXPECT_EQ(changed("xl/worksheets/sheet1.xml", ""), "Can not find file xl/worksheets/sheet1.xml in ZIP");
}

TEST(XlsxPackage, EntryNamesWithBackslashesAreFound) {
    // Some writers separate the folders of entry names with "\\".
    const TTestPackage package("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>", Sst);
    TZipTestWriter zip;
    for (const auto& [name, text] : package.Parts) {
        std::string backslashed = name;
        // Every '/' in each entry name becomes '\\', including in [Content_Types].xml's path-free
        // name, which has none.
        std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
        zip.Add({.Name = backslashed, .Data = text});
    }
    const std::string bytes = zip.Finish();
    TXLSWorkbookData data;
    // The reader is built without a warning callback here.
    TXLSReadXLSX(data).Read(ZipBytes(bytes));
    ASSERT_EQ(data.Worksheets.size(), 1u);
    // A1 refers to shared item 0, so the shared strings part was found under its backslashed name
    // too.
    EXPECT_EQ(data.Worksheets[0]->GetCellValue(0, 0), TCellValue(u"zero"));
}

TEST(XlsxPackage, SheetsFollowTheWorkbookPartAndChartSheetsHaveNoCells) {
    // The sheet's r:id "RID1" differs from the relationship "rId1" only in case, yet its cell
    // below comes from sheet1.xml.
    TTestPackage package("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>");
    package.Parts["xl/workbook.xml"] = TTestPackage::Workbook(
        "<sheet name=\"第二\" sheetId=\"9\" r:id=\"RID1\"/><sheet name=\"Chart\" sheetId=\"1\" r:id=\"rId2\"/>"
        "<sheet name=\"Third\" sheetId=\"2\" r:id=\"rId3\"/>");
    package.Parts["xl/_rels/workbook.xml.rels"] = Relationships({{"rId1", "worksheet", "worksheets/sheet1.xml"},
                                                                 {"rId2", "chartsheet", "chartsheets/sheet1.xml"},
                                                                 {"rId3", "worksheet", "/xl/worksheets/sheet3.xml"}});
    package.Parts["xl/worksheets/sheet3.xml"] = "<worksheet><sheetData><row r=\"2\"><c r=\"B2\"><v>3</v></c></row></sheetData></worksheet>";
    const auto read = Read(package);
    const auto& sheets = read->Data.Worksheets;
    ASSERT_EQ(sheets.size(), 3u);
    // Sheets come in the order of <sheets>, not by sheetId.
    EXPECT_EQ(sheets[0]->Name(), u"第二");
    EXPECT_EQ(sheets[0]->GetCellValue(0, 0), TCellValue(1.0));
    EXPECT_EQ(sheets[1]->Name(), u"Chart");
    // The chart sheet is listed among the worksheets with an empty used range.
    EXPECT_EQ(sheets[1]->UsedRange(), TXLSUsedRange{});
    EXPECT_EQ(sheets[2]->Index(), 2);
    // The absolute target "/xl/worksheets/sheet3.xml" is resolved from the package root.
    EXPECT_EQ(sheets[2]->GetCellValue(1, 1), TCellValue(3.0));
}

TEST(XlsxPackage, RelationshipTreeResolvesTargetsAndReadsEachPartOnce) {
    TTestPackage package("");
    // sheet -> drawing -> chart -> back to the sheet: a cycle.
    package.Parts["xl/worksheets/_rels/sheet1.xml.rels"] = Relationships({{"rId1", "drawing", "../drawings/drawing1.xml"}});
    package.Parts["xl/drawings/_rels/drawing1.xml.rels"] = Relationships({{"rId1", "chart", "../charts/./chart1.xml"}});
    package.Parts["xl/charts/_rels/chart1.xml.rels"] = Relationships({{"rId1", "worksheet", "../../xl/worksheets/sheet1.xml"}});
    const std::string bytes = package.Bytes();
    TOPCPackage opc;
    opc.Open(ZipBytes(bytes));
    // Workbook() is the officeDocument item; its first child is the sheet, taken from the
    // workbook's rId1.
    const TOPCItem& sheet = *opc.Workbook().Children.at(0);
    EXPECT_EQ(sheet.PartName, "xl/worksheets/sheet1.xml");
    const TOPCItem& drawing = *sheet.Children.at(0);
    EXPECT_EQ(drawing.PartName, "xl/drawings/drawing1.xml");
    const TOPCItem& chart = *drawing.Children.at(0);
    // The "./" in the drawing's target is dropped from the part name.
    EXPECT_EQ(chart.PartName, "xl/charts/chart1.xml");
    const TOPCItem& again = *chart.Children.at(0);
    EXPECT_EQ(again.PartName, "xl/worksheets/sheet1.xml");
    // A part already in the tree is not expanded again, which ends the cycle.
    EXPECT_TRUE(again.Children.empty());
    // Content types come from the single xml Default, so a png name without an entry gives an
    // empty string.
    EXPECT_EQ(opc.ContentType("xl/workbook.xml"), "application/xml");
    EXPECT_EQ(opc.ContentType("xl/media/image1.png"), "");
    // A second Open on the same object throws. The inner catch checks the message and rethrows so
    // EXPECT_THROW still sees the type.
    EXPECT_THROW(
        try { opc.Open(ZipBytes(bytes)); } catch (const EXLSError& e) {
            EXPECT_STREQ(e.what(), "OPC is allready open");
            throw;
        },
        EXLSError);
    // The full read through the reader also completes over the cyclic relationships.
    EXPECT_NO_THROW(Read(package));
}

TEST(XlsxPackage, UnknownElementsAreWarnedAboutAndSkipped) {
    // B1 is nested inside the unknown bogus element within A1.
    TTestPackage package("<row r=\"1\"><c r=\"A1\"><v>1</v><bogus><c r=\"B1\"><v>2</v></c></bogus></c></row>");
    package.Parts["xl/worksheets/sheet1.xml"].insert(std::string("<worksheet>").size(), "<x:mystery/><dimension ref=\"A1\"/>");
    const auto read = Read(package);
    // Both warnings have code 2001 and the prefix "Row 0", even the one outside sheetData.
    EXPECT_EQ(read->Warnings, (std::vector<std::string>{"2001 Row 0: Unknown Element \"x:mystery\"",
                                                        "2001 Row 0: Unknown Element \"bogus\""}));
    EXPECT_EQ(read->Data.Worksheets[0]->GetCellValue(0, 0), TCellValue(1.0));
    // B1 is skipped together with its bogus parent, so it reads as Null.
    EXPECT_EQ(read->Data.Worksheets[0]->GetCellValue(1, 0), TCellValue(TCellNull{}));

    // Through the book, the warnings reach its error manager and a new read forgets them.
    const std::string file = (std::filesystem::temp_directory_path() / "vennara-warnings.xlsx").string();
    // The temporary ofstream closes at the end of the statement, so the file is complete before
    // book.Read.
    std::ofstream(file, std::ios::binary) << package.Bytes();
    TXLSBook book;
    book.SetFilename(file);
    book.Read();
    ASSERT_EQ(book.Errors().WarningCount(), 2);
    EXPECT_EQ(book.Errors().Warnings()[0].Number, 2001);
    EXPECT_EQ(book.Errors().Warnings()[1].Text, "Row 0: Unknown Element \"bogus\"");
    // Overwrites the file with a package free of unknown elements, so the second read must start
    // with no warnings.
    std::ofstream(file, std::ios::binary) << TTestPackage("<row r=\"1\"/>").Bytes();
    book.Read();
    EXPECT_EQ(book.Errors().WarningCount(), 0);
    // Removes the temporary file after the checks.
    std::filesystem::remove(file);
}

}  // namespace
