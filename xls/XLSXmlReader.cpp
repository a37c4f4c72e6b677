// The streaming XML reader; see XLSXmlReader.h. The buffer holds the bytes
// from the first unparsed one on; a token (tag, comment, text) that does not
// end inside it makes the reader move the unparsed bytes to the front, read
// another chunk and parse the token again from its start.
#include "xls/XLSXmlReader.h"

#include "xls/XLSSharedStrings.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr std::size_t ReadChunk = 65536;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The class of each byte inside a name: 0 continues it, 1 ends it (blanks,
// "/", ">", "=", "?" and "<"), 2 is the colon between prefix and local part.
constexpr auto NameBytes = [] {
    std::array<std::uint8_t, 256> classes{};
    for (unsigned char c : std::string_view(" \t\r\n/>=?<")) classes[c] = 1;
    classes[':'] = 2;
    return classes;
}();

// FNV-1a: end tags are matched against their start tags by the hash of the name.
std::uint64_t NameHash(std::string_view name) {
    std::uint64_t hash = 0xCBF29CE484222325u;
    for (char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001B3u;
    return hash;
}

// The first c in [from, to), or null; short runs are scanned by hand, longer
// ones by memchr, since names, values and cell texts are mostly short.
const std::uint8_t* FindByte(const std::uint8_t* from, const std::uint8_t* to, std::uint8_t c) {
    const std::uint8_t* const handEnd = to - from > 32 ? from + 32 : to;
    for (; from < handEnd; ++from)
        if (*from == c) return from;
    return from == to ? nullptr : static_cast<const std::uint8_t*>(std::memchr(from, c, static_cast<std::size_t>(to - from)));
}

void AppendUtf8(char32_t c, std::string& out) {
    if (c == 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// "#65" or "#x41": the character; nothing appended for a reference that is
// not a number.
void AppendCharacterReference(std::string_view digits, std::string& out) {
    int base = 10;
    if (!digits.empty() && (digits[0] == 'x' || digits[0] == 'X')) {
        base = 16;
        digits.remove_prefix(1);
    }
    if (digits.empty() || digits.size() > 8) return;
    char32_t code = 0;
    for (char d : digits) {
        int v = -1;
        if (d >= '0' && d <= '9') v = d - '0';
        else if (base == 16 && d >= 'a' && d <= 'f') v = d - 'a' + 10;
        else if (base == 16 && d >= 'A' && d <= 'F') v = d - 'A' + 10;
        if (v < 0) return;
        code = code * static_cast<char32_t>(base) + static_cast<char32_t>(v);
    }
    AppendUtf8(code, out);
}

[[noreturn]] void SyntaxError(std::string_view what) {
    throw EXLSError("Syntax error in XML: " + std::string(what));
}

}  // namespace

const TXMLAttribute* TXMLElement::Attribute(std::string_view local) const {
    for (const TXMLAttribute& a : Attributes)
        if (a.Prefix.empty() && XMLNameIs(a.Local, local)) return &a;
    return nullptr;
}

const TXMLAttribute* TXMLElement::PrefixedAttribute(std::string_view local) const {
    for (const TXMLAttribute& a : Attributes)
        if (!a.Prefix.empty() && a.Prefix != "xmlns" && XMLNameIs(a.Local, local)) return &a;
    return nullptr;
}

void XMLAppendDecoded(std::string_view raw, std::string& out) {
    std::size_t i = 0;
    while (i < raw.size()) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(raw.data());
        const std::uint8_t* found = FindByte(bytes + i, bytes + raw.size(), '&');
        const std::size_t amp = found ? static_cast<std::size_t>(found - bytes) : std::string_view::npos;
        const std::size_t semi = amp == std::string_view::npos ? amp : raw.find(';', amp + 1);
        if (semi == std::string_view::npos) {
            out.append(raw.substr(i));
            return;
        }
        out.append(raw.substr(i, amp - i));
        const std::string_view name = raw.substr(amp + 1, semi - amp - 1);
        if (name == "lt") out += '<';
        else if (name == "gt") out += '>';
        else if (name == "amp") out += '&';
        else if (name == "apos") out += '\'';
        else if (name == "quot") out += '"';
        else if (!name.empty() && name[0] == '#') AppendCharacterReference(name.substr(1), out);
        i = semi + 1;
    }
}

void XMLAppendText(const TXMLText& text, std::string& out) {
    if (text.Escaped) XMLAppendDecoded(text.Bytes, out);
    else out.append(text.Bytes);
}

std::string XMLValue(const TXMLAttribute& attribute) {
    std::string value;
    XMLAppendDecoded(attribute.Raw, value);
    return value;
}

// ---- TXMLReader ----

void TXMLReader::TBuffer::Grow(std::size_t size, std::size_t keep) {
    if (size <= Capacity) return;
    std::unique_ptr<std::uint8_t[]> bigger(new std::uint8_t[size]);
    if (keep > 0) std::memcpy(bigger.get(), Bytes.get(), keep);
    Bytes = std::move(bigger);
    Capacity = size;
}

// Moves the unparsed bytes to the front and reads one more chunk behind them;
// false at the end of the document.
bool TXMLReader::Fill(const TXMLSource& source) {
    if (Eof) return false;
    std::memmove(Buffer.data(), Buffer.data() + Pos, End - Pos);
    End -= Pos;
    Pos = 0;
    if (Buffer.size() - End < ReadChunk) {
        if (End >= XMLMaxToken) throw EXLSError("XML tag or text longer than " + std::to_string(XMLMaxToken) + " bytes");
        Buffer.Grow(std::max(Buffer.size() * 2, End + ReadChunk), End);
    }
    const std::size_t count = source(std::span<std::uint8_t>(Buffer.data() + End, ReadChunk));
    End += count;
    Eof = count == 0;
    return !Eof;
}

void TXMLReader::Parse(const TXMLSource& source, TXMLHandler& handler) {
    Buffer.Grow(2 * ReadChunk, 0);
    Pos = End = 0;
    Eof = false;
    Depth = 0;
    while (End < 4 && Fill(source)) {
    }
    if (End >= 3 && Buffer[0] == 0xEF && Buffer[1] == 0xBB && Buffer[2] == 0xBF) Pos = 3;
    if (End >= 2 && ((Buffer[0] == 0xFF && Buffer[1] == 0xFE) || (Buffer[0] == 0xFE && Buffer[1] == 0xFF)))
        throw EXLSError("Unsupported encoding of xml: \"utf-16\". Must be utf-8");
    std::size_t scanned = 0; // bytes after Pos known to hold no "<"
    for (;;) {
        const std::uint8_t* lt = FindByte(Buffer.data() + Pos + scanned, Buffer.data() + End, '<');
        if (!lt) {
            scanned = End - Pos;
            if (Fill(source)) continue;
            if (Depth > 0) throw EXLSError("Unexcpected end of file in XML");
            for (std::size_t i = Pos; i < End; ++i)
                if (!IsBlank(At(i))) SyntaxError("can not find \"<\"");
            return;
        }
        scanned = 0;
        const auto at = static_cast<std::size_t>(lt - Buffer.data());
        if (at > Pos && Depth > 0)
            handler.Characters({std::string_view(reinterpret_cast<const char*>(Buffer.data() + Pos), at - Pos), true});
        Pos = at;
        if (Markup(handler) == TStep::NeedMore && !Fill(source)) throw EXLSError("Unexcpected end of file in XML");
    }
}

TXMLReader::TStep TXMLReader::Markup(TXMLHandler& handler) {
    const std::size_t available = End - Pos;
    if (available < 2) return TStep::NeedMore;
    const std::string_view head(reinterpret_cast<const char*>(Buffer.data() + Pos), std::min<std::size_t>(available, 9));
    switch (head[1]) {
    case '/':
        return EndTag(handler);
    case '?':
        return ProcessingInstruction();
    case '!':
        if (head.size() < 9 && !Eof) return TStep::NeedMore;
        if (head.starts_with("<!--")) return Comment();
        if (head.starts_with("<![CDATA[")) return CData(handler);
        throw EXLSError("XML document type declarations are not supported");
    default:
        return StartTag(handler);
    }
}

TXMLReader::TStep TXMLReader::Comment() {
    const std::string_view rest(reinterpret_cast<const char*>(Buffer.data() + Pos + 4), End - Pos - 4);
    const std::size_t close = rest.find("-->");
    if (close == std::string_view::npos) return TStep::NeedMore;
    Pos += 4 + close + 3;
    return TStep::Done;
}

TXMLReader::TStep TXMLReader::CData(TXMLHandler& handler) {
    const std::string_view rest(reinterpret_cast<const char*>(Buffer.data() + Pos + 9), End - Pos - 9);
    const std::size_t close = rest.find("]]>");
    if (close == std::string_view::npos) return TStep::NeedMore;
    if (Depth > 0 && close > 0) handler.Characters({rest.substr(0, close), false});
    Pos += 9 + close + 3;
    return TStep::Done;
}

// Processing instructions are skipped; the declaration's encoding is checked.
TXMLReader::TStep TXMLReader::ProcessingInstruction() {
    Cursor = Pos + 2;
    const std::string_view name = Name();
    if (Cursor >= End) return TStep::NeedMore;
    if (name != "xml") {
        const std::string_view rest(reinterpret_cast<const char*>(Buffer.data() + Cursor), End - Cursor);
        const std::size_t close = rest.find("?>");
        if (close == std::string_view::npos) return TStep::NeedMore;
        Pos = Cursor + close + 2;
        return TStep::Done;
    }
    bool empty = false;
    if (Attributes('?', empty) == TStep::NeedMore) return TStep::NeedMore;
    for (const TXMLAttribute& a : Attrs) {
        if (!a.Prefix.empty() || a.Local != "encoding") continue;
        std::string encoding = XMLValue(a);
        std::string lower = encoding;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
        if (lower != "utf-8") throw EXLSError("Unsupported encoding of xml: \"" + encoding + "\". Must be utf-8");
    }
    Pos = Cursor;
    return TStep::Done;
}

TXMLReader::TStep TXMLReader::EndTag(TXMLHandler& handler) {
    Cursor = Pos + 2;
    const std::string_view name = Name();
    SkipBlanks();
    if (Cursor >= End) return TStep::NeedMore;
    if (At(Cursor) != '>') SyntaxError("malformed end tag \"" + std::string(name) + "\"");
    if (Depth == 0 || Open[static_cast<std::size_t>(Depth - 1)] != NameHash(name))
        SyntaxError("end tag \"" + std::string(name) + "\" does not match its start tag");
    --Depth;
    Pos = Cursor + 1;
    handler.EndElement();
    return TStep::Done;
}

TXMLReader::TStep TXMLReader::StartTag(TXMLHandler& handler) {
    Cursor = Pos + 1;
    TXMLElement element;
    Name(element.Prefix, element.Local);
    if (Cursor >= End) return TStep::NeedMore;
    const std::string_view name(reinterpret_cast<const char*>(Buffer.data() + Pos + 1), Cursor - Pos - 1);
    if (name.empty()) SyntaxError("tag without a name");
    bool empty = false;
    if (Attributes('>', empty) == TStep::NeedMore) return TStep::NeedMore;
    if (Depth >= XMLMaxDepth) throw EXLSError("XML nesting deeper than " + std::to_string(XMLMaxDepth) + " levels");
    element.Attributes = Attrs;
    Pos = Cursor;
    if (empty) {
        ++Depth;
        handler.StartElement(element);
        --Depth;
        handler.EndElement();
        return TStep::Done;
    }
    // An element of text alone whose end tag is already in the buffer (a
    // cell's value, a string's text) is handed over whole: its end tag is
    // matched byte for byte here instead of by the hash of its name.
    const std::uint8_t* const bytes = Buffer.data();
    const std::uint8_t* lt = FindByte(bytes + Pos, bytes + End, '<');
    if (lt) {
        const auto at = static_cast<std::size_t>(lt - bytes);
        const std::size_t close = at + 2 + name.size();
        if (close < End && bytes[at + 1] == '/' && bytes[close] == '>' &&
            std::memcmp(bytes + at + 2, name.data(), name.size()) == 0) {
            ++Depth;
            handler.StartElement(element);
            if (at > Pos) handler.Characters({std::string_view(reinterpret_cast<const char*>(bytes + Pos), at - Pos), true});
            --Depth;
            Pos = close + 1;
            handler.EndElement();
            return TStep::Done;
        }
    }
    if (Open.size() <= static_cast<std::size_t>(Depth)) Open.emplace_back();
    Open[static_cast<std::size_t>(Depth)] = NameHash(name);
    ++Depth;
    handler.StartElement(element);
    return TStep::Done;
}

TXMLReader::TStep TXMLReader::Attributes(char closing, bool& empty) {
    Attrs.clear();
    for (;;) {
        SkipBlanks();
        if (Cursor >= End) return TStep::NeedMore;
        const char c = At(Cursor);
        if (c == '>' && closing == '>') {
            ++Cursor;
            empty = false;
            return TStep::Done;
        }
        if ((c == '/' && closing == '>') || (c == '?' && closing == '?')) {
            if (Cursor + 1 >= End) return TStep::NeedMore;
            if (At(Cursor + 1) != '>') SyntaxError("malformed tag end");
            Cursor += 2;
            empty = true;
            return TStep::Done;
        }
        TXMLAttribute attribute;
        const std::size_t nameStart = Cursor;
        Name(attribute.Prefix, attribute.Local);
        const std::string_view name(reinterpret_cast<const char*>(Buffer.data() + nameStart), Cursor - nameStart);
        SkipBlanks();
        if (Cursor >= End) return TStep::NeedMore;
        if (name.empty() || At(Cursor) != '=') SyntaxError("malformed attribute \"" + std::string(name) + "\"");
        ++Cursor;
        SkipBlanks();
        if (Cursor >= End) return TStep::NeedMore;
        const char quote = At(Cursor);
        if (quote != '"' && quote != '\'') SyntaxError("unquoted value of attribute \"" + std::string(name) + "\"");
        ++Cursor;
        const std::uint8_t* close = FindByte(Buffer.data() + Cursor, Buffer.data() + End, static_cast<std::uint8_t>(quote));
        if (!close) return TStep::NeedMore;
        const auto closePos = static_cast<std::size_t>(close - Buffer.data());
        attribute.Raw = std::string_view(reinterpret_cast<const char*>(Buffer.data() + Cursor), closePos - Cursor);
        Attrs.push_back(attribute);
        Cursor = closePos + 1;
    }
}

// The name from Cursor on, split at its first colon in the same pass.
void TXMLReader::Name(std::string_view& prefix, std::string_view& local) {
    const std::uint8_t* const bytes = Buffer.data();
    const std::size_t start = Cursor;
    std::size_t colon = std::string_view::npos;
    std::size_t i = Cursor;
    for (; i < End; ++i) {
        const std::uint8_t kind = NameBytes[bytes[i]];
        if (kind == 0) continue;
        if (kind == 1) break;
        if (colon == std::string_view::npos) colon = i;
    }
    Cursor = i;
    const char* const text = reinterpret_cast<const char*>(bytes);
    if (colon == std::string_view::npos) {
        prefix = {};
        local = {text + start, i - start};
    } else {
        prefix = {text + start, colon - start};
        local = {text + colon + 1, i - colon - 1};
    }
}

std::string_view TXMLReader::Name() {
    const std::size_t start = Cursor;
    while (Cursor < End && NameBytes[Buffer[Cursor]] != 1) ++Cursor;
    return {reinterpret_cast<const char*>(Buffer.data() + start), Cursor - start};
}

void TXMLReader::SkipBlanks() {
    while (Cursor < End && IsBlank(At(Cursor))) ++Cursor;
}
