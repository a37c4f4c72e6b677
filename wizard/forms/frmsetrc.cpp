// The grid is a TFrozenTableView over TMbGridModel, which adapts the
// working template in place; the view's current row and the table's
// current row follow each other. The frozen columns run through the left
// half's item names; both parts of the grid share one cell delegate. Each
// showing lists the chosen statements again; the grid keeps its statement
// when that is still chosen and otherwise shows the first chosen one, so it
// never edits a statement that will not be converted.
#include "wizard/forms/frmsetrc.h"

#include "db/dbbuffer.h"
#include "widgets/msgbox.h"
#include "widgets/picturebutton.h"
#include "widgets/pictures.h"
#include "widgets/zelpanel.h"
#include "wizard/filing.h"
#include "wizard/forms/lookupcombo.h"
#include "wizard/forms/mbgridmodel.h"
#include "wizard/items.h"
#include "wizard/mapping.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QTimer>
#include <QValidator>

namespace {

// The header is never lower than two lines of captions.
constexpr int MinimumHeaderHeight = 48;

// The narrowest width at which caption wraps onto no more than two lines.
int TwoLineWidth(const QFontMetrics& metrics, const QString& caption)
{
    // The width of the caption on a single line.
    const int oneLine = metrics.horizontalAdvance(caption);
    // The height of two lines, measured on two glyphs separated by a newline; a wrapped caption
    // must stay within it.
    const int twoLines = metrics.boundingRect(QRect(0, 0, 10000, 10000), 0, QStringLiteral("高\n高")).height();
    // Starts at half the one-line width, rounded up, and widens one pixel at a time until the
    // wrapped caption fits on two lines or the width reaches one line. For example, a 120 px
    // caption starts at 60; if it first fits two lines at 70, the result is 70. An empty caption
    // gives 0.
    int width = (oneLine + 1) / 2;
    while (width < oneLine &&
           metrics.boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, caption).height() > twoLines)
        ++width;
    return width;
}

// Every character must pass the key rule of the cell; the column row's
// letters are upper-cased as they are typed.
class TCellValidator : public QValidator {
public:
    TCellValidator(bool rec, int row, QObject* parent) : QValidator(parent), rec_(rec), row_(row) {}

    // Uppercasing changes input in place, which QValidator allows. One refused character makes the
    // whole text Invalid, so the keystroke is rejected. Empty text is Acceptable.
    State validate(QString& input, int&) const override
    {
        if (!rec_ && row_ == 0)
            input = QString::fromStdString(UpperLetters(input.toStdString()));
        // toUcs4 lets a character outside the Basic Multilingual Plane be checked as one key.
        for (char32_t key : input.toUcs4())
            if (!(rec_ ? AcceptRecKey(key) : AcceptSjKey(row_, key)))
                return Invalid;
        return Acceptable;
    }

private:
    bool rec_;
    int row_;
};

}  // namespace

// Only rec columns and row 0 get a validator; other cells take any text. The validator is parented
// to the line edit, so it goes away with the editor.
QWidget* TMbCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const
{
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        const bool rec = TMbGridModel::IsRecColumn(index.column());
        if (rec || index.row() == 0)
            line->setValidator(new TCellValidator(rec, index.row(), line));
    }
    // Remembers the last editor opened, for PostEdit.
    editor_ = editor;
    return editor;
}

// Commits and closes the open editor, so pending typing reaches the model before the table is
// switched, checked or left. Clearing editor_ first makes a second call do nothing.
void TMbCellDelegate::PostEdit()
{
    if (!editor_)
        return;
    QWidget* editor = editor_;
    editor_ = nullptr;
    emit commitData(editor);
    emit closeEditor(editor, QAbstractItemDelegate::NoHint);
}

