// The styles part; see XLSXStyles.h.
#include "xls/XLSXStyles.h"

#include "xls/XLSNumberFormats.h"

#include <util/utf.h>

namespace {

// Walks the styles part: each numFmt with a usable id and code goes into Data.Formats, and each xf
// under cellXfs appends its number format id to CellFormats.
class TStylesHandler : public TXLSXPartHandler {
public:
    TStylesHandler(const TXLSXWarning& warning, TXLSWorkbookData& data) : TXLSXPartHandler(warning), Data(data) {}
    // Indexed by style number, which is the position of the xf in cellXfs: the third xf is style
    // 2. Holds at most 65536 entries.
    std::vector<std::uint16_t> CellFormats;

private:
    std::optional<TXLSXNode> Opened(TXLSXNode parent, const TXMLElement& e) override {
        const std::string_view name = e.Local;
        switch (parent) {
        case TXLSXNode::Document:
            if (XMLNameIs(name, "styleSheet")) return TXLSXNode::StyleSheet;
            return Unknown(e);
        case TXLSXNode::StyleSheet:
            if (XMLNameIs(name, "numFmts")) return TXLSXNode::NumFmts;
            if (XMLNameIs(name, "cellXfs")) return TXLSXNode::CellXfs;
            break;
        case TXLSXNode::NumFmts:
            if (XMLNameIs(name, "numFmt")) NumberFormat(e);
            break;
        case TXLSXNode::CellXfs:
            // Style numbers above 65535 are read as 0 (XLSXParseStyle): no more are kept.
            if (XMLNameIs(name, "xf") && CellFormats.size() <= 0xFFFF)
                CellFormats.push_back(XLSXParseStyle(e.Attribute("numFmtId")));
            break;
        default:
            break;
        }
        return std::nullopt;
    }

    void NumberFormat(const TXMLElement& e) {
        const TXMLAttribute* id = e.Attribute("numFmtId");
        const TXMLAttribute* code = e.Attribute("formatCode");
        // A missing or unparsable id, an id above 65535 or a missing formatCode drops the entry; a
        // repeated id overwrites the earlier code.
        const auto number = id ? XLSXParseUnsigned(id->Raw) : std::nullopt;
        if (code && number && *number <= 0xFFFF) Data.Formats[static_cast<std::uint16_t>(*number)] = Utf8ToUtf16(XMLValue(*code));
    }

    TXLSWorkbookData& Data;
};

}  // namespace

void XLSXReadStyles(TXLSZipStream& part, TXLSWorkbookData& data, const TXLSXWarning& warning) {
    TStylesHandler handler(warning, data);
    XLSXParsePart(part, handler);
    // Runs only after the whole part is parsed, so the date hints see every custom format and
    // every xf.
    data.Hints.DateFormats = XLSDateFormats(data.Formats, handler.CellFormats, 0, true);
}
