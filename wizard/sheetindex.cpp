#include "sheetindex.h"

#include "db/dbbuffer.h"
#include "util/labeltext.h"

#include <algorithm>
#include <bitset>
#include <tuple>

namespace {

// Whether a cleaned label could be the text of a number cell ("1234.5",
// "-2.25E20", "INF"); if none can, number cells need not be formatted.
bool CouldBeNumberText(const std::string& label)
{
    if (label == "NAN" || label == "INF" || label == "-INF")
        return true;
    return label.find_first_of("0123456789") != std::string::npos &&
           label.find_first_not_of("0123456789.-E") == std::string::npos;
}

// A set of characters, a bit each in the basic plane: asked once per cell.
class TCharSet {
public:
    void Add(char32_t c)
    {
        if (c < Plane)
            plane_.set(c);
        else
            others_.push_back(c);
        empty_ = false;
    }
    bool Contains(char32_t c) const
    {
        return c < Plane ? plane_.test(c) : std::find(others_.begin(), others_.end(), c) != others_.end();
    }
    bool Empty() const { return empty_; }

private:
    static constexpr char32_t Plane = 0x10000;
    std::bitset<Plane> plane_;
    std::vector<char32_t> others_;
    bool empty_ = true;
};

}  // namespace

TSheetIndex::TSheetIndex(const TSheetView& view, int sheet, const std::vector<std::string>& labels,
                         const std::unordered_set<std::string>& keys)
{
    bool withNumbers = false;
    for (const std::string& label : labels) {
        std::string target = RemoveBlanks(label);
        if (target.empty())
            continue;
        withNumbers = withNumbers || CouldBeNumberText(target);
        exact_.try_emplace(std::move(target));
    }
    TCharSet lastChars;
    for (const std::string& key : keys)
        if (!key.empty())
            lastChars.Add(FoldedLastChar(key));
    if ((exact_.empty() && lastChars.Empty()) || sheet < 0 || sheet >= view.SheetCount())
        return;

    std::string cleaned;
    view.ForEachText(sheet, withNumbers, [&](int col, int row, std::string_view text) {
        cleaned.resize(text.size());
        char* out = cleaned.data();
        for (char c : text)
            if (c != ' ' && c != '?')
                *out++ = c;
        cleaned.resize(static_cast<std::size_t>(out - cleaned.data()));
        const TCellPos pos{col, row + 1};
        if (auto it = exact_.find(cleaned); it != exact_.end())
            it->second.push_back(pos);
        if (lastChars.Empty() || !lastChars.Contains(FoldedLastChar(text)))
            return;
        std::string folded = FoldLabel(text);
        std::string bare = BareLabel(folded);
        if (keys.contains(folded) || keys.contains(bare))
            keyed_.push_back({pos, std::move(folded), std::move(bare)});
    });
    // The visit's order is the reader's; the searches count column by column.
    for (auto& [label, cells] : exact_)
        std::sort(cells.begin(), cells.end());
    std::sort(keyed_.begin(), keyed_.end(), [](const TKeyedCell& a, const TKeyedCell& b) { return a.Pos < b.Pos; });
}

TCellPos TSheetIndex::Find(const std::string& label, int occurrence) const
{
    auto it = exact_.find(RemoveBlanks(label));
    if (it == exact_.end() || occurrence < 1 || static_cast<std::size_t>(occurrence) > it->second.size())
        return {};
    return it->second[static_cast<std::size_t>(occurrence) - 1];
}

int FindSheetRow(const TSheetView& book, const std::string& text, int occurrence, int sheet)
{
    const std::string target = RemoveBlanks(text);
    if (target.empty() || sheet < 0 || sheet >= book.SheetCount())
        return -1;
    const int columns = book.ColCount(sheet);
    const int rows = book.RowCount(sheet);
    int found = 0;
    for (int column = 0; column < columns; ++column) {
        for (int row = 0; row < rows; ++row) {
            std::string value = book.CellText(sheet, column, row);
            value.erase(std::remove_if(value.begin(), value.end(), [](char c) { return c == ' ' || c == '?'; }),
                        value.end());
            if (value == target && ++found == occurrence)
                return row + 1;
        }
    }
    return -1;
}