TFrmSetRC::TFrmSetRC(TDBBuffer& buffer, const TFiling& filing, QWidget* parent)
    : TStepFrm(parent), buffer_(buffer), filing_(filing)
{
    setObjectName(QStringLiteral("FrmSetRC"));
    setWindowTitle(QStringLiteral("设置行列对应"));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* BbZelPanel = new TZelPanel(this);
    BbZelPanel->setObjectName(QStringLiteral("BbZelPanel"));
    BbZelPanel->setFixedHeight(41);
    BbZelPanel->SetColor(Qt::white);
    auto* top = new QHBoxLayout(BbZelPanel);
    top->setContentsMargins(12, 8, 12, 0);
    top->addWidget(new QLabel(QStringLiteral("财务报表："), BbZelPanel));
    CwbbList = new TLookupComboBox(BbZelPanel);
    CwbbList->setObjectName(QStringLiteral("CwbbList"));
    CwbbList->setFixedWidth(211);
    CwbbList->SetColumnWidths(90, 200);
    top->addWidget(CwbbList);
    top->addSpacing(16);
    UnmatchedLabel = new QLabel(BbZelPanel);
    UnmatchedLabel->setObjectName(QStringLiteral("UnmatchedLabel"));
    UnmatchedLabel->setStyleSheet(QStringLiteral("color: #c00000;"));
    top->addWidget(UnmatchedLabel);
    top->addStretch();
    outer->addWidget(BbZelPanel);
    outer->addSpacing(11);

    auto* MbZelPanel = new TZelPanel(this);
    MbZelPanel->setObjectName(QStringLiteral("MbZelPanel"));
    auto* gridLayout = new QHBoxLayout(MbZelPanel);
    gridLayout->setContentsMargins(12, 0, 12, 0);
    MbGrid = new TFrozenTableView(MbZelPanel);
    MbGrid->setObjectName(QStringLiteral("MbGrid"));
    MbGrid->setFont(AppFont(13));
    MbGrid->setSortingEnabled(false);
    MbGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    MbGrid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    MbGrid->verticalHeader()->setDefaultSectionSize(24);
    MbGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    MbGrid->verticalHeader()->setFixedWidth(14);
    // Starts at two caption lines; FitHeader only ever raises it.
    MbGrid->horizontalHeader()->setFixedHeight(MinimumHeaderHeight);
    MbGrid->horizontalHeader()->setSectionsMovable(false);
    MbGrid->horizontalHeader()->setDefaultAlignment(Qt::Alignment::fromInt(Qt::AlignCenter | Qt::TextWordWrap));
    // Wrapped, not shortened with "…".
    MbGrid->horizontalHeader()->setTextElideMode(Qt::ElideNone);
    MbGrid->horizontalHeader()->setHighlightSections(false);
    QPalette gridPalette = MbGrid->palette();
    // QPalette::Base is the view's default cell background, so the empty area and cells without a
    // background of their own show the read-only colour.
    gridPalette.setColor(QPalette::Base, TMbGridModel::ReadOnlyColor());
    MbGrid->setPalette(gridPalette);
    Model = new TMbGridModel(this);
    MbGrid->setModel(Model);
    // One delegate, parented to the grid, is handed to the view, which uses it for both the frozen
    // and the scrolling part.
    Delegate = new TMbCellDelegate(MbGrid);
    MbGrid->SetCellDelegate(Delegate);
    MbGrid->setColumnWidth(TMbGridModel::RecColumn, 51);
    MbGrid->setColumnWidth(TMbGridModel::RightRecColumn, 51);
    // Every column from 1 on stays hidden until SetupColumns or PlaceRightRecColumn shows the
    // statement's own.
    for (int column = 1; column < TMbGridModel::ColumnCount; ++column)
        MbGrid->setColumnHidden(column, true);
    gridLayout->addWidget(MbGrid);
    outer->addWidget(MbZelPanel, 1);
    outer->addSpacing(13);

    outer->addWidget(NewPrevNextPanel(PrevButton, NextButton));

    // A column the user widens or narrows may need another header height; once per turn of the event loop.
    connect(MbGrid->horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        // Coalesces a burst of resizes, such as SetupColumns setting up to thirty widths, into a
        // single FitHeader.
        if (headerFitPending_)
            return;
        headerFitPending_ = true;
        QTimer::singleShot(0, this, [this] {
            headerFitPending_ = false;
            FitHeader();
        });
    });
    connect(PrevButton, &QAbstractButton::clicked, this, &TFrmSetRC::PrevButtonClick);
    connect(NextButton, &QAbstractButton::clicked, this, &TFrmSetRC::NextButtonClick);
    connect(CwbbList, &TLookupComboBox::keyChanged, this, [this](const QString& key) {
        // An empty key leaves the grid on its current statement.
        if (!key.isEmpty())
            SelectCwbb(key.toStdString());
    });
    // The unmatched count follows every edit and every reset of the model.
    connect(Model, &QAbstractItemModel::dataChanged, this, &TFrmSetRC::UpdateUnmatched);
    connect(Model, &QAbstractItemModel::modelReset, this, &TFrmSetRC::UpdateUnmatched);
    connect(MbGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // Grid to table: moves the record only when it differs, so this and
                // currentRowMoved do not keep triggering each other.
                TMemData* table = Model->Table();
                if (table && current.isValid() && table->RecNo() != current.row())
                    table->SetRecNo(current.row());
            });
    connect(Model, &TMbGridModel::currentRowMoved, this, [this](int row) {
        // Table to grid: keeps the current column, falling back to column 0 when there is none.
        if (row >= 0 && row < Model->rowCount() && MbGrid->currentIndex().row() != row) {
            const int column = MbGrid->currentIndex().isValid() ? MbGrid->currentIndex().column() : 0;
            MbGrid->setCurrentIndex(Model->index(row, column));
        }
    });

    // The first chosen statement is shown at creation.
    FillCwbbList();
}

