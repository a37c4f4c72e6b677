// The wizard's windows one by one: the taxpayer window's checks and save,
// the period step, the workbook selection step, and the mapping editor's
// colours, permissions, key filter and leaving the step.
#include "apptest.h"

#include "util/dates.h"
#include "wizard/forms/buttonedit.h"
#include "wizard/forms/frmconvert.h"
#include "wizard/forms/frmnsrxx.h"
#include "wizard/forms/frmselcwbb.h"
#include "wizard/forms/frmselskssq.h"
#include "wizard/forms/frmsetrc.h"
#include "wizard/forms/lookupcombo.h"
#include "wizard/forms/mbgridmodel.h"
#include "wizard/mapping.h"
#include "wizard/period.h"
#include "wizard/selectstep.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

namespace {

const std::string StatementsXls = VENNARA_SOURCE_DIR "/tests/wizard/fixtures/statements.xls";

}  // namespace

class FormsTest : public AppTest {};

TEST_F(FormsTest, TaxpayerChecksInOrderThenSaves)
{
    ASSERT_EQ(data->Connect.OpenDatabase(db), "ok");
    ASSERT_EQ(DBBuffer().LoadCwbblx(), "ok");
    ASSERT_EQ(DBBuffer().LoadNsrxx(), "ok");
    TFrmNsrxx window(DBBuffer());
    EXPECT_EQ(window.size(), QSize(800, 367));
    EXPECT_EQ(window.NsrsbhEdit->placeholderText(), QStringLiteral("纳税人识别号"));
    EXPECT_EQ(window.CwbblxLCB->currentText(), QString());
    EXPECT_EQ(window.CwbblxLCB->placeholderText(), QStringLiteral("财务报表类型"));

    struct Case {
        const char* nsrsbh;
        const char* nsrmc;
        const char* type;  // key to choose, "" for none
        const char* message;
    } cases[] = {
        {"", "", "", "请输入纳税人识别号。"},
        {"纳税人识别号", "甲", "1", "请输入纳税人识别号。"},  // the hint is no input
        {"91350100M000100Y43", "", "1", "请输入纳税人名称。"},
        {"91350100M000100Y43", "纳税人名称", "1", "请输入纳税人名称。"},
        {"91350100M000100Y43", "甲", "", "请选择财务报表类型。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        window.NsrsbhEdit->setText(QString::fromUtf8(c.nsrsbh));
        window.NsrmcEdit->setText(QString::fromUtf8(c.nsrmc));
        window.CwbblxLCB->SetKeyValue(c.type);
        window.ConfirmButton->click();
        EXPECT_EQ(window.MsgEdit->text().toStdString(), c.message);
        EXPECT_TRUE(window.MsgTimer->isActive());
        EXPECT_EQ(window.MsgTimer->interval(), 2000);
        EXPECT_TRUE(window.ConfirmButton->isEnabled());
    }
    // The message goes when the two seconds end.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.MsgEdit->text().isEmpty(); }, 3000));

    // Delete clears the type.
    window.CwbblxLCB->SetKeyValue("2");
    window.CwbblxLCB->setFocus();
    QTest::keyClick(window.CwbblxLCB, Qt::Key_Delete);
    EXPECT_EQ(window.CwbblxLCB->KeyValue(), "");
    window.ConfirmButton->click();
    EXPECT_EQ(window.MsgEdit->text(), QStringLiteral("请选择财务报表类型。"));

    // Escape before any taxpayer is recorded asks before the program ends.
    answer = 2;
    QTest::keyClick(&window, Qt::Key_Escape);
    ASSERT_EQ(Texts(TMessageKind::Question).size(), 1u);
    EXPECT_EQ(messages.back().DefaultButton, 2);

    // A check character that does not fit is saved only when confirmed.
    window.CwbblxLCB->SetKeyValue("2");
    window.NsrsbhEdit->setText(QStringLiteral("91350100M000100Y44"));
    window.ConfirmButton->click();
    ASSERT_EQ(Texts(TMessageKind::Question).size(), 2u);
    EXPECT_EQ(Texts(TMessageKind::Question)[1].rfind("请核对纳税人识别号", 0), 0u);
    EXPECT_EQ(DBBuffer().GetNsrsbh(), "");
    answer = 1;

    // A complete input is saved trimmed and upper-cased, and closes the window with OK.
    window.NsrsbhEdit->setText(QStringLiteral(" 91350100m000100y43\u3000"));
    QTimer::singleShot(0, &window, [&] { window.ConfirmButton->click(); });
    EXPECT_EQ(window.ShowModal(), TModalResult::Ok);
    EXPECT_EQ(DBBuffer().GetNsrsbh(), "91350100M000100Y43");
    EXPECT_EQ(DBBuffer().GetNsrmc(), "甲");
    EXPECT_EQ(DBBuffer().GetCwbblxDm(), "2");

    // Opened again, the window shows the record.
    TFrmNsrxx again(DBBuffer());
    EXPECT_EQ(again.NsrsbhEdit->text(), QStringLiteral("91350100M000100Y43"));
    EXPECT_EQ(again.CwbblxLCB->KeyValue(), "2");
    QTimer::singleShot(0, &again, [&] { QTest::keyClick(&again, Qt::Key_Escape); });
    EXPECT_EQ(again.ShowModal(), TModalResult::Cancel);
    EXPECT_EQ(Texts(TMessageKind::Question).size(), 2u);  // a taxpayer is recorded: no question
}

TEST_F(FormsTest, PeriodStepProposesChecksAndSaves)
{
    TFrmSelSKSSQ step(Filing());
    int moved = 0;
    QObject::connect(&step, &TStepFrm::nextStepRequested, [&] { ++moved; });
    const auto today = Today();
    EXPECT_EQ(step.YuecxComboBox->count(), 12);
    EXPECT_EQ(step.NiancxMaskEdit->text().toStdString(), DefaultPeriod(TPeriodKind::Monthly, today).Year);
    EXPECT_EQ(step.YuecxComboBox->currentText().toStdString(), DefaultPeriod(TPeriodKind::Monthly, today).PeriodNo);

    step.JcxRadioButton->click();
    EXPECT_EQ(step.YuecxComboBox->count(), 4);
    EXPECT_EQ(step.PeriodUnitLabel->text(), QStringLiteral("季度"));
    EXPECT_EQ(step.YuecxComboBox->currentText().toStdString(), DefaultPeriod(TPeriodKind::Quarterly, today).PeriodNo);

    // The year box takes four digits at most.
    step.NiancxMaskEdit->clear();
    QTest::keyClicks(step.NiancxMaskEdit, "20a17x9");
    EXPECT_EQ(step.NiancxMaskEdit->text(), QStringLiteral("2017"));
    step.NextButton->click();
    EXPECT_EQ(step.Message(), QStringLiteral("请正确输入年。"));
    EXPECT_EQ(moved, 0);

    step.NiancxMaskEdit->setText("2024");
    step.YuecxComboBox->setCurrentText("1");
    step.NextButton->click();
    EXPECT_EQ(moved, 1);
    EXPECT_EQ(Filing().Period.Kind, "J");
    EXPECT_EQ(Filing().Period.StartDate, "2024-01-01");
    EXPECT_EQ(Filing().Period.EndDate, "2024-03-31");
}

TEST_F(FormsTest, SelectionStepBrowsesClearsAndConfirms)
{
    OpenWithTaxpayer();
    TFrmSelCWBB step(DBBuffer(), Filing());
    ASSERT_EQ(step.Controls.size(), 4u);  // placeholder and three statements
    std::vector<QString> filters;
    QString next = QString::fromStdString(StatementsXls);
    step.SetFileChooser([&](QWidget*, const QString& filter) {
        filters.push_back(filter);
        return next;
    });
    int moved = 0;
    QObject::connect(&step, &TStepFrm::nextStepRequested, [&] { ++moved; });
    answer = 2;  // 否 to the offer of the first workbook for every statement: each row on its own

    step.NextButton->click();
    EXPECT_EQ(step.Message(), QStringLiteral("请至少选择一个财务报表。"));

    // Browsing fills the file box and the sheet list, which starts with an empty item.
    step.Controls[1].FileEdit->Button()->click();
    ASSERT_EQ(filters.size(), 1u);
    EXPECT_EQ(filters[0], QStringLiteral("Excel文件(*.xls *.xlsx);;XLS文件(*.xls)"));
    QComboBox* sheets = step.Controls[1].SheetCombo;
    ASSERT_EQ(sheets->count(), 3);
    EXPECT_EQ(sheets->itemText(0), QString());
    EXPECT_EQ(sheets->itemText(1), QStringLiteral("资产负债表"));
    sheets->setCurrentIndex(1);
    EXPECT_EQ(step.Step.Rows[1].SheetName, "资产负债表");

    // The same file again changes nothing.
    step.Controls[1].FileEdit->Button()->click();
    EXPECT_EQ(sheets->currentIndex(), 1);

    // A file that is no workbook: one error box, the row keeps its workbook.
    next = QString::fromStdString(db);
    step.Controls[1].FileEdit->Button()->click();
    EXPECT_EQ(Texts(TMessageKind::Error), std::vector<std::string>{"\"" + db + "\"不是财务报表文件。"});
    EXPECT_EQ(step.Step.Rows[1].FileName, StatementsXls);

    // Cancelling the dialog changes nothing.
    next.clear();
    step.Controls[2].FileEdit->Button()->click();
    EXPECT_EQ(step.Step.Rows[2].FileName, "");

    // Ctrl+D clears its own row only, and only a filled one.
    next = QString::fromStdString(StatementsXls);
    step.Controls[2].FileEdit->Button()->click();
    step.Controls[2].SheetCombo->setCurrentIndex(2);
    QTest::keyClick(step.Controls[3].FileEdit->Edit(), Qt::Key_D, Qt::ControlModifier);
    QTest::keyClick(step.Controls[2].FileEdit->Edit(), Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(step.Step.Rows[2].FileName, "");
    EXPECT_EQ(step.Step.Rows[2].SheetName, "");
    EXPECT_EQ(step.Controls[2].SheetCombo->count(), 0);
    EXPECT_EQ(step.Controls[2].FileEdit->text(), QString());
    EXPECT_EQ(step.Step.Rows[1].SheetName, "资产负债表");

    step.NextButton->click();
    EXPECT_EQ(moved, 1);
    ASSERT_EQ(Filing().Statements.size(), 4u);
    EXPECT_EQ(Filing().Statements[1].SheetName, "资产负债表");
    EXPECT_EQ(DBBuffer().SelCwbbData.RecordCount(), 1);
}

class EditorTest : public AppTest {
protected:
    // The editor over the balance sheet and the income statement of the sample.
    void SetUp() override
    {
        AppTest::SetUp();
        OpenWithTaxpayer();
        ASSERT_NO_FATAL_FAILURE(ChooseSampleStatements());
        editor = std::make_unique<TFrmSetRC>(DBBuffer(), Filing());
        editor->resize(1000, 600);
        editor->show();
        model = editor->Model;
        QObject::connect(editor.get(), &TStepFrm::nextStepRequested, [this] { ++moved; });
    }
    void TearDown() override
    {
        editor.reset();
        AppTest::TearDown();
    }

    // The first data row and sj column whose cell code is code; false when none.
    bool FindCell(const std::string& code, int& row, int& column, int fromRow = 1)
    {
        for (row = fromRow; row < model->rowCount(); ++row)
            for (column = 1; column < 60; column += 2)
                if (!editor->MbGrid->isColumnHidden(column) && model->CellCode(row, column) == code)
                    return true;
        return false;
    }

    // Types keys into the cell's editor and commits them.
    void Type(int row, int column, const QString& keys)
    {
        const QModelIndex index = model->index(row, column);
        editor->MbGrid->setCurrentIndex(index);
        editor->MbGrid->edit(index);
        auto* line = qobject_cast<QLineEdit*>(editor->Delegate->OpenEditor());
        ASSERT_NE(line, nullptr);
        line->selectAll();
        QTest::keyClicks(line, keys);
        editor->Delegate->PostEdit();
    }

    std::unique_ptr<TFrmSetRC> editor;
    TMbGridModel* model = nullptr;
    int moved = 0;
};

TEST_F(EditorTest, LayoutColoursAndPermissions)
{
    EXPECT_EQ(editor->ShownCwbbDm(), "101");
    EXPECT_EQ(editor->CwbbList->count(), 2);
    EXPECT_EQ(editor->MbGrid->verticalHeader()->defaultSectionSize(), 24);
    EXPECT_GE(editor->MbGrid->horizontalHeader()->height(), 48);
    EXPECT_EQ(model->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("行对应"));
    EXPECT_EQ(editor->MbGrid->columnWidth(0), 51);
    // The balance sheet's right half has its own row column, shown just before that half.
    const int right = TMbGridModel::RightRecColumn;
    EXPECT_FALSE(editor->MbGrid->isColumnHidden(right));
    EXPECT_EQ(model->headerData(right, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("行对应\n（右）"));
    const QHeaderView* header = editor->MbGrid->horizontalHeader();
    EXPECT_EQ(header->visualIndex(right) + 1, header->visualIndex(2 * 5 - 1));  // before the right label column sj05
    EXPECT_TRUE(model->flags(model->index(1, right)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model->flags(model->index(0, right)) & Qt::ItemIsEditable);
    int shown = 0;
    for (int column = 1; column < TMbGridModel::ColumnCount; ++column) {
        if (editor->MbGrid->isColumnHidden(column) || column == right)
            continue;
        ++shown;
        EXPECT_TRUE(TMbGridModel::IsSjColumn(column)) << column;
        EXPECT_GE(editor->MbGrid->columnWidth(column), 60);
    }
    EXPECT_GT(shown, 0);

    // rec: grey and locked in the column row, pale yellow and editable below.
    EXPECT_EQ(model->index(0, 0).data(Qt::BackgroundRole).value<QColor>(), TMbGridModel::ReadOnlyColor());
    EXPECT_FALSE(model->flags(model->index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_EQ(model->index(1, 0).data(Qt::BackgroundRole).value<QColor>(), TMbGridModel::RequestColor());
    EXPECT_TRUE(model->flags(model->index(1, 0)) & Qt::ItemIsEditable);

    // Value cells show the figure they will write, read from the chosen sheet.
    EXPECT_EQ(model->index(2, 2 * 3 - 1).data().toString(), QStringLiteral("867176.24"));  // 货币资金, 期末余额
    EXPECT_FALSE(model->flags(model->index(2, 2 * 3 - 1)) & Qt::ItemIsEditable);

    // An item without a workbook row: red label and row cells, counted above the grid.
    EXPECT_EQ(editor->UnmatchedLabel->text(), QString());
    TMemData& working = DBBuffer().GetNsrMb("101");
    working.SetRecNo(3);
    working.SetAsString("rec", "");
    working.Post();
    EXPECT_EQ(editor->UnmatchedLabel->text(), QStringLiteral("资产负债表：53项中1项未找到"));
    for (int column : {0, 1})
        EXPECT_EQ(model->index(3, column).data(Qt::BackgroundRole).value<QColor>(), TMbGridModel::UnmatchedColor());
    EXPECT_NE(model->index(3, 2 * 5 - 1).data(Qt::BackgroundRole).value<QColor>(), TMbGridModel::UnmatchedColor());
    working.SetRecNo(3);
    working.SetAsString("rec", "8");
    working.Post();
    EXPECT_EQ(editor->UnmatchedLabel->text(), QString());

    // sj cells by their code.
    struct Case {
        const char* code;
        QColor colour;
        bool editable;
    } cases[] = {{"2", TMbGridModel::ReadOnlyColor(), false}, {"4", TMbGridModel::RequestColor(), true}};
    for (const Case& c : cases) {
        int row = 0, column = 0;
        ASSERT_TRUE(FindCell(c.code, row, column, c.code == std::string("4") ? 0 : 1)) << c.code;
        const QModelIndex index = model->index(row, column);
        EXPECT_EQ(index.data(Qt::BackgroundRole).value<QColor>(), c.colour) << c.code;
        EXPECT_EQ(bool(model->flags(index) & Qt::ItemIsEditable), c.editable) << c.code;
    }
    // Changing a code in the table changes the cell at once: an empty code is white and editable.
    int row = 0, column = 0;
    ASSERT_TRUE(FindCell("2", row, column));
    TMemData& table = DBBuffer().GetNsrMb("101");
    table.SetRecNo(row);
    table.SetAsString(TMbGridModel::FieldName(column + 1).toStdString(), "");
    table.Post();
    EXPECT_EQ(model->index(row, column).data(Qt::BackgroundRole).value<QColor>(), TMbGridModel::EditColor());
    EXPECT_TRUE(model->flags(model->index(row, column)) & Qt::ItemIsEditable);
}

TEST_F(EditorTest, KeyFilterUpperCaseAndBlanks)
{
    TMemData& table = DBBuffer().GetNsrMb("101");
    // rec takes digits only.
    Type(1, 0, QStringLiteral("1x2-3"));
    EXPECT_EQ(model->StoredText(1, 0), "123");

    // The column row takes letters only and stores them upper-case.
    int row = 0, column = 0;
    ASSERT_TRUE(FindCell("4", row, column, 0));
    ASSERT_EQ(row, 0);
    Type(0, column, QStringLiteral("a1d"));
    EXPECT_EQ(model->StoredText(0, column), "AD");

    // A data row's editable sj cell (one made editable here) takes anything; a blank
    // shows as 127 and is stored as typed.
    row = 1;
    column = 1;
    table.SetRecNo(row);
    table.SetAsString("kz01", "");
    table.Post();
    Type(row, column, QStringLiteral("a 1"));
    EXPECT_EQ(model->StoredText(row, column), "a 1");
    EXPECT_EQ(model->index(row, column).data(Qt::DisplayRole).toString(), QStringLiteral("a\x7F" "1"));
    EXPECT_EQ(model->index(row, column).data(Qt::EditRole).toString(), QStringLiteral("a 1"));

    // Edits reach the working template at once.
    table.SetRecNo(1);
    EXPECT_EQ(table.AsString("rec"), "123");
}

TEST_F(EditorTest, NextAsksOnceForIncompleteMappingsAndRestoresThePosition)
{
    auto savedStatements = [this] {
        TDBQuery query;
        query.SetConnection(&data->Connect);
        query.Open("select count(distinct cwbb_dm) from nsr_cwbbmb");
        return ValueToInteger(query.Data().ValueAt(0, 0));
    };
    // Two incomplete statements.
    for (const char* code : {"101", "102"}) {
        TMemData& table = DBBuffer().GetNsrMb(code);
        table.SetRecNo(3);
        table.SetAsString("rec", "");
        table.Post();
    }
    editor->CwbbList->SetKeyValue("102");
    ASSERT_EQ(editor->ShownCwbbDm(), "102");
    editor->MbGrid->setCurrentIndex(model->index(4, 1));

    // The question names each item left without a row.
    const std::vector<std::string> unmatched = UnmatchedLines(DBBuffer());
    EXPECT_EQ(unmatched, (std::vector<std::string>{"资产负债表：第2行 短期投资", "利润表：第3行 营业税金及附加"}));
    const std::vector<std::string> question{MessageText(IncompleteMappingQuestionFor(unmatched)).toStdString()};
    answer = 2;  // 否: back to the grid, nothing saved
    editor->NextButton->click();
    EXPECT_EQ(Texts(TMessageKind::Question), question);
    EXPECT_EQ(messages.back().DefaultButton, 1);
    EXPECT_EQ(moved, 0);
    EXPECT_EQ(savedStatements(), 0);

    answer = 1;  // 是: asked once more, both saved, the next step follows
    messages.clear();
    editor->NextButton->click();
    EXPECT_EQ(Texts(TMessageKind::Question), question);
    EXPECT_EQ(moved, 1);
    EXPECT_EQ(savedStatements(), 2);
    // The statement and the row that were current come back.
    EXPECT_EQ(editor->CwbbList->KeyValue(), "102");
    EXPECT_EQ(editor->CwbbList->currentText(), QStringLiteral("利润表"));
    EXPECT_EQ(editor->MbGrid->currentIndex().row(), 4);
    EXPECT_EQ(DBBuffer().GetNsrMb("102").RecNo(), 4);

    // Complete mappings: no question at all.
    for (const char* code : {"101", "102"}) {
        TMemData& table = DBBuffer().GetNsrMb(code);
        table.SetRecNo(3);
        table.SetAsString("rec", "7");
        table.Post();
    }
    messages.clear();
    editor->NextButton->click();
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(moved, 2);
}

// The conversion step shows the check before it writes: with a problem the
// user must insist (the default answer is 否), and 否 writes nothing.
TEST_F(FormsTest, ConvertAsksBeforeWritingWhatTheCheckFound)
{
    OpenWithTaxpayer();
    ASSERT_EQ(SavePeriod(TPeriodKind::Monthly, "2024", "12", Filing().Period), "ok");
    TSelectStep select;
    select.BuildRows(DBBuffer().CwbbData);
    ASSERT_EQ(select.ChooseFile(2, VENNARA_SOURCE_DIR "/tests/wizard/fixtures/problems/is_bad_cells.xlsx"), "ok");
    select.PickSheet(2, "利润表");
    ASSERT_EQ(select.Confirm(DBBuffer(), Filing()).Kind, TStepOutcome::Done);

    TFrmConvert convert(DBBuffer(), Filing());
    const fs::path out = dir / "XML";
    convert.FolderEdit->setText(QString::fromStdString(out.string()));
    answer = 2;
    convert.ConvertButton->click();
    const std::vector<std::string> questions = Texts(TMessageKind::Question);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(messages.back().DefaultButton, 2);
    EXPECT_NE(questions[0].find("错误：利润表 第1行 一、营业收入 C5：单元格是错误值“#REF!”，不是金额"), std::string::npos);
    EXPECT_TRUE(Texts(TMessageKind::Info).empty());
    EXPECT_FALSE(fs::exists(convert.Convert.OutFile));
    EXPECT_TRUE(convert.ConvertButton->isEnabled());

    answer = 1;
    convert.ConvertButton->click();
    EXPECT_EQ(Texts(TMessageKind::Info).size(), 1u);
    EXPECT_TRUE(fs::exists(convert.Convert.OutFile));
}

// A file of the same name is replaced only when the user says so; a file the
// desktop cannot open offers its folder; the folder and the "open afterwards"
// choice are there again in the next run; 上一步 goes back.
TEST_F(FormsTest, ConvertAsksBeforeReplacingAndRemembersItsChoices)
{
    OpenWithTaxpayer();
    ASSERT_EQ(SavePeriod(TPeriodKind::Monthly, "2024", "12", Filing().Period), "ok");
    TSelectStep select;
    select.BuildRows(DBBuffer().CwbbData);
    ASSERT_EQ(select.ChooseFile(2, Sample("small_enterprise.xls")), "ok");
    select.PickSheet(2, "利润表");
    ASSERT_EQ(select.Confirm(DBBuffer(), Filing()).Kind, TStepOutcome::Done);

    const fs::path out = dir / "XML";
    std::vector<QString> opened;
    {
        TFrmConvert convert(DBBuffer(), Filing());
        EXPECT_EQ(convert.FolderEdit->text(), DefaultOutputFolder());
        convert.SetFolderChooser([&](QWidget*, const QString&) { return QString::fromStdString(out.string()); });
        convert.SetFileOpener([&](const QString& file) {
            opened.push_back(file);
            return opened.size() > 1;  // the file cannot be opened, its folder can
        });
        convert.FolderEdit->Button()->click();
        convert.OpenFileCheckBox->setChecked(true);
        convert.ConvertButton->click();
        ASSERT_TRUE(fs::exists(convert.Convert.OutFile));
        const fs::path file = convert.Convert.OutFile;
        EXPECT_EQ(opened, (std::vector<QString>{QString::fromStdString(file.string()),
                                                QString::fromStdString(out.string())}));
        ASSERT_EQ(Texts(TMessageKind::Question).size(), 1u);
        EXPECT_EQ(Texts(TMessageKind::Question)[0].rfind("无法打开XML文件“" + file.string() + "”", 0), 0u);

        std::ofstream(file, std::ios::binary) << "edited by hand";
        messages.clear();
        answer = 2;
        convert.ConvertButton->click();
        ASSERT_EQ(Texts(TMessageKind::Question).size(), 1u);
        EXPECT_EQ(Texts(TMessageKind::Question)[0].rfind("文件“" + file.string() + "”已存在，是否替换？", 0), 0u);
        EXPECT_EQ(messages.back().DefaultButton, 2);
        EXPECT_EQ(ReadAll(file), "edited by hand");
        answer = 1;
        convert.OpenFileCheckBox->setChecked(false);
        convert.ConvertButton->click();
        EXPECT_NE(ReadAll(file), "edited by hand");

        bool back = false;
        QObject::connect(&convert, &TStepFrm::prevStepRequested, [&] { back = true; });
        convert.PrevButton->click();
        EXPECT_TRUE(back);
    }
    TFrmConvert again(DBBuffer(), Filing());
    EXPECT_EQ(again.FolderEdit->text().toStdString(), out.string());
    EXPECT_FALSE(again.OpenFileCheckBox->isChecked());
}
