// The streaming XML reader; see XLSXmlReader.h. The buffer holds the bytes
// from the first unparsed one on; a token (tag, comment, text) that does not
// end inside it makes the reader move the unparsed bytes to the front, read
// another chunk and parse the token again from its start.
#include "xls/XLSXmlReader.h"

#include "xls/XLSErrors.h"

#include <util/ascii.h>

#include <algorithm>
#include <cstring>

namespace {

// Each Fill asks the source for at most this many bytes and grows the buffer once less than this
// much room is left behind the unparsed bytes, so the buffer starts at two chunks.
constexpr std::size_t ReadChunk = 65536;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The first c in [from, to), or null. The first byte is looked at by hand,
// which settles the search for the next "<" right after a tag; the rest goes
// to memchr, which compares a vector of bytes at a time.
inline const std::uint8_t* FindByte(const std::uint8_t* from, const std::uint8_t* to, char c) {
    if (from == to) return nullptr;
    if (*from == static_cast<std::uint8_t>(c)) return from;
    ++from;
    // With one byte in the range and no match there, the result is null without a library call.
    return from == to ? nullptr : static_cast<const std::uint8_t*>(std::memchr(from, c, static_cast<std::size_t>(to - from)));
}

// XMLFindNear over the buffer's bytes.
inline const std::uint8_t* FindNear(const std::uint8_t* from, const std::uint8_t* to, char c) {
    return reinterpret_cast<const std::uint8_t*>(
        XMLFindNear(reinterpret_cast<const char*>(from), reinterpret_cast<const char*>(to), c));
}

// FNV-1a: end tags are matched against their start tags by the hash of the name.
std::uint64_t NameHash(std::string_view name) {
    // The hash covers the whole name as written, prefix and colon included, so an end tag spelt
    // exactly like its start tag always gives the same hash.
    std::uint64_t hash = 0xCBF29CE484222325u;
    for (char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001B3u;
    return hash;
}

void AppendUtf8(char32_t c, std::string& out) {
    // NUL, values past the last code point and surrogate halves become U+FFFD, so one to four
    // bytes of valid UTF-8 are always appended.
    if (c == 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    // Example: U+00E9 takes the two-byte branch, 0xC0 | (0xE9 >> 6) = 0xC3, then 0x80 | (0xE9 &
    // 0x3F) = 0xA9.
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
    // Example: "x41" switches to base 16, drops the x and reads 4 * 16 + 1 = 65, appending "A";
    // "65" in base 10 gives the same.
    int base = 10;
    if (!digits.empty() && (digits[0] == 'x' || digits[0] == 'X')) {
        base = 16;
        digits.remove_prefix(1);
    }
    // Eight digits at most keep the value within 32 bits, and AppendUtf8 replaces anything past
    // the last code point; "&#;" and "&#x;" append nothing.
    if (digits.empty() || digits.size() > 8) return;
    char32_t code = 0;
    for (char d : digits) {
        int v = -1;
        if (d >= '0' && d <= '9') v = d - '0';
        else if (base == 16 && d >= 'a' && d <= 'f') v = d - 'a' + 10;
        else if (base == 16 && d >= 'A' && d <= 'F') v = d - 'A' + 10;
        // A byte that is no digit of the base, such as "g" or a sign, drops the whole reference,
        // including the digits read so far.
        if (v < 0) return;
        code = code * static_cast<char32_t>(base) + static_cast<char32_t>(v);
    }
    AppendUtf8(code, out);
}

[[noreturn]] void SyntaxError(std::string_view what) {
    throw EXLSError("Syntax error in XML: " + std::string(what));
}

}  // namespace

// Attributes prefixed xmlns are namespace declarations and are passed over; an attribute without a
// prefix never matches here.
const TXMLAttribute* TXMLElement::PrefixedAttribute(std::string_view local) const {
    for (const TXMLAttribute& a : Attributes)
        if (!a.Prefix.empty() && a.Prefix != "xmlns" && XMLNameIs(a.Local, local)) return &a;
    return nullptr;
}

void TXMLHandler::TextChild(const TXMLElement& element, const TXMLElement& child, const TXMLText& text) {
    // The default replays the events in document order, so a handler that does not override this
    // sees what it would see for the two elements read one by one.
    StartElement(element);
    StartElement(child);
    if (!text.Bytes.empty()) Characters(text);
    EndElement();
    EndElement();
}

std::size_t TXMLHandler::RawElements(std::string_view) { return 0; }

// ---- TXMLRawCursor ----

bool TXMLRawCursor::StartTag(TXMLRawTag& tag) {
    if (End - At < 2 || At[0] != '<') return false;
    const char* p = At + 1;
    while (p < End && XMLNameBytes[static_cast<std::uint8_t>(*p)] == 0) ++p;
    // The name scan stops at a colon, so a prefixed name leaves the cursor at ":" and Close fails
    // there; "<!" starts a comment or CDATA section, not an element.
    if (p == At + 1 || At[1] == '!') return false;
    tag.Name = std::string_view(At + 1, static_cast<std::size_t>(p - At - 1));
    At = p;
    Attributes(tag);
    return Close(tag.Empty);
}

void XMLAppendLiteral(std::string_view raw, std::string& out) {
    std::size_t cr = raw.find('\r');
    if (cr == std::string_view::npos) {
        out.append(raw);
        return;
    }
    std::size_t i = 0;
    // Example: "a\r\nb\rc" appends "a", LF, "b", LF, "c"; a CR at the very end also becomes one
    // LF.
    for (; cr != std::string_view::npos; cr = raw.find('\r', i)) {
        out.append(raw.substr(i, cr - i));
        out += '\n';
        i = cr + 1;
        if (i < raw.size() && raw[i] == '\n') ++i;
    }
    out.append(raw.substr(i));
}

void XMLAppendDecoded(std::string_view raw, std::string& out) {
    std::size_t i = 0;
    while (i < raw.size()) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(raw.data());
        const std::uint8_t* found = FindByte(bytes + i, bytes + raw.size(), '&');
        const std::size_t amp = found ? static_cast<std::size_t>(found - bytes) : std::string_view::npos;
        const std::size_t semi = amp == std::string_view::npos ? amp : raw.find(';', amp + 1);
        // No further "&", or an "&" with no ";" anywhere after it: the rest, that "&" included, is
        // literal text, so "AT&T" comes out unchanged.
        if (semi == std::string_view::npos) {
            XMLAppendLiteral(raw.substr(i), out);
            return;
        }
        XMLAppendLiteral(raw.substr(i, amp - i), out);
        const std::string_view name = raw.substr(amp + 1, semi - amp - 1);
        // The text before the reference has already had its CRs turned into LF, so a CR produced
        // by "&#13;" is appended after that step and stays a CR.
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
    // CDATA content (Escaped false) is never searched for "&", so "&amp;" inside it stays as
    // written.
    if (text.Escaped) XMLAppendDecoded(text.Bytes, out);
    else XMLAppendLiteral(text.Bytes, out);
}

// The value is decoded into a string of its own, which stays valid after the reader's buffer moves
// on, unlike the attribute's views.
std::string XMLValue(const TXMLAttribute& attribute) {
    std::string value;
    XMLAppendDecoded(attribute.Raw, value);
    return value;
}

// ---- TXMLReader ----

void TXMLReader::TBuffer::Grow(std::size_t size, std::size_t keep) {
    // The buffer never shrinks, so a reader reused for later parts keeps its largest size; bytes
    // from keep on are left uninitialised for the source to fill.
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
    // Moving the bytes makes every view handed out earlier point at other bytes, which is why
    // handlers may keep views only during the call.
    std::memmove(Buffer.data(), Buffer.data() + Pos, End - Pos);
    End -= Pos;
    Pos = 0;
    // Example: with the initial 131072 bytes and 70000 unparsed ones, only 61072 are free, less
    // than a chunk, so the buffer grows to max(262144, 135536) = 262144.
    if (Buffer.size() - End < ReadChunk) {
        if (End >= XMLMaxToken) throw EXLSError("XML tag or text longer than " + std::to_string(XMLMaxToken) + " bytes");
        Buffer.Grow(std::max(Buffer.size() * 2, End + ReadChunk), End);
    }
    const std::size_t count = source(std::span<std::uint8_t>(Buffer.data() + End, ReadChunk));
    End += count;
    // Once the source returns 0, every later Fill returns false without calling it again.
    Eof = count == 0;
    return !Eof;
}

void TXMLReader::Parse(const TXMLSource& source, TXMLHandler& handler) {
    // Every position is reset so that one reader can parse several parts in turn; Open is not
    // cleared, because at Depth 0 its entries are overwritten before they are read.
    Buffer.Grow(2 * ReadChunk, 0);
    Pos = End = 0;
    Eof = false;
    Depth = 0;
    // Reads until at least four bytes are there or the source ends, so the byte-order checks below
    // have bytes to look at.
    while (End < 4 && Fill(source)) {
    }
    if (End >= 3 && Buffer[0] == 0xEF && Buffer[1] == 0xBB && Buffer[2] == 0xBF) Pos = 3;
    if (End >= 2 && ((Buffer[0] == 0xFF && Buffer[1] == 0xFE) || (Buffer[0] == 0xFE && Buffer[1] == 0xFF)))
        throw EXLSError("Unsupported encoding of xml: \"utf-16\". Must be utf-8");
    // Because this count is relative to Pos, it stays right when Fill moves the bytes to the
    // front, so text waiting for its "<" is not searched again after each chunk.
    std::size_t scanned = 0; // bytes after Pos known to hold no "<"
    for (;;) {
        const std::uint8_t* lt = FindByte(Buffer.data() + Pos + scanned, Buffer.data() + End, '<');
        if (!lt) {
            scanned = End - Pos;
            if (Fill(source)) continue;
            if (Depth > 0) throw EXLSError("Unexcpected end of file in XML");
            // Once the document has ended outside every element, only blanks may be left.
            for (std::size_t i = Pos; i < End; ++i)
                if (!IsBlank(At(i))) SyntaxError("can not find \"<\"");
            return;
        }
        scanned = 0;
        const auto at = static_cast<std::size_t>(lt - Buffer.data());
        // Inside the root, the text from Pos to the "<" is reported as one piece, since it is held
        // until its "<" arrives; outside the root such bytes are passed over.
        if (at > Pos && Depth > 0)
            handler.Characters({std::string_view(reinterpret_cast<const char*>(Buffer.data() + Pos), at - Pos), true});
        Pos = at;
        if (Depth > 0) {
            // A nonzero count moves Pos past the elements the handler read, and the loop looks for
            // the next "<".
            const std::size_t read = handler.RawElements({reinterpret_cast<const char*>(Buffer.data() + Pos), End - Pos});
            Pos += read;
            if (read > 0) continue;
        }
        // A token that does not end in the buffer is parsed again from its start after one more
        // chunk; with no chunk left, the document ended inside it.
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
        // With fewer than nine bytes and more to come, "<![CDATA[" may not be complete yet, so the
        // decision waits; at the end of the document a shorter head is judged as it is.
        if (head.size() < 9 && !Eof) return TStep::NeedMore;
        if (head.starts_with("<!--")) return Comment();
        if (head.starts_with("<![CDATA[")) return CData(handler);
        throw EXLSError("XML document type declarations are not supported");
    default:
        return StartTag(handler);
    }
}

TXMLReader::TStep TXMLReader::Comment() {
    // Markup has checked "<!--", so four bytes follow Pos. Example: "<!--x-->" finds "-->" at 1 in
    // rest and moves Pos by 4 + 1 + 3 = 8.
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
    Cursor = NameEnd(Pos + 2);
    const std::string_view name(reinterpret_cast<const char*>(Buffer.data() + Pos + 2), Cursor - Pos - 2);
    if (Cursor >= End) return TStep::NeedMore;
    // Only a target written exactly "xml" is read as the declaration; any other instruction is
    // skipped up to its "?>".
    if (name != "xml") {
        const std::string_view rest(reinterpret_cast<const char*>(Buffer.data() + Cursor), End - Cursor);
        const std::size_t close = rest.find("?>");
        if (close == std::string_view::npos) return TStep::NeedMore;
        Pos = Cursor + close + 2;
        return TStep::Done;
    }
    bool empty = false;
    if (Attributes('?', empty) == TStep::NeedMore) return TStep::NeedMore;
    for (const TXMLAttribute& a : TagAttributes()) {
        if (!a.Prefix.empty() || a.Local != "encoding") continue;
        std::string encoding = XMLValue(a);
        // The comparison ignores case, so "UTF-8" passes; a declaration without an encoding passes
        // too.
        if (!AsciiEqualNoCase(encoding, "utf-8")) throw EXLSError("Unsupported encoding of xml: \"" + encoding + "\". Must be utf-8");
    }
    Pos = Cursor;
    return TStep::Done;
}

TXMLReader::TStep TXMLReader::EndTag(TXMLHandler& handler) {
    const std::size_t start = Pos + 2;
    const std::size_t nameEnd = NameEnd(start);
    const std::size_t i = SkipBlanks(nameEnd);
    if (i >= End) return TStep::NeedMore;
    const std::string_view name(reinterpret_cast<const char*>(Buffer.data() + start), nameEnd - start);
    if (At(i) != '>') SyntaxError("malformed end tag \"" + std::string(name) + "\"");
    // Example: after "<a><b>", with b still open, Open holds hash("a") and hash("b") at Depth 2,
    // so "</a>" is refused there.
    if (Depth == 0 || Open[static_cast<std::size_t>(Depth - 1)] != NameHash(name))
        SyntaxError("end tag \"" + std::string(name) + "\" does not match its start tag");
    --Depth;
    Pos = i + 1;
    handler.EndElement();
    return TStep::Done;
}

// Flattened: the scanners it calls for every tag are inlined into it.
[[gnu::flatten]] TXMLReader::TStep TXMLReader::StartTag(TXMLHandler& handler) {
    TXMLElement element;
    const std::size_t nameEnd = SplitName(Pos + 1, element.Prefix, element.Local);
    if (nameEnd >= End) return TStep::NeedMore;
    const std::uint8_t* const bytes = Buffer.data();
    const std::string_view name(reinterpret_cast<const char*>(bytes + Pos + 1), nameEnd - Pos - 1);
    if (name.empty()) SyntaxError("tag without a name");
    Cursor = nameEnd;
    bool empty = false;
    if (Attributes('>', empty) == TStep::NeedMore) return TStep::NeedMore;
    if (Depth >= XMLMaxDepth) throw EXLSError("XML nesting deeper than " + std::to_string(XMLMaxDepth) + " levels");
    // These views into Attrs and the buffer are valid only until the next tag is parsed or the
    // buffer is refilled.
    element.Attributes = TagAttributes();
    const std::size_t content = Cursor;
    Pos = content;
    // An empty element is reported as start and end at once and never pushed on Open, so no end
    // tag is expected for it.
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
    const std::size_t end = End;
    if (const std::uint8_t* lt = FindByte(bytes + content, bytes + end, '<')) {
        const auto at = static_cast<std::size_t>(lt - bytes);
        // Example: for "<v>12.5</v>", at is the "<" of "</v>" and close = at + 2 + 1 is its ">";
        // no blank may stand before that ">".
        const std::size_t close = at + 2 + name.size();
        if (close < end && bytes[at + 1] == '/' && bytes[close] == '>' &&
            XMLBytesAre(reinterpret_cast<const char*>(bytes + at + 2), name)) {
            ++Depth;
            handler.StartElement(element);
            if (at > content)
                handler.Characters({std::string_view(reinterpret_cast<const char*>(bytes + content), at - content), true});
            --Depth;
            Pos = close + 1;
            handler.EndElement();
            return TStep::Done;
        }
        // at == content means a child tag follows the start tag directly, the only case the
        // one-step form can match.
        if (at == content && OnlyTextChild(handler, element, name)) return TStep::Done;
    }
    if (Open.size() <= static_cast<std::size_t>(Depth)) Open.emplace_back();
    Open[static_cast<std::size_t>(Depth)] = NameHash(name);
    ++Depth;
    handler.StartElement(element);
    return TStep::Done;
}

// An element whose whole content is one child of text alone, written
// without attributes or blanks (a cell with its value, a string item with
// its text): <name><child>text</child></name>, all of it in the buffer, is
// handed over in one step. False, with nothing handed over, for anything else.
bool TXMLReader::OnlyTextChild(TXMLHandler& handler, const TXMLElement& element, std::string_view name) {
    // The two levels reported in one step must stay within the cap that the ordinary path
    // enforces; otherwise they are left to that path.
    if (Depth + 1 >= XMLMaxDepth) return false;
    const std::uint8_t* const bytes = Buffer.data();
    const char* const chars = reinterpret_cast<const char*>(bytes);
    const std::size_t end = End;
    const std::size_t childStart = Pos + 1;
    if (childStart >= end || bytes[childStart] == '!') return false;
    TXMLElement child;
    const std::size_t childEnd = SplitName(childStart, child.Prefix, child.Local);
    // A child with attributes, blanks or an empty-element form ends its name at something other
    // than ">" and is refused.
    if (childEnd == childStart || childEnd >= end || bytes[childEnd] != '>') return false;
    const std::size_t text = childEnd + 1;
    const std::uint8_t* lt = FindByte(bytes + text, bytes + end, '<');
    if (!lt) return false;
    const auto at = static_cast<std::size_t>(lt - bytes);
    const std::size_t childLength = childEnd - childStart;
    const std::size_t childClose = at + 2 + childLength;
    // Example: "<c><v>1</v></c>" with name "c" and child "v": at is the "<" of "</v>", childClose
    // = at + 3 is its ">", and close = childClose + 3 + 1 is the ">" of "</c>".
    const std::size_t close = childClose + 3 + name.size();
    if (close >= end || bytes[at + 1] != '/' || bytes[childClose] != '>' || bytes[childClose + 1] != '<' ||
        bytes[childClose + 2] != '/' || bytes[close] != '>' ||
        !XMLBytesAre(chars + at + 2, {chars + childStart, childLength}) || !XMLBytesAre(chars + childClose + 3, name))
        return false;
    Pos = close + 1;
    handler.TextChild(element, child, {std::string_view(chars + text, at - text), true});
    return true;
}

// Positions are kept in locals while a tag is scanned: the buffer's bytes may
// alias any member, so scanning through members would reload them each byte.
TXMLReader::TStep TXMLReader::Attributes(char closing, bool& empty) {
    // Only AttrCount restarts, so when a tag is parsed again after NeedMore, the same entries are
    // simply overwritten.
    AttrCount = 0;
    const std::uint8_t* const bytes = Buffer.data();
    const char* const chars = reinterpret_cast<const char*>(bytes);
    const std::size_t end = End;
    std::size_t i = Cursor;
    for (;;) {
        i = SkipBlanks(i);
        if (i >= end) return TStep::NeedMore;
        const char c = chars[i];
        if (c == '>' && closing == '>') {
            Cursor = i + 1;
            empty = false;
            return TStep::Done;
        }
        if ((c == '/' && closing == '>') || (c == '?' && closing == '?')) {
            if (i + 1 >= end) return TStep::NeedMore;
            if (chars[i + 1] != '>') SyntaxError("malformed tag end");
            Cursor = i + 2;
            empty = true;
            return TStep::Done;
        }
        TXMLAttribute attribute;
        const std::size_t nameStart = i;
        i = SplitName(i, attribute.Prefix, attribute.Local);
        const std::string_view name(chars + nameStart, i - nameStart);
        // On the fast path "=" and a quote follow the name directly; otherwise blanks may stand on
        // both sides of "=".
        if (!name.empty() && i + 1 < end && chars[i] == '=' && (chars[i + 1] == '"' || chars[i + 1] == '\'')) {
            ++i; // name="value", as nearly every attribute is written
        } else {
            i = SkipBlanks(i);
            if (i >= end) return TStep::NeedMore;
            if (name.empty() || chars[i] != '=') SyntaxError("malformed attribute \"" + std::string(name) + "\"");
            i = SkipBlanks(i + 1);
            if (i >= end) return TStep::NeedMore;
        }
        const char quote = chars[i];
        if (quote != '"' && quote != '\'') SyntaxError("unquoted value of attribute \"" + std::string(name) + "\"");
        ++i;
        const std::uint8_t* close = FindNear(bytes + i, bytes + end, quote);
        if (!close) return TStep::NeedMore;
        const auto closePos = static_cast<std::size_t>(close - bytes);
        attribute.Raw = std::string_view(chars + i, closePos - i);
        // Example: Attrs grows from 0 entries to 8, then to 24 when a tag has a ninth attribute.
        if (AttrCount == Attrs.size()) Attrs.resize(2 * AttrCount + 8);
        Attrs[AttrCount++] = attribute;
        i = closePos + 1;
    }
}

// The end of the name from i on, which is split at its first colon. The
// part up to the first byte that is no name byte is scanned on its own: most
// names have no colon, and end there.
std::size_t TXMLReader::SplitName(std::size_t i, std::string_view& prefix, std::string_view& local) const {
    const std::uint8_t* const bytes = Buffer.data();
    const char* const text = reinterpret_cast<const char*>(bytes);
    const std::size_t end = End;
    const std::size_t start = i;
    while (i < end && XMLNameBytes[bytes[i]] == 0) ++i;
    // Example: "ref" ends at its first ending byte and has no prefix; "r:id" stops at ":" and is
    // split into prefix "r" and local "id".
    if (i == end || XMLNameBytes[bytes[i]] == 1) {
        prefix = {};
        local = {text + start, i - start};
        return i;
    }
    const std::size_t colon = i;
    // After the colon only a byte that ends a name stops the scan, so "a:b:c" has prefix "a" and
    // local "b:c".
    for (++i; i < end && XMLNameBytes[bytes[i]] != 1; ++i) {
    }
    prefix = {text + start, colon - start};
    local = {text + colon + 1, i - colon - 1};
    return i;
}

// Unlike SplitName, this scan does not stop at a colon.
std::size_t TXMLReader::NameEnd(std::size_t i) const {
    const std::uint8_t* const bytes = Buffer.data();
    const std::size_t end = End;
    while (i < end && XMLNameBytes[bytes[i]] != 1) ++i;
    return i;
}

std::size_t TXMLReader::SkipBlanks(std::size_t i) const {
    const std::uint8_t* const bytes = Buffer.data();
    const std::size_t end = End;
    while (i < end && XMLBlanks[bytes[i]]) ++i;
    return i;
}
