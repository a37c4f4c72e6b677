#include "selectstep.h"

#include "util/utf.h"
#include "wizard/matching.h"
#include "wizard/messagelist.h"

#include <algorithm>

std::string NotAWorkbookMessage(const std::string& path)
{
    return "\"" + path + "\"不是财务报表文件。";
}

std::string MovedRowsMessage(const std::vector<std::string>& notes)
{
    return "已保存的行列对应与所选工作表不一致，已按项目名称重新对应：" + MessageList(notes, 15, "", "处") +
           "\r\n请在下一步核对。";
}

void TSelectStep::BuildRows(const TMemData& cwbbData)
{
    Rows.assign(1, TSelCWBB{"0", "", "", ""});
    Sheets.assign(1, {});
    const int code = cwbbData.FieldIndex("cwbb_dm");
    const int name = cwbbData.FieldIndex("cwbb");
    for (int row = 0; row < cwbbData.RecordCount(); ++row) {
        Rows.push_back({ValueToString(cwbbData.ValueAt(row, code)), ValueToString(cwbbData.ValueAt(row, name)), "", ""});
        Sheets.emplace_back();
    }
}

int TSelectStep::IndexOfRow(const std::string& code) const
{
    for (std::size_t i = 1; i < Rows.size(); ++i)
        if (Rows[i].cwbb_dm == code)
            return static_cast<int>(i);
    return 0;
}

std::string TSelectStep::ChooseFile(int row, const std::string& path)
{
    if (row <= 0 || row >= static_cast<int>(Rows.size()))
        return "ok";
    if (path == Rows[row].FileName)
        return "same";
    std::vector<std::string> names{""};
    try {
        XLS.SetFilename(path);
        XLS.Read();
        for (int sheet = 0; sheet < XLS.SheetCount(); ++sheet)
            names.push_back(Utf16ToUtf8(XLS.Sheets(sheet).Name()));
    } catch (const std::exception&) {
        return NotAWorkbookMessage(path);
    }
    Rows[row].FileName = path;
    Sheets[row] = std::move(names);
    return "ok";
}

void TSelectStep::PickSheet(int row, const std::string& sheet)
{
    if (row > 0 && row < static_cast<int>(Rows.size()))
        Rows[row].SheetName = sheet;
}

void TSelectStep::ClearRow(int row)
{
    if (row <= 0 || row >= static_cast<int>(Rows.size()) || Rows[row].FileName.empty())
        return;
    Rows[row].FileName.clear();
    Rows[row].SheetName.clear();
    Sheets[row].clear();
}

std::string TSelectStep::CheckRows() const
{
    for (std::size_t i = 1; i < Rows.size(); ++i)
        if (!Rows[i].FileName.empty() && !Rows[i].SheetName.empty())
            return "ok";
    return "请至少选择一个财务报表。";
}

TStepOutcome TSelectStep::Confirm(TDBBuffer& buffer)
{
    if (std::string check = CheckRows(); check != "ok")
        return {TStepOutcome::Message, check, {}};
    SelCWBBList = Rows;
    if (std::string loaded = buffer.LoadSelCwbb(); loaded != "ok")
        return {TStepOutcome::Error, loaded, {}};
    TMatchReport report;
    if (std::string matched = MatchSheetRows(buffer, XLS, report); matched != "ok")
        return {TStepOutcome::Error, matched, {}};
    return {TStepOutcome::Done, {}, MovedLines(report)};
}
