// Each row's controls carry the row's statement code; the handlers find the
// row through TSelectStep::IndexOfRow, so a stale control can never reach
// another row. Refilling a sheet list does not count as the user's choice
// (its signals are blocked); the controls always show the step's row, whose
// sheet TSelectStep keeps or proposes, so the box shows what the row will
// convert. The workbooks and sheets of the last conversion are chosen again
// when the window opens, and the file dialog starts in the last folder.
#include "wizard/forms/frmselcwbb.h"

#include "db/dbbuffer.h"
#include "db/remembered.h"
#include "util/paths.h"
#include "widgets/msgbox.h"
#include "widgets/picturebutton.h"
#include "widgets/pictures.h"
#include "widgets/zelpanel.h"
#include "wizard/forms/buttonedit.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QToolButton>

// Qt's filter syntax: ";;" separates the entries, and each entry lists its patterns in
// parentheses.
const char* const WorkbookFileFilter = "Excel文件(*.xls *.xlsx);;XLS文件(*.xls)";

namespace {

// Name of the dynamic property that carries a row's statement code on its file edit and its sheet
// combo, so a handler finds its row from the control that fired.
const char* const CodeProperty = "cwbb_dm";

// An object without the property gives an invalid QVariant and so an empty code.
std::string CodeOf(QObject* control)
{
    return control->property(CodeProperty).toString().toStdString();
}

}  // namespace

TFrmSelCWBB::TFrmSelCWBB(TDBBuffer& buffer, TFiling& filing, QWidget* parent)
    : TStepFrm(parent), buffer_(buffer), filing_(filing)
{
    setObjectName(QStringLiteral("FrmSelCWBB"));
    setWindowTitle(QStringLiteral("选择财务报表"));
    // The default chooser starts the open dialog in the remembered workbook folder. Without a
    // connection the folder is empty, and Qt picks its own starting directory.
    chooser_ = [this](QWidget* owner, const QString& filter) {
        TDBConnect* connect = buffer_.Connect();
        const QString folder =
            connect ? QString::fromStdString(RememberedSetting(*connect, WorkbookFolderSetting)) : QString();
        return QFileDialog::getOpenFileName(owner, QString(), folder, filter);
    };

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* BbZelPanel = new TZelPanel(this);
    BbZelPanel->setObjectName(QStringLiteral("BbZelPanel"));
    BbZelPanel->SetColor(Qt::white);
    auto* bbLayout = new QVBoxLayout(BbZelPanel);
    bbLayout->setContentsMargins(0, 12, 0, 0);
    bbLayout->setSpacing(0);

    // The rows sit in a scroll area so that a long statement list scrolls. Because the widget is
    // resizable, rowsHost takes the viewport's width, which lets the Expanding file boxes widen
    // with the window.
    auto* scroll = new QScrollArea(BbZelPanel);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* rowsHost = new QWidget(scroll);
    rowsHost->setAutoFillBackground(false);
    rows_ = new QVBoxLayout(rowsHost);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(0);
    scroll->setWidget(rowsHost);
    // A transparent viewport lets the white panel show behind the rows.
    scroll->viewport()->setAutoFillBackground(false);
    bbLayout->addWidget(scroll, 1);

    auto* MsgZelPanel = new TZelPanel(BbZelPanel);
    MsgZelPanel->setObjectName(QStringLiteral("MsgZelPanel"));
    MsgZelPanel->setFixedHeight(29);
    MsgZelPanel->SetColor(Qt::white);
    auto* msgLayout = new QHBoxLayout(MsgZelPanel);
    msgLayout->setContentsMargins(0, 0, 0, 0);
    msgLayout->addWidget(NewMsgLabel(MsgZelPanel, 3000));
    bbLayout->addWidget(MsgZelPanel);
    outer->addWidget(BbZelPanel, 1);

    outer->addWidget(NewPrevNextPanel(PrevButton, NextButton));
    connect(PrevButton, &QAbstractButton::clicked, this, &TFrmSelCWBB::PrevButtonClick);
    connect(NextButton, &QAbstractButton::clicked, this, &TFrmSelCWBB::NextButtonClick);

    // BuildRows must run first: it sizes Controls, which RestoreRows writes into.
    BuildRows();
    RestoreRows();
}

