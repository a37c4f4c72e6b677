// The streaming XML reader: events independent of how the document is cut
// into chunks, text decoding, and the failures of malformed documents.
#include "xls/XLSXmlReader.h"
#include "xls/XLSSharedStrings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

// Writes every event as text: S<name attr=value ...> for a start, / for an
// end, and the decoded character data, consecutive pieces joined.
struct TRecorder : TXMLHandler {
    std::string Log;
    void StartElement(const TXMLElement& e) override {
        Log += "S<";
        if (!e.Prefix.empty()) Log += std::string(e.Prefix) + ":";
        Log += e.Local;
        for (const TXMLAttribute& a : e.Attributes) {
            Log += " ";
            if (!a.Prefix.empty()) Log += std::string(a.Prefix) + ":";
            Log += std::string(a.Local) + "=" + XMLValue(a);
        }
        Log += ">";
    }
    void EndElement() override { Log += "/"; }
    void Characters(const TXMLText& text) override { XMLAppendText(text, Log); }
};

TXMLSource Chunked(const std::string& document, std::size_t chunk) {
    return [&document, chunk, pos = std::size_t(0)](std::span<std::uint8_t> out) mutable {
        const std::size_t n = std::min({out.size(), chunk, document.size() - pos});
        std::memcpy(out.data(), document.data() + pos, n);
        pos += n;
        return n;
    };
}

std::string Events(const std::string& document, std::size_t chunk = 1 << 20) {
    TRecorder recorder;
    TXMLReader().Parse(Chunked(document, chunk), recorder);
    return recorder.Log;
}

std::string Failure(const std::string& document) {
    try {
        Events(document);
    } catch (const EXLSError& e) {
        return e.what();
    }
    return "no failure";
}

TEST(XlsxXml, EventsDoNotDependOnTheChunksTheDocumentArrivesIn) {
    const std::string longText(150000, 'L');
    const std::string document =
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<!-- a comment with <tags> -->"
        "<x:root xmlns:x=\"urn:x\" a = 'one > two' b=\"&quot;q&quot;\">"
        "<?app instruction?>"
        "<c r=\"A1\"/><t>  keep  \n blanks </t>"
        "<t>a<!-- split -->b<![CDATA[<raw> &amp;]]></t>"
        "<long>" + longText + "</long>"
        "<c r=\"B1\" t=\"s\"><v>12</v></c><c r=\"C1\"><v>1&amp;2</v></c><c><v></v></c>"
        "<c r=\"D1\"><f>SUM(A1)</f><v>3</v></c>"
        "</x:root>\n";
    const std::string expected =
        "S<x:root xmlns:x=urn:x a=one > two b=\"q\">S<c r=A1>/S<t>  keep  \n blanks /S<t>ab<raw> &amp;/S<long>" +
        longText + "/S<c r=B1 t=s>S<v>12//S<c r=C1>S<v>1&2//S<c>S<v>//S<c r=D1>S<f>SUM(A1)/S<v>3///";
    for (std::size_t chunk : {1, 2, 3, 7, 4096, 1 << 20}) EXPECT_EQ(Events(document, chunk), expected) << chunk;
}

TEST(XlsxXml, TextsAndValuesDecodeEntitiesAndCharacterReferences) {
    struct TCase {
        const char* Raw;
        const char* Decoded;
    } cases[] = {
        {"A&amp;B&#67;", "A&BC"},
        {"&lt;&gt;&apos;&quot;", "<>'\""},
        {"&#x4E2D;&#25991;", "中文"},
        {"a&nbsp;b", "ab"},      // an unknown entity is dropped
        {"a & b", "a & b"},      // an ampersand without semicolon stays
        {"&#0;&#xD800;", "\xEF\xBF\xBD\xEF\xBF\xBD"}, // not characters: U+FFFD
        {"&gtx;&lt", "&lt"},     // exact names only
        {"a\r\nb\rc&#13;d\r", "a\nb\nc\rd\n"}, // line ends as XML reads them; a CR by reference stays
        {"\r\r\n&amp;\r", "\n\n&\n"},
    };
    for (const TCase& c : cases) {
        std::string out;
        XMLAppendDecoded(c.Raw, out);
        EXPECT_EQ(out, c.Decoded) << c.Raw;
    }
    // CDATA content: line ends alone.
    EXPECT_EQ(Events("<t><![CDATA[a\r\nb\r&#13;]]></t>"), "S<t>a\nb\n&#13;/");
}

TEST(XlsxXml, LiteralTextsAreToldFromTextsToDecode) {
    // Bytes next to "&" and CR in value, high bytes, and every length around
    // the words of eight the test reads.
    const std::string bytes = "%'\x0C\x0E\xE4\xB8\xAD" "9.x\xFF\x86 ";
    for (std::size_t n = 0; n <= 24; ++n) {
        std::string text;
        for (std::size_t i = 0; i < n; ++i) text += bytes[i % bytes.size()];
        EXPECT_TRUE(XMLIsLiteral(text)) << n;
        for (std::size_t at = 0; at < n; ++at)
            for (const char special : {'&', '\r'}) {
                std::string marked = text;
                marked[at] = special;
                EXPECT_FALSE(XMLIsLiteral(marked)) << n << " " << at;
            }
    }
}

TEST(XlsxXml, MalformedDocumentsFailWithTheirMessage) {
    struct TCase {
        std::string Document, Message;
    } cases[] = {
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a/>",
         "Unsupported encoding of xml: \"ISO-8859-1\". Must be utf-8"},
        {"\xFF\xFE<a/>", "Unsupported encoding of xml: \"utf-16\". Must be utf-8"},
        {"<a><b x=\"1", "Unexcpected end of file in XML"},
        {"<a><b></b>", "Unexcpected end of file in XML"},
        {"<a>text", "Unexcpected end of file in XML"},
        {"<a></a>trailing text", "Syntax error in XML: can not find \"<\""},
        {"<a></b>", "Syntax error in XML: end tag \"b\" does not match its start tag"},
        {"<a x=1/>", "Syntax error in XML: unquoted value of attribute \"x\""},
        {"<!DOCTYPE a [<!ENTITY e \"x\">]><a/>", "XML document type declarations are not supported"},
        {"<a><!-- open", "Unexcpected end of file in XML"},
    };
    for (const TCase& c : cases) EXPECT_EQ(Failure(c.Document), c.Message) << c.Document;
}

TEST(XlsxXml, NestingIsCapped) {
    const auto nested = [](int depth) {
        std::string doc;
        for (int i = 0; i < depth; ++i) doc += "<a>";
        for (int i = 0; i < depth; ++i) doc += "</a>";
        return doc;
    };
    EXPECT_EQ(Failure(nested(XMLMaxDepth)), "no failure");
    EXPECT_EQ(Failure(nested(XMLMaxDepth + 1)), "XML nesting deeper than 256 levels");
}

}  // namespace
