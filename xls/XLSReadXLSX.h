// Office Open XML workbooks: the package (content types and the tree of
// relationships that ties the parts together) and the SpreadsheetML parts
// that carry sheet names and cell values.
//
// TOPCPackage opens the ZIP archive, reads "[Content_Types].xml" and every
// relationship part from the package's own ("_rels/.rels") downwards, each
// part's relationships once, so that cycles and parts reached along several
// paths cost nothing more, and finds the workbook. Part names are resolved
// from relationship targets against the source part's folder ("../" steps
// up) and looked up in the archive ignoring case (and the direction of the
// slashes in its entry names).
//
// TXLSReadXLSX reads a package into the workbook data: the shared strings
// (a string's direct text followed by its rich runs, the runs kept as
// formatting runs, phonetic data dropped), the sheet list in the order of
// the workbook part, and every worksheet's cells into its cell store. The
// texts of shared and inline strings are read as Excel reads them: the
// blanks at the ends of a text not marked xml:space="preserve" are dropped
// and the "_xHHHH_" escapes decoded. Worksheet XML is streamed: each cell is
// stored when its element ends and nothing else of a sheet is kept, except
// the array-formula areas and shared-formula masters the later cells of that
// sheet refer to. Chart sheets become sheets without cells. An inline
// string cell reads its is element, also when it carries a value beside it.
// Of the styles only the number formats are read, for the hints on which
// cells show dates; a cell's format index is its style number as the file
// gives it. A formula without a cached result is stored with a stand-in
// noted as missing; a date cell (t="d") as its text, noted as a date.
#pragma once

#include "xls/XLSWorkbookData.h"
#include "xls/XLSZipArchive.h"

#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The relationship type URI of a name such as "worksheet" ("...officeDocument/2006/relationships/worksheet").
std::string OPCRelationshipType(std::string_view name);
// Whether type is the relationship type name, in its transitional or its
// strict form.
bool OPCIsRelationshipType(std::string_view type, std::string_view name);

// One node of the relationship tree; the root stands for the package.
struct TOPCItem {
    std::string Type;     // relationship type URI; "__ROOT__" for the root
    std::string Id;
    std::string Target;   // as written in the relationship
    std::string PartName; // resolved, without a leading "/"; empty for the root and external targets
    bool External = false;
    bool Consumed = false;
    std::vector<std::unique_ptr<TOPCItem>> Children; // in document order
};

class TOPCPackage {
public:
    // "Can not find file [Content_Types].xml in ZIP", "Can not find workbook
    // in OPC", "More than one workbook in OPC", and the archive's failures;
    // a package opens once ("OPC is allready open").
    void Open(std::span<const std::uint8_t> file);

    TOPCItem& Root() { return RootItem; }
    TOPCItem& Workbook() { return *WorkbookItem; }
    // The content type of a part (its override, else the default of its
    // extension); empty when the table has none.
    std::string ContentType(std::string_view partName) const;

    // The one child of parent with the relationship type name; null when
    // there is none, "OPC: only one item of type <URI> excpected" when there
    // are more.
    static TOPCItem* SingleChild(TOPCItem& parent, std::string_view typeName);
    // The first child whose id equals id ignoring case; null when none does.
    static TOPCItem* ChildById(TOPCItem& parent, std::string_view id);
    // The part's uncompressed bytes; marks the item consumed.
    std::unique_ptr<TXLSZipStream> OpenPart(TOPCItem& item) const;

private:
    void ReadRelationships(TOPCItem& item, const std::string& relsName);

    TXLSZipArchive Archive;
    std::map<std::string, std::string> DefaultTypes;  // extension (lower case) -> content type
    std::map<std::string, std::string> OverrideTypes; // "/" + part name (lower case) -> content type
    TOPCItem RootItem{"__ROOT__", {}, {}, {}, false, false, {}};
    TOPCItem* WorkbookItem = nullptr;
};

// Warnings of a read: code 2001 for an element that the reader does not know
// (it is skipped with everything inside it).
using TXLSXWarning = std::function<void(int code, const std::string& text)>;
constexpr int XLSXWarnUnknownElement = 2001;

class TXLSReadXLSX {
public:
    explicit TXLSReadXLSX(TXLSWorkbookData& data, TXLSXWarning warning = {});
    // Reads the package in file into the (cleared) workbook data; raises
    // EXLSError on any failure, leaving the data partly filled.
    void Read(std::span<const std::uint8_t> file);

private:
    void ReadStyles(TOPCItem& item);
    void ReadSharedStrings(TOPCItem& item);
    // How many formula results the sheets stored as 0 and otherwise.
    struct TFormulaResults {
        std::size_t Zero = 0;
        std::size_t Other = 0;
    };
    void ReadSheet(TXLSWorksheet& sheet, TOPCItem& item, TFormulaResults& results);

    TXLSWorkbookData& Data;
    TXLSXWarning Warning;
    TOPCPackage Package;
};
