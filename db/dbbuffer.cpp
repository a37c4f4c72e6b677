// The buffer's loads of reference data, the taxpayer record and the chosen
// statements. Every load runs one select and copies its rows into a table
// that keeps the columns of its first load; the rules and the lines'
// precision, one select each per statement, go into a map per statement.
#include "dbbuffer.h"

#include "db/sqltexts.h"

#include <algorithm>

TCellCode CellCodeOf(std::string_view kz)
{
    if (kz == "2")
        return TCellCode::Value;
    if (kz == "4")
        return TCellCode::Required;
    if (kz == "5" || kz == "9")
        return TCellCode::Fixed;
    return TCellCode::Free;
}

// A column belongs to the right half when rightFrom is positive and the column is at or past it;
// for example, with rightFrom 16, columns 1 to 15 are left and 16 to 30 are right. With rightFrom
// 0 every column is left, so asking for the right half always answers false. A column whose kzNN
// field is absent is skipped.
bool HalfHasAmounts(const TMemData& table, int row, bool right, int rightFrom)
{
    for (int column = 1; column <= TemplateColumns; ++column) {
        const int kz = table.FieldIndex(NumberedField("kz", column));
        if ((rightFrom > 0 && column >= rightFrom) == right && kz >= 0 &&
            CellCodeOf(ValueToString(table.ValueAt(row, kz))) == TCellCode::Value)
            return true;
    }
    return false;
}

bool HalfWithoutRow(const TMemData& table, int row, bool right, int rightFrom)
{
    const int rowField = table.FieldIndex(right ? "rec2" : "rec");
    // A table without the rec or rec2 field counts as having no workbook row, so any half with
    // value cells then answers true.
    return HalfHasAmounts(table, row, right, rightFrom) && (rowField < 0 || ValueToString(table.ValueAt(row, rowField)).empty());
}

std::string NumberedField(const char* prefix, int column)
{
    // Only columns below 10 get a leading zero: 5 gives "sj05", 12 gives "sj12".
    return prefix + std::string(column < 10 ? "0" : "") + std::to_string(column);
}

int FieldColumn(const std::string& field)
{
    // Only "sj" followed by exactly two digits passes. "sj5" and "sjAB" give 0, and "sj31" also
    // gives 0 through the TemplateColumns bound below.
    if (field.size() != 4 || field.compare(0, 2, "sj") != 0 || field.find_first_not_of("0123456789", 2) != std::string::npos)
        return 0;
    const int column = std::stoi(field.substr(2));
    return column <= TemplateColumns ? column : 0;
}

TDBBuffer::TDBBuffer(TDBConnect* connect) : connect_(connect)
{
    Query.SetConnection(connect);
}

std::string TDBBuffer::OpenQuery(const std::string& sql, const std::string& code)
{
    // The code is bound as the single parameter only when WithCode's run text differs from sql.
    // The connection is set again on every call.
    TCodeSql text = WithCode(sql, code);
    std::vector<TValue> params;
    if (text.Run != sql)
        params.emplace_back(code);
    Query.SetConnection(connect_);
    Query.Open(text.Run, params);
    return text.Shown;
}

void TDBBuffer::CopyQuery(TMemData& target)
{
    target.Close();
    target.Open();
    {
        // The suspension ends at the closing brace, so First below runs with the views active
        // again.
        TSuspendViews suspended(target);
        target.CopyFrom(Query.Data());
    }
    target.First();
}

std::string TDBBuffer::LoadQuery(TMemData& target, const std::string& sql, const std::string& code)
{
    if (!Ready())
        return DatabaseNotOpen;
    try {
        OpenQuery(sql, code);
        CopyQuery(target);
        return "ok";
    } catch (const std::exception& e) {
        return "执行[" + WithCode(sql, code).Shown + "]错误。\r\n" + e.what();
    }
}

std::string TDBBuffer::LoadCwbblx()
{
    return LoadQuery(CwbblxData, sql::Cwbblx);
}

std::string TDBBuffer::LoadNsrxx()
{
    return LoadQuery(NsrxxData, sql::Nsrxx);
}

