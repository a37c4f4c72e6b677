// The shared strings part and string items; see XLSXSharedStrings.h.
#include "xls/XLSXSharedStrings.h"

#include <util/utf.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace {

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

// Whether text is ASCII alone, which widens to UTF-16 byte by byte.
bool IsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Whether an element keeps the blanks at the ends of its text (xml:space="preserve").
bool PreservesSpace(const TXMLElement& element) {
    for (const TXMLAttribute& a : element.Attributes)
        if (a.Prefix == "xml" && a.Local == "space")
            return XMLIsLiteral(a.Raw) ? a.Raw == "preserve" : XMLValue(a) == "preserve";
    return false;
}

// A font property of a run: name, size, bold, italic and underline are
// kept; the others are known and dropped.
void RunProperty(const TXMLElement& element, TXLSFont& font, const TXLSXPartHandler& part) {
    const TXMLAttribute* val = element.Attribute("val");
    const auto on = [val] { return !val || XLSXParseBool(val->Raw) || XLSXTrimmed(val->Raw) == "on"; };
    const std::string_view name = element.Local;
    if (XMLNameIs(name, "rFont")) {
        // An ASCII name without references, as font names are, is widened
        // in place, keeping the capacity of the run's name.
        const std::string_view raw = val ? val->Raw : std::string_view();
        if (XMLIsLiteral(raw) && IsAscii(raw))
            font.Name.assign(raw.begin(), raw.end());
        else
            font.Name = Utf8ToUtf16(XMLValue(*val));
    } else if (XMLNameIs(name, "sz")) {
        const double points = val ? XLSXParseNumber(val->Raw) : 0;
        font.Height = static_cast<std::uint16_t>(std::clamp(std::lround(points * 20), 0l, 65535l));
    } else if (XMLNameIs(name, "b")) {
        font.Weight = on() ? 700 : 400;
    } else if (XMLNameIs(name, "i")) {
        font.Italic = on();
    } else if (XMLNameIs(name, "u")) {
        const std::string kind = val ? XMLValue(*val) : "single";
        font.Underline = kind == "single" ? 1 : kind == "double" ? 2 : kind == "singleAccounting" ? 0x21
                       : kind == "doubleAccounting" ? 0x22 : 0;
    } else if (!XLSXNameIn(name, {"color", "family", "charset", "scheme", "strike", "outline", "shadow", "condense",
                                  "extend", "vertAlign"})) {
        part.Unknown(element);
    }
}

// The shared strings part: each si appended when it ends.
class TSharedStringsHandler : public TXLSXPartHandler {
public:
    TSharedStringsHandler(const TXLSXWarning& warning, TXLSWorkbookData& data) : TXLSXPartHandler(warning), Data(data) {}

private:
    std::optional<TXLSXNode> Opened(TXLSXNode parent, const TXMLElement& e) override {
        if (parent == TXLSXNode::Document && XMLNameIs(e.Local, "sst")) return TXLSXNode::Sst;
        if (parent == TXLSXNode::Sst) {
            if (XMLNameIs(e.Local, "si")) {
                Item.Clear();
                return TXLSXNode::RichItem;
            }
            return XMLNameIs(e.Local, "extLst") ? std::nullopt : Unknown(e);
        }
        if (parent == TXLSXNode::RichItem || parent == TXLSXNode::RichRun || parent == TXLSXNode::RichRunProps)
            return Item.Opened(parent, e, *this);
        return Unknown(e);
    }

    void Text(TXLSXNode node, const TXMLText& text) override { Item.Characters(node, text); }

    // A plain item, <si><t>text</t></si>, as most are, in one step.
    bool TextChildRead(TXLSXNode parent, const TXMLElement& e, const TXMLElement& child, const TXMLText& text) override {
        if (parent != TXLSXNode::Sst || !XMLNameIs(e.Local, "si") || !XMLNameIs(child.Local, "t")) return false;
        Item.Clear();
        Item.TakeText(child, text);
        Closed(TXLSXNode::RichItem);
        return true;
    }

