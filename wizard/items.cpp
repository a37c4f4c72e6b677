#include "items.h"

#include "util/columns.h"

#include <algorithm>
#include <charconv>

namespace {

// The first column of [first, last] whose caption is "行次", 0 when none.
int LineColumn(const TStatementShape& shape, int first, int last)
{
    for (int n = first; n <= last; ++n)
        if (shape.Captions[n - 1] == "行次")
            return n;
    return 0;
}

std::string Text(const TMemData& table, int row, const std::string& field)
{
    const int index = table.FieldIndex(field);
    return index < 0 ? std::string() : ValueToString(table.ValueAt(row, index));
}

}  // namespace

int ColumnRowOf(const TMemData& table)
{
    const int xhField = table.FieldIndex("xh");
    for (int row = 0; xhField >= 0 && row < table.RecordCount(); ++row)
        if (ValueToInteger(table.ValueAt(row, xhField)) == 0)
            return row;
    return -1;
}

int SheetColumnOf(const TMemData& table, int n)
{
    const int row = ColumnRowOf(table);
    if (n < 1 || row < 0)
        return -1;
    return ColLetterToNum(Text(table, row, NumberedField("sj", n))) - 1;
}

int RowNumber(const std::string& text)
{
    int value = -1;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty() ? value : -1;
}

TCellPos MappedCell(const TMemData& table, int row, int n, const TStatementShape& shape)
{
    const bool right = shape.RightHalf(n) && table.FieldIndex("rec2") >= 0;
    const int sheetRow = RowNumber(Text(table, row, RowField(right)));
    const int col = SheetColumnOf(table, n);
    if (sheetRow < 1 || col < 0)
        return {};
    return {col, sheetRow};
}

TStatementShape ShapeOf(const TDBBuffer& buffer, const std::string& cwbb_dm)
{
    TStatementShape shape;
    if (const int c = buffer.IndexOfSerachStr(cwbb_dm); c > 0) {
        shape.LabelA = FieldColumn(buffer.SerachStrList[c].FieldA);
        shape.LabelB = FieldColumn(buffer.SerachStrList[c].FieldB);
    }
    if (const int a = buffer.IndexOfMbBt(cwbb_dm); a > 0)
        for (int n = 1; n <= TemplateColumns; ++n)
            shape.Captions[n - 1] = buffer.MbBtList[a].Bt[n - 1].Caption;
    if (const int m = buffer.IndexOfMb(cwbb_dm); m > 0) {
        const TMemData& table = *buffer.MbList[m].Data;
        for (int n = 1; n <= TemplateColumns; ++n)
            for (int row = 0; row < table.RecordCount() && !shape.Values[n - 1]; ++row)
                shape.Values[n - 1] = CellCodeOf(Text(table, row, NumberedField("kz", n))) == TCellCode::Value;
    }
    const int split = shape.LabelB > 0 ? shape.LabelB : TemplateColumns + 1;
    shape.LineA = LineColumn(shape, 1, split - 1);
    if (shape.LabelB > 0)
        shape.LineB = LineColumn(shape, split, TemplateColumns);
    return shape;
}

std::vector<TStatementItem> StatementItems(TDBBuffer& buffer, const std::string& cwbb_dm)
{
    std::vector<TStatementItem> items;
    const TStatementShape shape = ShapeOf(buffer, cwbb_dm);
    const TMemData& table = buffer.GetNsrMb(cwbb_dm);
    const int xhField = table.FieldIndex("xh");
    for (int row = 0; xhField >= 0 && row < table.RecordCount(); ++row) {
        const std::int64_t xh = ValueToInteger(table.ValueAt(row, xhField));
        if (xh == 0)
            continue;
        for (bool right : {false, true}) {
            const int label = right ? shape.LabelB : shape.LabelA;
            if (label == 0)
                continue;
            if (!HalfHasAmounts(table, row, right, shape.LabelB))
                continue;
            const int line = right ? shape.LineB : shape.LineA;
            TStatementItem item{xh, right, line ? Text(table, row, NumberedField("sj", line)) : std::to_string(xh),
                                Text(table, row, NumberedField("sj", label)), Text(table, row, RowField(right))};
            item.Decimals = buffer.DecimalsOf(cwbb_dm, item.Line);
            items.push_back(std::move(item));
        }
    }
    return items;
}

std::string UnmatchedSummary(const std::string& cwbb, const std::vector<TStatementItem>& items)
{
    const auto missing = std::count_if(items.begin(), items.end(), [](const TStatementItem& i) { return i.Row.empty(); });
    if (missing == 0)
        return {};
    return cwbb + "：" + std::to_string(items.size()) + "项中" + std::to_string(missing) + "项未找到";
}

std::string ItemText(const TStatementItem& item)
{
    return "第" + item.Line + "行 " + item.Name;
}