std::string TDBBuffer::LoadCwbb()
{
    // The statement list follows the taxpayer's cwbblx_dm, so LoadNsrxx must run first. If the
    // record lacks that column, "1" is used; if it has no row, an empty code is used.
    return LoadQuery(CwbbData, sql::Cwbb, GetCwbblxDm());
}

std::string TDBBuffer::LoadCwbbAll()
{
    if (!Ready())
        return DatabaseNotOpen;
    using Step = std::string (TDBBuffer::*)();
    // The steps run in this order, and the first answer that is not "ok" is returned. Steps that
    // already ran keep what they loaded. LoadRules comes last because it reads CwbbData.
    const Step steps[] = {&TDBBuffer::LoadCwbb,      &TDBBuffer::LoadMbList,   &TDBBuffer::LoadBtList,
                          &TDBBuffer::LoadNsrMbList, &TDBBuffer::CalcMbBtList, &TDBBuffer::CalcSerachStrList,
                          &TDBBuffer::LoadAliases,   &TDBBuffer::LoadRules};
    for (Step step : steps) {
        std::string result = (this->*step)();
        if (result != "ok")
            return result;
    }
    return "ok";
}

std::string TDBBuffer::LoadRules()
{
    // The maps are cleared before anything else, so a closed database or a failed select leaves no
    // rules or precision at all. Results are gathered in locals and moved in only after every
    // statement has loaded.
    rules_.clear();
    decimals_.clear();
    if (!Ready())
        return DatabaseNotOpen;
    const int codeField = CwbbData.FieldIndex("cwbb_dm");
    std::map<std::string, std::vector<TRule>> loadedRules;
    std::map<std::string, std::map<std::string, int>> loadedDecimals;
    std::string shown;
    try {
        // With no cwbb_dm column the loop never runs, and the answer is "ok" with empty maps.
        for (int row = 0; codeField >= 0 && row < CwbbData.RecordCount(); ++row) {
            const std::string code = ValueToString(CwbbData.ValueAt(row, codeField));
            std::vector<TRule>& rules = loadedRules[code];
            // shown is set before each select so that the error message names the select that
            // threw.
            shown = WithCode(sql::Rules, code).Shown;
            OpenQuery(sql::Rules, code);
            for (int r = 0; r < Query.Data().RecordCount(); ++r)
                rules.push_back({ValueToString(Query.Data().ValueAt(r, 0)), ValueToString(Query.Data().ValueAt(r, 1)),
                                 ValueToString(Query.Data().ValueAt(r, 2))});
            shown = WithCode(sql::Decimals, code).Shown;
            OpenQuery(sql::Decimals, code);
            // Each precision is clamped to 0..8 decimals: 12 becomes 8 and -1 becomes 0.
            for (int r = 0; r < Query.Data().RecordCount(); ++r)
                loadedDecimals[code][ValueToString(Query.Data().ValueAt(r, 0))] =
                    static_cast<int>(std::clamp<std::int64_t>(ValueToInteger(Query.Data().ValueAt(r, 1)), 0, 8));
        }
    } catch (const std::exception& e) {
        return "执行[" + shown + "]错误。\r\n" + e.what();
    }
    rules_ = std::move(loadedRules);
    decimals_ = std::move(loadedDecimals);
    return "ok";
}

std::vector<TRule> TDBBuffer::RulesOf(const std::string& cwbb_dm) const
{
    auto it = rules_.find(cwbb_dm);
    // This answers a copy of the stored rules.
    return it == rules_.end() ? std::vector<TRule>() : it->second;
}

int TDBBuffer::DecimalsOf(const std::string& cwbb_dm, const std::string& line) const
{
    const auto statement = decimals_.find(cwbb_dm);
    // An unknown statement or line falls back to DefaultDecimals (2).
    if (statement == decimals_.end())
        return DefaultDecimals;
    const auto found = statement->second.find(line);
    return found == statement->second.end() ? DefaultDecimals : found->second;
}