void TFrmSetRC::FillCwbbList()
{
    std::vector<std::pair<std::string, std::string>> rows;
    TMemData& chosen = buffer_.SelCwbbData;
    const int codeField = chosen.FieldIndex("cwbb_dm");
    const int nameField = chosen.FieldIndex("cwbb");
    for (int row = 0; codeField >= 0 && nameField >= 0 && row < chosen.RecordCount(); ++row)
        rows.emplace_back(ValueToString(chosen.ValueAt(row, codeField)), ValueToString(chosen.ValueAt(row, nameField)));
    CwbbList->SetRows(rows);
    // Blocked so that setting the key does not emit keyChanged; SelectCwbb is called explicitly
    // only when the statement changes.
    QSignalBlocker blocker(CwbbList);
    // A statement still among the chosen ones is kept without reloading. With no chosen
    // statements, nothing is selected.
    if (!shown_.empty() && CwbbList->SetKeyValue(shown_))
        return;
    if (rows.empty())
        return;
    CwbbList->SetKeyValue(rows.front().first);
    SelectCwbb(rows.front().first);
}

void TFrmSetRC::showEvent(QShowEvent* event)
{
    // The workbooks may have been chosen anew or changed on disk meanwhile.
    previewFile_.clear();
    // previewFile_ was cleared just before, so ShowFigures below reads the workbook again.
    TStepFrm::showEvent(event);
    FillCwbbList();
    if (!shown_.empty())
        ShowFigures(shown_);
}

void TFrmSetRC::SelectCwbb(const std::string& code)
{
    // Writes an open edit into the old table before the model switches.
    Delegate->PostEdit();
    shown_ = code;
    TMemData& table = buffer_.GetNsrMb(code);
    const TStatementShape shape = ShapeOf(buffer_, code);
    Model->SetTable(&table);
    Model->SetLabelColumns(shape.LabelA, shape.LabelB);
    SetupColumns(code);
    PlaceRightRecColumn(shape.LabelB);
    // Item n sits at model column 2n-1, so this freezes through the left half's last label column.
    // For example, LabelA 2 freezes through column 3. Without a label column, only the rec column
    // is frozen.
    MbGrid->FreezeThrough(shape.LabelA > 0 ? 2 * shape.LabelA - 1 : TMbGridModel::RecColumn);
    FitHeader();
    ShowFigures(code);
    UpdateUnmatched();
    // The current cell follows the table's record, with a negative RecNo shown as row 0.
    if (Model->rowCount() > 0)
        MbGrid->setCurrentIndex(Model->index(std::max(table.RecNo(), 0), TMbGridModel::RecColumn));
}

