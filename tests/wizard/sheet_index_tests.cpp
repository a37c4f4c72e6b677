// The sheet index answers exactly what the plain column-by-column search
// answers, on random sheets full of repeated labels, through both the
// generic sheet view and the workbook reader's own.
#include "db/dbbuffer.h"
#include "util/utf.h"
#include "wizard/matching.h"
#include "wizard/sheetindex.h"
#include "xls/XLSSheetView.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace {

// Labels as templates hold them and as sheets write them (blanks, "?").
const char* const Vocabulary[] = {"货币资金", "货 币 资金", "货币?资金", "短期借款", "1",        "12.5",
                                  "True",     "合计",      "其中：",    "",         "A",        "1234.5",
                                  "\u3000货币资金", "1.短期借款", "其中:合计"};

struct TRandomSheet {
    std::vector<std::unique_ptr<TXLSWorksheet>> Sheets;
    TXLSSharedStrings Strings;

    explicit TRandomSheet(unsigned seed)
    {
        std::mt19937 random(seed);
        auto& sheet = *Sheets.emplace_back(std::make_unique<TXLSWorksheet>(u"S", 0, Strings));
        const int cells = 400;
        for (int i = 0; i < cells; ++i) {
            const int col = static_cast<int>(random() % 6);
            const int row = static_cast<int>(random() % 80);
            switch (random() % 5) {
            case 0: sheet.Cells().StoreNumber(col, row, random() % 2 ? 1.0 : 12.5); break;
            case 1: sheet.Cells().StoreBoolean(col, row, 1); break;
            case 2: sheet.Cells().StoreBlank(col, row, 0); break;
            default:
                sheet.Cells().StoreText(col, row, Utf8ToUtf16(Vocabulary[random() % std::size(Vocabulary)]));
            }
        }
    }
};

}  // namespace

TEST(SheetIndex, AnswersAsThePlainSearchDoes)
{
    for (unsigned seed = 1; seed <= 40; ++seed) {
        TRandomSheet book(seed);
        TXLSSheetView view(book.Sheets);
        const std::vector<std::string> labels(std::begin(Vocabulary), std::end(Vocabulary));
        const TSheetIndex index(view, 0, labels, {});

        // The generic view's visit (every position through CellText) gives the same index.
        struct TGeneric : TSheetView {
            const TXLSSheetView& Inner;
            explicit TGeneric(const TXLSSheetView& inner) : Inner(inner) {}
            int SheetCount() const override { return Inner.SheetCount(); }
            std::string SheetName(int s) const override { return Inner.SheetName(s); }
            int ColCount(int s) const override { return Inner.ColCount(s); }
            int RowCount(int s) const override { return Inner.RowCount(s); }
            std::string CellText(int s, int c, int r) const override { return Inner.CellText(s, c, r); }
        } generic(view);
        const TSheetIndex genericIndex(generic, 0, labels, {});

        for (const std::string& label : labels)
            for (int occurrence = 0; occurrence <= 12; ++occurrence) {
                const int expected = FindSheetRow(view, label, occurrence, 0);
                EXPECT_EQ(index.Find(label, occurrence).Row, expected) << seed << " " << label << " #" << occurrence;
                EXPECT_EQ(genericIndex.Find(label, occurrence).Row, expected) << seed << " " << label;
            }
        EXPECT_EQ(index.Find("不在表中", 1).Row, -1);
    }
}

TEST(SheetIndex, LabelsThatAreNoNumberTextSkipNumberCells)
{
    TRandomSheet book(7);
    TXLSSheetView view(book.Sheets);
    const TSheetIndex index(view, 0, {"货币资金"}, {});
    EXPECT_EQ(index.Find("12.5", 1).Row, -1);  // not asked for, not indexed
    EXPECT_EQ(index.Find("货 币资金", 1).Row, FindSheetRow(view, "货币资金", 1, 0));
    const TSheetIndex outside(view, 3, {"货币资金"}, {});
    EXPECT_EQ(outside.Find("货币资金", 1).Row, -1);
}

// Whatever the tolerant passes find, a row that the exact search finds stays.
TEST(SheetIndex, TolerantPassesNeverChangeAnExactRow)
{
    const char* const template_[] = {"货币资金", "货币资金", "短期借款", "合计", "其中：合计", "1", "1.短期借款", "其中："};
    for (unsigned seed = 1; seed <= 40; ++seed) {
        TRandomSheet book(seed);
        TXLSSheetView view(book.Sheets);
        TSerachStrRec search;
        std::map<std::string, int> counts;
        for (const char* label : template_)
            search.Items.push_back({0, RemoveBlanks(label), ++counts[RemoveBlanks(label)], "", 0, -1});
        TStatementShape shape;
        shape.LabelA = 1;
        const TStatementMatch match = MatchStatement(search, shape, view, 0);
        for (std::size_t i = 0; i < search.Items.size(); ++i) {
            const int exact = FindSheetRow(view, search.Items[i].TextA, search.Items[i].CountA, 0);
            if (exact != -1) {
                EXPECT_EQ(match.Rows[i].A.Row, exact) << seed << " " << search.Items[i].TextA;
            }
            EXPECT_EQ(search.Items[i].Row, match.Rows[i].A.Row);
        }
    }
}

namespace {

// A workbook of one or more sheets given as rows of cell texts.
class TableSheets : public TSheetView {
public:
    std::vector<std::pair<std::string, std::vector<std::vector<std::string>>>> sheets;

    int SheetCount() const override { return static_cast<int>(sheets.size()); }
    std::string SheetName(int sheet) const override { return sheets[sheet].first; }
    int ColCount(int sheet) const override
    {
        std::size_t columns = 0;
        for (const auto& row : sheets[sheet].second)
            columns = std::max(columns, row.size());
        return static_cast<int>(columns);
    }
    int RowCount(int sheet) const override { return static_cast<int>(sheets[sheet].second.size()); }
    std::string CellText(int sheet, int col, int row) const override
    {
        const auto& cells = sheets[sheet].second[row];
        return col < static_cast<int>(cells.size()) ? cells[col] : std::string();
    }
};

}  // namespace

TEST(FindSheetRow, ColumnMajorOccurrencesWithoutBlanksAndQuestionMarks)
{
    TableSheets book;
    book.sheets.push_back({"Other", {{"货币资金"}}});
    book.sheets.push_back({"资产负债表",
                           {
                               {"资产", "", "负债"},
                               {"货 币?资金", "1", "货币资金"},
                               {"", "", ""},
                               {"货币资金", "2", "短期 借款"},
                           }});
    struct Case { const char* text; int occurrence; int row; };
    const Case cases[] = {
        {"货币资金", 1, 2},   // first column, top down
        {"货币资金", 2, 4},
        {"货币资金", 3, 2},   // then the next columns
        {"货币资金", 4, -1},
        {"短期借款", 1, 4},
        {" 短期 借款 ", 1, 4},
        {"", 1, -1},
        {"   ", 1, -1},
        {"资产负债", 1, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindSheetRow(book, c.text, c.occurrence, 1), c.row) << c.text << " #" << c.occurrence;
    EXPECT_EQ(FindSheetRow(book, "货币资金", 1, 0), 1);
    EXPECT_EQ(FindSheetRow(book, "货币资金", 1, 2), -1);
    EXPECT_EQ(FindSheetRow(book, "货币资金", 1, -1), -1);
}
