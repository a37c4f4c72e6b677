#include "matching.h"

#include "util/columns.h"
#include "util/labeltext.h"
#include "wizard/filing.h"
#include "xls/XLSSheetView.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <unordered_set>

int IndexOfSheet(const TSheetView& book, const std::string& name)
{
    for (int sheet = 0; sheet < book.SheetCount(); ++sheet)
        if (book.SheetName(sheet) == name)
            return sheet;
    return -1;
}

namespace {

enum class TLevel { Folded, Bare };

std::string KeyOf(const std::string& text, TLevel level)
{
    std::string folded = FoldLabel(text);
    return level == TLevel::Folded ? folded : BareLabel(folded);
}

// The text and the names it also goes by.
std::vector<std::string> NamesOf(const TSerachStrRec& search, const std::string& text)
{
    std::vector<std::string> names{text};
    if (auto it = search.Aliases.find(RemoveBlanks(text)); it != search.Aliases.end())
        names.insert(names.end(), it->second.begin(), it->second.end());
    return names;
}

// One label of the template: an item's A or B text and where it was found.
struct TLabel {
    const std::string* Text;
    TCellPos* Found;
};

// The tolerant pass at one level over the labels the passes before left.
// Labels with the same text form a group; a group is taken only when none of
// it was found before, its keys belong to no other text, and the sheet holds
// exactly as many unused cells with those keys as the group has labels.
void MatchTolerant(const TSerachStrRec& search, const std::vector<TLabel>& labels, const TSheetIndex& index,
                   TLevel level, std::set<TCellPos>& used)
{
    std::map<std::string, const std::string*> owner;
    std::unordered_set<std::string> shared;
    std::map<std::string, std::vector<const TLabel*>> groups;
    for (const TLabel& label : labels) {
        groups[*label.Text].push_back(&label);
        for (const std::string& name : NamesOf(search, *label.Text)) {
            const std::string key = KeyOf(name, level);
            if (key.empty())
                continue;
            auto [it, added] = owner.emplace(key, label.Text);
            if (!added && *it->second != *label.Text)
                shared.insert(key);
        }
    }
    std::map<std::string, std::vector<TCellPos>> cells;
    for (const TKeyedCell& cell : index.Keyed())
        if (!used.contains(cell.Pos))
            cells[level == TLevel::Folded ? cell.Folded : cell.Bare].push_back(cell.Pos);

    for (const auto& [text, group] : groups) {
        if (std::any_of(group.begin(), group.end(), [](const TLabel* l) { return l->Found->Found(); }))
            continue;
        std::vector<TCellPos> found;
        std::unordered_set<std::string> keys;
        for (const std::string& name : NamesOf(search, text)) {
            const std::string key = KeyOf(name, level);
            if (key.empty() || shared.contains(key) || !keys.insert(key).second)
                continue;
            if (auto it = cells.find(key); it != cells.end())
                found.insert(found.end(), it->second.begin(), it->second.end());
        }
        if (found.size() != group.size())
            continue;
        std::sort(found.begin(), found.end());
        for (std::size_t i = 0; i < group.size(); ++i) {
            *group[i]->Found = found[i];
            used.insert(found[i]);
        }
    }
}

// The sheet column that holds most of the labels found, -1 when none.
int MostCommonColumn(const std::vector<TLabel>& labels)
{
    std::map<int, int> counts;
    for (const TLabel& label : labels)
        if (label.Found->Found())
            ++counts[label.Found->Col];
    int best = -1;
    int most = 0;
    for (auto [col, count] : counts)
        if (count > most) {
            best = col;
            most = count;
        }
    return best;
}

// The amount columns of one half found by their captions in the rows above
// the half's first item and right of its label column (and, for the left
// half of a balance sheet, left of the right label column). A caption must
// show over one column only; two captions over one column, or a result that
// would read one sheet column twice, leave the half's template letters.
void MatchColumns(const TSerachStrRec& search, const TStatementShape& shape, const TSheetIndex& index,
                  const std::vector<TLabel>& labels, int labelCol, int endCol, bool right, TStatementMatch& match)
{
    int firstRow = -1;
    for (const TLabel& label : labels)
        if (label.Found->Found() && (firstRow == -1 || label.Found->Row < firstRow))
            firstRow = label.Found->Row;
    if (firstRow == -1 || labelCol < 0)
        return;

    std::map<std::string, int> owner;  // caption key -> template column, 0 when two share it
    for (int n = 1; n <= TemplateColumns; ++n) {
        if (!shape.Values[n - 1] || shape.RightHalf(n) != right || shape.Captions[n - 1].empty())
            continue;
        for (const std::string& name : NamesOf(search, shape.Captions[n - 1]))
            for (TLevel level : {TLevel::Folded, TLevel::Bare})
                if (std::string key = KeyOf(name, level); !key.empty()) {
                    auto [it, added] = owner.emplace(key, n);
                    if (!added && it->second != n)
                        it->second = 0;
                }
    }
    std::map<int, std::set<int>> columns;  // template column -> sheet columns showing its caption
    for (const TKeyedCell& cell : index.Keyed()) {
        if (cell.Pos.Row >= firstRow || cell.Pos.Col <= labelCol || (endCol >= 0 && cell.Pos.Col >= endCol))
            continue;
        for (const std::string* key : {&cell.Folded, &cell.Bare})
            if (auto it = owner.find(*key); it != owner.end() && it->second > 0)
                columns[it->second].insert(cell.Pos.Col);
    }
    std::array<int, TemplateColumns> found;
    found.fill(-1);
    std::map<int, int> readers;  // sheet column -> how many template columns read it
    for (const auto& [n, cols] : columns)
        if (cols.size() == 1 && *cols.begin() < TemplateColumns)
            found[n - 1] = *cols.begin();
    for (int n = 1; n <= TemplateColumns; ++n)
        if (shape.Values[n - 1] && shape.RightHalf(n) == right && found[n - 1] >= 0)
            ++readers[found[n - 1]];
    if (std::any_of(readers.begin(), readers.end(), [](const auto& r) { return r.second > 1; }))
        return;
    for (int n = 1; n <= TemplateColumns; ++n)
        if (found[n - 1] >= 0)
            match.Columns[n - 1] = found[n - 1];
}

}  // namespace

