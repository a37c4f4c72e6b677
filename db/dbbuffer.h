// The in-memory side of the database: reference data, the taxpayer record,
// the mapping templates, the display data of the editor and the search data
// of the automatic row matching.
//
// One buffer per process. Every operation answers "ok" or the message to
// show; accessors answer values and never fail. The lists of statement
// tables hold a placeholder at index 0 so that a lookup that finds nothing
// (index 0) reads as an empty table.
#pragma once

#include "db/dbconnect.h"
#include "db/memtable.h"
#include "db/rule.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// One named table of a list.
struct TMemDataRecord {
    std::string Name;  // statement code, or the list's name for the placeholder
    bool IsNsr = false;  // the table holds the taxpayer's saved template
    std::unique_ptr<TMemData> Data = std::make_unique<TMemData>();
};
using TMemDataList = std::vector<TMemDataRecord>;

// Display data of one template column.
struct TBt {
    bool Visible = false;
    std::string Caption;
    std::string LongestText;  // longest sjNN text of the working template, in GBK bytes
    std::string Alignment;    // "L", "C", anything else right
};

// Display data of one statement; template column NN is Bt[NN - 1].
struct TMBBt {
    std::string cwbb_dm;
    bool IsNsr = false;
    std::array<TBt, 30> Bt;
};
using TMbBtList = std::vector<TMBBt>;

// Search data of one template row.
struct TSerachStr {
    int xh = 0;
    std::string TextA;  // label in column A, blanks removed
    int CountA = 0;     // occurrence number of TextA among the statement's rows
    std::string TextB;
    int CountB = 0;
    int Row = 0;        // workbook row found (1-based), -1 when not found
};

// Search data of one statement.
struct TSerachStrRec {
    std::string cwbb_dm;
    std::string FieldA;  // "sjNN" of label column A, empty when none
    std::string FieldB;
    bool Matched = false;
    std::vector<TSerachStr> Items;
    // Other names of the statement's item names and column captions, from
    // the reference data: the name as the template or header holds it,
    // blanks removed, to the names it also goes by in workbooks.
    std::unordered_map<std::string, std::vector<std::string>> Aliases;
};
using TSerachStrList = std::vector<TSerachStrRec>;

constexpr int TemplateColumns = 30;

// What a template cell is, by the code beside it (kzNN): "2" a value cell,
// whose amount the conversion reads from the workbook; "4" required input
// (in the column row, a column letter); "5" and "9" fixed; "0", empty or any
// other code a free cell.
enum class TCellCode { Free, Value, Required, Fixed };
TCellCode CellCodeOf(std::string_view kz);

// A template column's field: ("sj", 1) gives "sj01", ("kz", 30) gives "kz30".
std::string NumberedField(const char* prefix, int column);
// The inverse for an sj field: "sj05" gives 5; 0 for an empty or other name.
int FieldColumn(const std::string& field);

// Whether a data row of a template has value cells in one half:
// the left half is every template column before rightFrom, the right half
// the columns from rightFrom on (rightFrom 0: a one-sided statement, all left).
bool HalfHasAmounts(const TMemData& table, int row, bool right, int rightFrom);
// Whether that half has amount cells but no workbook row (rec, or rec2 for
// the right half): the item is not found in the workbook.
bool HalfWithoutRow(const TMemData& table, int row, bool right, int rightFrom);

class TDBBuffer {
public:
    explicit TDBBuffer(TDBConnect* connect);

    TDBQuery Query;
    TMemData NsrxxData;
    TMemData CwbblxData;
    TMemData CwbbData;
    TMemData SelCwbbData;
    TMemDataList MbList;
    TMemDataList BtList;
    TMemDataList NsrMbList;
    TMbBtList MbBtList;
    TSerachStrList SerachStrList;

    // Reference data and the taxpayer record.
    std::string LoadCwbblx();
    std::string LoadNsrxx();
    std::string LoadCwbb();
    std::string LoadCwbbAll();
    // SelCwbbData: the statements of those codes (in that order) that CwbbData lists.
    std::string LoadSelCwbb(const std::vector<std::string>& chosen);
    std::string SaveNsrxx(const std::string& nsrsbh, const std::string& nsrmc, const std::string& cwbblx,
                          const std::string& cwbblx_dm);
    std::string GetNsrsbh() const;
    std::string GetNsrmc() const;
    std::string GetCwbblxDm() const;
    std::string GetCwbblx() const;
    std::string GetCwbblxXml(const std::string& cwbblx_dm);
    std::string GetCwbbXml(const std::string& cwbb_dm);

    // Mapping templates.
    std::string LoadMbList();
    std::string LoadNsrMbList();
    int IndexOfMb(const std::string& cwbb_dm) const;
    int IndexOfNsrMb(const std::string& cwbb_dm) const;
    TMemData& GetNsrMb(const std::string& cwbb_dm);
    std::string SaveNsrMb(const std::string& cwbb_dm);
    std::string CheckNsrMb(const std::string& cwbb_dm);

    // Display data.
    std::string LoadBtList();
    std::string CalcMbBtList();
    int IndexOfMbBt(const std::string& cwbb_dm) const;

    // Search data of the automatic row matching.
    std::string CalcSerachStrList();
    // Fills each statement's Aliases from the reference data.
    std::string LoadAliases();
    int IndexOfSerachStr(const std::string& cwbb_dm) const;
    int CountSerachText(const std::string& cwbb_dm, const std::string& text, const std::string& side) const;

    // Rules among the lines of each statement of CwbbData and the lines'
    // precision, from the reference data; the conversion checks a
    // statement's figures against the rules and rounds them to the precision.
    std::string LoadRules();
    // The statement's rules in table order; none for a statement not loaded.
    std::vector<TRule> RulesOf(const std::string& cwbb_dm) const;
    // Amounts are 元 with two decimals unless the reference data says otherwise.
    static constexpr int DefaultDecimals = 2;
    // The decimals the amounts of the statement's line (行次) are written with.
    int DecimalsOf(const std::string& cwbb_dm, const std::string& line) const;

    TDBConnect* Connect() const { return connect_; }

private:
    bool Ready() const { return connect_ && connect_->Connected(); }
    // Runs a select into target (emptied first); answers "ok" or "执行[...]错误。".
    std::string LoadQuery(TMemData& target, const std::string& sql, const std::string& code = {});
    // Runs a select on Query; answers the text as shown in messages. Throws.
    std::string OpenQuery(const std::string& sql, const std::string& code = {});
    // Empties target and copies Query's rows into it, views suspended.
    void CopyQuery(TMemData& target);
    std::string FirstRowText(const char* field, const char* fallback) const;
    std::string LoadTemplates(TMemDataList& list, const char* placeholder, bool preferSaved);

    TDBConnect* connect_;
    std::map<std::string, std::vector<TRule>> rules_;  // by cwbb_dm
    std::map<std::string, std::map<std::string, int>> decimals_;  // by cwbb_dm, then line
};

// The text without any blank (code 32).
std::string RemoveBlanks(const std::string& text);
