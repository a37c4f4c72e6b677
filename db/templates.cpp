// Mapping templates: the default template of each statement, the working
// template (the saved one, or a copy of the default), the save that replaces
// a statement's saved template as a whole, and the completeness check.
#include "dbbuffer.h"

#include "db/sqltexts.h"

namespace {

int LastIndexOf(const TMemDataList& list, const std::string& name)
{
    for (int i = static_cast<int>(list.size()) - 1; i > 0; --i)
        if (list[i].Name == name)
            return i;
    return 0;
}

bool IsBlank(const TValue& value)
{
    return ValueToString(value).empty();
}

// The columns a save writes as text: every column of a saved row but xh.
std::vector<std::string> SavedTextColumns()
{
    std::vector<std::string> names{"cwbb_dm", "flh", "rec"};
    for (int column = 1; column <= TemplateColumns; ++column) {
        names.push_back(NumberedField("sj", column));
        names.push_back(NumberedField("kz", column));
    }
    names.insert(names.end(), {"rec2", "rec_label", "rec2_label"});
    return names;
}

// The insert of one saved row: xh, then the text columns.
std::string SavedRowInsert(const std::vector<std::string>& textColumns)
{
    std::string columns = "xh";
    std::string markers = "?";
    for (const std::string& name : textColumns) {
        columns += "," + name;
        markers += ",?";
    }
    return "insert into nsr_cwbbmb (" + columns + ") values (" + markers + ")";
}

}  // namespace

std::string TDBBuffer::LoadTemplates(TMemDataList& list, const char* placeholder, bool preferSaved)
{
    if (!Ready())
        return DatabaseNotOpen;
    list.clear();
    list.push_back({placeholder, false});
    std::string shown;
    try {
        int codeField = CwbbData.FieldIndex("cwbb_dm");
        for (int row = 0; row < CwbbData.RecordCount(); ++row) {
            std::string code = ValueToString(CwbbData.ValueAt(row, codeField));
            bool saved = false;
            if (preferSaved) {
                shown = WithCode(sql::SavedTemplate, code).Shown;
                OpenQuery(sql::SavedTemplate, code);
                saved = Query.Data().RecordCount() > 0;
            }
            if (!saved) {
                shown = WithCode(sql::DefaultTemplate, code).Shown;
                OpenQuery(sql::DefaultTemplate, code);
            }
            // The entry joins the list only once its select has succeeded.
            TMemDataRecord& entry = list.emplace_back();
            entry.Name = code;
            entry.IsNsr = saved;
            CopyQuery(*entry.Data);
        }
    } catch (const std::exception& e) {
        return "执行[" + shown + "]错误。\r\n" + e.what();
    }
    return "ok";
}

std::string TDBBuffer::LoadMbList()
{
    return LoadTemplates(MbList, "MbList", false);
}

std::string TDBBuffer::LoadNsrMbList()
{
    return LoadTemplates(NsrMbList, "NsrMbList", true);
}

int TDBBuffer::IndexOfMb(const std::string& cwbb_dm) const
{
    return LastIndexOf(MbList, cwbb_dm);
}

int TDBBuffer::IndexOfNsrMb(const std::string& cwbb_dm) const
{
    return LastIndexOf(NsrMbList, cwbb_dm);
}

TMemData& TDBBuffer::GetNsrMb(const std::string& cwbb_dm)
{
    if (NsrMbList.empty())
        NsrMbList.push_back({"NsrMbList", false});
    return *NsrMbList[IndexOfNsrMb(cwbb_dm)].Data;
}

std::string TDBBuffer::SaveNsrMb(const std::string& cwbb_dm)
{
    int index = IndexOfNsrMb(cwbb_dm);
    if (index == 0 || NsrMbList[index].Data->RecordCount() == 0)
        return "ok";
    try {
        OpenQuery(sql::SavedTemplate, cwbb_dm);
    } catch (const std::exception& e) {
        return std::string("保存财务报表模板错误.\r\n") + e.what();
    }

    TMemData& table = *NsrMbList[index].Data;
    try {
        connect_->StartTransaction();
        connect_->Execute("delete from nsr_cwbbmb where cwbb_dm = ? and flh = 1", {cwbb_dm});

        const std::vector<std::string> textColumns = SavedTextColumns();
        const std::string insert = SavedRowInsert(textColumns);

        TSuspendViews suspended(table);
        auto asText = [&](int row, int field) {
            const TValue& value = field < 0 ? TValue{} : table.ValueAt(row, field);
            return std::holds_alternative<std::monostate>(value) ? value : TValue{ValueToString(value)};
        };
        const int xhField = table.FieldIndex("xh");
        std::vector<int> textFields;
        for (const std::string& name : textColumns)
            textFields.push_back(table.FieldIndex(name));
        for (int row = 0; row < table.RecordCount(); ++row) {
            std::vector<TValue> values{xhField < 0 ? 0 : ValueToInteger(table.ValueAt(row, xhField))};
            for (int field : textFields)
                values.push_back(asText(row, field));
            connect_->Execute(insert, values);
        }
        connect_->Commit();
    } catch (const std::exception& e) {
        connect_->Rollback();
        return std::string("保存财务报表模板错误。\r\n") + e.what();
    }

    int display = IndexOfMbBt(cwbb_dm);
    if (display >= 1)
        MbBtList[display].IsNsr = true;
    return "ok";
}

std::string TDBBuffer::CheckNsrMb(const std::string& cwbb_dm)
{
    int index = IndexOfNsrMb(cwbb_dm);
    if (index == 0)
        return "ok";
    const TMemData& table = *NsrMbList[index].Data;
    int xhField = table.FieldIndex("xh");
    // The right half of a balance sheet, from its label column on, reads rec2.
    const int search = IndexOfSerachStr(cwbb_dm);
    const std::string rightLabel = search > 0 ? SerachStrList[search].FieldB : std::string();
    const int rightFrom = table.FieldIndex("rec2") >= 0 ? FieldColumn(rightLabel) : 0;
    int missing = 0;
    for (int row = 0; row < table.RecordCount(); ++row) {
        std::int64_t xh = xhField < 0 ? 0 : ValueToInteger(table.ValueAt(row, xhField));
        if (xh != 0) {
            // A data row needs the workbook row of each half that has value cells.
            missing += HalfWithoutRow(table, row, false, rightFrom) || HalfWithoutRow(table, row, true, rightFrom);
            continue;
        }
        // The column row: a cell that asks for input needs its column letters.
        for (int column = 1; column <= TemplateColumns; ++column) {
            int sj = table.FieldIndex(NumberedField("sj", column));
            int kz = table.FieldIndex(NumberedField("kz", column));
            if (sj >= 0 && kz >= 0 && CellCodeOf(ValueToString(table.ValueAt(row, kz))) == TCellCode::Required &&
                IsBlank(table.ValueAt(row, sj)))
                ++missing;
        }
    }
    return missing > 0 ? "Check" : "ok";
}