TStatementMatch MatchStatement(TSerachStrRec& search, const TStatementShape& shape, const TSheetView& view, int d)
{
    std::vector<std::string> texts;
    std::unordered_set<std::string> keys;
    auto want = [&](const std::string& text) {
        for (const std::string& name : NamesOf(search, text))
            for (TLevel level : {TLevel::Folded, TLevel::Bare})
                keys.insert(KeyOf(name, level));
    };
    for (const TSerachStr& item : search.Items) {
        for (const std::string* text : {&item.TextA, &item.TextB}) {
            texts.push_back(*text);
            if (!text->empty())
                want(*text);
        }
    }
    for (int n = 1; n <= TemplateColumns; ++n)
        if (shape.Values[n - 1] && !shape.Captions[n - 1].empty())
            want(shape.Captions[n - 1]);
    keys.erase(std::string());
    const TSheetIndex index(view, d, texts, keys);

    TStatementMatch match;
    match.Rows.resize(search.Items.size());
    std::vector<TLabel> sideA;
    std::vector<TLabel> sideB;
    std::set<TCellPos> used;
    for (std::size_t i = 0; i < search.Items.size(); ++i) {
        const TSerachStr& item = search.Items[i];
        TRowMatch& row = match.Rows[i];
        row.A = index.Find(item.TextA, item.CountA);
        row.B = index.Find(item.TextB, item.CountB);
        for (const TCellPos* pos : {&row.A, &row.B})
            if (pos->Found())
                used.insert(*pos);
        if (!item.TextA.empty())
            sideA.push_back({&item.TextA, &row.A});
        if (!item.TextB.empty())
            sideB.push_back({&item.TextB, &row.B});
    }
    std::vector<TLabel> all = sideA;
    all.insert(all.end(), sideB.begin(), sideB.end());
    for (TLevel level : {TLevel::Folded, TLevel::Bare})
        MatchTolerant(search, all, index, level, used);

    search.Matched = true;
    for (std::size_t i = 0; i < search.Items.size(); ++i)
        search.Items[i].Row = match.Rows[i].A.Found() ? match.Rows[i].A.Row : match.Rows[i].B.Row;

    match.LabelColA = MostCommonColumn(sideA);
    match.LabelColB = MostCommonColumn(sideB);
    const bool twoHalves = shape.LabelB > 0 && match.LabelColB > match.LabelColA;
    MatchColumns(search, shape, index, sideA, match.LabelColA, twoHalves ? match.LabelColB : -1, false, match);
    if (twoHalves)
        MatchColumns(search, shape, index, sideB, match.LabelColB, -1, true, match);
    return match;
}