void TFrmSelCWBB::RestoreRows()
{
    TDBConnect* connect = buffer_.Connect();
    if (!connect)
        return;
    // The predicate tells Restore whether a remembered path is still an existing regular file. The
    // error_code overload turns a missing or unreadable path into false instead of an exception.
    const std::vector<std::string> notes = Step.Restore(RememberedWorkbooks(*connect), [](const std::string& path) {
        std::error_code ignored;
        return std::filesystem::is_regular_file(Utf8Path(path), ignored);
    });
    // Starts at 1, because row 0 is the placeholder without controls. notes is indexed by the same
    // row numbers.
    for (std::size_t row = 1; row < Step.Rows.size(); ++row) {
        ShowRow(static_cast<int>(row));
        const QString note = QString::fromStdString(notes[row]);
        // As a placeholder, the note shows only while the file box is empty. When there is no
        // note, the tooltip falls back to the Ctrl+D hint.
        Controls[row].FileEdit->Edit()->setPlaceholderText(note);
        Controls[row].FileEdit->Edit()->setToolTip(note.isEmpty() ? QStringLiteral("Ctrl+D 清除本行") : note);
    }
}

void TFrmSelCWBB::ShowRow(int row)
{
    TRowControls& controls = Controls[row];
    controls.FileEdit->setText(QString::fromStdString(Step.Rows[row].FileName));
    // Blocks currentIndexChanged until the function returns, so clearing and refilling the list
    // and setting its index never reach SheetChange as a pick.
    QSignalBlocker blocker(controls.SheetCombo);
    controls.SheetCombo->clear();
    for (const std::string& sheet : Step.Sheets[row])
        controls.SheetCombo->addItem(QString::fromStdString(sheet));
    // findText gives -1 when the row's sheet is not listed, so the first sheet is shown instead.
    // For example, with sheets {A, B}, the name "B" gives index 1, and an empty name gives -1,
    // which becomes 0.
    controls.SheetCombo->setCurrentIndex(
        std::max(0, controls.SheetCombo->findText(QString::fromStdString(Step.Rows[row].SheetName))));
}

void TFrmSelCWBB::BuildRows()
{
    Step.BuildRows(buffer_.CwbbData);
    // One TRowControls per step row, so both share row numbers. Entry 0 stays all null.
    Controls.assign(Step.Rows.size(), {});
    QWidget* previous = nullptr;
    for (std::size_t row = 1; row < Step.Rows.size(); ++row) {
        const TSelCWBB& statement = Step.Rows[row];
        const QString code = QString::fromStdString(statement.cwbb_dm);
        TRowControls& controls = Controls[row];

        // Created without a parent; rows_->addWidget reparents it into rowsHost.
        controls.Panel = new QWidget;
        controls.Panel->setFixedHeight(34);
        auto* layout = new QHBoxLayout(controls.Panel);
        layout->setContentsMargins(7, 3, 0, 4);
        layout->setSpacing(0);

        controls.NameEdit = new QLineEdit(QString::fromStdString(statement.cwbb), controls.Panel);
        // The name box is disabled so it cannot be edited. The style sheet keeps its text black
        // instead of the greyed disabled colour.
        controls.NameEdit->setEnabled(false);
        controls.NameEdit->setFixedSize(146, 27);
        controls.NameEdit->setStyleSheet(QStringLiteral("QLineEdit:disabled { color: black; }"));

        controls.FileEdit = new TButtonEdit(controls.Panel);
        // The file box takes the width the window gives beyond the other two.
        controls.FileEdit->setFixedHeight(27);
        controls.FileEdit->setMinimumWidth(474);
        controls.FileEdit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        controls.FileEdit->Button()->setText(QStringLiteral("浏览"));
        controls.FileEdit->Button()->setFixedSize(64, 27);
        controls.FileEdit->Edit()->setToolTip(QStringLiteral("Ctrl+D 清除本行"));
        // The property and the event filter go on the inner edit, so Ctrl+D typed there reaches
        // eventFilter with that edit as watched.
        controls.FileEdit->Edit()->setProperty(CodeProperty, code);
        controls.FileEdit->Edit()->installEventFilter(this);
        // Captures the statement code, not a row index; BrowseClick looks the row up again.
        connect(controls.FileEdit, &TButtonEdit::buttonClicked, this, [this, code] { BrowseClick(code.toStdString()); });

        controls.SheetCombo = new QComboBox(controls.Panel);
        controls.SheetCombo->setFixedSize(227, 27);
        controls.SheetCombo->setProperty(CodeProperty, code);
        // The code is read from the combo when the signal fires.
        connect(controls.SheetCombo, &QComboBox::currentIndexChanged, this,
                [this, combo = controls.SheetCombo] { SheetChange(CodeOf(combo)); });

        layout->addWidget(controls.NameEdit);
        layout->addWidget(controls.FileEdit);
        layout->addWidget(controls.SheetCombo);
        layout->addSpacing(7);
        rows_->addWidget(controls.Panel);

        // Chains the rows for Tab: the previous row's combo, then this row's file edit, its browse
        // button, and its combo.
        if (previous)
            setTabOrder(previous, controls.FileEdit->Edit());
        setTabOrder(controls.FileEdit->Edit(), controls.FileEdit->Button());
        setTabOrder(controls.FileEdit->Button(), controls.SheetCombo);
        previous = controls.SheetCombo;
    }
    // The trailing stretch keeps the rows at the top when they do not fill the area.
    rows_->addStretch();
}

