// The package and SpreadsheetML reader; see XLSReadXLSX.h.
//
// Every part is parsed by a handler derived from TPartHandler, which keeps the
// stack of elements it reads as nodes and skips the subtree of every element
// it does not read: silently for elements of the schema that values do not
// need, with warning 2001 for elements it does not know. Names are matched on
// their local part, so a prefixed main namespace reads like the default one.
#include "xls/XLSReadXLSX.h"

#include "xls/XLSDecimal.h"
#include "xls/XLSNumberFormats.h"
#include "xls/XLSReadAhead.h"
#include "xls/XLSXmlReader.h"

#include <util/utf.h>

#include <charconv>
#include <cmath>
#include <deque>
#include <initializer_list>
#include <optional>
#include <set>
#include <system_error>
#include <thread>
#include <tuple>
#include <unordered_map>

namespace {

constexpr std::string_view OfficeRelationships = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
constexpr std::string_view PackageRelationships = "http://schemas.openxmlformats.org/package/2006/relationships/";
constexpr std::string_view StrictRelationships = "http://purl.oclc.org/ooxml/officeDocument/relationships/";

std::string FoldCase(std::string_view text) {
    std::string folded(text);
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return folded;
}

bool IsOneOf(std::string_view name, std::initializer_list<std::string_view> names) {
    for (std::string_view n : names)
        if (n == name) return true;
    return false;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Kept inline: most texts have nothing to trim, which two tests settle.
inline std::string_view Trimmed(std::string_view text) {
    if (!text.empty() && !IsBlank(text.front()) && !IsBlank(text.back())) return text;
    const auto blank = IsBlank;
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// "true" or "1", any case; everything else is false.
bool ParseBool(std::string_view text) {
    text = Trimmed(text);
    if (text.size() == 1) return text[0] == '1';
    return text.size() == 4 && (text[0] | 0x20) == 't' && (text[1] | 0x20) == 'r' && (text[2] | 0x20) == 'u' &&
           (text[3] | 0x20) == 'e';
}

// A decimal number with "." whatever the locale; 0 when the text is no number.
double ParseNumber(std::string_view text) {
    text = Trimmed(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0;
    return XLSDecimalToDouble(text, value) ? value : 0;
}

std::optional<std::uint64_t> ParseUnsigned(std::string_view text) {
    text = Trimmed(text);
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::uint16_t ParseStyle(const TXMLAttribute* attribute) {
    const auto value = attribute ? ParseUnsigned(attribute->Raw) : std::nullopt;
    return value && *value <= 0xFFFF ? static_cast<std::uint16_t>(*value) : 0;
}

// An A1 reference, "$" allowed before the column and the row, inside the
// sheet's limits.
bool ParseCellRef(std::string_view text, int& col, int& row) {
    // Three letters and seven digits at the most: longer texts are refused
    // before the runs are read, so that neither number can overflow.
    if (text.size() > 12) return false;
    const char* p = text.data();
    const char* const end = p + text.size();
    if (p < end && *p == '$') ++p;
    const char* const letters = p;
    unsigned c = 0;
    for (unsigned letter; p < end && (letter = static_cast<unsigned>((*p | 0x20) - 'a')) < 26; ++p) c = c * 26 + letter + 1;
    const auto letterCount = p - letters;
    if (p < end && *p == '$') ++p;
    const char* const digits = p;
    unsigned r = 0;
    for (unsigned digit; p < end && (digit = static_cast<unsigned>(*p - '0')) < 10; ++p) r = r * 10 + digit;
    const auto digitCount = p - digits;
    if (letterCount == 0 || letterCount > 3 || digitCount == 0 || digitCount > 7 || p != end ||
        c - 1 > static_cast<unsigned>(XLSMaxCol) || r < 1 || r - 1 > static_cast<unsigned>(XLSMaxRow))
        return false;
    col = static_cast<int>(c - 1);
    row = static_cast<int>(r - 1);
    return true;
}

// "A1:C3" or a single cell; corners ordered.
std::optional<TXLSFormulaHelper::TArea> ParseArea(std::string_view text) {
    const std::size_t colon = text.find(':');
    int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
    if (!ParseCellRef(text.substr(0, colon), c1, r1)) return std::nullopt;
    if (colon == std::string_view::npos) {
        c2 = c1;
        r2 = r1;
    } else if (!ParseCellRef(text.substr(colon + 1), c2, r2)) {
        return std::nullopt;
    }
    return TXLSFormulaHelper::TArea{static_cast<std::uint16_t>(std::min(c1, c2)), static_cast<std::uint32_t>(std::min(r1, r2)),
                                    static_cast<std::uint16_t>(std::max(c1, c2)), static_cast<std::uint32_t>(std::max(r1, r2))};
}

bool AreaHolds(const TXLSFormulaHelper::TArea& area, int col, int row) {
    return col >= area.Col1 && col <= area.Col2 && row >= static_cast<int>(area.Row1) && row <= static_cast<int>(area.Row2);
}

std::string CellName(int col, int row) {
    std::string letters;
    for (int c = col + 1; c > 0; c = (c - 1) / 26) letters.insert(letters.begin(), static_cast<char>('A' + (c - 1) % 26));
    return letters + std::to_string(row + 1);
}

// Parts this large are inflated on a worker thread while they are parsed;
// below it, or with a single processor, a thread costs more than it saves.
constexpr std::uint32_t ReadAheadSize = 1u << 20;

void ParseDocument(TXLSZipStream& stream, TXMLHandler& handler) {
    TXMLReader reader;
    const TXMLSource direct = [&stream](std::span<std::uint8_t> out) { return stream.Read(out); };
    std::unique_ptr<TXLSReadAhead> ahead;
    if (stream.Size() >= ReadAheadSize && std::thread::hardware_concurrency() != 1) {
        try {
            ahead = std::make_unique<TXLSReadAhead>(direct);
        } catch (const std::system_error&) {
            // No thread to be had: the part is read the plain way.
        }
    }
    if (ahead) reader.Parse([&ahead](std::span<std::uint8_t> out) { return ahead->Read(out); }, handler);
    else reader.Parse(direct, handler);
}

// ---- handlers ----

enum class TNode : std::uint8_t {
    Document,
    Types,
    Relationships,
    Sst,
    RichItem, // si or is
    RichText,
    RichRun,
    RichRunText,
    RichRunProps,
    Workbook,
    Sheets,
    Worksheet,
    SheetData,
    Row,
    Cell,
    Value,
    Formula,
    StyleSheet,
    NumFmts,
    CellXfs,
    Leaf, // read through its attributes alone
};

// The value of a hexadecimal digit; -1 for any other character.
int HexValue(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    return -1;
}

// The UTF-16 unit of an escape "_xHHHH_" at text[at]; nothing when none stands there.
std::optional<char16_t> EscapeAt(std::u16string_view text, std::size_t at) {
    if (text.size() - at < 7 || text[at] != u'_' || text[at + 1] != u'x' || text[at + 6] != u'_') return std::nullopt;
    int value = 0;
    for (std::size_t i = at + 2; i < at + 6; ++i) {
        const int digit = HexValue(text[i]);
        if (digit < 0) return std::nullopt;
        value = value * 16 + digit;
    }
    return static_cast<char16_t>(value);
}

// A string's text with its escapes decoded: "_xHHHH_" stands for the UTF-16
// unit HHHH, which is how Excel writes the characters XML cannot carry (a CR
// as "_x000D_"); "_x005F_" is an underscore written so that the text after
// it is not taken for an escape. Left to right, so "_x005F_x000D_" reads as
// the seven characters "_x000D_". A NUL becomes U+FFFD.
std::u16string Unescaped(std::u16string text) {
    std::size_t at = text.find(u"_x");
    if (at == std::u16string::npos) return text;
    std::u16string out(text, 0, at);
    while (at < text.size()) {
        if (const auto unit = EscapeAt(text, at)) {
            out += *unit == 0 ? u'\uFFFD' : *unit;
            at += 7;
        } else {
            out += text[at++];
        }
    }
    return out;
}

// Whether an element keeps the blanks at the ends of its text (xml:space="preserve").
bool PreservesSpace(const TXMLElement& element) {
    for (const TXMLAttribute& a : element.Attributes)
        if (a.Prefix == "xml" && a.Local == "space") return XMLValue(a) == "preserve";
    return false;
}

// A string item (si, is): its direct text and its runs with their fonts,
// the direct text first. Each <t> is read as Excel reads it: entities
// decoded, line ends as LF, the blanks at either end dropped unless the <t>
// keeps them; its escapes are decoded as the item's texts are taken.
struct TRichText {
    struct TRun {
        std::string Text;
        bool HasProperties = false;
        TXLSFont Font;
    };
    std::string Plain;
    std::vector<TRun> Runs;

    void Clear() {
        Plain.clear();
        Runs.clear();
    }

    // A <t> opens: of the direct text, or of the last run.
    void BeginText(const TXMLElement& t, bool ofRun) {
        TextOfRun = ofRun && !Runs.empty();
        std::string& target = Target();
        TextStart = target.size();
        KeepBlanks = PreservesSpace(t);
    }
    void AppendText(const TXMLText& text) { XMLAppendText(text, Target()); }
    // The <t> closes: its blanks at either end go unless kept.
    void EndText() {
        if (KeepBlanks) return;
        std::string& target = Target();
        std::size_t end = target.size();
        while (end > TextStart && IsBlank(target[end - 1])) --end;
        std::size_t start = TextStart;
        while (start < end && IsBlank(target[start])) ++start;
        target.resize(end);
        target.erase(TextStart, start - TextStart);
    }

    static std::u16string Decoded(const std::string& text) { return Unescaped(Utf8ToUtf16(text)); }
    std::u16string Joined() const {
        std::u16string text = Decoded(Plain);
        for (const TRun& run : Runs) text += Decoded(run.Text);
        return text;
    }

private:
    std::string& Target() { return TextOfRun ? Runs.back().Text : Plain; }

    bool TextOfRun = false;
    std::size_t TextStart = 0;
    bool KeepBlanks = false;
};

class TPartHandler : public TXMLHandler {
public:
    explicit TPartHandler(const TXLSXWarning& warning) : Warning(warning) {}

    void StartElement(const TXMLElement& element) final {
        if (Skipped > 0) {
            ++Skipped;
        } else if (const auto node = Opened(Stack.back(), element)) {
            Stack.push_back(*node);
        } else {
            Skipped = 1;
        }
    }
    void EndElement() final {
        if (Skipped > 0) {
            --Skipped;
            return;
        }
        const TNode node = Stack.back();
        Stack.pop_back();
        Closed(node);
    }
    void Characters(const TXMLText& text) final {
        if (Skipped == 0) Text(Stack.back(), text);
    }
    void TextChild(const TXMLElement& element, const TXMLElement& child, const TXMLText& text) final {
        if (Skipped > 0 || !TextChildRead(Stack.back(), element, child, text))
            TXMLHandler::TextChild(element, child, text);
    }

protected:
    // The node of a child element of parent that is read; nothing when the
    // element is skipped with its contents.
    virtual std::optional<TNode> Opened(TNode parent, const TXMLElement& element) = 0;
    virtual void Closed(TNode) {}
    virtual void Text(TNode, const TXMLText&) {}
    // An element with one child of text alone, read in one step instead of
    // its events; false when it is left to them.
    virtual bool TextChildRead(TNode, const TXMLElement&, const TXMLElement&, const TXMLText&) { return false; }

    std::optional<TNode> Unknown(const TXMLElement& element) {
        if (Warning) {
            std::string name(element.Prefix);
            if (!name.empty()) name += ':';
            name += element.Local;
            Warning(XLSXWarnUnknownElement, "Row 0: Unknown Element \"" + name + "\"");
        }
        return std::nullopt;
    }

    // Children of a string item (si, is) and of its runs; phonetic runs and
    // properties are dropped.
    std::optional<TNode> RichChild(TNode parent, const TXMLElement& element, TRichText& rich) {
        const std::string_view name = element.Local;
        switch (parent) {
        case TNode::RichItem:
            if (XMLNameIs(name, "t")) {
                rich.BeginText(element, false);
                return TNode::RichText;
            }
            if (XMLNameIs(name, "r")) {
                rich.Runs.emplace_back();
                return TNode::RichRun;
            }
            if (IsOneOf(name, {"rPh", "phoneticPr", "extLst"})) return std::nullopt;
            break;
        case TNode::RichRun:
            if (XMLNameIs(name, "t")) {
                rich.BeginText(element, true);
                return TNode::RichRunText;
            }
            if (XMLNameIs(name, "rPr")) {
                rich.Runs.back().HasProperties = true;
                return TNode::RichRunProps;
            }
            break;
        case TNode::RichRunProps:
            RunProperty(element, rich.Runs.back().Font);
            return std::nullopt;
        default:
            break;
        }
        return Unknown(element);
    }
    static void RichCharacters(TNode node, const TXMLText& text, TRichText& rich) {
        if (node == TNode::RichText || node == TNode::RichRunText) rich.AppendText(text);
    }
    static void RichClosed(TNode node, TRichText& rich) {
        if (node == TNode::RichText || node == TNode::RichRunText) rich.EndText();
    }

    std::vector<TNode> Stack{TNode::Document};

private:
    // A font property of a run: name, size, bold, italic and underline are
    // kept; the others are known and dropped.
    void RunProperty(const TXMLElement& element, TXLSFont& font) {
        const TXMLAttribute* val = element.Attribute("val");
        const bool on = !val || ParseBool(val->Raw) || Trimmed(val->Raw) == "on";
        const std::string_view name = element.Local;
        if (XMLNameIs(name, "rFont")) {
            font.Name = val ? Utf8ToUtf16(XMLValue(*val)) : std::u16string();
        } else if (XMLNameIs(name, "sz")) {
            const double points = val ? ParseNumber(val->Raw) : 0;
            font.Height = static_cast<std::uint16_t>(std::clamp(std::lround(points * 20), 0l, 65535l));
        } else if (XMLNameIs(name, "b")) {
            font.Weight = on ? 700 : 400;
        } else if (XMLNameIs(name, "i")) {
            font.Italic = on;
        } else if (XMLNameIs(name, "u")) {
            const std::string kind = val ? XMLValue(*val) : "single";
            font.Underline = kind == "single" ? 1 : kind == "double" ? 2 : kind == "singleAccounting" ? 0x21
                           : kind == "doubleAccounting" ? 0x22 : 0;
        } else if (!IsOneOf(name, {"charset", "family", "strike", "outline", "shadow", "condense", "extend", "color",
                                   "vertAlign", "scheme"})) {
            Unknown(element);
        }
    }

    const TXLSXWarning& Warning;
    int Skipped = 0;
};

// "[Content_Types].xml": Default and Override entries, the first of each key.
class TContentTypesHandler : public TPartHandler {
public:
    TContentTypesHandler(const TXLSXWarning& warning, std::map<std::string, std::string>& defaults,
                         std::map<std::string, std::string>& overrides)
        : TPartHandler(warning), Defaults(defaults), Overrides(overrides) {}

private:
    std::optional<TNode> Opened(TNode parent, const TXMLElement& e) override {
        if (parent == TNode::Document && XMLNameIs(e.Local, "Types")) return TNode::Types;
        if (parent == TNode::Types && (XMLNameIs(e.Local, "Default") || XMLNameIs(e.Local, "Override"))) {
            const bool isDefault = XMLNameIs(e.Local, "Default");
            const TXMLAttribute* key = e.Attribute(isDefault ? "Extension" : "PartName");
            const TXMLAttribute* type = e.Attribute("ContentType");
            if (key && type) {
                std::string name = FoldCase(XMLValue(*key));
                if (!isDefault && !name.starts_with('/')) name.insert(0, "/");
                (isDefault ? Defaults : Overrides).try_emplace(std::move(name), XMLValue(*type));
            }
            return TNode::Leaf;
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

class TRelationshipsHandler : public TPartHandler {
public:
    using TPartHandler::TPartHandler;
    std::vector<TRelationship> Items;

private:
    std::optional<TNode> Opened(TNode parent, const TXMLElement& e) override {
        if (parent == TNode::Document && XMLNameIs(e.Local, "Relationships")) return TNode::Relationships;
        if (parent == TNode::Relationships && XMLNameIs(e.Local, "Relationship")) {
            TRelationship& item = Items.emplace_back();
            if (const TXMLAttribute* a = e.Attribute("Id")) item.Id = XMLValue(*a);
            if (const TXMLAttribute* a = e.Attribute("Type")) item.Type = XMLValue(*a);
            if (const TXMLAttribute* a = e.Attribute("Target")) item.Target = XMLValue(*a);
            if (const TXMLAttribute* a = e.Attribute("TargetMode")) item.External = XMLValue(*a) == "External";
            return TNode::Leaf;
        }
        return Unknown(e);
    }
};

// The shared strings part: each si appended when it ends.
class TSharedStringsHandler : public TPartHandler {
public:
    TSharedStringsHandler(const TXLSXWarning& warning, TXLSWorkbookData& data) : TPartHandler(warning), Data(data) {}

private:
    std::optional<TNode> Opened(TNode parent, const TXMLElement& e) override {
        if (parent == TNode::Document && XMLNameIs(e.Local, "sst")) return TNode::Sst;
        if (parent == TNode::Sst) {
            if (XMLNameIs(e.Local, "si")) {
                Item.Clear();
                return TNode::RichItem;
            }
            return XMLNameIs(e.Local, "extLst") ? std::nullopt : Unknown(e);
        }
        if (parent == TNode::RichItem || parent == TNode::RichRun || parent == TNode::RichRunProps)
            return RichChild(parent, e, Item);
        return Unknown(e);
    }

    void Text(TNode node, const TXMLText& text) override { RichCharacters(node, text, Item); }

    // A plain item, <si><t>text</t></si>, as most are, in one step.
    bool TextChildRead(TNode parent, const TXMLElement& e, const TXMLElement& child, const TXMLText& text) override {
        if (parent != TNode::Sst || !XMLNameIs(e.Local, "si") || !XMLNameIs(child.Local, "t")) return false;
        Item.Clear();
        Item.BeginText(child, false);
        Item.AppendText(text);
        Item.EndText();
        Closed(TNode::RichItem);
        return true;
    }

    // A plain item as it is; an item of runs as its direct text followed by
    // the runs' texts, with a formatting run for every run but a first one
    // without properties.
    void Closed(TNode node) override {
        if (node != TNode::RichItem) return RichClosed(node, Item);
        if (Item.Runs.empty()) {
            Data.Strings.AppendString(TRichText::Decoded(Item.Plain));
            return;
        }
        std::u16string text = TRichText::Decoded(Item.Plain);
        std::vector<TXLSFormatRun> runs;
        for (std::size_t i = 0; i < Item.Runs.size(); ++i) {
            const TRichText::TRun& run = Item.Runs[i];
            if ((i > 0 || run.HasProperties) && text.size() <= 0xFFFF)
                runs.push_back({static_cast<std::uint16_t>(text.size()), FontIndex(run.Font)});
            text += TRichText::Decoded(run.Text);
        }
        Data.Strings.AppendString(text, runs);
    }

    // The index of an equal font in the workbook's font table, appended when new.
    std::uint16_t FontIndex(const TXLSFont& font) {
        const auto key = std::make_tuple(font.Name, font.Height, font.Weight, font.Italic, font.Underline, font.Color);
        if (const auto found = Fonts.find(key); found != Fonts.end()) return found->second;
        if (Data.Fonts.size() > 0xFFFF) return 0;
        const auto index = static_cast<std::uint16_t>(Data.Fonts.size());
        Data.Fonts.push_back(font);
        Fonts.emplace(key, index);
        return index;
    }

    TXLSWorkbookData& Data;
    TRichText Item;
    std::map<std::tuple<std::u16string, std::uint16_t, std::uint16_t, bool, std::uint8_t, std::uint16_t>, std::uint16_t> Fonts;
};

struct TSheetEntry {
    std::u16string Name;
    std::string RelationshipId;
};

// The workbook part: the sheet list in document order.
class TWorkbookHandler : public TPartHandler {
public:
    using TPartHandler::TPartHandler;
    std::vector<TSheetEntry> Sheets;
    // The workbook asks to be calculated in full when opened: its writer
    // may not have computed the results it stored.
    bool FullCalcOnLoad = false;

private:
    std::optional<TNode> Opened(TNode parent, const TXMLElement& e) override {
        const std::string_view name = e.Local;
        if (parent == TNode::Document && XMLNameIs(name, "workbook")) return TNode::Workbook;
        if (parent == TNode::Workbook && XMLNameIs(name, "calcPr")) {
            const TXMLAttribute* full = e.Attribute("fullCalcOnLoad");
            FullCalcOnLoad = full && (XMLValue(*full) == "1" || XMLValue(*full) == "true");
            return std::nullopt;
        }
        if (parent == TNode::Workbook) {
            if (XMLNameIs(name, "sheets")) return TNode::Sheets;
            if (IsOneOf(name, {"fileVersion", "fileSharing", "workbookPr", "workbookProtection", "bookViews",
                               "functionGroups", "externalReferences", "definedNames", "calcPr", "oleSize",
                               "customWorkbookViews", "pivotCaches", "smartTagPr", "smartTagTypes", "webPublishing",
                               "fileRecoveryPr", "webPublishObjects", "extLst", "AlternateContent"}))
                return std::nullopt;
        }
        if (parent == TNode::Sheets && XMLNameIs(name, "sheet")) {
            TSheetEntry& sheet = Sheets.emplace_back();
            if (const TXMLAttribute* a = e.Attribute("name")) sheet.Name = Utf8ToUtf16(XMLValue(*a));
            if (const TXMLAttribute* a = e.PrefixedAttribute("id")) sheet.RelationshipId = XMLValue(*a);
            return TNode::Leaf;
        }
        return Unknown(e);
    }
};

// The styles part: the number formats, into the workbook's format table,
// and the number format of every cell format (cellXfs), by the style number
// that cells give. Fonts, fills, borders and the rest are skipped unread.
class TStylesHandler : public TPartHandler {
public:
    TStylesHandler(const TXLSXWarning& warning, TXLSWorkbookData& data) : TPartHandler(warning), Data(data) {}
    std::vector<std::uint16_t> CellFormats;

private:
    std::optional<TNode> Opened(TNode parent, const TXMLElement& e) override {
        const std::string_view name = e.Local;
        switch (parent) {
        case TNode::Document:
            if (XMLNameIs(name, "styleSheet")) return TNode::StyleSheet;
            return Unknown(e);
        case TNode::StyleSheet:
            if (XMLNameIs(name, "numFmts")) return TNode::NumFmts;
            if (XMLNameIs(name, "cellXfs")) return TNode::CellXfs;
            break;
        case TNode::NumFmts:
            if (XMLNameIs(name, "numFmt")) NumberFormat(e);
            break;
        case TNode::CellXfs:
            // Style numbers above 65535 are read as 0 (ParseStyle): no more are kept.
            if (XMLNameIs(name, "xf") && CellFormats.size() <= 0xFFFF)
                CellFormats.push_back(ParseStyle(e.Attribute("numFmtId")));
            break;
        default:
            break;
        }
        return std::nullopt;
    }

    void NumberFormat(const TXMLElement& e) {
        const TXMLAttribute* id = e.Attribute("numFmtId");
        const TXMLAttribute* code = e.Attribute("formatCode");
        const auto number = id ? ParseUnsigned(id->Raw) : std::nullopt;
        if (code && number && *number <= 0xFFFF) Data.Formats[static_cast<std::uint16_t>(*number)] = Utf8ToUtf16(XMLValue(*code));
    }

    TXLSWorkbookData& Data;
};

// The array-formula and data-table areas of the sheet being read, for the
// cells inside them that carry no formula of their own. Rows normally come
// in ascending order, so only the areas that cover the current row are
// searched (Active); areas that start below it wait (Pending). A row above
// the current one rebuilds both lists from all areas.
class TFormulaAreas {
public:
    struct TEntry {
        TXLSFormulaHelper::TArea Area;
        TXLSFormulaHelper::TForm MemberForm;
        TXLSFormulaHelper::TCellPos Anchor;
    };

    void Add(const TEntry& entry) {
        All.push_back(entry);
        Place(All.size() - 1);
    }

    const TEntry* Find(int col, int row) {
        if (All.empty()) return nullptr;
        if (row != Row) MoveTo(row);
        for (std::size_t i : Active)
            if (AreaHolds(All[i].Area, col, row)) return &All[i];
        return nullptr;
    }

private:
    void Place(std::size_t i) {
        const auto& area = All[i].Area;
        if (static_cast<int>(area.Row1) > Row) Pending.push_back(i);
        else if (static_cast<int>(area.Row2) >= Row) Active.push_back(i);
    }

    void MoveTo(int row) {
        std::vector<std::size_t> candidates;
        if (row > Row) {
            candidates = std::move(Active);
            candidates.insert(candidates.end(), Pending.begin(), Pending.end());
        } else {
            for (std::size_t i = 0; i < All.size(); ++i) candidates.push_back(i);
        }
        Active.clear();
        Pending.clear();
        Row = row;
        for (std::size_t i : candidates) Place(i);
    }

    std::vector<TEntry> All;
    std::vector<std::size_t> Active, Pending;
    int Row = -1;
};

// One worksheet part: each cell stored as its element ends, each row's
// attributes as the row ends.
class TWorksheetHandler : public TPartHandler {
public:
    TWorksheetHandler(const TXLSXWarning& warning, TXLSCellStore& store, const TXLSSharedStrings& strings,
                      std::string partName)
        : TPartHandler(warning), Store(store), Strings(strings), PartName(std::move(partName)) {}

    // Formula results of the sheet: the number 0, as a writer that computes
    // nothing stores for every formula, and any other result.
    std::size_t ZeroResults = 0;
    std::size_t OtherResults = 0;

private:
    enum TCellType : std::uint8_t { stctB, stctN, stctD, stctE, stctS, stctStr, stctInlineStr };
    enum TFormulaType : std::uint8_t { stcftNormal, stcftArray, stcftDataTable, stcftShared };

    struct TSharedFormula {
        TXLSFormulaHelper::TCellPos Master;
        TXLSFormulaHelper::TArea Area;
    };

    [[noreturn]] void Fail(const std::string& what) const {
        throw EXLSError(what + " in " + PartName + ", cell " + CellName(Col, Row));
    }

    [[noreturn, gnu::noinline]] void FailCellType(const TXMLAttribute& t) const {
        Fail("Unknown cell type \"" + XMLValue(t) + "\"");
    }

    // The elements of every cell take a short path; the rest of the schema
    // is read out of line, so that the hot path saves few registers.
    std::optional<TNode> Opened(TNode parent, const TXMLElement& e) override {
        const std::string_view name = e.Local;
        if (name.size() == 1) {
            if (parent == TNode::Row && name[0] == 'c') {
                BeginCell(e);
                return TNode::Cell;
            }
            if (parent == TNode::Cell && name[0] == 'v') {
                HasValue = true;
                return TNode::Value;
            }
        }
        return OpenedOther(parent, e);
    }

    [[gnu::noinline]] std::optional<TNode> OpenedOther(TNode parent, const TXMLElement& e) {
        const std::string_view name = e.Local;
        switch (parent) {
        case TNode::Document:
            if (XMLNameIs(name, "worksheet")) return TNode::Worksheet;
            break;
        case TNode::Worksheet:
            if (XMLNameIs(name, "sheetData")) return TNode::SheetData;
            if (IsOneOf(name, {"sheetPr", "dimension", "sheetViews", "sheetFormatPr", "cols", "sheetCalcPr",
                               "sheetProtection", "protectedRanges", "scenarios", "autoFilter", "sortState",
                               "dataConsolidate", "customSheetViews", "mergeCells", "phoneticPr",
                               "conditionalFormatting", "dataValidations", "hyperlinks", "printOptions", "pageMargins",
                               "pageSetup", "headerFooter", "rowBreaks", "colBreaks", "customProperties", "cellWatches",
                               "ignoredErrors", "smartTags", "drawing", "legacyDrawing", "legacyDrawingHF", "drawingHF",
                               "picture", "oleObjects", "controls", "webPublishItems", "tableParts", "extLst",
                               "AlternateContent"}))
                return std::nullopt;
            break;
        case TNode::SheetData:
            if (XMLNameIs(name, "row")) {
                BeginRow(e);
                return TNode::Row;
            }
            break;
        case TNode::Row:
            if (XMLNameIs(name, "c")) {
                BeginCell(e);
                return TNode::Cell;
            }
            if (XMLNameIs(name, "extLst")) return std::nullopt;
            break;
        case TNode::Cell:
            if (XMLNameIs(name, "v")) {
                HasValue = true;
                return TNode::Value;
            }
            if (XMLNameIs(name, "f")) {
                BeginFormula(e);
                return TNode::Formula;
            }
            if (XMLNameIs(name, "is")) {
                HasInline = true;
                return TNode::RichItem;
            }
            if (XMLNameIs(name, "extLst")) return std::nullopt;
            break;
        case TNode::RichItem:
        case TNode::RichRun:
        case TNode::RichRunProps:
            return RichChild(parent, e, Inline);
        default:
            break;
        }
        return Unknown(e);
    }

    // A cell with a value alone, as nearly all are, goes straight to the store.
    bool TextChildRead(TNode parent, const TXMLElement& e, const TXMLElement& child, const TXMLText& text) override {
        if (parent != TNode::Row || e.Local.size() != 1 || e.Local[0] != 'c' || child.Local.size() != 1 ||
            child.Local[0] != 'v')
            return false;
        BeginCell(e);
        // A value without references or CRs, as nearly all are, is read where it stands.
        if (text.Escaped && XMLIsLiteral(text.Bytes)) ValueText = text.Bytes;
        else AppendValue(text);
        StoreCell();
        return true;
    }

    void AppendValue(const TXMLText& text) {
        XMLAppendText(text, Value);
        ValueText = Value;
    }

    void Text(TNode node, const TXMLText& text) override {
        if (node == TNode::Value) AppendValue(text);
        else if (node == TNode::Formula) XMLAppendText(text, FormulaText);
        else RichCharacters(node, text, Inline);
    }

    void Closed(TNode node) override {
        if (node == TNode::Cell) StoreCell();
        else if (node == TNode::Row) EndRow();
        else RichClosed(node, Inline);
    }

    // A row without r follows the previous one.
    [[gnu::noinline]] void BeginRow(const TXMLElement& e) {
        if (const TXMLAttribute* r = e.Attribute("r")) {
            const auto number = ParseUnsigned(r->Raw);
            if (!number || *number < 1 || *number > XLSMaxRow + 1u)
                throw EXLSError("Invalid row number \"" + XMLValue(*r) + "\" in " + PartName);
            RowIndex = static_cast<int>(*number - 1);
        } else {
            if (RowIndex >= XLSMaxRow) throw EXLSError("Row without number after the last row in " + PartName);
            ++RowIndex;
        }
        LastCol = -1;
        RowAttributes = TXLSRowAttributes();
        RowAttributes.Format = ParseStyle(e.Attribute("s"));
        const auto flag = [&e](std::string_view name, std::uint8_t bit) -> std::uint8_t {
            const TXMLAttribute* a = e.Attribute(name);
            return a && ParseBool(a->Raw) ? bit : 0;
        };
        RowAttributes.Options = flag("hidden", 1) | flag("customHeight", 2) | flag("collapsed", 4) |
                                flag("thickTop", 8) | flag("thickBot", 16) | flag("ph", 32);
        const TXMLAttribute* height = e.Attribute("ht");
        const double points = height ? ParseNumber(height->Raw) : 0;
        RowAttributes.Height =
            points != 0 ? static_cast<std::uint16_t>(std::clamp(std::lround(points * 20), 0l, 65535l)) : 65535;
        const TXMLAttribute* level = e.Attribute("outlineLevel");
        const auto outline = level ? ParseUnsigned(level->Raw) : std::nullopt;
        RowAttributes.OutlineLevel = static_cast<std::uint8_t>(outline ? std::min<std::uint64_t>(*outline, 7) : 0);
    }

    void EndRow() { Store.SetRowAttributes(RowIndex, RowAttributes); }

    // A cell without r takes the column after the row's previous cell.
    void BeginCell(const TXMLElement& e) {
        // r, s and t in one pass: this runs for every cell of the sheet.
        const TXMLAttribute *r = nullptr, *s = nullptr, *t = nullptr;
        for (const TXMLAttribute& a : e.Attributes) {
            if (!a.Prefix.empty() || a.Local.size() != 1) continue;
            const TXMLAttribute*& slot = a.Local[0] == 'r' ? r : a.Local[0] == 's' ? s : t;
            if (!slot && (a.Local[0] == 'r' || a.Local[0] == 's' || a.Local[0] == 't')) slot = &a;
        }
        if (r) {
            if (!ParseCellRef(r->Raw, Col, Row))
                throw EXLSError("Invalid cell reference \"" + XMLValue(*r) + "\" in " + PartName);
        } else {
            Row = std::max(RowIndex, 0);
            if (LastCol >= XLSMaxCol)
                throw EXLSError("Cell without reference right of the last column in " + PartName + ", row " +
                                std::to_string(Row + 1));
            Col = LastCol + 1;
        }
        LastCol = Col;
        Format = ParseStyle(s);
        Type = stctN;
        if (t) {
            const std::string_view type = t->Raw;
            if (type.size() == 1 && type[0] == 's') Type = stctS;
            else if (type.size() == 1 && type[0] == 'n') Type = stctN;
            else if (type.size() == 1 && type[0] == 'b') Type = stctB;
            else if (type.size() == 1 && type[0] == 'e') Type = stctE;
            else if (type.size() == 1 && type[0] == 'd') Type = stctD;
            else if (type == "str") Type = stctStr;
            else if (type == "inlineStr") Type = stctInlineStr;
            else FailCellType(*t);
        }
        Value.clear();
        ValueText = {};
        HasValue = false;
        HasFormula = false;
        HasInline = false;
        Inline.Clear();
    }

    [[gnu::noinline]] void BeginFormula(const TXMLElement& e) {
        HasFormula = true;
        FormulaText.clear();
        FormulaType = stcftNormal;
        if (e.Attributes.empty()) { // a plain formula, as most are
            FormulaRef.clear();
            SharedIndex.reset();
            TableOptions = 0;
            Input1.clear();
            Input2.clear();
            return;
        }
        if (const TXMLAttribute* t = e.Attribute("t")) {
            const std::string type = XMLValue(*t);
            FormulaType = type == "array" ? stcftArray : type == "dataTable" ? stcftDataTable
                        : type == "shared" ? stcftShared : stcftNormal;
        }
        const auto text = [&e](std::string_view name) {
            const TXMLAttribute* a = e.Attribute(name);
            return a ? XMLValue(*a) : std::string();
        };
        FormulaRef = text("ref");
        SharedIndex = ParseUnsigned(text("si"));
        TableOptions = static_cast<std::uint8_t>((ParseBool(text("dt2D")) ? 4 : 0) | (ParseBool(text("dtr")) ? 8 : 0) |
                                                 (ParseBool(text("del1")) ? 1 : 0) | (ParseBool(text("del2")) ? 2 : 0));
        Input1 = text("r1");
        Input2 = text("r2");
    }

    // The area of an array or table formula, the cell itself without ref.
    TXLSFormulaHelper::TArea FormulaArea() const {
        if (FormulaRef.empty()) return {static_cast<std::uint16_t>(Col), static_cast<std::uint32_t>(Row),
                                        static_cast<std::uint16_t>(Col), static_cast<std::uint32_t>(Row)};
        const auto area = ParseArea(FormulaRef);
        if (!area) Fail("Invalid formula range \"" + FormulaRef + "\"");
        return *area;
    }

    void StoreCell() {
        if (HasFormula) StoreFormulaCell();
        else if (const TFormulaAreas::TEntry* area = Areas.Find(Col, Row)) StoreAreaMember(*area);
        else if (!ValueText.empty()) StoreValue();
        else if (Type == stctInlineStr) Store.StoreText(Col, Row, InlineText(), Format);
        else Store.StoreBlank(Col, Row, Format);
    }

    // An inline string cell's text: its is element, else its value.
    std::u16string InlineText() const { return HasInline ? Inline.Joined() : Utf8ToUtf16(ValueText); }

    void StoreValue() {
        switch (Type) {
        case stctB:
            Store.StoreBoolean(Col, Row, ParseBool(ValueText) ? 1 : 0, Format);
            break;
        case stctN:
            Store.StoreNumber(Col, Row, ParseNumber(ValueText), Format);
            break;
        case stctE:
            Store.StoreError(Col, Row, XLSErrorCodeOfText(Utf8ToUtf16(ValueText)), Format);
            break;
        case stctS:
            Store.StoreSharedString(Col, Row, SharedStringIndex(), Format);
            break;
        case stctStr:
            throw EXLSError("Illegal use of formula string");
        case stctD:
            Store.StoreDateText(Col, Row, Utf8ToUtf16(ValueText), Format);
            break;
        case stctInlineStr:
            Store.StoreText(Col, Row, InlineText(), Format);
            break;
        }
    }

    // The shared string that v names, checked against the table.
    int SharedStringIndex() const {
        const auto index = ParseUnsigned(ValueText);
        if (!index || *index >= static_cast<std::uint64_t>(Strings.Count())) FailSharedStringIndex(index.has_value());
        return static_cast<int>(*index);
    }

    [[noreturn, gnu::noinline]] void FailSharedStringIndex(bool isNumber) const {
        if (!isNumber) Fail("Invalid shared string index \"" + std::string(ValueText) + "\"");
        Fail("Shared string index " + std::string(ValueText) + " outside the table of " + std::to_string(Strings.Count()) + " strings");
    }

    // The cached result of a formula by the cell's type. Some writers give a
    // text result as a shared string (t="s") or an inline string; both are
    // taken as the text they name; a date (t="d") is kept as its text.
    void SetResult() {
        if (ValueText.empty() && !(Type == stctStr && HasValue) && !(Type == stctInlineStr && HasInline))
            return SetMissingResult();
        ++OtherResults;
        switch (Type) {
        case stctB:
            Formula.SetResultBoolean(ParseBool(ValueText));
            break;
        case stctN:
            Formula.SetResultNumber(ParseNumber(ValueText));
            if (Formula.ResultNumber == 0) {
                // Kept as a blank result: it stands for none when the whole
                // workbook has no other (TXLSCellHints::BlankResultsUncomputed).
                Formula.ResultNotes |= TXLSFormulaHelper::rnBlank;
                --OtherResults;
                ++ZeroResults;
            }
            break;
        case stctE:
            Formula.SetResultError(Utf8ToUtf16(ValueText));
            break;
        case stctStr:
            Formula.SetResultText(Utf8ToUtf16(ValueText));
            break;
        case stctD:
            Formula.SetResultText(Utf8ToUtf16(ValueText));
            Formula.ResultNotes |= TXLSFormulaHelper::rnDate;
            break;
        case stctS:
            Formula.SetResultText(std::u16string(Strings.GetString(SharedStringIndex())));
            break;
        case stctInlineStr:
            Formula.SetResultText(InlineText());
            break;
        }
    }

    // A formula whose cell holds no result (no value, or an empty one where
    // the result is no text), as writers leave the formulas they do not
    // compute: a stand-in of the cell's type (0, false or an empty text),
    // noted as missing.
    [[gnu::noinline]] void SetMissingResult() {
        if (Type == stctN) Formula.SetResultNumber(0);
        else if (Type == stctB) Formula.SetResultBoolean(false);
        else Formula.SetResultText(u"");
        Formula.ResultNotes |= TXLSFormulaHelper::rnMissing;
    }

    void StartFormula() {
        Formula.Reset();
        Formula.Col = Col;
        Formula.Row = Row;
        Formula.Format = Format;
    }

    // A shared formula's master keeps its text; a dependant inside the
    // master's area is stored with the compiled form of a reference to its
    // master (token 0x01, the master's row in 32 and its column in 16 bits),
    // from which its own formula follows by the offset between the two.
    [[gnu::noinline]] void StoreFormulaCell() {
        StartFormula();
        const TXLSFormulaHelper::TCellPos self{static_cast<std::uint16_t>(Col), static_cast<std::uint32_t>(Row)};
        switch (FormulaType) {
        case stcftNormal:
            Formula.SetText(Utf8ToUtf16(FormulaText));
            break;
        case stcftArray:
            Formula.Area = FormulaArea();
            Areas.Add({*Formula.Area, TXLSFormulaHelper::ffArrayMember, self});
            Formula.Form = TXLSFormulaHelper::ffArray;
            Formula.SetText(Utf8ToUtf16(FormulaText));
            break;
        case stcftDataTable: {
            Areas.Add({FormulaArea(), TXLSFormulaHelper::ffTableMember, self});
            int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
            ParseCellRef(Input1, c1, r1);
            ParseCellRef(Input2, c2, r2);
            Formula.Table = TXLSFormulaHelper::TTable{TableOptions, static_cast<std::uint16_t>(c1), static_cast<std::uint32_t>(r1),
                                                      static_cast<std::uint16_t>(c2), static_cast<std::uint32_t>(r2)};
            Formula.Form = TXLSFormulaHelper::ffTable;
            break;
        }
        case stcftShared:
            if (!SharedIndex) Fail("Shared formula without index");
            if (!FormulaText.empty()) {
                Formula.SetText(Utf8ToUtf16(FormulaText));
                Shared.insert_or_assign(*SharedIndex, TSharedFormula{self, FormulaArea()});
            } else {
                const auto master = Shared.find(*SharedIndex);
                if (master == Shared.end()) Fail("Shared formula " + std::to_string(*SharedIndex) + " has no master cell");
                if (AreaHolds(master->second.Area, Col, Row)) {
                    const auto& m = master->second.Master;
                    const std::uint8_t exp[] = {0x01,
                                                static_cast<std::uint8_t>(m.Row), static_cast<std::uint8_t>(m.Row >> 8),
                                                static_cast<std::uint8_t>(m.Row >> 16), static_cast<std::uint8_t>(m.Row >> 24),
                                                static_cast<std::uint8_t>(m.Col), static_cast<std::uint8_t>(m.Col >> 8)};
                    Formula.SetCompiled(exp);
                }
            }
            break;
        }
        SetResult();
        Store.StoreFormula(Formula);
    }

    [[gnu::noinline]] void StoreAreaMember(const TFormulaAreas::TEntry& area) {
        StartFormula();
        Formula.Form = area.MemberForm;
        Formula.Anchor = area.Anchor;
        SetResult();
        Store.StoreFormula(Formula);
    }

    TXLSCellStore& Store;
    const TXLSSharedStrings& Strings;
    std::string PartName;

    // The row being read.
    int RowIndex = -1;
    int LastCol = -1;
    TXLSRowAttributes RowAttributes;

    // The cell being read.
    int Col = 0, Row = 0;
    std::uint16_t Format = 0;
    TCellType Type = stctN;
    std::string Value;          // the value's text when it had to be decoded or came in pieces
    std::string_view ValueText; // the value's text: Value or the bytes of the document
    bool HasValue = false;      // a v element, be it empty
    bool HasInline = false;
    TRichText Inline;

    // Its formula.
    bool HasFormula = false;
    TFormulaType FormulaType = stcftNormal;
    std::string FormulaText, FormulaRef, Input1, Input2;
    std::optional<std::uint64_t> SharedIndex;
    std::uint8_t TableOptions = 0;

    TXLSFormulaHelper Formula;
    TFormulaAreas Areas;
    std::unordered_map<std::uint64_t, TSharedFormula> Shared;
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
        ParseDocument(*stream, handler);
    }
    // Each relationship part is read once, breadth first: a part reached a
    // second time (along another path or around a cycle) gets no children.
    std::set<std::string> read;
    std::deque<TOPCItem*> queue{&RootItem};
    while (!queue.empty()) {
        TOPCItem& item = *queue.front();
        queue.pop_front();
        const std::string relsName = RelationshipsPartName(item.PartName);
        if (!read.insert(FoldCase(relsName)).second || Archive.Find(relsName) < 0) continue;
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
    ParseDocument(*stream, handler);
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
    const std::string key = "/" + FoldCase(partName);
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
    const std::string folded = FoldCase(id);
    for (const auto& child : parent.Children)
        if (FoldCase(child->Id) == folded) return child.get();
    return nullptr;
}

std::unique_ptr<TXLSZipStream> TOPCPackage::OpenPart(TOPCItem& item) const {
    if (item.PartName.empty()) throw EXLSError("Can not find file " + item.Target + " in ZIP");
    auto stream = Archive.OpenEntry(item.PartName);
    item.Consumed = true;
    return stream;
}

// ---- TXLSReadXLSX ----

TXLSReadXLSX::TXLSReadXLSX(TXLSWorkbookData& data, TXLSXWarning warning) : Data(data), Warning(std::move(warning)) {}

void TXLSReadXLSX::Read(std::span<const std::uint8_t> file) {
    Package.Open(file);
    TOPCItem& workbook = Package.Workbook();
    TOPCPackage::SingleChild(Package.Root(), "metadata/core-properties");
    TOPCItem* styles = TOPCPackage::SingleChild(workbook, "styles");
    TOPCPackage::SingleChild(workbook, "connections");
    if (styles) ReadStyles(*styles);
    if (TOPCItem* strings = TOPCPackage::SingleChild(workbook, "sharedStrings")) ReadSharedStrings(*strings);

    TWorkbookHandler handler(Warning);
    {
        auto stream = Package.OpenPart(workbook);
        ParseDocument(*stream, handler);
    }
    for (TSheetEntry& entry : handler.Sheets) Data.AddWorksheet(std::move(entry.Name));
    TFormulaResults results;
    for (std::size_t i = 0; i < handler.Sheets.size(); ++i) {
        TOPCItem* item = TOPCPackage::ChildById(workbook, handler.Sheets[i].RelationshipId);
        if (item && OPCIsRelationshipType(item->Type, "chartsheet")) continue;
        if (!item) throw EXLSError("Can not find worksheet in OPC");
        if (!OPCIsRelationshipType(item->Type, "worksheet"))
            throw EXLSError("OPC Item is not of excpected type \"" + OPCRelationshipType("worksheet") + "\"");
        ReadSheet(*Data.Worksheets[i], *item, results);
    }
    // A workbook to be calculated on load whose every stored result is 0 was
    // written by a program that computes nothing (it stores 0 for each).
    Data.Hints.BlankResultsUncomputed = handler.FullCalcOnLoad && results.Zero > 0 && results.Other == 0;
}

void TXLSReadXLSX::ReadStyles(TOPCItem& item) {
    TStylesHandler handler(Warning, Data);
    auto stream = Package.OpenPart(item);
    ParseDocument(*stream, handler);
    Data.Hints.DateFormats = XLSDateFormats(Data.Formats, handler.CellFormats, 0, true);
}

void TXLSReadXLSX::ReadSharedStrings(TOPCItem& item) {
    TSharedStringsHandler handler(Warning, Data);
    auto stream = Package.OpenPart(item);
    ParseDocument(*stream, handler);
}

void TXLSReadXLSX::ReadSheet(TXLSWorksheet& sheet, TOPCItem& item, TFormulaResults& results) {
    TWorksheetHandler handler(Warning, sheet.Cells(), Data.Strings, item.PartName);
    auto stream = Package.OpenPart(item);
    ParseDocument(*stream, handler);
    results.Zero += handler.ZeroResults;
    results.Other += handler.OtherResults;
}
