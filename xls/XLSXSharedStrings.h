// The shared strings part, and the string items it is made of, which inline
// string cells use as well.
//
// A string item (si, or a cell's is) is a direct text followed by rich runs,
// each with its font; phonetic runs and properties are dropped. Each <t> is
// read as Excel reads it: entities decoded, line ends as LF, the blanks at
// either end dropped unless the <t> is marked xml:space="preserve", and the
// escapes "_xHHHH_" decoded as the item's texts are taken. The shared
// strings are appended to the workbook's string table in part order, the
// runs of an item of runs kept as formatting runs, their fonts added to the
// workbook's font table once each.
#pragma once

#include "xls/XLSWorkbookData.h"
#include "xls/XLSXPart.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

class TXLSXStringItem {
public:
    struct TRun {
        std::string Text;
        bool HasProperties = false;
        TXLSFont Font;
    };
    std::string Plain;

    // The item's runs.
    std::span<const TRun> Runs() const { return {RunStore.data(), RunCount}; }

    // Empties the item; the runs' texts keep their capacity for the next
    // item, as a part of rich items has many runs.
    void Clear() {
        Plain.clear();
        RunCount = 0;
    }

    // The node of a child of the item (TXLSXNode::RichItem) or of its runs
    // that is read; unknown elements are warned about through part.
    std::optional<TXLSXNode> Opened(TXLSXNode parent, const TXMLElement& element, const TXLSXPartHandler& part);
    void Characters(TXLSXNode node, const TXMLText& text) {
        if (node == TXLSXNode::RichText || node == TXLSXNode::RichRunText) AppendText(text);
    }
    void Closed(TXLSXNode node) {
        if (node == TXLSXNode::RichText || node == TXLSXNode::RichRunText) EndText();
    }

    // The last run's properties, all at once, as its <rPr> would give them.
    void SetRunProperties(const TXLSFont& font) {
        LastRun().HasProperties = true;
        LastRun().Font = font;
    }

    // The direct text, given whole by one <t>.
    void TakeText(const TXMLElement& t, const TXMLText& text) {
        BeginText(t, false);
        AppendText(text);
        EndText();
    }

    // A <t> opens: of the direct text, or of the last run.
    void BeginText(const TXMLElement& t, bool ofRun);
    void AppendText(const TXMLText& text) { XMLAppendText(text, Target()); }
    // The <t> closes: its blanks at either end go unless kept.
    void EndText();

    // A text of the item with its escapes decoded.
    static std::u16string Decoded(const std::string& text);
    // Appends text with its escapes decoded to out.
    static void AppendDecoded(const std::string& text, std::u16string& out);
    // The direct text and the runs' texts, decoded.
    std::u16string Joined() const;

private:
    std::string& Target() { return TextOfRun ? LastRun().Text : Plain; }
    TRun& LastRun() { return RunStore[RunCount - 1]; }
    // Adds an empty run, reusing a spare entry of RunStore.
    void AddRun();

    // The first RunCount entries are the item's runs, the rest spares.
    std::vector<TRun> RunStore;
    std::size_t RunCount = 0;

    bool TextOfRun = false;
    std::size_t TextStart = 0;
    bool KeepBlanks = false;
};

// Appends the part's strings to data.Strings (and their fonts to data.Fonts).
void XLSXReadSharedStrings(TXLSZipStream& part, TXLSWorkbookData& data, const TXLSXWarning& warning);
