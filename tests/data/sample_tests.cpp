// The sample workbooks, read by the workbook reader, against the shipped
// default templates: the automatic row matching finds every item name, every
// amount cell of the template holds a number in the row it finds, and the
// figures keep every rule of their statement.
#include "db/dbbuffer.h"
#include "shipped_db.h"
#include "util/columns.h"
#include "util/delimited.h"
#include "wizard/rules.h"
#include "wizard/sheetindex.h"
#include "xls/XLSBook.h"
#include "xls/XLSSheetView.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>

namespace fs = std::filesystem;

namespace {

using shipped::Field;
using shipped::Row;
using shipped::Text;

std::string WithoutBlanks(std::string text)
{
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    return text;
}

const char* const kSampleFiles[] = {"small_enterprise.xls", "general_enterprise.xls", "small_enterprise.xlsx",
                                    "general_enterprise.xlsx"};

// One statement's default template and header row from the shipped data.
struct TStatementData {
    std::string Code;
    std::string Sheet;      // the statement's name, also its sample sheet's
    std::vector<Row> Rows;  // the default template, xh 0 first
    Row Header;
};

class SampleWorkbooks : public shipped::TDatabaseSuite {
protected:
    static std::vector<TStatementData> StatementsOfType(const std::string& type)
    {
        std::vector<TStatementData> statements;
        for (const Row& statement : Select("select * from dm_cwbb where cwbblx_dm = '" + type + "' order by cwbb_dm")) {
            TStatementData& data = statements.emplace_back();
            data.Code = Text(statement, "cwbb_dm");
            data.Sheet = Text(statement, "cwbb");
            data.Rows = Select("select * from dm_cwbbmb where cwbb_dm = '" + data.Code + "' and flh = 1 order by xh");
            const std::vector<Row> header = Select("select * from dm_cwbbmb_bt where cwbb_dm = '" + data.Code + "'");
            EXPECT_EQ(header.size(), 1u) << data.Code;
            if (!header.empty())
                data.Header = header[0];
        }
        return statements;
    }

