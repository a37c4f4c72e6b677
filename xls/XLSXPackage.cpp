// The package reader; see XLSXPackage.h. The content types and the
// relationship parts are read by part handlers of their own; an unknown
// element in either is skipped without a warning.
#include "xls/XLSXPackage.h"

#include "xls/XLSErrors.h"
#include "xls/XLSXPart.h"

#include <util/ascii.h>

#include <deque>
#include <set>

namespace {

constexpr std::string_view OfficeRelationships = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
constexpr std::string_view PackageRelationships = "http://schemas.openxmlformats.org/package/2006/relationships/";
constexpr std::string_view StrictRelationships = "http://purl.oclc.org/ooxml/officeDocument/relationships/";

// "[Content_Types].xml": Default and Override entries, the first of each key.
class TContentTypesHandler : public TXLSXPartHandler {
public:
    TContentTypesHandler(const TXLSXWarning& warning, std::map<std::string, std::string>& defaults,
                         std::map<std::string, std::string>& overrides)
        : TXLSXPartHandler(warning), Defaults(defaults), Overrides(overrides) {}

private:
    std::optional<TXLSXNode> Opened(TXLSXNode parent, const TXMLElement& e) override {
        if (parent == TXLSXNode::Document && XMLNameIs(e.Local, "Types")) return TXLSXNode::Types;
        if (parent == TXLSXNode::Types && (XMLNameIs(e.Local, "Default") || XMLNameIs(e.Local, "Override"))) {
            const bool isDefault = XMLNameIs(e.Local, "Default");
            const TXMLAttribute* key = e.Attribute(isDefault ? "Extension" : "PartName");
            const TXMLAttribute* type = e.Attribute("ContentType");
            if (key && type) {
                std::string name = AsciiLowered(XMLValue(*key));
                if (!isDefault && !name.starts_with('/')) name.insert(0, "/");
                (isDefault ? Defaults : Overrides).try_emplace(std::move(name), XMLValue(*type));
            }
            return TXLSXNode::Leaf;
        }
        return Unknown(e);
    }

