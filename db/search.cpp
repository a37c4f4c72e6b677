// Search data of the automatic row matching: each statement's label columns
// (from its header row) and, per default template row, the labels with their
// occurrence numbers; and the search of a label's n-th cell in a sheet.
#include "dbbuffer.h"

#include "util/delimited.h"
#include "util/sheetview.h"

#include <algorithm>
#include <tuple>

std::string RemoveBlanks(const std::string& text)
{
    std::string result = text;
    result.erase(std::remove(result.begin(), result.end(), ' '), result.end());
    return result;
}

namespace {

// "1" -> "sj01", "15" -> "sj15"; the empty text stays empty.
std::string LabelField(const std::string& number)
{
    if (number.empty())
        return {};
    std::string padded = "00" + number;
    return "sj" + padded.substr(padded.size() - 2);
}

// The label columns named by the statement's header row.
void ReadLabelFields(TSerachStrRec& rec, const TMemData& header)
{
    int field = header.FieldIndex("serachstr");
    if (field < 0)
        throw std::runtime_error("Field 'serachstr' not found");
    std::string text = ValueToString(header.ValueAt(0, field));
    if (text.find('$') == std::string::npos) {
        rec.FieldA = text;
        rec.FieldB.clear();
    } else {
        rec.FieldA = DelimitedItem(text, 1);
        rec.FieldB = DelimitedItem(text, 2);
    }
    rec.FieldA = LabelField(rec.FieldA);
    rec.FieldB = LabelField(rec.FieldB);
}

}  // namespace

std::string TDBBuffer::CalcSerachStrList()
{
    SerachStrList.clear();
    try {
        for (const TMemDataRecord& entry : BtList) {
            TSerachStrRec& rec = SerachStrList.emplace_back();
            rec.cwbb_dm = entry.Name;
            if (entry.Data->Active() && entry.Data->RecordCount() > 0)
                ReadLabelFields(rec, *entry.Data);
        }
        for (TSerachStrRec& rec : SerachStrList) {
            rec.Items.clear();
            int index = IndexOfMb(rec.cwbb_dm);
            if (index <= 0 || !MbList[index].Data->Active())
                continue;
            const TMemData& table = *MbList[index].Data;
            const int xhField = table.FieldIndex("xh");
            const int fieldA = rec.FieldA.empty() ? -1 : table.FieldIndex(rec.FieldA);
            const int fieldB = rec.FieldB.empty() ? -1 : table.FieldIndex(rec.FieldB);
            // A label column that the template lacks leaves its texts empty.
            auto label = [&](int row, int field, const char* side, std::string& text, int& count) {
                if (field < 0)
                    return;
                std::string value = RemoveBlanks(ValueToString(table.ValueAt(row, field)));
                count = CountSerachText(rec.cwbb_dm, value, side) + 1;
                text = std::move(value);
            };
            for (int row = 0; row < table.RecordCount(); ++row) {
                TSerachStr& item = rec.Items.emplace_back();
                item.xh = xhField < 0 ? 0 : static_cast<int>(ValueToInteger(table.ValueAt(row, xhField)));
                label(row, fieldA, "A", item.TextA, item.CountA);
                label(row, fieldB, "B", item.TextB, item.CountB);
            }
        }
    } catch (const std::exception& e) {
        return std::string("[财务报表显示]错误。\r\n") + e.what();
    }
    return "ok";
}

int TDBBuffer::IndexOfSerachStr(const std::string& cwbb_dm) const
{
    for (std::size_t i = 0; i < SerachStrList.size(); ++i)
        if (SerachStrList[i].cwbb_dm == cwbb_dm)
            return static_cast<int>(i);
    return -1;
}

int TDBBuffer::CountSerachText(const std::string& cwbb_dm, const std::string& text, const std::string& side) const
{
    int index = IndexOfSerachStr(cwbb_dm);
    if (index < 0)
        return 0;
    const bool sideA = side == "A";
    return static_cast<int>(std::count_if(SerachStrList[index].Items.begin(), SerachStrList[index].Items.end(),
                                          [&](const TSerachStr& item) { return (sideA ? item.TextA : item.TextB) == text; }));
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

}  // namespace

TLabelIndex::TLabelIndex(const TSheetView& book, int sheet, const std::vector<std::string>& labels)
{
    bool withNumbers = false;
    for (const std::string& label : labels) {
        std::string target = RemoveBlanks(label);
        if (target.empty())
            continue;
        withNumbers = withNumbers || CouldBeNumberText(target);
        rows_.try_emplace(std::move(target));
    }
    if (rows_.empty() || sheet < 0 || sheet >= book.SheetCount())
        return;

    // The cells that hold a label, then put into the search order: column
    // by column, top to bottom.
    std::vector<std::tuple<int, int, std::vector<int>*>> found;
    std::string cleaned;
    book.ForEachText(sheet, withNumbers, [&](int col, int row, std::string_view text) {
        cleaned.clear();
        for (char c : text)
            if (c != ' ' && c != '?')
                cleaned += c;
        if (auto it = rows_.find(cleaned); it != rows_.end())
            found.emplace_back(col, row, &it->second);
    });
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return std::tie(std::get<0>(a), std::get<1>(a)) < std::tie(std::get<0>(b), std::get<1>(b));
    });
    for (const auto& [col, row, rows] : found)
        rows->push_back(row + 1);
}

int TLabelIndex::Find(const std::string& text, int occurrence) const
{
    auto it = rows_.find(RemoveBlanks(text));
    if (it == rows_.end() || occurrence < 1 || static_cast<std::size_t>(occurrence) > it->second.size())
        return -1;
    return it->second[static_cast<std::size_t>(occurrence) - 1];
}
