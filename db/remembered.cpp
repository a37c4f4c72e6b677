// Settings and last choices in Tallorin.db; see remembered.h. Each write is
// one statement that commits on its own: a setting is replaced whole.
#include "remembered.h"

namespace {

// Runs a select; its rows, or none when it fails.
TMemData Select(TDBConnect& connect, const std::string& sql, const std::vector<TValue>& params = {})
{
    if (!connect.Connected())
        return {};
    TDBQuery query;
    query.SetConnection(&connect);
    try {
        query.Open(sql, params);
    } catch (const TDBError&) {
        return {};
    }
    return std::move(query.Data());
}

std::string Write(TDBConnect& connect, const std::string& sql, const std::vector<TValue>& params)
{
    if (!connect.Connected())
        return DatabaseNotOpen;
    try {
        connect.Execute(sql, params);
        return "ok";
    } catch (const TDBError& e) {
        return e.what();
    }
}

}  // namespace

std::string RememberedSetting(TDBConnect& connect, const std::string& name)
{
    const TMemData rows = Select(connect, "select z from sys_sz where mc = ?", {name});
    return rows.RecordCount() > 0 ? ValueToString(rows.ValueAt(0, 0)) : std::string();
}

std::string RememberSetting(TDBConnect& connect, const std::string& name, const std::string& value)
{
    return Write(connect, "insert or replace into sys_sz (mc, z) values (?, ?)", {name, value});
}

std::map<std::string, TRememberedWorkbook> RememberedWorkbooks(TDBConnect& connect)
{
    std::map<std::string, TRememberedWorkbook> choices;
    const TMemData rows = Select(connect, "select cwbb_dm, wjm, gzb from nsr_cwbbwj");
    for (int row = 0; row < rows.RecordCount(); ++row)
        choices[ValueToString(rows.ValueAt(row, 0))] = {ValueToString(rows.ValueAt(row, 1)),
                                                        ValueToString(rows.ValueAt(row, 2))};
    return choices;
}

std::string RememberWorkbook(TDBConnect& connect, const std::string& cwbb_dm, const TRememberedWorkbook& choice)
{
    if (choice.FileName.empty())
        return Write(connect, "delete from nsr_cwbbwj where cwbb_dm = ?", {cwbb_dm});
    return Write(connect, "insert or replace into nsr_cwbbwj (cwbb_dm, wjm, gzb) values (?, ?, ?)",
                 {cwbb_dm, choice.FileName, choice.SheetName});
}
