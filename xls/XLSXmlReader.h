// A streaming XML reader for the parts of an Office Open XML package.
//
// The document is pulled from a byte source in chunks and parsed in place:
// each start tag, end tag and piece of character data is handed to a handler
// as it is met, with names and attribute values as views into the reader's
// buffer, valid only during the call; an element whose content is a single
// child of text alone (a cell and its value) may come as one event instead
// of five. Nothing of the document is kept beyond a hash of each open
// element's name, so a worksheet of any size is read in constant memory.
// Entities are decoded, and line ends turned into LF, only when a handler asks
// for a text (XMLAppendText), so attributes and texts that no one reads cost
// nothing.
//
// Documents must be UTF-8 (an encoding declaration naming anything else is
// refused). Comments and processing instructions are skipped, CDATA sections
// are character data, document type declarations are refused (no entity of
// a document can expand). Nesting is capped at XMLMaxDepth levels and a
// single tag or text at XMLMaxToken bytes; end tags must match their start
// tags and the document must close every element it opens.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

constexpr int XMLMaxDepth = 256;
constexpr std::size_t XMLMaxToken = 16u << 20;

struct TXMLAttribute {
    std::string_view Prefix; // before the colon, empty without one
    std::string_view Local;
    std::string_view Raw;    // the value as written, entities not decoded
};

struct TXMLElement {
    std::string_view Prefix;
    std::string_view Local;
    std::span<const TXMLAttribute> Attributes;

    // The first attribute without a prefix whose name is local; null if none.
    // Inline, so that the name compares as XMLNameIs compares a literal.
    const TXMLAttribute* Attribute(std::string_view local) const;
    // The first attribute with a prefix other than xmlns whose local name is
    // local (r:id, whatever the prefix is bound to); null if none.
    const TXMLAttribute* PrefixedAttribute(std::string_view local) const;
};

// Character data as met: Escaped text still holds its entity references,
// CDATA content does not.
struct TXMLText {
    std::string_view Bytes;
    bool Escaped = true;
};

class TXMLHandler {
public:
    virtual ~TXMLHandler() = default;
    virtual void StartElement(const TXMLElement& element) = 0;
    virtual void EndElement() = 0;
    // Character data inside the current element; an element's text may come
    // in several pieces (around comments or CDATA sections).
    virtual void Characters(const TXMLText& text) = 0;
    // An element whose whole content is one child of text alone, such as a
    // cell and its value: <c r="A1"><v>1</v></c>. By default the events it
    // stands for (the text only when not empty); a handler may take it in
    // one step.
    virtual void TextChild(const TXMLElement& element, const TXMLElement& child, const TXMLText& text);
};

// Equality of names; inline, so that a comparison with a literal of a few
// bytes compiles to a length test and a word compare.
inline bool XMLNameIs(std::string_view name, std::string_view expected) { return name == expected; }

inline const TXMLAttribute* TXMLElement::Attribute(std::string_view local) const {
    for (const TXMLAttribute& a : Attributes)
        if (a.Prefix.empty() && XMLNameIs(a.Local, local)) return &a;
    return nullptr;
}

// Appends the decoded bytes of raw to out: the five predefined entities and
// numeric character references become their characters, any other reference
// from "&" to the next ";" is dropped, and an "&" without a following ";"
// stays as it is. Line ends are read as XML reads them: a CR LF pair or a
// lone CR written in the text becomes one LF, while a CR written as "&#13;"
// stays a CR.
void XMLAppendDecoded(std::string_view raw, std::string& out);
// Text without references (CDATA content): only its line ends are read so.
void XMLAppendLiteral(std::string_view raw, std::string& out);
void XMLAppendText(const TXMLText& text, std::string& out);
// Whether raw decodes to itself: no reference and no CR in it. Inline: a
// sheet asks it of every value.
inline bool XMLIsLiteral(std::string_view raw) {
    for (const char c : raw)
        if (c == '&' || c == '\r') return false;
    return true;
}
// The decoded value of an attribute.
std::string XMLValue(const TXMLAttribute& attribute);

// Fills out with up to out.size() bytes of the document; 0 at its end.
using TXMLSource = std::function<std::size_t(std::span<std::uint8_t>)>;

class TXMLReader {
    // The parse buffer: bytes that are about to be overwritten by the source
    // are never initialised.
    class TBuffer {
    public:
        std::uint8_t* data() { return Bytes.get(); }
        const std::uint8_t* data() const { return Bytes.get(); }
        std::size_t size() const { return Capacity; }
        std::uint8_t operator[](std::size_t i) const { return Bytes[i]; }
        // At least size bytes, keeping the first keep.
        void Grow(std::size_t size, std::size_t keep);

    private:
        std::unique_ptr<std::uint8_t[]> Bytes;
        std::size_t Capacity = 0;
    };

public:
    // Parses the whole document, calling the handler for every event. Raises
    // EXLSError for a malformed document; an exception from the handler ends
    // the parse as it is.
    void Parse(const TXMLSource& source, TXMLHandler& handler);

private:
    enum class TStep { Done, NeedMore };

    bool Fill(const TXMLSource& source);
    TStep Markup(TXMLHandler& handler);
    TStep Comment();
    TStep CData(TXMLHandler& handler);
    TStep ProcessingInstruction();
    TStep EndTag(TXMLHandler& handler);
    TStep StartTag(TXMLHandler& handler);
    bool OnlyTextChild(TXMLHandler& handler, const TXMLElement& element, std::string_view name);
    // Parses the attributes of a tag from Cursor up to its closing ">" or
    // "/>" (or "?>" for a declaration); NeedMore when the buffer ends first.
    TStep Attributes(char closing, bool& empty);
    // Scanners from position i: the end of a name, the end of one split at
    // its first colon, the first byte that is not blank; End at the most.
    std::size_t NameEnd(std::size_t i) const;
    std::size_t SplitName(std::size_t i, std::string_view& prefix, std::string_view& local) const;
    std::size_t SkipBlanks(std::size_t i) const;
    char At(std::size_t pos) const { return static_cast<char>(Buffer[pos]); }

    TBuffer Buffer;
    std::size_t Pos = 0;    // first unparsed byte
    std::size_t End = 0;    // end of the bytes read
    std::size_t Cursor = 0; // scan position inside the current token
    bool Eof = false;
    // The attributes of the tag being read: the first AttrCount entries of
    // Attrs, which only grows, so that storing one is a plain assignment
    // into an entry the earlier tags left.
    std::span<const TXMLAttribute> TagAttributes() const { return {Attrs.data(), AttrCount}; }
    std::vector<TXMLAttribute> Attrs;
    std::size_t AttrCount = 0;
    std::vector<std::uint64_t> Open; // hashes of the names of the open elements
    int Depth = 0;
};
