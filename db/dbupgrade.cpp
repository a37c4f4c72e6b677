// The upgrade of an older Tallorin.db on open; see dbupgrade.h. Every step
// runs as SQL on the open connection, so a failure anywhere is an engine
// message that the rollback leaves without effect on the file.
#include "dbupgrade.h"

#include "db/dbconnect.h"

namespace {

// The tables that hold only shipped reference data.
const char* const ReferenceTables[] = {"dm_cwbblx", "dm_cwbb", "dm_cwbbmb", "dm_cwbbmb_bt", "dm_cwbb_bm", "dm_cwbb_gs", "dm_cwbb_jd"};

int UserVersion(TDBConnect& connect)
{
    TDBQuery query;
    query.SetConnection(&connect);
    query.Open("pragma user_version");
    return static_cast<int>(ValueToInteger(query.Data().ValueAt(0, 0)));
}

// Version 1: the template rows get the workbook row of a balance sheet's
// right half and the labels both rows held when the mapping was saved; the
// other names of items and column captions get their table.
void AddRightHalfRowsAndAliases(TDBConnect& connect)
{
    for (const char* table : {"dm_cwbbmb", "nsr_cwbbmb"})
        for (const char* column : {"rec2", "rec_label", "rec2_label"})
            connect.Execute(std::string("alter table ") + table + " add column " + column + " TEXT");
    connect.Execute("create table dm_cwbb_bm (cwbb_dm TEXT, mc TEXT, bm TEXT)");
    // A saved two-sided statement used one row number for both halves: the
    // right half goes on reading the row it read before.
    connect.Execute("update nsr_cwbbmb set rec2 = rec where cwbb_dm in "
                    "(select cwbb_dm from dm_cwbbmb_bt where instr(serachstr, '$') > 0)");
}

// Version 2: the rules among each statement's lines get their table; the
// reference data that follows the steps fills it.
void AddRules(TDBConnect& connect)
{
    connect.Execute("create table dm_cwbb_gs (cwbb_dm TEXT, hc TEXT, gs TEXT, sm TEXT)");
}

// Version 3: the lines whose amounts have other than two decimals get their table.
void AddDecimals(TDBConnect& connect)
{
    connect.Execute("create table dm_cwbb_jd (cwbb_dm TEXT, hc TEXT, xsws INTEGER)");
}

// Version 4: the settings and each statement's last workbook and sheet get their tables.
void AddRememberedChoices(TDBConnect& connect)
{
    connect.Execute("create table sys_sz (mc TEXT PRIMARY KEY, z TEXT)");
    connect.Execute("create table nsr_cwbbwj (cwbb_dm TEXT PRIMARY KEY, wjm TEXT, gzb TEXT)");
}

void ReplaceReferenceData(TDBConnect& connect, std::string_view referenceSql)
{
    for (const char* table : ReferenceTables)
        connect.Execute(std::string("delete from ") + table);
    connect.ExecuteScript(referenceSql);
}

// Brings a database of the given version to the current one; runs inside
// the upgrade's transaction and throws on failure.
void Upgrade(TDBConnect& connect, int version, const std::vector<TSchemaStep>& steps, std::string_view referenceSql)
{
    for (const TSchemaStep& step : steps)
        if (step.Version > version)
            step.Run(connect);
    ReplaceReferenceData(connect, referenceSql);
    connect.Execute("pragma user_version = " + std::to_string(CurrentSchemaVersion));
}

std::string NewerVersionRefusal(int version)
{
    return "数据库文件由较新版本的程序创建（版本" + std::to_string(version) + "），本程序只能打开版本" +
           std::to_string(CurrentSchemaVersion) + "及以前的数据库，请使用新版本的程序。";
}

}  // namespace

const std::vector<TSchemaStep>& SchemaSteps()
{
    static const std::vector<TSchemaStep> steps{{1, AddRightHalfRowsAndAliases}, {2, AddRules}, {3, AddDecimals}, {4, AddRememberedChoices}};
    return steps;
}

std::string UpgradeDatabase(TDBConnect& connect, const std::vector<TSchemaStep>& steps, std::string_view referenceSql)
{
    int version = 0;
    try {
        // A current file is only read: no write lock, so read-only files open.
        version = UserVersion(connect);
        if (version < CurrentSchemaVersion) {
            connect.StartTransaction();
            // Read again under the write lock: another program may have
            // upgraded the file in between.
            version = UserVersion(connect);
            if (version < CurrentSchemaVersion)
                Upgrade(connect, version, steps, referenceSql);
            connect.Commit();
        }
    } catch (const std::exception& e) {
        connect.Rollback();
        return std::string("数据库升级失败：") + e.what();
    }
    return version > CurrentSchemaVersion ? NewerVersionRefusal(version) : "ok";
}

std::string UpgradeDatabase(TDBConnect& connect)
{
    return UpgradeDatabase(connect, SchemaSteps(), ReferenceSql());
}
