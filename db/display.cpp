// Display data of the mapping editor: the header rows of each statement and,
// computed once per load, each template column's caption, alignment,
// visibility and longest text.
#include "dbbuffer.h"

#include "db/sqltexts.h"
#include "util/codepage.h"
#include "util/delimited.h"

std::string TDBBuffer::LoadBtList()
{
    if (!Ready())
        return DatabaseNotOpen;
    BtList.clear();
    BtList.push_back({"BtList", false});
    std::string shown;
    try {
        int codeField = CwbbData.FieldIndex("cwbb_dm");
        for (int row = 0; row < CwbbData.RecordCount(); ++row) {
            std::string code = ValueToString(CwbbData.ValueAt(row, codeField));
            shown = WithCode(sql::Header, code).Shown;
            OpenQuery(sql::Header, code);
            TMemDataRecord& entry = BtList.emplace_back();
            entry.Name = code;
            CopyQuery(*entry.Data);
        }
    } catch (const std::exception& e) {
        return "执行[" + shown + "]错误。\r\n" + e.what();
    }
    return "ok";
}

namespace {

// Captions, alignments and visibility from the first header row.
void ApplyHeader(TMBBt& display, const TMemData& header)
{
    for (int column = 1; column <= TemplateColumns; ++column) {
        TBt& bt = display.Bt[column - 1];
        int field = header.FieldIndex(NumberedField("bt", column));
        bt.Caption = field < 0 ? std::string() : ValueToString(header.ValueAt(0, field));
        if (!bt.Caption.empty()) {
            TBaseBt parsed = ParseBaseBt(bt.Caption);
            bt.Visible = true;
            bt.Caption = parsed.Text;
            bt.Alignment = parsed.Align;
        } else {
            bt.Visible = false;
            bt.Alignment = "L";
        }
    }
}

// The longest sjNN text of the working template per column, in GBK bytes;
// the first of equal length stays.
void ApplyLongestTexts(TMBBt& display, const TMemData& working)
{
    for (int column = 1; column <= TemplateColumns; ++column) {
        TBt& bt = display.Bt[column - 1];
        int field = working.FieldIndex(NumberedField("sj", column));
        if (field < 0)
            throw std::runtime_error("Field '" + NumberedField("sj", column) + "' not found");
        std::size_t longest = GbkByteLength(bt.LongestText);
        for (int row = 0; row < working.RecordCount(); ++row) {
            std::string text = ValueToString(working.ValueAt(row, field));
            std::size_t length = GbkByteLength(text);
            if (length > longest) {
                bt.LongestText = std::move(text);
                longest = length;
            }
        }
    }
}

}  // namespace

std::string TDBBuffer::CalcMbBtList()
{
    MbBtList.clear();
    try {
        for (const TMemDataRecord& entry : BtList) {
            TMBBt& display = MbBtList.emplace_back();
            display.cwbb_dm = entry.Name;
            if (entry.Data->Active() && entry.Data->RecordCount() > 0)
                ApplyHeader(display, *entry.Data);
        }
        for (const TMemDataRecord& entry : NsrMbList) {
            int index = IndexOfMbBt(entry.Name);
            if (index < 0)
                continue;
            MbBtList[index].IsNsr = entry.IsNsr;
            ApplyLongestTexts(MbBtList[index], *entry.Data);
        }
    } catch (const std::exception& e) {
        return std::string("[计算财务报表显示数据]错误。\r\n") + e.what();
    }
    return "ok";
}

int TDBBuffer::IndexOfMbBt(const std::string& cwbb_dm) const
{
    for (std::size_t i = 0; i < MbBtList.size(); ++i)
        if (MbBtList[i].cwbb_dm == cwbb_dm)
            return static_cast<int>(i);
    return -1;
}
