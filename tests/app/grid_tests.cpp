// The mapping grid of the third step: its row and item columns stay in view
// when it scrolls sideways and work as one grid with the rest (selection,
// editing, scrolling up and down), and long column captions wrap with the
// header tall enough for them.
#include "apptest.h"

#include "wizard/forms/frmsetrc.h"
#include "wizard/forms/mbgridmodel.h"
#include "wizard/selectstep.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyle>
#include <QTest>

class GridTest : public AppTest {
protected:
    // The editor over the named sheets of a sample, for a taxpayer of type.
    void Open(const std::string& type, const char* sample,
              const std::vector<std::pair<std::string, std::string>>& sheets)
    {
        OpenWithTaxpayer(type);
        TSelectStep select;
        select.BuildRows(DBBuffer().CwbbData);
        for (const auto& [code, sheet] : sheets) {
            const int row = select.IndexOfRow(code);
            ASSERT_GT(row, 0) << code;
            ASSERT_EQ(select.ChooseFile(row, Sample(sample)), "ok");
            select.PickSheet(row, sheet);
        }
        ASSERT_EQ(select.Confirm(DBBuffer(), Filing()).Kind, TStepOutcome::Done);
        editor = std::make_unique<TFrmSetRC>(DBBuffer(), Filing());
        editor->resize(900, 500);
        editor->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
        grid = editor->MbGrid;
        frozen = grid->FrozenView();
        model = editor->Model;
    }

    void TearDown() override
    {
        editor.reset();
        AppTest::TearDown();
    }

    std::unique_ptr<TFrmSetRC> editor;
    TFrozenTableView* grid = nullptr;
    QTableView* frozen = nullptr;
    TMbGridModel* model = nullptr;
};

TEST_F(GridTest, RowAndItemColumnsStayInViewWhenScrolledSideways)
{
    ASSERT_NO_FATAL_FAILURE(Open("1", "small_enterprise.xls", {{"101", "资产负债表"}}));
    // The row column and the left half's item names are frozen, nothing else.
    std::vector<int> shown;
    for (int column = 0; column < model->columnCount(); ++column)
        if (!frozen->isColumnHidden(column))
            shown.push_back(column);
    EXPECT_EQ(shown, (std::vector<int>{TMbGridModel::RecColumn, 1}));
    EXPECT_EQ(grid->FrozenWidth(), grid->columnWidth(0) + grid->columnWidth(1));
    EXPECT_EQ(frozen->horizontalHeader()->height(), grid->horizontalHeader()->height());

    QScrollBar* sideways = grid->horizontalScrollBar();
    ASSERT_GT(sideways->maximum(), 0) << "the balance sheet is wider than the grid";
    for (int value : {0, sideways->maximum() / 2, sideways->maximum()}) {
        SCOPED_TRACE(value);
        sideways->setValue(value);
        QApplication::processEvents();
        const QRect cells = grid->viewport()->geometry();
        EXPECT_EQ(frozen->geometry(), QRect(cells.left(), grid->horizontalHeader()->y(), grid->FrozenWidth(),
                                            cells.height() + grid->horizontalHeader()->height()));
        EXPECT_EQ(frozen->columnViewportPosition(0), 0);
        EXPECT_EQ(frozen->columnViewportPosition(1), grid->columnWidth(0));
        // What the user sees at the viewport's left is the frozen part, not the scrolled cells under it.
        QWidget* seen = grid->childAt(cells.topLeft() + QPoint(5, 5));
        EXPECT_TRUE(seen == frozen || frozen->isAncestorOf(seen));
    }

    // A cell brought into view from the left stops at the frozen columns' edge.
    const QModelIndex amount = model->index(5, 2 * 3 - 1);  // 期末余额
    grid->scrollTo(amount);
    EXPECT_EQ(grid->visualRect(amount).left(), grid->FrozenWidth());
    // A frozen cell scrolls its row into view, never the grid sideways; both parts scroll together.
    const int last = model->rowCount() - 1;
    const int before = sideways->value();
    grid->scrollTo(model->index(last, 1));
    EXPECT_EQ(sideways->value(), before);
    EXPECT_GT(grid->verticalScrollBar()->value(), 0);
    EXPECT_EQ(frozen->rowViewportPosition(last), grid->rowViewportPosition(last));
    grid->verticalScrollBar()->setValue(0);
    EXPECT_EQ(frozen->verticalScrollBar()->value(), 0);

    // One selection: a click on a frozen cell moves the grid's and the table's current row.
    const QModelIndex item = model->index(4, 1);
    QTest::mouseClick(frozen->viewport(), Qt::LeftButton, {}, frozen->visualRect(item).center());
    EXPECT_EQ(grid->currentIndex(), item);
    EXPECT_EQ(DBBuffer().GetNsrMb("101").RecNo(), 4);

    // Typing on a frozen cell edits it where the user sees it, with the cell's key rule.
    grid->setCurrentIndex(model->index(4, TMbGridModel::RecColumn));
    QTest::keyClick(grid, Qt::Key_9);
    auto* line = qobject_cast<QLineEdit*>(editor->Delegate->OpenEditor());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->parentWidget(), frozen->viewport());
    EXPECT_TRUE(line->isVisible());
    QTest::keyClicks(line, QStringLiteral("x1"));
    QTest::keyClick(line, Qt::Key_Return);  // the delegate commits on the next turn of the event loop
    EXPECT_TRUE(QTest::qWaitFor([&] { return model->StoredText(4, TMbGridModel::RecColumn) == "91"; }, 2000))
        << model->StoredText(4, TMbGridModel::RecColumn);
}

TEST_F(GridTest, LongCaptionsWrapAndTheHeaderFitsThem)
{
    ASSERT_NO_FATAL_FAILURE(Open("2", "general_enterprise.xls", {{"204", "所有者权益变动表"}}));
    ASSERT_EQ(editor->ShownCwbbDm(), "204");
    const QHeaderView* header = grid->horizontalHeader();
    EXPECT_EQ(header->textElideMode(), Qt::ElideNone);
    const QFontMetrics metrics(header->font());
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    // Each caption, wrapped to its column, must fit the header whole; answers how many wrap.
    auto checkCaptions = [&] {
        int wrapped = 0;
        for (int column = 0; column < model->columnCount(); ++column) {
            if (grid->isColumnHidden(column))
                continue;
            const QString caption = model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
            const auto alignment =
                model->headerData(column, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>();
            EXPECT_TRUE(alignment & Qt::TextWordWrap) << caption.toStdString();
            const int room = grid->columnWidth(column) - 2 * margin;
            const QRect text = metrics.boundingRect(QRect(0, 0, room, 10000), alignment, caption);
            EXPECT_LE(text.width(), room) << caption.toStdString();
            EXPECT_LE(text.height(), header->height() - 2 * margin) << caption.toStdString();
            if (metrics.horizontalAdvance(caption) > room)
                ++wrapped;
        }
        return wrapped;
    };
    // 本年其他权益工具优先股 and its like take two lines rather than a wide column.
    EXPECT_GT(checkCaptions(), 0);
    EXPECT_EQ(frozen->horizontalHeader()->height(), header->height());

    // A column the user narrows gets a taller header, on top as well.
    const int column = 2 * 4 - 1;  // 本年其他权益工具优先股
    grid->setColumnWidth(column, grid->columnWidth(column) / 2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return header->height() > 48; }, 2000));
    checkCaptions();
    EXPECT_EQ(frozen->horizontalHeader()->height(), header->height());
}
