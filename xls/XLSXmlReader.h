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
// nothing. A handler may also read whole elements straight from the buffer
// (RawElements, with a TXMLRawCursor) where nearly all of them are written
// in one plain form, as a sheet's cells are; the reader parses what it
// leaves.
//
// Documents must be UTF-8 (an encoding declaration naming anything else is
// refused). Comments and processing instructions are skipped, CDATA sections
// are character data, document type declarations are refused (no entity of
// a document can expand). Nesting is capped at XMLMaxDepth levels and a
// single tag or text at XMLMaxToken bytes; end tags must match their start
// tags and the document must close every element it opens.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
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
    // Elements the handler reads from the document's bytes itself (with a
    // TXMLRawCursor): offered the buffer from each markup inside the root
    // on, it returns how many bytes of whole elements, and blanks between
    // them, it has read. 0, as by default, leaves the markup to the reader.
    virtual std::size_t RawElements(std::string_view bytes);
};

// The class of each byte inside a name: 0 continues it, 1 ends it (blanks,
// "/", ">", "=", "?" and "<"), 2 is the colon between prefix and local part.
inline constexpr auto XMLNameBytes = [] {
    std::array<std::uint8_t, 256> classes{};
    for (unsigned char c : std::string_view(" \t\r\n/>=?<")) classes[c] = 1;
    classes[':'] = 2;
    return classes;
}();

// The blanks, as a table: one load instead of four comparisons per byte.
inline constexpr auto XMLBlanks = [] {
    std::array<bool, 256> blanks{};
    for (unsigned char c : std::string_view(" \t\r\n")) blanks[c] = true;
    return blanks;
}();

// The first c in [from, to), or null, for a byte that mostly stands within
// a few bytes, as the quote that ends an attribute value ("B5", "s") or the
// "<" that ends a cell's value ("12.5"): the first sixteen are looked at in
// two words (on a little-endian machine, where the lowest byte comes first;
// by hand elsewhere and near the end), the rest by memchr. A byte equal to c
// is a zero byte of word ^ c repeated; the lowest flag of
// (x - 0x01..) & ~x & 0x80.. marks the first one.
inline const char* XMLFindNear(const char* from, const char* to, char c) {
    constexpr std::uint64_t ones = 0x0101010101010101u;
    if (std::endian::native == std::endian::little && to - from >= 16) {
        for (int i = 0; i < 2; ++i, from += 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, from, sizeof word);
            const std::uint64_t x = word ^ (ones * static_cast<std::uint8_t>(c));
            if (const std::uint64_t found = (x - ones) & ~x & (ones << 7)) return from + (std::countr_zero(found) >> 3);
        }
    } else {
        const char* const handEnd = to - from > 16 ? from + 16 : to;
        for (; from < handEnd; ++from)
            if (*from == c) return from;
    }
    return from == to ? nullptr : static_cast<const char*>(std::memchr(from, c, static_cast<std::size_t>(to - from)));
}

// Whether the bytes at p, as many as text has, are those of text: names and
// marks of a few bytes, compared by hand (two, four or eight of them in one
// word), too short to be worth a library call.
inline bool XMLBytesAre(const char* p, std::string_view text) {
    if (text.size() == 8 || text.size() == 4 || text.size() == 2) {
        std::uint64_t word = 0, expected = 0;
        std::memcpy(&word, p, text.size());
        std::memcpy(&expected, text.data(), text.size());
        return word == expected;
    }
    for (std::size_t i = 0; i < text.size(); ++i)
        if (p[i] != text[i]) return false;
    return true;
}

// A start tag as TXMLRawCursor reads it; Element() refers to it.
struct TXMLRawTag {
    static constexpr std::size_t MaxAttributes = 8;
    std::string_view Name;
    TXMLAttribute Attributes[MaxAttributes];
    std::size_t Count = 0;
    bool Empty = false; // written <name .../>
    TXMLElement Element() const { return {{}, Name, {Attributes, Count}}; }
};

// Reads elements written in the plainest form straight from a document's
// bytes, for a handler whose elements are nearly all so written (the cells
// of a worksheet): a start tag of a name without prefix, each attribute
// written name="value" (or 'value') after blanks; text without markup; an end
// tag of the name alone. Every step reads what TXMLReader would read from the
// same bytes; it returns false when they are written another way or end
// first, and the caller then leaves the element to the reader. Inline: kept
// on the caller's stack, the cursor lives in registers.
class TXMLRawCursor {
public:
    explicit TXMLRawCursor(std::string_view bytes) : At(bytes.data()), End(bytes.data() + bytes.size()) {}
    const char* Position() const { return At; }

    void SkipBlanks() {
        const char* p = At;
        while (p < End && XMLBlanks[static_cast<std::uint8_t>(*p)]) ++p;
        At = p;
    }

