// The package of an Office Open XML workbook: the ZIP archive, its table of
// content types and the tree of relationships that ties the parts together.
//
// TOPCPackage opens the archive, reads "[Content_Types].xml" and every
// relationship part from the package's own ("_rels/.rels") downwards,
// breadth first and each part's relationships once, so that cycles and
// parts reached along several paths cost nothing more, and finds the
// workbook. Part names are resolved from relationship targets against the
// source part's folder ("../" steps up) and looked up in the archive
// ignoring case (and the direction of the slashes in its entry names).
// Nothing of a part but its relationships is read here.
#pragma once

#include "xls/XLSZipArchive.h"

#include <cstdint>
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