    // Writers give run after run the same few properties, written alike
    // (LibreOffice two blocks for a string of Chinese and digits): a run's
    // <rPr> whose bytes are those of a block read before takes that block's
    // font without being parsed. Blocks are kept when the run had no
    // properties before (its font then starts from the default), nothing
    // but elements is in them, and none of those was unknown (a known block
    // warns of nothing).
    std::size_t RawRead(TXLSXNode parent, std::string_view bytes) override {
        if (parent != TXLSXNode::RichRun || !bytes.starts_with("<rPr>") || Item.Runs().back().HasProperties) return 0;
        // A kept block holds "</rPr>" only at its end, so bytes that begin
        // with it hold the same block.
        for (const TKnownProperties& known : KnownProperties)
            if (bytes.starts_with(known.Bytes)) {
                Item.SetRunProperties(known.Font);
                return known.Bytes.size();
            }
        const std::size_t end = bytes.find("</rPr>");
        if (end == std::string_view::npos) return 0;
        const std::string_view block = bytes.substr(0, end + 6);
        if (block.find("<!") != std::string_view::npos || block.find("<?") != std::string_view::npos) return 0;
        PendingProperties.assign(block);
        PendingUnknown = UnknownElements();
        return 0;
    }

    // The block RawRead has just left to the reader ends: it is kept, in
    // place of the oldest when there are as many as are kept.
    void KeepProperties() {
        if (PendingProperties.empty()) return;
        if (UnknownElements() == PendingUnknown) {
            TKnownProperties& slot = KnownProperties.size() < MaxKnownProperties
                                         ? KnownProperties.emplace_back()
                                         : KnownProperties[NextKnown++ % MaxKnownProperties];
            slot.Bytes = std::move(PendingProperties);
            slot.Font = Item.Runs().back().Font;
        }
        PendingProperties.clear();
    }

    // A plain item as it is; an item of runs as its direct text followed by
    // the runs' texts, with a formatting run for every run but a first one
    // without properties.
    void Closed(TXLSXNode node) override {
        if (node == TXLSXNode::RichRunProps) KeepProperties();
        if (node != TXLSXNode::RichItem) return Item.Closed(node);
        // The text and runs are built in members that keep their capacity
        // from item to item.
        ItemText.clear();
        TXLSXStringItem::AppendDecoded(Item.Plain, ItemText);
        const auto itemRuns = Item.Runs();
        if (itemRuns.empty()) {
            Data.Strings.AppendString(ItemText);
            return;
        }
        FormatRuns.clear();
        for (std::size_t i = 0; i < itemRuns.size(); ++i) {
            const TXLSXStringItem::TRun& run = itemRuns[i];
            if ((i > 0 || run.HasProperties) && ItemText.size() <= 0xFFFF)
                FormatRuns.push_back({static_cast<std::uint16_t>(ItemText.size()), FontIndex(run.Font)});
            TXLSXStringItem::AppendDecoded(run.Text, ItemText);
        }
        Data.Strings.AppendString(ItemText, FormatRuns);
    }

    // The index of an equal font in the workbook's font table, appended when
    // new. Looked up by a tuple of references, so that a known font, as
    // nearly every run's is, copies nothing.
    std::uint16_t FontIndex(const TXLSFont& font) {
        const auto key = std::tie(font.Name, font.Height, font.Weight, font.Italic, font.Underline, font.Color);
        if (const auto found = Fonts.find(key); found != Fonts.end()) return found->second;
        if (Data.Fonts.size() > 0xFFFF) return 0;
        const auto index = static_cast<std::uint16_t>(Data.Fonts.size());
        Data.Fonts.push_back(font);
        Fonts.emplace(key, index);
        return index;
    }