    std::map<std::string, std::string>& Defaults;
    std::map<std::string, std::string>& Overrides;
};

struct TRelationship {
    std::string Id, Type, Target;
    bool External = false;
};

class TRelationshipsHandler : public TXLSXPartHandler {
public:
    using TXLSXPartHandler::TXLSXPartHandler;
    std::vector<TRelationship> Items;

private:
    std::optional<TXLSXNode> Opened(TXLSXNode parent, const TXMLElement& e) override {
        if (parent == TXLSXNode::Document && XMLNameIs(e.Local, "Relationships")) return TXLSXNode::Relationships;
        if (parent == TXLSXNode::Relationships && XMLNameIs(e.Local, "Relationship")) {
            TRelationship& item = Items.emplace_back();
            if (const TXMLAttribute* a = e.Attribute("Id")) item.Id = XMLValue(*a);
            if (const TXMLAttribute* a = e.Attribute("Type")) item.Type = XMLValue(*a);
            if (const TXMLAttribute* a = e.Attribute("Target")) item.Target = XMLValue(*a);
            if (const TXMLAttribute* a = e.Attribute("TargetMode")) item.External = XMLValue(*a) == "External";
            return TXLSXNode::Leaf;
        }
        return Unknown(e);
    }
};

// "xl/_rels/workbook.xml.rels" for "xl/workbook.xml"; "_rels/.rels" for the package.
std::string RelationshipsPartName(std::string_view partName) {
    const std::size_t slash = partName.rfind('/');
    const std::string_view folder = slash == std::string_view::npos ? std::string_view() : partName.substr(0, slash + 1);
    const std::string_view file = slash == std::string_view::npos ? partName : partName.substr(slash + 1);
    return std::string(folder) + "_rels/" + std::string(file) + ".rels";
}

// A target resolved against the folder of its source part; an absolute
// target from the package root. "../" removes the segment before it.
std::string ResolvePartName(std::string_view sourcePart, std::string_view target) {
    std::string path;
    if (target.starts_with('/')) {
        path = target.substr(1);
    } else {
        const std::size_t slash = sourcePart.rfind('/');
        if (slash != std::string_view::npos) path = std::string(sourcePart.substr(0, slash + 1));
        path += target;
    }
    std::vector<std::string_view> segments;
    const std::string_view all(path);
    for (std::size_t start = 0; start <= all.size();) {
        std::size_t end = all.find('/', start);
        if (end == std::string_view::npos) end = all.size();
        const std::string_view segment = all.substr(start, end - start);
        if (segment == "..") {
            if (!segments.empty()) segments.pop_back();
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
        start = end + 1;
    }
    std::string resolved;
    for (std::string_view segment : segments) {
        if (!resolved.empty()) resolved += '/';
        resolved += segment;
    }
    return resolved;
}

}  // namespace

std::string OPCRelationshipType(std::string_view name) {
    return std::string(name.starts_with("metadata/") ? PackageRelationships : OfficeRelationships) + std::string(name);
}

bool OPCIsRelationshipType(std::string_view type, std::string_view name) {
    return type == OPCRelationshipType(name) ||
           (type.starts_with(StrictRelationships) && type.substr(StrictRelationships.size()) == name);
}

// ---- TOPCPackage ----

void TOPCPackage::Open(std::span<const std::uint8_t> file) {
    if (WorkbookItem) throw EXLSError("OPC is allready open");
    Archive.Open(file);
    const TXLSXWarning noWarnings;
    {
        auto stream = Archive.OpenEntry("[Content_Types].xml");
        TContentTypesHandler handler(noWarnings, DefaultTypes, OverrideTypes);
        XLSXParsePart(*stream, handler);
    }
    // Each relationship part is read once, breadth first: a part reached a
    // second time (along another path or around a cycle) gets no children.
    std::set<std::string> read;
    std::deque<TOPCItem*> queue{&RootItem};
    while (!queue.empty()) {
        TOPCItem& item = *queue.front();
        queue.pop_front();
        const std::string relsName = RelationshipsPartName(item.PartName);
        if (!read.insert(AsciiLowered(relsName)).second || Archive.Find(relsName) < 0) continue;
        ReadRelationships(item, relsName);
        for (const auto& child : item.Children)
            if (!child->External) queue.push_back(child.get());
    }
    WorkbookItem = nullptr;
    for (const auto& child : RootItem.Children) {
        if (!OPCIsRelationshipType(child->Type, "officeDocument")) continue;
        if (WorkbookItem) throw EXLSError("More than one workbook in OPC");
        WorkbookItem = child.get();
    }
    if (!WorkbookItem) throw EXLSError("Can not find workbook in OPC");
}

void TOPCPackage::ReadRelationships(TOPCItem& item, const std::string& relsName) {
    const TXLSXWarning noWarnings;
    TRelationshipsHandler handler(noWarnings);
    auto stream = Archive.OpenEntry(relsName);
    XLSXParsePart(*stream, handler);
    for (TRelationship& relationship : handler.Items) {
        auto child = std::make_unique<TOPCItem>();
        child->Type = std::move(relationship.Type);
        child->Id = std::move(relationship.Id);
        child->External = relationship.External;
        if (!child->External) child->PartName = ResolvePartName(item.PartName, relationship.Target);
        child->Target = std::move(relationship.Target);
        item.Children.push_back(std::move(child));
    }
}

std::string TOPCPackage::ContentType(std::string_view partName) const {
    const std::string key = "/" + AsciiLowered(partName);
    if (const auto found = OverrideTypes.find(key); found != OverrideTypes.end()) return found->second;
    const std::size_t dot = key.rfind('.');
    if (dot != std::string::npos && key.find('/', dot) == std::string::npos)
        if (const auto found = DefaultTypes.find(key.substr(dot + 1)); found != DefaultTypes.end()) return found->second;
    return {};
}

TOPCItem* TOPCPackage::SingleChild(TOPCItem& parent, std::string_view typeName) {
    TOPCItem* found = nullptr;
    for (const auto& child : parent.Children) {
        if (!OPCIsRelationshipType(child->Type, typeName)) continue;
        if (found) throw EXLSError("OPC: only one item of type " + OPCRelationshipType(typeName) + " excpected");
        found = child.get();
    }
    return found;
}

TOPCItem* TOPCPackage::ChildById(TOPCItem& parent, std::string_view id) {
    const std::string folded = AsciiLowered(id);
    for (const auto& child : parent.Children)
        if (AsciiLowered(child->Id) == folded) return child.get();
    return nullptr;
}

std::unique_ptr<TXLSZipStream> TOPCPackage::OpenPart(TOPCItem& item) const {
    if (item.PartName.empty()) throw EXLSError("Can not find file " + item.Target + " in ZIP");
    auto stream = Archive.OpenEntry(item.PartName);
    item.Consumed = true;
    return stream;
}