    // "<name" followed by a blank or the tag's end: a start tag of that name
    // begins, its attributes follow.
    bool Open(std::string_view name) {
        const std::size_t length = name.size() + 2;
        if (static_cast<std::size_t>(End - At) < length || At[0] != '<' ||
            XMLNameBytes[static_cast<std::uint8_t>(At[length - 1])] != 1 || !XMLBytesAre(At + 1, name))
            return false;
        At += length - 1;
        return true;
    }

    // The next attribute of the tag begun, after blanks; false when none
    // follows, the cursor then after the blanks.
    bool Attribute(TXMLAttribute& attribute) {
        const char* p = At;
        // A name of one letter after one space, as most in a sheet (r="A1"),
        // without the loops.
        if (End - p >= 5 && p[0] == ' ' && p[2] == '=' && p[3] == '"' && XMLNameBytes[static_cast<std::uint8_t>(p[1])] == 0) {
            const char* const close = XMLFindNear(p + 4, End, '"');
            if (!close) return false;
            attribute.Prefix = {};
            attribute.Local = std::string_view(p + 1, 1);
            attribute.Raw = std::string_view(p + 4, static_cast<std::size_t>(close - p - 4));
            At = close + 1;
            return true;
        }
        if (p == End || !XMLBlanks[static_cast<std::uint8_t>(*p)]) return false;
        do ++p;
        while (p < End && XMLBlanks[static_cast<std::uint8_t>(*p)]);
        At = p;
        while (p < End && XMLNameBytes[static_cast<std::uint8_t>(*p)] == 0) ++p;
        if (p == At || End - p < 2 || p[0] != '=' || (p[1] != '"' && p[1] != '\'')) return false;
        const char* const close = XMLFindNear(p + 2, End, p[1]);
        if (!close) return false;
        attribute.Prefix = {};
        attribute.Local = std::string_view(At, static_cast<std::size_t>(p - At));
        attribute.Raw = std::string_view(p + 2, static_cast<std::size_t>(close - p - 2));
        At = close + 1;
        return true;
    }

    // "<name>": a start tag of that name without attributes.
    bool Plain(std::string_view name) {
        const std::size_t length = name.size() + 2;
        if (static_cast<std::size_t>(End - At) < length || At[0] != '<' || At[length - 1] != '>' || !XMLBytesAre(At + 1, name))
            return false;
        At += length;
        return true;
    }

    // The attributes of the tag begun into tag, up to its capacity.
    void Attributes(TXMLRawTag& tag) {
        for (tag.Count = 0; tag.Count < TXMLRawTag::MaxAttributes && Attribute(tag.Attributes[tag.Count]); ++tag.Count) {
        }
    }

    // The end of the tag begun, after its attributes and blanks: ">", or
    // "/>" for an empty element.
    bool Close(bool& empty) {
        SkipBlanks();
        if (At == End) return false;
        empty = *At == '/';
        if (empty && (End - At < 2 || At[1] != '>')) return false;
        if (!empty && *At != '>') return false;
        At += empty ? 2 : 1;
        return true;
    }

    bool StartTag(TXMLRawTag& tag);

    // The text up to the next markup, entity references not decoded.
    bool Text(std::string_view& text) {
        const char* const lt = XMLFindNear(At, End, '<');
        if (!lt) return false;
        text = std::string_view(At, static_cast<std::size_t>(lt - At));
        At = lt;
        return true;
    }

    bool EndTag(std::string_view name) {
        const std::size_t length = name.size() + 3;
        if (static_cast<std::size_t>(End - At) < length || At[0] != '<' || At[1] != '/' || At[length - 1] != '>' ||
            !XMLBytesAre(At + 2, name))
            return false;
        At += length;
        return true;
    }

private:
    const char* At;
    const char* End;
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
// sheet asks it of every value. From four bytes on, the bytes are looked at
// in words of eight (the last word, and two halves of one below eight, may
// overlap): a byte equal to c is a zero byte of word ^ c repeated, and
// (x - 0x01..) & ~x & 0x80.. is not zero exactly when x has a zero byte.
inline bool XMLIsLiteral(std::string_view raw) {
    constexpr std::uint64_t ones = 0x0101010101010101u;
    const auto special = [](std::uint64_t word) {
        const std::uint64_t amp = word ^ (ones * '&'), cr = word ^ (ones * '\r');
        return (((amp - ones) & ~amp) | ((cr - ones) & ~cr)) & (ones << 7);
    };
    const char* const p = raw.data();
    const std::size_t n = raw.size();
    if (n >= 8) {
        std::uint64_t word = 0;
        for (std::size_t i = 0; i + 8 < n; i += 8) {
            std::memcpy(&word, p + i, 8);
            if (special(word)) return false;
        }
        std::memcpy(&word, p + n - 8, 8);
        return !special(word);
    }
    if (n >= 4) {
        std::uint32_t head = 0, tail = 0;
        std::memcpy(&head, p, 4);
        std::memcpy(&tail, p + n - 4, 4);
        return !special(std::uint64_t{head} | std::uint64_t{tail} << 32);
    }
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