    static std::vector<TRule> Rules(const std::string& code)
    {
        std::vector<TRule> rules;
        for (const Row& row : Select("select hc, gs, sm from dm_cwbb_gs where cwbb_dm = '" + code + "' order by rowid"))
            rules.push_back({Text(row, "hc"), Text(row, "gs"), Text(row, "sm")});
        return rules;
    }
};

int SheetIndex(const TSheetView& view, const std::string& name)
{
    for (int i = 0; i < view.SheetCount(); ++i)
        if (view.SheetName(i) == name)
            return i;
    return -1;
}

// The sheet row (1-based) of each template row, found as the row matching
// does; -1 where none is found, 0 for the column row.
std::vector<int> MatchRows(const TSheetView& view, int sheet, const TStatementData& statement)
{
    std::vector<std::string> labelFields;
    for (const std::string& item : SplitDelimited(Text(statement.Header, "serachstr")))
        labelFields.push_back(Field("sj", std::stoi(item)));

    // Occurrence numbers count equal names in template order, per label column.
    std::vector<std::map<std::string, int>> seen(labelFields.size());
    std::vector<int> sheetRows{0};
    for (std::size_t i = 1; i < statement.Rows.size(); ++i) {
        const Row& row = statement.Rows[i];
        std::set<int> found;
        for (std::size_t side = 0; side < labelFields.size(); ++side) {
            const std::string label = WithoutBlanks(Text(row, labelFields[side]));
            if (label.empty())
                continue;
            const int occurrence = ++seen[side][label];
            const int sheetRow = FindSheetRow(view, label, occurrence, sheet);
            EXPECT_NE(sheetRow, -1) << label << " #" << occurrence;
            found.insert(sheetRow);
        }
        EXPECT_EQ(found.size(), 1u) << "row " << Text(row, "xh") << ": its names lie in different sheet rows";
        sheetRows.push_back(found.size() == 1 ? *found.begin() : -1);
    }
    return sheetRows;
}

// Checks the amount cells of every row the matching finds.
void CheckStatement(TXLSBook& book, const TStatementData& statement)
{
    const TXLSSheetView view(book.SheetList());
    const int sheet = SheetIndex(view, statement.Sheet);
    ASSERT_GE(sheet, 0) << "no sheet " << statement.Sheet;
    ASSERT_FALSE(statement.Rows.empty());
    const std::vector<int> sheetRows = MatchRows(view, sheet, statement);
    for (std::size_t i = 1; i < statement.Rows.size(); ++i) {
        const Row& row = statement.Rows[i];
        if (sheetRows[i] < 1)
            continue;
        for (int n = 1; n <= 30; ++n) {
            if (Text(row, Field("kz", n)) != "2")
                continue;
            const int column = ColLetterToNum(Text(statement.Rows[0], Field("sj", n)));
            const TCellValue value = book.Sheets(sheet).GetCellValue(column - 1, sheetRows[i] - 1);
            EXPECT_TRUE(std::holds_alternative<double>(value))
                << "row " << Text(row, "xh") << " column " << n << ": " << CellValueText(value);
        }
    }
}

// The statement's figures by line number, read from the rows the matching
// finds: an amount belongs to the nearest line-number column on its left
// (one per side of a balance sheet), in the order of the template columns.
TLineAmounts ReadFigures(TXLSBook& book, const TStatementData& statement)
{
    const TXLSSheetView view(book.SheetList());
    const int sheet = SheetIndex(view, statement.Sheet);
    EXPECT_GE(sheet, 0) << "no sheet " << statement.Sheet;
    if (sheet < 0 || statement.Rows.empty())
        return {};
    std::vector<int> lineColumns;
    for (int n = 1; n <= 30; ++n)
        if (ParseBaseBt(Text(statement.Header, Field("bt", n))).Text == "行次")
            lineColumns.push_back(n);
    const std::vector<int> sheetRows = MatchRows(view, sheet, statement);
    TLineAmounts figures;
    for (std::size_t i = 1; i < statement.Rows.size(); ++i) {
        const Row& row = statement.Rows[i];
        for (int n = 1; n <= 30; ++n) {
            if (Text(row, Field("kz", n)) != "2" || sheetRows[i] < 1)
                continue;
            int lineColumn = 0;
            for (int column : lineColumns)
                if (column < n)
                    lineColumn = column;
            const int column = ColLetterToNum(Text(statement.Rows[0], Field("sj", n)));
            const TCellValue value = book.Sheets(sheet).GetCellValue(column - 1, sheetRows[i] - 1);
            figures[Text(row, Field("sj", lineColumn))].push_back(
                std::holds_alternative<double>(value) ? std::optional(std::get<double>(value)) : std::nullopt);
        }
    }
    return figures;
}

void ReadSample(const char* file, TXLSBook& book)
{
    book.SetFilename(std::string(VENNARA_SOURCE_DIR) + "/samples/" + file);
    ASSERT_NO_THROW(book.Read());
}

TEST_F(SampleWorkbooks, MatchingFindsEveryItemAndEveryAmountIsANumber)
{
    for (const char* file : kSampleFiles) {
        SCOPED_TRACE(file);
        TXLSBook book;
        ReadSample(file, book);
        const bool small = std::string(file).rfind("small", 0) == 0;
        const std::vector<TStatementData> statements = StatementsOfType(small ? "1" : "2");
        EXPECT_EQ(statements.size(), small ? 3u : 4u);
        EXPECT_EQ(book.SheetCount(), static_cast<int>(statements.size()));
        for (const TStatementData& statement : statements) {
            SCOPED_TRACE(statement.Code);
            CheckStatement(book, statement);
        }
    }
}

// The samples keep every rule of their statements in every amount column;
// and any figure a rule covers, changed, breaks a rule that names its line,
// in its column only.
TEST_F(SampleWorkbooks, FiguresKeepEveryRuleAndAChangedFigureBreaksOne)
{
    for (const char* file : kSampleFiles) {
        SCOPED_TRACE(file);
        TXLSBook book;
        ReadSample(file, book);
        const bool small = std::string(file).rfind("small", 0) == 0;
        for (const TStatementData& statement : StatementsOfType(small ? "1" : "2")) {
            SCOPED_TRACE(statement.Code);
            const std::vector<TRule> rules = Rules(statement.Code);
            ASSERT_FALSE(rules.empty());
            const TLineAmounts figures = ReadFigures(book, statement);
            for (const TRuleBreak& b : CheckRules(rules, figures))
                ADD_FAILURE() << b.Line << " " << b.Name << " column " << b.Column << ": " << b.Actual
                              << ", parts " << b.Expected;

            // The lines each rule names.
            std::vector<std::set<std::string>> named;
            for (const TRule& rule : rules) {
                std::set<std::string>& lines = named.emplace_back(std::set<std::string>{rule.Line});
                for (const TRuleTerm& term : ParseRuleExpression(rule.Expression).Terms)
                    lines.insert(std::to_string(term.Line));
            }
            std::set<std::string> covered;
            for (const auto& lines : named)
                covered.insert(lines.begin(), lines.end());
            for (const std::string& line : covered) {
                ASSERT_EQ(figures.count(line), 1u) << "line " << line;
                for (std::size_t column = 0; column < figures.at(line).size(); ++column) {
                    TLineAmounts changed = figures;
                    ASSERT_TRUE(changed[line][column].has_value()) << line << "/" << column;
                    *changed[line][column] += 100;
                    const std::vector<TRuleBreak> breaks = CheckRules(rules, changed);
                    EXPECT_FALSE(breaks.empty()) << "line " << line << " column " << column;
                    for (const TRuleBreak& b : breaks) {
                        EXPECT_EQ(b.Column, static_cast<int>(column)) << "line " << line;
                        const auto rule = std::find_if(rules.begin(), rules.end(), [&](const TRule& r) {
                            return r.Line == b.Line && r.Name == b.Name;
                        });
                        ASSERT_NE(rule, rules.end());
                        EXPECT_EQ(named[rule - rules.begin()].count(line), 1u) << b.Name << " for line " << line;
                    }
                }
            }
        }
    }
}

// The balance sheets balance in both files, read from the totals' stored
// formula results.
TEST_F(SampleWorkbooks, BalanceSheetTotalsAgree)
{
    for (const char* file : kSampleFiles) {
        SCOPED_TRACE(file);
        TXLSBook book;
        book.SetFilename(std::string(VENNARA_SOURCE_DIR) + "/samples/" + file);
        ASSERT_NO_THROW(book.Read());
        TXLSWorksheet* sheet = book.SheetByName("资产负债表");
        ASSERT_NE(sheet, nullptr);
        const TXLSSheetView view(book.SheetList());
        const int assets = FindSheetRow(view, "资产总计", 1, sheet->Index());
        const int total = FindSheetRow(view, "负债和所有者权益（或股东权益）总计", 1, sheet->Index());
        ASSERT_GT(assets, 0);
        ASSERT_EQ(assets, total);
        for (int column : {2, 3}) {   // C, D against G, H
            const TCellValue left = sheet->GetCellValue(column, assets - 1);
            const TCellValue right = sheet->GetCellValue(column + 4, assets - 1);
            ASSERT_TRUE(std::holds_alternative<double>(left));
            ASSERT_TRUE(std::holds_alternative<double>(right));
            EXPECT_GT(std::get<double>(left), 0);
            EXPECT_NEAR(std::get<double>(left), std::get<double>(right), 0.005);
        }
    }
}

}  // namespace