namespace {

std::string RowText(const TCellPos& pos)
{
    return pos.Found() ? std::to_string(pos.Row) : std::string();
}

// The rows found go into the working template, first row of each xh. A
// label not found leaves its row empty rather than keep a row of another
// workbook; a row that has only a right-hand label keeps reading it in rec.
void WriteRows(const TSerachStrRec& search, const TStatementShape& shape, const TStatementMatch& match,
               TMemData& working)
{
    const bool halves = shape.LabelB > 0 && working.FieldIndex("rec2") >= 0;
    for (std::size_t i = 0; i < search.Items.size(); ++i) {
        const TSerachStr& item = search.Items[i];
        if ((item.TextA.empty() && item.TextB.empty()) || !working.Locate("xh", std::to_string(item.xh)))
            continue;
        const TRowMatch& row = match.Rows[i];
        working.SetAsString("rec", RowText(item.TextA.empty() ? row.B : row.A));
        if (halves && !item.TextB.empty())
            working.SetAsString("rec2", RowText(row.B));
        working.Post();
    }
}

// The column row's letter of template column n; answers whether it changed.
bool SetLetter(TMemData& working, int n, int sheetCol)
{
    const std::string letter = ColNumToLetter(sheetCol + 1);
    const std::string field = NumberedField("sj", n);
    if (n < 1 || letter.empty() || working.AsString(field) == letter)
        return false;
    working.SetAsString(field, letter);
    working.Post();
    return true;
}

// The label columns where most labels were found, and the amount columns
// found by caption; answers the amount columns that changed, as
// "期末余额 C列 → D列".
std::vector<std::string> WriteColumns(const TStatementShape& shape, const TStatementMatch& match, TMemData& working)
{
    std::vector<std::string> changed;
    if (!working.Locate("xh", "0"))
        return changed;
    if (match.LabelColA >= 0)
        SetLetter(working, shape.LabelA, match.LabelColA);
    if (match.LabelColB >= 0)
        SetLetter(working, shape.LabelB, match.LabelColB);
    for (int n = 1; n <= TemplateColumns; ++n) {
        if (match.Columns[n - 1] < 0)
            continue;
        const std::string before = working.AsString(NumberedField("sj", n));
        if (SetLetter(working, n, match.Columns[n - 1]))
            changed.push_back(shape.Captions[n - 1] + " " + (before.empty() ? "?" : before) + "列 → " +
                              ColNumToLetter(match.Columns[n - 1] + 1) + "列");
    }
    return changed;
}

// The search data with the saved label texts in place of the item names
// where a saved template remembers them, occurrences counted anew.
TSerachStrRec SavedLabelSearch(const TSerachStrRec& search, TMemData& working)
{
    TSerachStrRec saved = search;
    for (TSerachStr& item : saved.Items) {
        if (!working.Locate("xh", std::to_string(item.xh)))
            continue;
        for (bool right : {false, true}) {
            const std::string label = working.FieldIndex(LabelField(right)) < 0 ? std::string()
                                                                                : RemoveBlanks(working.AsString(LabelField(right)));
            if (!label.empty())
                (right ? item.TextB : item.TextA) = label;
        }
    }
    std::map<std::string, int> countA;
    std::map<std::string, int> countB;
    for (TSerachStr& item : saved.Items) {
        item.CountA = ++countA[item.TextA];
        item.CountB = ++countB[item.TextB];
    }
    return saved;
}

// Whether the label cell of the half at row holds one of the names.
bool HoldsLabel(const TSheetView& view, int d, int col, int row, const std::vector<std::string>& names)
{
    if (col < 0 || row < 1)
        return false;
    const std::string cell = KeyOf(view.CellText(d, col, row - 1), TLevel::Bare);
    return !cell.empty() && std::any_of(names.begin(), names.end(), [&](const std::string& name) {
        return KeyOf(name, TLevel::Bare) == cell;
    });
}

// A saved template against the chosen sheet: every item's mapped row must
// still hold the label remembered at the save, or the item's name; rows
// that do not are looked up again, by the remembered label first.
void CheckSavedRows(const std::string& code, const std::string& cwbb, const TSerachStrRec& search,
                    const TStatementShape& shape, const TSheetView& view, int d, TDBBuffer& buffer,
                    TMatchReport& report)
{
    TMemData& working = buffer.GetNsrMb(code);
    TSerachStrRec byName = search;
    const TStatementMatch named = MatchStatement(byName, shape, view, d);
    for (std::string& line : WriteColumns(shape, named, working))
        report.MovedColumns.push_back(cwbb + "：" + line);
    const int labelCol[2] = {SheetColumnOf(working, shape.LabelA), SheetColumnOf(working, shape.LabelB)};

    std::optional<TStatementMatch> bySaved;
    for (const TStatementItem& item : StatementItems(buffer, code)) {
        const int row = RowNumber(item.Row);
        if (row < 1 || item.Name.empty() || !working.Locate("xh", std::to_string(item.xh)))
            continue;
        const std::string saved =
            working.FieldIndex(LabelField(item.Right)) < 0 ? std::string() : working.AsString(LabelField(item.Right));
        std::vector<std::string> names = NamesOf(search, item.Name);
        if (!saved.empty())
            names.push_back(saved);
        if (HoldsLabel(view, d, labelCol[item.Right], row, names))
            continue;

        const auto at = std::find_if(search.Items.begin(), search.Items.end(),
                                     [&](const TSerachStr& s) { return s.xh == item.xh; });
        if (at == search.Items.end())
            continue;
        const std::size_t i = static_cast<std::size_t>(at - search.Items.begin());
        TCellPos found;
        if (!saved.empty()) {
            if (!bySaved) {
                TSerachStrRec savedSearch = SavedLabelSearch(search, working);
                bySaved = MatchStatement(savedSearch, shape, view, d);
            }
            found = item.Right ? bySaved->Rows[i].B : bySaved->Rows[i].A;
        }
        if (!found.Found())
            found = item.Right ? named.Rows[i].B : named.Rows[i].A;
        if (found.Row == row)
            continue;
        working.Locate("xh", std::to_string(item.xh));
        working.SetAsString(RowField(item.Right), RowText(found));
        working.Post();
        report.Moved.push_back({code, cwbb, item, found.Row});
    }
}

}  // namespace