void TFrmSetRC::SetupColumns(const std::string& code)
{
    const int a = buffer_.IndexOfMbBt(code);
    // -1 means there is no header definition for the code, and the columns stay as they were.
    if (a == -1)
        return;
    const QFontMetrics metrics(font());
    const TStatementShape shape = ShapeOf(buffer_, code);
    // Thirty header entries per statement; entry n drives model column 2n-1, from 1 up to 59.
    for (int n = 1; n <= 30; ++n) {
        const TBt& bt = buffer_.MbBtList[a].Bt[n - 1];
        const int column = 2 * n - 1;
        if (!bt.Visible) {
            MbGrid->setColumnHidden(column, true);
            continue;
        }
        const QString caption = QString::fromStdString(bt.Caption);
        // "L" is left, "C" is centred, and any other value is right-aligned.
        const Qt::Alignment alignment = bt.Alignment == "L"   ? Qt::AlignLeft
                                        : bt.Alignment == "C" ? Qt::AlignHCenter
                                                              : Qt::AlignRight;
        Model->SetColumnLook(n, caption, alignment);
        // Amount columns show the figures they will write: room for a large one.
        const int longest = std::max(metrics.horizontalAdvance(QString::fromStdString(bt.LongestText)),
                                     shape.Values[n - 1] ? metrics.horizontalAdvance(QStringLiteral("-123456789.00")) : 0);
        // A long caption takes two lines rather than widening its column.
        MbGrid->setColumnWidth(column, ColumnWidth(TwoLineWidth(metrics, caption), longest));
        MbGrid->setColumnHidden(column, false);
    }
}

// Shows the right rec column only when the statement has a right half and its table has a rec2
// field. It is then moved to sit just left of the right half's first label column.
void TFrmSetRC::PlaceRightRecColumn(int labelB)
{
    const bool halves = labelB > 0 && Model->Table() && Model->Table()->FieldIndex("rec2") >= 0;
    MbGrid->setColumnHidden(TMbGridModel::RightRecColumn, !halves);
    if (!halves)
        return;
    QHeaderView* header = MbGrid->horizontalHeader();
    const int from = header->visualIndex(TMbGridModel::RightRecColumn);
    const int to = header->visualIndex(2 * labelB - 1);
    // After removal, a section moved rightwards lands one index earlier, hence to-1. For example,
    // from 2 to 11 calls moveSection(2, 10), which puts the label at 11. From 20 to 11 calls
    // moveSection(20, 11), which pushes the label to 12.
    if (from != to - 1)
        header->moveSection(from, from < to ? to - 1 : to);
}

void TFrmSetRC::FitHeader()
{
    QHeaderView* header = MbGrid->horizontalHeader();
    const QFontMetrics metrics(header->font());
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    int height = MinimumHeaderHeight;
    for (int column = 0; column < Model->columnCount(); ++column) {
        if (MbGrid->isColumnHidden(column))
            continue;
        const QString caption = Model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        // At least 1 pixel, so a very narrow column never gives an empty or negative rectangle to
        // wrap into.
        const int room = std::max(MbGrid->columnWidth(column) - 2 * margin, 1);
        const QRect text = metrics.boundingRect(QRect(0, 0, room, 10000), Qt::AlignCenter | Qt::TextWordWrap, caption);
        height = std::max(height, text.height() + 2 * margin);
    }
    // The header takes the tallest visible caption wrapped to its column width plus margins, never
    // below MinimumHeaderHeight.
    header->setFixedHeight(height);
}

