// The cells of one sheet that the row matching asks about, found in one
// visit of the sheet's cells.
//
// Two searches share the visit. The exact one answers what the plain
// column-by-column search answers: the n-th cell, column by column and top
// to bottom, whose text without blanks and "?" equals the label without
// blanks. The tolerant one keeps every text cell whose folded or bare text
// (util/labeltext.h) is one of the wanted keys, in the same order, for the
// matching to decide on. A cell's text is folded only when its last
// character can end a wanted key, so a large sheet of other texts costs
// little more than the exact search alone.
#pragma once

#include "util/sheetview.h"

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// A cell: column 0-based, row 1-based as the templates count rows. Cells
// order column by column, top to bottom: the order the searches count in.
struct TCellPos {
    int Col = -1;
    int Row = -1;
    bool Found() const { return Row != -1; }
    friend auto operator<=>(const TCellPos&, const TCellPos&) = default;
};

// A text cell kept for the tolerant search, with both of its keys.
struct TKeyedCell {
    TCellPos Pos;
    std::string Folded;  // FoldLabel of the text
    std::string Bare;    // BareLabel of Folded
};

class TSheetIndex {
public:
    // labels: texts for the exact search; keys: folded or bare texts that
    // the tolerant search looks for (empty texts are ignored in both).
    TSheetIndex(const TSheetView& view, int sheet, const std::vector<std::string>& labels,
                const std::unordered_set<std::string>& keys);

    // The cell of the label's occurrence-th exact match, not Found when none.
    TCellPos Find(const std::string& label, int occurrence) const;
    // The cells whose folded or bare text is a wanted key, column by column.
    const std::vector<TKeyedCell>& Keyed() const { return keyed_; }

private:
    std::unordered_map<std::string, std::vector<TCellPos>> exact_;
    std::vector<TKeyedCell> keyed_;
};

// The plain search the index answers like: occurrence `occurrence` of text
// (blanks removed) in the sheet, searched column by column, top to bottom,
// comparing cell texts without blanks and "?". Answers the 1-based row, or -1.
int FindSheetRow(const TSheetView& book, const std::string& text, int occurrence, int sheet);