std::string MatchSheetRows(TDBBuffer& buffer, TXLSBook& book, const TFiling& filing, TMatchReport& report)
{
    report = {};
    std::string reading;  // the workbook being read, for the message of a failure
    try {
        for (TSerachStrRec& search : buffer.SerachStrList)
            search.Matched = false;
        for (const TMBBt& display : buffer.MbBtList) {
            const TSelCWBB* chosen = filing.Choice(display.cwbb_dm);
            const int c = buffer.IndexOfSerachStr(display.cwbb_dm);
            if (!chosen || c <= 0)
                continue;
            const TSelCWBB& choice = *chosen;
            if (choice.FileName.empty() || choice.SheetName.empty())
                continue;
            reading = choice.FileName;
            book.SetFilename(choice.FileName);
            book.Read();
            reading.clear();
            TXLSSheetView view(book.SheetList());
            const int d = IndexOfSheet(view, choice.SheetName);
            if (d < 0)
                continue;
            const TStatementShape shape = ShapeOf(buffer, display.cwbb_dm);
            TMemData& working = buffer.GetNsrMb(display.cwbb_dm);
            TSuspendViews suspended(working);
            if (display.IsNsr) {
                CheckSavedRows(display.cwbb_dm, choice.cwbb, buffer.SerachStrList[c], shape, view, d, buffer, report);
            } else {
                TSerachStrRec& search = buffer.SerachStrList[c];
                const TStatementMatch match = MatchStatement(search, shape, view, d);
                WriteRows(search, shape, match, working);
                WriteColumns(shape, match, working);
            }
            working.First();
        }
        return "ok";
    } catch (const std::exception& e) {
        return reading.empty() ? std::string(e.what()) : "无法读取工作簿“" + reading + "”：" + e.what();
    }
}

namespace {

// One line for a statement all of whose moved rows moved by the same
// number of rows ("资产负债表：53项均下移1行"); empty otherwise.
std::string UniformShift(const std::vector<const TMovedRow*>& rows)
{
    const int shift = rows.front()->To - RowNumber(rows.front()->Item.Row);
    for (const TMovedRow* row : rows)
        if (row->To < 1 || row->To - RowNumber(row->Item.Row) != shift)
            return {};
    return rows.front()->cwbb + "：" + std::to_string(rows.size()) + "项均" + (shift > 0 ? "下移" : "上移") +
           std::to_string(std::abs(shift)) + "行";
}

std::string MovedLine(const TMovedRow& moved)
{
    return moved.cwbb + "：" + ItemText(moved.Item) +
           (moved.To > 0 ? "，工作表行号由" + moved.Item.Row + "改为" + std::to_string(moved.To)
                         : "，在工作表中已找不到（原为第" + moved.Item.Row + "行），请重新对应");
}

}  // namespace

std::vector<std::string> MovedLines(const TMatchReport& report)
{
    std::vector<std::string> lines;
    std::map<std::string, std::vector<const TMovedRow*>> byStatement;
    std::vector<std::string> order;
    for (const TMovedRow& moved : report.Moved) {
        if (byStatement[moved.cwbb_dm].empty())
            order.push_back(moved.cwbb_dm);
        byStatement[moved.cwbb_dm].push_back(&moved);
    }
    for (const std::string& code : order) {
        const std::vector<const TMovedRow*>& rows = byStatement[code];
        if (std::string shift = rows.size() > 1 ? UniformShift(rows) : std::string(); !shift.empty()) {
            lines.push_back(shift);
            continue;
        }
        for (const TMovedRow* moved : rows)
            lines.push_back(MovedLine(*moved));
    }
    lines.insert(lines.end(), report.MovedColumns.begin(), report.MovedColumns.end());
    return lines;
}
