// The workbook part; see XLSXWorkbook.h.
#include "xls/XLSXWorkbook.h"

#include <util/utf.h>

namespace {

// Fills the caller's TXLSXWorkbookPart as the part is parsed; it is written through a reference,
// so it must outlive the handler.
class TWorkbookHandler : public TXLSXPartHandler {
public:
    TWorkbookHandler(const TXLSXWarning& warning, TXLSXWorkbookPart& workbook)
        : TXLSXPartHandler(warning), Workbook(workbook) {}

private:
    std::optional<TXLSXNode> Opened(TXLSXNode parent, const TXMLElement& e) override {
        const std::string_view name = e.Local;
        if (parent == TXLSXNode::Document && XMLNameIs(name, "workbook")) return TXLSXNode::Workbook;
        if (parent == TXLSXNode::Workbook && XMLNameIs(name, "calcPr")) {
            const TXMLAttribute* full = e.Attribute("fullCalcOnLoad");
            // Only the texts 1 and true set the flag; a missing attribute or any other text clears
            // it.
            Workbook.FullCalcOnLoad = full && (XMLValue(*full) == "1" || XMLValue(*full) == "true");
            return std::nullopt;
        }
        if (parent == TXLSXNode::Workbook && XMLNameIs(name, "workbookPr")) {
            const TXMLAttribute* date1904 = e.Attribute("date1904");
            // A missing date1904 keeps the 1900 system; a second workbookPr overrides the first.
            Workbook.Date1904 = date1904 && XLSXParseBool(date1904->Raw);
            return std::nullopt;
        }
        if (parent == TXLSXNode::Workbook) {
            if (XMLNameIs(name, "sheets")) return TXLSXNode::Sheets;
            // These siblings are known and skipped quietly; any other child of workbook falls
            // through to Unknown.
            if (XLSXNameIn(name, {"fileVersion", "fileSharing", "workbookProtection", "bookViews", "functionGroups",
                                  "externalReferences", "definedNames", "oleSize", "customWorkbookViews", "pivotCaches",
                                  "smartTagPr", "smartTagTypes", "webPublishing", "fileRecoveryPr", "webPublishObjects",
                                  "extLst", "AlternateContent"}))
                return std::nullopt;
        }
        if (parent == TXLSXNode::Sheets && XMLNameIs(name, "sheet")) {
            // The entry is appended before its attributes are read, so a sheet without name or id
            // still keeps its place in the order, with empty strings.
            TXLSXSheetEntry& sheet = Workbook.Sheets.emplace_back();
            if (const TXMLAttribute* a = e.Attribute("name")) sheet.Name = Utf8ToUtf16(XMLValue(*a));
            if (const TXMLAttribute* a = e.PrefixedAttribute("id")) sheet.RelationshipId = XMLValue(*a);
            return TXLSXNode::Leaf;
        }
        return Unknown(e);
    }

    TXLSXWorkbookPart& Workbook;
};

}  // namespace

// Returns the part once the whole document has been read; entries in Sheets follow document order.
TXLSXWorkbookPart XLSXReadWorkbook(TXLSZipStream& part, const TXLSXWarning& warning) {
    TXLSXWorkbookPart workbook;
    TWorkbookHandler handler(warning, workbook);
    XLSXParsePart(part, handler);
    return workbook;
}
