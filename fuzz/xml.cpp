// Fuzz target: the streaming XML reader alone, fed in small uneven chunks so
// that every token can be cut at a buffer boundary; texts and attribute
// values are decoded as the sheet reader would decode them.
#include "xls/XLSXmlReader.h"
#include "xls/XLSSharedStrings.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>

namespace {

struct TDecodingHandler : TXMLHandler {
    std::string Scratch;
    void StartElement(const TXMLElement& element) override
    {
        for (const TXMLAttribute& attribute : element.Attributes)
            Scratch = XMLValue(attribute);
        (void)element.Attribute("r");
        (void)element.PrefixedAttribute("id");
    }
    void EndElement() override {}
    void Characters(const TXMLText& text) override
    {
        Scratch.clear();
        XMLAppendText(text, Scratch);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::size_t pos = 0;
    std::size_t chunk = size == 0 ? 1 : 1 + data[0] % 61;
    TXMLSource source = [&](std::span<std::uint8_t> out) {
        const std::size_t n = std::min({out.size(), size - pos, chunk});
        if (n > 0)
            std::memcpy(out.data(), data + pos, n);
        pos += n;
        chunk = 1 + (chunk * 7) % 61;
        return n;
    };
    TDecodingHandler handler;
    try {
        TXMLReader().Parse(source, handler);
    } catch (const std::exception&) {
    }
    return 0;
}
