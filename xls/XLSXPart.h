// What the readers of the SpreadsheetML parts share: the handler that each
// part's reader derives from, the text forms of the values its attributes
// and elements carry, and the parse of a part.
//
// A part handler keeps the stack of the elements it reads as nodes and skips
// the subtree of every element it does not read: silently for elements of
// the schema that values do not need, with warning XLSXWarnUnknownElement
// for elements it does not know. Names are matched on their local part, so
// a prefixed main namespace reads like the default one. The value parsers
// are inline: the worksheet reader calls them for every cell.
#pragma once

#include "xls/XLSDecimal.h"
#include "xls/XLSXmlReader.h"
#include "xls/XLSZipArchive.h"

#include <charconv>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

// Warnings of a read: code XLSXWarnUnknownElement for an element that the
// reader does not know (it is skipped with everything inside it).
using TXLSXWarning = std::function<void(int code, const std::string& text)>;
constexpr int XLSXWarnUnknownElement = 2001;

// ---- values ----

inline bool XLSXIsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Without the blanks at either end; most texts have nothing to trim, which
// two tests settle.
inline std::string_view XLSXTrimmed(std::string_view text) {
    if (!text.empty() && !XLSXIsBlank(text.front()) && !XLSXIsBlank(text.back())) return text;
    while (!text.empty() && XLSXIsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && XLSXIsBlank(text.back())) text.remove_suffix(1);
    return text;
}

inline bool XLSXNameIn(std::string_view name, std::initializer_list<std::string_view> names) {
    for (std::string_view n : names)
        if (n == name) return true;
    return false;
}

// "true" or "1", any case; everything else is false.
inline bool XLSXParseBool(std::string_view text) {
    text = XLSXTrimmed(text);
    if (text.size() == 1) return text[0] == '1';
    return text.size() == 4 && (text[0] | 0x20) == 't' && (text[1] | 0x20) == 'r' && (text[2] | 0x20) == 'u' &&
           (text[3] | 0x20) == 'e';
}

// A decimal number with "." whatever the locale, blanks around it allowed;
// false, value untouched, when the text is no number.
inline bool XLSXTryParseNumber(std::string_view text, double& value) {
    text = XLSXTrimmed(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    return XLSDecimalToDouble(text, value);
}

// The same; 0 when the text is no number.
inline double XLSXParseNumber(std::string_view text) {
    double value = 0;
    return XLSXTryParseNumber(text, value) ? value : 0;
}

inline std::optional<std::uint64_t> XLSXParseUnsigned(std::string_view text) {
    text = XLSXTrimmed(text);
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// A style or format number; 0 when no number or above 65535. A single
// digit, as most are, without the general parser.
inline std::uint16_t XLSXParseStyle(std::string_view raw) {
    if (raw.size() == 1 && static_cast<unsigned>(raw[0] - '0') < 10) return static_cast<std::uint16_t>(raw[0] - '0');
    const auto value = XLSXParseUnsigned(raw);
    return value && *value <= 0xFFFF ? static_cast<std::uint16_t>(*value) : 0;
}
// The same of an attribute; 0 when absent.
inline std::uint16_t XLSXParseStyle(const TXMLAttribute* attribute) { return attribute ? XLSXParseStyle(attribute->Raw) : 0; }

// ---- handlers ----

// The elements that some part reads, as its handler's stack holds them.
enum class TXLSXNode : std::uint8_t {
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

class TXLSXPartHandler : public TXMLHandler {
public:
    explicit TXLSXPartHandler(const TXLSXWarning& warning) : Warning(warning) {}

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
        const TXLSXNode node = Stack.back();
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
    std::size_t RawElements(std::string_view bytes) final { return Skipped == 0 ? RawRead(Stack.back(), bytes) : 0; }

    // An element the reader does not know: warned about, skipped.
    std::optional<TXLSXNode> Unknown(const TXMLElement& element) const;
    // How many elements Unknown has met so far.
    std::size_t UnknownElements() const { return UnknownCount; }

protected:
    // The node of a child element of parent that is read; nothing when the
    // element is skipped with its contents.
    virtual std::optional<TXLSXNode> Opened(TXLSXNode parent, const TXMLElement& element) = 0;
    virtual void Closed(TXLSXNode) {}
    virtual void Text(TXLSXNode, const TXMLText&) {}
    // An element with one child of text alone, read in one step instead of
    // its events; false when it is left to them.
    virtual bool TextChildRead(TXLSXNode, const TXMLElement&, const TXMLElement&, const TXMLText&) { return false; }
    // Whole children of parent read straight from the document's bytes, as
    // TXMLHandler::RawElements; none by default.
    virtual std::size_t RawRead(TXLSXNode, std::string_view) { return 0; }

private:
    const TXLSXWarning& Warning;
    std::vector<TXLSXNode> Stack{TXLSXNode::Document};
    int Skipped = 0;
    mutable std::size_t UnknownCount = 0;
};

// Parses the whole part into the handler; a part of a megabyte or more is
// inflated on a worker thread while it is parsed.
void XLSXParsePart(TXLSZipStream& part, TXMLHandler& handler);