void TFrmSelCWBB::BrowseClick(const std::string& code)
{
    // IndexOfRow gives 0 when no row carries the code.
    const int row = Step.IndexOfRow(code);
    if (row == 0)
        return;
    const QString path = chooser_(this, QString::fromUtf8(WorkbookFileFilter));
    if (path.isEmpty())
        return;
    // The folder is remembered before the choice is checked, so even a rejected file moves the
    // next dialog's starting folder.
    if (TDBConnect* connect = buffer_.Connect())
        RememberSetting(*connect, WorkbookFolderSetting, QFileInfo(path).absolutePath().toStdString());
    // "same" needs no redraw, "ok" means the row took the file, and any other text is an error to
    // show.
    const std::string chosen = Step.ChooseFile(row, path.toStdString());
    if (chosen == "same")
        return;
    if (chosen != "ok") {
        ShowError(chosen);
        return;
    }
    // Removes the note about a vanished remembered file.
    Controls[row].FileEdit->Edit()->setPlaceholderText(QString());
    ShowRow(row);
    // The question is asked only when some other row could take the same workbook, and only a 1
    // (是) shares it.
    if (!Step.RowsToShare(row).empty() && AskQuestion("其他报表也使用此文件吗？\r\n" + Step.Rows[row].FileName +
                                                          "\r\n点击“是”，其他报表都使用此文件，并选择与报表同名的工作表。"
                                                          "\r\n点击“否”，只用于" + Step.Rows[row].cwbb + "。") == 1) {
        // The rows to redraw are taken before ShareWorkbook runs, and each of them is shown again
        // afterwards.
        const std::vector<int> shared = Step.RowsToShare(row);
        Step.ShareWorkbook(row);
        for (int other : shared)
            ShowRow(other);
    }
}

void TFrmSelCWBB::SheetChange(const std::string& code)
{
    const int row = Step.IndexOfRow(code);
    // Records the sheet the combo now shows; row 0 means the code matched no row.
    if (row != 0)
        Step.PickSheet(row, Controls[row].SheetCombo->currentText().toStdString());
}

void TFrmSelCWBB::ClearRow(const std::string& code)
{
    const int row = Step.IndexOfRow(code);
    // An unknown code or an already empty file box leaves everything as it is.
    if (row == 0 || Controls[row].FileEdit->text().isEmpty())
        return;
    {
        // The inner scope releases the blocker right after the clear, so emptying the list is not
        // recorded as a sheet pick.
        QSignalBlocker blocker(Controls[row].SheetCombo);
        Controls[row].SheetCombo->clear();
    }
    Controls[row].FileEdit->setText(QString());
    Step.ClearRow(row);
}

bool TFrmSelCWBB::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Returning true consumes Ctrl+D so the edit does not also handle it. Only the file edits
        // have this filter installed by this class.
        if (key->key() == Qt::Key_D && (key->modifiers() & Qt::ControlModifier)) {
            ClearRow(CodeOf(watched));
            return true;
        }
    }
    return TStepFrm::eventFilter(watched, event);
}

void TFrmSelCWBB::NextButtonClick()
{
    // Disabled while Confirm and its dialogs run, so a second click cannot start another Confirm;
    // it is re-enabled on every outcome.
    NextButton->setEnabled(false);
    const TStepOutcome outcome = Step.Confirm(buffer_, filing_);
    switch (outcome.Kind) {
    case TStepOutcome::Done:
        // Notes name rows that Confirm moved; they are reported before moving on.
        if (!outcome.Notes.empty())
            ShowInfo(MovedRowsMessage(outcome.Notes));
        emit nextStepRequested();
        break;
    case TStepOutcome::Message:
        ShowMsg(QString::fromStdString(outcome.Text));
        break;
    case TStepOutcome::Error:
        ShowError(outcome.Text);
        break;
    }
    NextButton->setEnabled(true);
}

void TFrmSelCWBB::PrevButtonClick()
{
    PrevButton->setEnabled(false);
    emit prevStepRequested();
    PrevButton->setEnabled(true);
}