void TFrmSetRC::ShowFigures(const std::string& code)
{
    const TXLSWorksheet* sheet = nullptr;
    if (const TSelCWBB* chosen = filing_.Choice(code)) {
        const TSelCWBB& choice = *chosen;
        try {
            // The workbook is read only when its file differs from the last one read. Clearing
            // previewFile_ first means a read that throws is retried next time, rather than a
            // half-read book being reused.
            if (previewFile_ != choice.FileName) {
                previewFile_.clear();
                PreviewBook.SetFilename(choice.FileName);
                PreviewBook.Read();
                previewFile_ = choice.FileName;
            }
            // An unknown sheet gives null, and the grid then shows no figures.
            sheet = PreviewBook.SheetByName(choice.SheetName);
        } catch (const std::exception&) {
            // A workbook that cannot be read shows no figures; the conversion names the failure.
        }
    }
    if (!sheet) {
        Model->SetPreview({});
        return;
    }
    TMemData& table = buffer_.GetNsrMb(code);
    // Keyed by xh and half, so the same xh in both halves keeps its own decimals; emplace keeps
    // the first entry of a duplicate.
    std::map<std::pair<std::int64_t, bool>, int> decimals;
    for (const TStatementItem& item : StatementItems(buffer_, code))
        decimals.emplace(std::pair{item.xh, item.Right}, item.Decimals);
    // Called for every amount cell the grid paints: the xh column is found once.
    Model->SetPreview([&table, xhField = table.FieldIndex("xh"), shape = ShapeOf(buffer_, code), sheet,
                       decimals = std::move(decimals), date1904 = PreviewBook.Date1904()](int row, int n) {
        const auto line = decimals.find({ValueToInteger(table.ValueAt(row, xhField)), shape.RightHalf(n)});
        // An item missing from the map uses DefaultDecimals.
        return PreviewAmount(table, row, n, shape, *sheet, line == decimals.end() ? TDBBuffer::DefaultDecimals : line->second,
                             date1904);
    });
}

void TFrmSetRC::UpdateUnmatched()
{
    // With no statement shown, the label is emptied.
    if (shown_.empty()) {
        UnmatchedLabel->clear();
        return;
    }
    UnmatchedLabel->setText(QString::fromStdString(UnmatchedSummary(CwbbList->currentText().toStdString(),
                                                                     StatementItems(buffer_, shown_))));
}

void TFrmSetRC::NextButtonClick()
{
    NextButton->setEnabled(false);
    // The open edit is committed before the mappings are checked.
    Delegate->PostEdit();
    const std::string curCwbbDm = CwbbList->KeyValue();
    TMemData* table = Model->Table();
    // The statement and record are noted now, so they can be put back after the check and the
    // save.
    const int gridRecNo = table ? table->RecNo() : -1;

    std::string result = CheckAll(buffer_);
    bool proceed = result == "ok";
    // "Check" reports incomplete mappings; a 1 continues anyway. Any other text besides "ok" is an
    // error, and the step stays.
    if (result == "Check")
        proceed = AskQuestion(IncompleteMappingQuestionFor(UnmatchedLines(buffer_)), 1) == 1;
    else if (result != "ok")
        ShowError(result);
    if (proceed) {
        const std::string saved = SaveAll(buffer_, XLS, filing_);
        if (saved == "ok")
            emit nextStepRequested();
        else
            ShowError(saved);
    }

    // Whatever the check and the save moved, the statement and the row come back.
    {
        QSignalBlocker blocker(CwbbList);
        // Blocked so that restoring the key does not call SelectCwbb and reload the grid.
        CwbbList->SetKeyValue(curCwbbDm);
    }
    // The row is put back only when the model still shows the same table. First() comes before
    // SetRecNo.
    if (table && table == Model->Table() && table->RecordCount() > 0) {
        table->First();
        if (gridRecNo >= 0)
            table->SetRecNo(gridRecNo);
    }
    NextButton->setEnabled(true);
}

void TFrmSetRC::PrevButtonClick()
{
    PrevButton->setEnabled(false);
    // Commits the open edit before the step is left.
    Delegate->PostEdit();
    emit prevStepRequested();
    PrevButton->setEnabled(true);
}
