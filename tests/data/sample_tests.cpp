// The sample workbooks, read by the workbook reader, against the shipped
// default templates: the automatic row matching finds every item name, and
// every amount cell of the template holds a number in the row it finds.
#include "db/dbbuffer.h"
#include "shipped_db.h"
#include "util/columns.h"
#include "util/delimited.h"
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

class SampleWorkbooks : public shipped::TDatabaseSuite {};

// Matches one statement's default template against its sheet as the row
// matching does and checks the amount cells of every row found.
void CheckStatement(TXLSBook& book, const Row& statement, const std::vector<Row>& rows, const Row& header)
{
    const TXLSSheetView view(book.SheetList());
    int sheet = -1;
    for (int i = 0; i < view.SheetCount() && sheet < 0; ++i)
        if (view.SheetName(i) == Text(statement, "cwbb"))
            sheet = i;
    ASSERT_GE(sheet, 0) << "no sheet " << Text(statement, "cwbb");
    ASSERT_FALSE(rows.empty());

    std::vector<std::string> labelFields;
    for (const std::string& item : SplitDelimited(Text(header, "serachstr")))
        labelFields.push_back(Field("sj", std::stoi(item)));

    // Occurrence numbers count equal names in template order, per label column.
    std::vector<std::map<std::string, int>> seen(labelFields.size());
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const Row& row = rows[i];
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
        ASSERT_EQ(found.size(), 1u) << "row " << Text(row, "xh") << ": its names lie in different sheet rows";
        const int sheetRow = *found.begin();
        if (sheetRow < 1)
            continue;
        for (int n = 1; n <= 30; ++n) {
            if (Text(row, Field("kz", n)) != "2")
                continue;
            const int column = ColLetterToNum(Text(rows[0], Field("sj", n)));
            const TCellValue value = book.Sheets(sheet).GetCellValue(column - 1, sheetRow - 1);
            EXPECT_TRUE(std::holds_alternative<double>(value))
                << "row " << Text(row, "xh") << " column " << n << ": " << CellValueText(value);
        }
    }
}

TEST_F(SampleWorkbooks, MatchingFindsEveryItemAndEveryAmountIsANumber)
{
    const std::pair<const char*, const char*> files[] = {
        {"small_enterprise.xls", "1"},
        {"general_enterprise.xls", "2"},
        {"small_enterprise.xlsx", "1"},
        {"general_enterprise.xlsx", "2"},
    };
    for (auto [file, type] : files) {
        SCOPED_TRACE(file);
        TXLSBook book;
        book.SetFilename(std::string(VENNARA_SOURCE_DIR) + "/samples/" + file);
        ASSERT_NO_THROW(book.Read());
        const std::vector<Row> statements =
            Select(std::string("select * from dm_cwbb where cwbblx_dm = '") + type + "' order by cwbb_dm");
        EXPECT_EQ(statements.size(), std::string(type) == "1" ? 3u : 4u);
        EXPECT_EQ(book.SheetCount(), static_cast<int>(statements.size()));
        for (const Row& statement : statements) {
            const std::string code = Text(statement, "cwbb_dm");
            SCOPED_TRACE(code);
            const std::vector<Row> header = Select("select * from dm_cwbbmb_bt where cwbb_dm = '" + code + "'");
            ASSERT_EQ(header.size(), 1u);
            CheckStatement(book, statement,
                           Select("select * from dm_cwbbmb where cwbb_dm = '" + code + "' and flh = 1 order by xh"),
                           header[0]);
        }
    }
}

// The balance sheets balance in both files, read from the totals' stored
// formula results.
TEST_F(SampleWorkbooks, BalanceSheetTotalsAgree)
{
    const char* const files[] = {"small_enterprise.xls", "general_enterprise.xls", "small_enterprise.xlsx",
                                 "general_enterprise.xlsx"};
    for (const char* file : files) {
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
