// Fuzz target: the XML of a worksheet part, read as the one sheet of a
// workbook whose other parts stay fixed; an input with a NUL byte gives the
// shared strings part before it and the sheet after it. The parts are stored
// in the package, not deflated, so that every change the fuzzer makes
// reaches the XML as written: rows, cells of every form (those read straight
// from the bytes and the rest), formulas and their areas, inline strings,
// shared strings and their runs' properties.
#include "fuzz/readback.h"
#include "tests/xlsx/zip_builder.h"
#include "xls/XLSReadXLSX.h"

#include <cstdint>
#include <exception>
#include <string>

namespace {

constexpr const char* Rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

std::string Relationship(const std::string& id, const std::string& type, const std::string& target) {
    return "<Relationship Id=\"" + id + "\" Type=\"" + Rel + type + "\" Target=\"" + target + "\"/>";
}

// The package around a sheet; its parts other than the sheet are stored
// once, the sheet appended for each input.
TZipTestWriter FixedParts() {
    const std::string relationships = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    TZipTestWriter zip;
    zip.Add({.Name = "[Content_Types].xml",
             .Data = "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                     "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>",
             .Method = 0});
    zip.Add({.Name = "_rels/.rels",
             .Data = relationships + Relationship("rId1", "officeDocument", "xl/workbook.xml") + "</Relationships>",
             .Method = 0});
    zip.Add({.Name = "xl/workbook.xml",
             .Data = "<workbook xmlns:r=\"" + std::string(Rel) +
                     "\"><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>",
             .Method = 0});
    zip.Add({.Name = "xl/_rels/workbook.xml.rels",
             .Data = relationships + Relationship("rId1", "worksheet", "worksheets/sheet1.xml") +
                     Relationship("rId2", "sharedStrings", "sharedStrings.xml") + "</Relationships>",
             .Method = 0});
    return zip;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const TZipTestWriter fixed = FixedParts();
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t nul = input.find('\0');
    TZipTestWriter zip = fixed;
    zip.Add({.Name = "xl/sharedStrings.xml",
             .Data = nul != std::string::npos
                         ? input.substr(0, nul)
                         : "<sst><si><t>项目</t></si><si><r><rPr><b/></rPr><t>a</t></r></si><si><t>2024-01-01</t></si></sst>",
             .Method = 0});
    zip.Add({.Name = "xl/worksheets/sheet1.xml", .Data = nul != std::string::npos ? input.substr(nul + 1) : input, .Method = 0});
    const std::string package = zip.Finish();
    TXLSWorkbookData book;
    try {
        TXLSReadXLSX(book).Read(ZipBytes(package));
        ReadBackCells(book);
    } catch (const std::exception&) {
    }
    return 0;
}
