#include "selectstep.h"

#include "util/labeltext.h"
#include "util/utf.h"
#include "wizard/matching.h"
#include "wizard/messagelist.h"

#include <algorithm>

std::string NotAWorkbookMessage(const std::string& path)
{
    return "\"" + path + "\"不是财务报表文件。";
}

std::string PasswordMessage(const std::string& path)
{
    return "工作簿“" + path + "”设置了打开密码，请在Excel中取消密码后另存，再选择该文件。";
}

std::string ProposedSheet(const std::vector<std::string>& sheets, const std::string& cwbb)
{
    if (sheets.size() == 2)
        return sheets[1];
    const std::string name = BareLabel(FoldLabel(cwbb));
    std::string proposed;
    for (std::size_t i = 1; i < sheets.size(); ++i) {
        if (BareLabel(FoldLabel(sheets[i])) != name)
            continue;
        if (!proposed.empty())
            return {};  // two sheets named alike: the user chooses
        proposed = sheets[i];
    }
    return proposed;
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
        const int error = XLS.Errors().LastError();
        return error == XLSErrPasswordMissing || error == XLSErrPasswordWrong ? PasswordMessage(path)
                                                                              : NotAWorkbookMessage(path);
    }
    SetWorkbook(row, path, std::move(names));
    return "ok";
}

void TSelectStep::SetWorkbook(int row, const std::string& path, std::vector<std::string> sheets)
{
    Rows[row].FileName = path;
    Sheets[row] = std::move(sheets);
    const auto& offered = Sheets[row];
    if (Rows[row].SheetName.empty() || std::find(offered.begin(), offered.end(), Rows[row].SheetName) == offered.end())
        Rows[row].SheetName = ProposedSheet(offered, Rows[row].cwbb);
}

std::vector<int> TSelectStep::RowsToShare(int row) const
{
    std::vector<int> rows;
    for (int other = 1; other < static_cast<int>(Rows.size()); ++other) {
        if (other == row)
            continue;
        if (!Rows[other].FileName.empty())
            return {};  // another statement has its workbook already
        rows.push_back(other);
    }
    return Sheets[row].size() > 2 ? rows : std::vector<int>{};
}

void TSelectStep::ShareWorkbook(int row)
{
    for (int other : RowsToShare(row))
        SetWorkbook(other, Rows[row].FileName, Sheets[row]);
}

std::vector<std::string> TSelectStep::Restore(const std::map<std::string, TRememberedWorkbook>& remembered,
                                              const std::function<bool(const std::string&)>& exists)
{
    std::vector<std::string> notes(Rows.size());
    for (std::size_t row = 1; row < Rows.size(); ++row) {
        const auto found = remembered.find(Rows[row].cwbb_dm);
        if (found == remembered.end())
            continue;
        const TRememberedWorkbook& last = found->second;
        if (!exists(last.FileName)) {
            notes[row] = "上次使用的文件已不存在：" + last.FileName;
            continue;
        }
        Rows[row].SheetName = last.SheetName;
        // A workbook that several statements share is read once.
        const auto same = std::find_if(Rows.begin() + 1, Rows.begin() + row,
                                       [&](const TSelCWBB& earlier) { return earlier.FileName == last.FileName; });
        if (same != Rows.begin() + row)
            SetWorkbook(row, last.FileName, Sheets[same - Rows.begin()]);
        else if (std::string chosen = ChooseFile(row, last.FileName); chosen != "ok")
            notes[row] = chosen;
    }
    return notes;
}

void TSelectStep::Remember(TDBConnect& connect) const
{
    for (std::size_t row = 1; row < Rows.size(); ++row)
        RememberWorkbook(connect, Rows[row].cwbb_dm, {Rows[row].FileName, Rows[row].SheetName});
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
    bool complete = false;
    for (std::size_t i = 1; i < Rows.size(); ++i) {
        if (!Rows[i].FileName.empty() && Rows[i].SheetName.empty())
            return "请为“" + Rows[i].cwbb + "”选择工作表，或按Ctrl+D清除该行。";
        complete = complete || !Rows[i].FileName.empty();
    }
    return complete ? "ok" : "请至少选择一个财务报表。";
}

TStepOutcome TSelectStep::Confirm(TDBBuffer& buffer, TFiling& filing)
{
    if (std::string check = CheckRows(); check != "ok")
        return {TStepOutcome::Message, check, {}};
    filing.Statements = Rows;
    if (std::string loaded = buffer.LoadSelCwbb(filing.ChosenCodes()); loaded != "ok")
        return {TStepOutcome::Error, loaded, {}};
    TMatchReport report;
    if (std::string matched = MatchSheetRows(buffer, XLS, filing, report); matched != "ok")
        return {TStepOutcome::Error, matched, {}};
    if (TDBConnect* connect = buffer.Connect())
        Remember(*connect);
    return {TStepOutcome::Done, {}, MovedLines(report)};
}