std::string TDBBuffer::LoadSelCwbb(const std::vector<std::string>& chosen)
{
    try {
        SelCwbbData.Close();
        SelCwbbData.Open();
        // The copy gives SelCwbbData the columns of CwbbData, and the Close and Open after it drop
        // the copied rows.
        SelCwbbData.CopyFrom(CwbbData);
        SelCwbbData.Close();
        SelCwbbData.Open();
        TSuspendViews suspended(SelCwbbData);
        for (const std::string& code : chosen) {
            // Locate moves CwbbData's current row, which Value reads below. Codes that CwbbData
            // does not list are skipped, and afterwards CwbbData is left on the last code found.
            if (!CwbbData.Locate("cwbb_dm", code))
                continue;
            SelCwbbData.Append();
            SelCwbbData.SetValue("cwbb_dm", CwbbData.Value("cwbb_dm"));
            SelCwbbData.SetValue("cwbb", CwbbData.Value("cwbb"));
            SelCwbbData.Post();
        }
        SelCwbbData.First();
        return "ok";
    } catch (const std::exception& e) {
        return e.what();
    }
}

std::string TDBBuffer::SaveNsrxx(const std::string& nsrsbh, const std::string& nsrmc, const std::string& cwbblx,
                                 const std::string& cwbblx_dm)
{
    try {
        OpenQuery(sql::Nsrxx);
        connect_->StartTransaction();
        // The value order matches the column lists of both the insert and the update.
        const std::vector<TValue> values{nsrsbh, nsrmc, cwbblx_dm, cwbblx};
        // When a record exists, only the first row is updated, picked by rowid, so the table keeps
        // one taxpayer record.
        if (Query.Data().RecordCount() == 0)
            connect_->Execute("insert into sys_nsrxx (nsrsbh,nsrmc,cwbblx_dm,cwbblx) values (?,?,?,?)", values);
        else
            connect_->Execute("update sys_nsrxx set nsrsbh = ?, nsrmc = ?, cwbblx_dm = ?, cwbblx = ? "
                              "where rowid = (select rowid from sys_nsrxx limit 1)",
                              values);
        connect_->Commit();
    } catch (const std::exception& e) {
        if (connect_)
            connect_->Rollback();
        return std::string("保存纳税人信息错误。\r\n") + e.what();
    }
    // Reloading NsrxxData after the commit lets the Get accessors answer the saved values.
    return LoadNsrxx();
}

std::string TDBBuffer::FirstRowText(const char* field, const char* fallback) const
{
    int index = NsrxxData.FieldIndex(field);
    // The fallback applies only when the field is absent. A present field with no row answers
    // empty, so GetCwbblxDm gives "" rather than "1".
    if (index < 0)
        return fallback;
    if (NsrxxData.RecordCount() == 0)
        return {};
    return ValueToString(NsrxxData.ValueAt(0, index));
}

std::string TDBBuffer::GetNsrsbh() const { return FirstRowText("nsrsbh", ""); }
std::string TDBBuffer::GetNsrmc() const { return FirstRowText("nsrmc", ""); }
std::string TDBBuffer::GetCwbblxDm() const { return FirstRowText("cwbblx_dm", "1"); }
std::string TDBBuffer::GetCwbblx() const { return FirstRowText("cwbblx", ""); }

namespace {

// The xml column of the row whose code column holds code; moves the current row there.
std::string XmlOfCode(TMemData& table, const char* codeField, const std::string& code)
{
    // This answers empty for a table with no rows, a missing code or xml column, or a code that is
    // not found.
    if (table.RecordCount() == 0 || table.FieldIndex(codeField) < 0 || table.FieldIndex("xml") < 0)
        return {};
    return table.Locate(codeField, code) ? table.AsString("xml") : std::string();
}

}  // namespace

std::string TDBBuffer::GetCwbblxXml(const std::string& cwbblx_dm)
{
    return XmlOfCode(CwbblxData, "cwbblx_dm", cwbblx_dm);
}

std::string TDBBuffer::GetCwbbXml(const std::string& cwbb_dm)
{
    return XmlOfCode(CwbbData, "cwbb_dm", cwbb_dm);
}