    struct TKnownProperties {
        std::string Bytes;
        TXLSFont Font;
    };
    static constexpr std::size_t MaxKnownProperties = 8;

    TXLSWorkbookData& Data;
    TXLSXStringItem Item;
    std::vector<TKnownProperties> KnownProperties;
    std::size_t NextKnown = 0;
    std::string PendingProperties; // the block being read, to be kept
    std::size_t PendingUnknown = 0;
    std::u16string ItemText;
    std::vector<TXLSFormatRun> FormatRuns;
    std::map<std::tuple<std::u16string, std::uint16_t, std::uint16_t, bool, std::uint8_t, std::uint16_t>, std::uint16_t,
             std::less<>>
        Fonts;
};

}  // namespace

std::optional<TXLSXNode> TXLSXStringItem::Opened(TXLSXNode parent, const TXMLElement& element,
                                                 const TXLSXPartHandler& part) {
    const std::string_view name = element.Local;
    switch (parent) {
    case TXLSXNode::RichItem:
        if (XMLNameIs(name, "t")) {
            BeginText(element, false);
            return TXLSXNode::RichText;
        }
        if (XMLNameIs(name, "r")) {
            AddRun();
            return TXLSXNode::RichRun;
        }
        if (XLSXNameIn(name, {"rPh", "phoneticPr", "extLst"})) return std::nullopt;
        break;
    case TXLSXNode::RichRun:
        if (XMLNameIs(name, "t")) {
            BeginText(element, true);
            return TXLSXNode::RichRunText;
        }
        if (XMLNameIs(name, "rPr")) {
            LastRun().HasProperties = true;
            return TXLSXNode::RichRunProps;
        }
        break;
    case TXLSXNode::RichRunProps:
        RunProperty(element, LastRun().Font, part);
        return std::nullopt;
    default:
        break;
    }
    return part.Unknown(element);
}

void TXLSXStringItem::BeginText(const TXMLElement& t, bool ofRun) {
    TextOfRun = ofRun && RunCount > 0;
    TextStart = Target().size();
    KeepBlanks = PreservesSpace(t);
}

void TXLSXStringItem::EndText() {
    if (KeepBlanks) return;
    std::string& target = Target();
    std::size_t end = target.size();
    while (end > TextStart && XLSXIsBlank(target[end - 1])) --end;
    std::size_t start = TextStart;
    while (start < end && XLSXIsBlank(target[start])) ++start;
    target.resize(end);
    target.erase(TextStart, start - TextStart);
}

void TXLSXStringItem::AddRun() {
    if (RunCount == RunStore.size()) {
        RunStore.emplace_back();
    } else {
        TRun& run = RunStore[RunCount];
        run.Text.clear();
        run.HasProperties = false;
        std::u16string name = std::move(run.Font.Name);
        name.clear();
        run.Font = TXLSFont();
        run.Font.Name = std::move(name);
    }
    ++RunCount;
}

std::u16string TXLSXStringItem::Decoded(const std::string& text) { return Unescaped(Utf8ToUtf16(text)); }

// A text without "_x" holds no escape (the bytes of a character beyond
// ASCII never match it); in ASCII, as digits and names are, it is widened
// where it goes.
void TXLSXStringItem::AppendDecoded(const std::string& text, std::u16string& out) {
    if (text.find("_x") != std::string::npos) {
        out += Decoded(text);
    } else if (IsAscii(text)) {
        out.append(text.begin(), text.end());
    } else {
        out += Utf8ToUtf16(text);
    }
}

std::u16string TXLSXStringItem::Joined() const {
    std::u16string text;
    AppendDecoded(Plain, text);
    for (const TRun& run : Runs()) AppendDecoded(run.Text, text);
    return text;
}

void XLSXReadSharedStrings(TXLSZipStream& part, TXLSWorkbookData& data, const TXLSXWarning& warning) {
    TSharedStringsHandler handler(warning, data);
    XLSXParsePart(part, handler);
}
