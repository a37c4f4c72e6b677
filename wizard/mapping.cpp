#include "mapping.h"

#include "util/ascii.h"
#include "wizard/filing.h"
#include "wizard/items.h"
#include "wizard/matching.h"
#include "wizard/messagelist.h"
#include "xls/XLSSheetView.h"

#include <algorithm>

const char* const IncompleteMappingQuestion =
    "财务报表行列对应关系设置尚未完成，存在尚未对应的行列。\r\n"
    "点击“是”，保存财务报表行列对应关系设置，进入财务报表数据转换界面。\r\n"
    "点击“否”，返回财务报表行列对应关系设置。";

namespace {

bool IsFixed(const std::string& code)
{
    const TCellCode kind = CellCodeOf(code);
    return kind == TCellCode::Value || kind == TCellCode::Fixed;
}

bool IsControlKey(char32_t key)
{
    return key == 8 || key == 13;
}

// Runs step on each chosen statement until one answers other than "ok".
template <typename Step>
std::string ForEachChosen(TDBBuffer& buffer, Step step)
{
    TMemData& chosen = buffer.SelCwbbData;
    TSuspendViews suspended(chosen);
    try {
        for (chosen.First(); !chosen.Eof() && chosen.RecordCount() > 0; chosen.Next()) {
            std::string result = step(chosen.AsString("cwbb_dm"));
            if (result != "ok")
                return result;
        }
    } catch (const std::exception& e) {
        return e.what();
    }
    return "ok";
}

}  // namespace

TCellStyle RecCellStyle(int gridRow)
{
    return gridRow == 0 ? TCellStyle::ReadOnly : TCellStyle::Request;
}

TCellStyle SjCellStyle(const std::string& code)
{
    if (IsFixed(code))
        return TCellStyle::ReadOnly;
    return CellCodeOf(code) == TCellCode::Required ? TCellStyle::Request : TCellStyle::Edit;
}

bool CanEditRec(int gridRow)
{
    return gridRow != 0;
}

bool CanEditSj(const std::string& code)
{
    return !IsFixed(code);
}

bool AcceptRecKey(char32_t key)
{
    return IsControlKey(key) || (key >= '0' && key <= '9');
}

bool AcceptSjKey(int gridRow, char32_t key)
{
    if (gridRow != 0 || IsControlKey(key))
        return true;
    return (key >= 'A' && key <= 'Z') || (key >= 'a' && key <= 'z');
}

std::string UpperLetters(std::string text)
{
    return AsciiUppered(text);
}

std::string SjDisplayText(std::string text)
{
    std::replace(text.begin(), text.end(), ' ', '\x7F');
    return text;
}

int ColumnWidth(int captionWidth, int longestTextWidth)
{
    return std::max({captionWidth + 8, longestTextWidth + 8, 60});
}

std::string CheckAll(TDBBuffer& buffer)
{
    return ForEachChosen(buffer, [&](const std::string& code) { return buffer.CheckNsrMb(code); });
}

namespace {

// Each half's label cell text at its row into the row's label field.
void CaptureStatement(TDBBuffer& buffer, const std::string& code, const TSheetView& view, int d)
{
    const TStatementShape shape = ShapeOf(buffer, code);
    TMemData& table = buffer.GetNsrMb(code);
    const int columnRow = ColumnRowOf(table);
    if (columnRow < 0)
        return;
    TSuspendViews suspended(table);
    for (bool right : {false, true}) {
        const int col = SheetColumnOf(table, right ? shape.LabelB : shape.LabelA);
        const int rowField = table.FieldIndex(RowField(right));
        if (col < 0 || rowField < 0 || table.FieldIndex(LabelField(right)) < 0)
            continue;
        for (int row = 0; row < table.RecordCount(); ++row) {
            if (row == columnRow)
                continue;
            const int sheetRow = RowNumber(ValueToString(table.ValueAt(row, rowField)));
            table.SetRecNo(row);
            table.SetAsString(LabelField(right), sheetRow > 0 ? view.CellText(d, col, sheetRow - 1) : std::string());
            table.Post();
        }
    }
    table.First();
}

}  // namespace

void CaptureRowLabels(TDBBuffer& buffer, TXLSBook& book, const TFiling& filing)
{
    ForEachChosen(buffer, [&](const std::string& code) {
        const TSelCWBB* choice = filing.Choice(code);
        if (!choice || choice->FileName.empty())
            return std::string("ok");
        try {
            book.SetFilename(choice->FileName);
            book.Read();
            const TXLSSheetView view(book.SheetList());
            if (const int d = IndexOfSheet(view, choice->SheetName); d >= 0)
                CaptureStatement(buffer, code, view, d);
        } catch (const std::exception&) {
            // Without the workbook the texts stay as they were.
        }
        return std::string("ok");
    });
}

std::string SaveAll(TDBBuffer& buffer, TXLSBook& book, const TFiling& filing)
{
    CaptureRowLabels(buffer, book, filing);
    return ForEachChosen(buffer, [&](const std::string& code) { return buffer.SaveNsrMb(code); });
}

std::vector<std::string> UnmatchedLines(TDBBuffer& buffer)
{
    std::vector<std::string> lines;
    ForEachChosen(buffer, [&](const std::string& code) {
        const std::string cwbb = buffer.SelCwbbData.AsString("cwbb");
        for (const TStatementItem& item : StatementItems(buffer, code))
            if (item.Row.empty())
                lines.push_back(cwbb + "：" + ItemText(item));
        return std::string("ok");
    });
    return lines;
}

std::string IncompleteMappingQuestionFor(const std::vector<std::string>& unmatched)
{
    std::string question = IncompleteMappingQuestion;
    if (unmatched.empty())
        return question;
    const std::string list = "\r\n以下项目未找到对应的工作表行：" + MessageList(unmatched, 12, "    ", "项");
    const std::size_t end = question.find("\r\n");
    return question.insert(end, list + "\r\n");
}
