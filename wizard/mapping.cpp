#include "mapping.h"

#include <algorithm>

const char* const IncompleteMappingQuestion =
    "财务报表行列对应关系设置尚未完成，存在尚未对应的行列。\r\n"
    "点击“是”，保存财务报表行列对应关系设置，进入财务报表数据转换界面。\r\n"
    "点击“否”，返回财务报表行列对应关系设置。";

namespace {

bool IsFixed(const std::string& code)
{
    return code == "2" || code == "5" || code == "9";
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
    return code == "4" ? TCellStyle::Request : TCellStyle::Edit;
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
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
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

std::string SaveAll(TDBBuffer& buffer)
{
    return ForEachChosen(buffer, [&](const std::string& code) { return buffer.SaveNsrMb(code); });
}
