// Search data of the automatic row matching: each statement's label columns
// (from its header row), per default template row the labels with their
// occurrence numbers, and the other names of items and captions.
#include "dbbuffer.h"

#include "db/sqltexts.h"
#include "util/delimited.h"

#include <algorithm>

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

std::string TDBBuffer::LoadAliases()
{
    if (!Ready())
        return DatabaseNotOpen;
    std::string shown;
    try {
        // Index 0 is the list's placeholder.
        for (std::size_t i = 1; i < SerachStrList.size(); ++i) {
            TSerachStrRec& rec = SerachStrList[i];
            rec.Aliases.clear();
            shown = WithCode(sql::Aliases, rec.cwbb_dm).Shown;
            OpenQuery(sql::Aliases, rec.cwbb_dm);
            const TMemData& rows = Query.Data();
            for (int row = 0; row < rows.RecordCount(); ++row)
                rec.Aliases[RemoveBlanks(ValueToString(rows.ValueAt(row, 0)))].push_back(
                    ValueToString(rows.ValueAt(row, 1)));
        }
    } catch (const std::exception& e) {
        return "执行[" + shown + "]错误。\r\n" + e.what();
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
