// The main window and the wizard's navigation: the menu's enabling on each
// step, what a change of the taxpayer restarts, moving back and forth
// without losing input, and the single-instance rule.
#include "apptest.h"

#include "app/mainfrm.h"
#include "app/singleinstance.h"
#include "wizard/forms/frmnsrxx.h"
#include "wizard/forms/frmselcwbb.h"
#include "wizard/forms/frmselskssq.h"
#include "wizard/forms/frmsetrc.h"
#include "wizard/forms/lookupcombo.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QRadioButton>
#include <QTest>

namespace {

bool WaitForStep(int index)
{
    return QTest::qWaitFor([index] { return CurrentStepIndex() == index; }, 3000);
}

}  // namespace

class MainWindowTest : public AppTest {};

TEST_F(MainWindowTest, MenuEnablingAndHintFollowTheStep)
{
    OpenWithTaxpayer();
    TFrmMain main;
    EXPECT_EQ(main.MsgLabel->text(), QStringLiteral("功能说明"));
    EXPECT_EQ(main.size(), QSize(1024, 768));
    main.show();
    ASSERT_TRUE(WaitForStep(0));
    EXPECT_EQ(main.NsrxxTextEdit->text(), QStringLiteral("禾川贸易(91320500MA1TEST01)小企业会计准则"));
    EXPECT_FALSE(main.MaxButton->isEnabled());
    EXPECT_EQ(main.FormZelPanel->size(), QSize(1022, 681 - 2));  // inside the 1-pixel border
    EXPECT_EQ(StepWindow("FrmSelSKSSQ")->size(), main.FormZelPanel->size());

    struct Case {
        int step;
        bool nsrxx;
        bool newImport;
    } cases[] = {{0, true, false}, {1, false, false}, {2, false, false}, {3, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        ShowStepByIndex(c.step);
        EXPECT_EQ(main.MsgLabel->text(), QString::fromUtf8(StepHints[c.step]));
        main.cxImage1->click();  // drops the menu down
        ASSERT_TRUE(QTest::qWaitFor([&] { return main.MorePopupMenu->isVisible(); }, 2000));
        EXPECT_EQ(main.NsrxxMenu->isEnabled(), c.nsrxx);
        EXPECT_EQ(main.NewImportMenu->isEnabled(), c.newImport);
        EXPECT_FALSE(main.SzMenu->isVisible());
        main.MorePopupMenu->hide();
    }
    // The last step has no next, the first no previous.
    NextStep();
    EXPECT_EQ(CurrentStepIndex(), 3);
    ShowFirstStep();
    PrevStep();
    EXPECT_EQ(CurrentStepIndex(), 0);
    EXPECT_EQ(ShowStep("NoSuchForm"), "ok");
    EXPECT_EQ(CurrentStepIndex(), 0);

    // "导入新的财务报表" starts over with new step windows.
    QPointer<QWidget> period = StepWindow("FrmSelSKSSQ");
    ShowStepByIndex(3);
    main.NewImportMenu->trigger();
    EXPECT_EQ(CurrentStepIndex(), 0);
    EXPECT_TRUE(period.isNull());
    EXPECT_EQ(StepWindow("FrmConvert"), nullptr);
}

TEST_F(MainWindowTest, NumberOrTypeChangeRestartsTheWizardNameAloneDoesNot)
{
    OpenWithTaxpayer();
    TFrmMain main;
    main.show();
    ASSERT_TRUE(WaitForStep(0));
    QPointer<TFrmSelSKSSQ> period = qobject_cast<TFrmSelSKSSQ*>(StepWindow("FrmSelSKSSQ"));
    period->NiancxMaskEdit->setText("2030");

    auto editTaxpayer = [&](std::function<void(TFrmNsrxx*)> change) {
        WhenShown<TFrmNsrxx>([change](TFrmNsrxx* window) {
            change(window);
            window->RzBmpButton1->click();
        });
        main.NsrxxMenu->trigger();
    };

    // A new name: no restart, what the user typed stays; the header shows the new name.
    editTaxpayer([](TFrmNsrxx* window) { window->NsrmcEdit->setText(QStringLiteral("禾川新名")); });
    ASSERT_FALSE(period.isNull());
    EXPECT_EQ(period->NiancxMaskEdit->text(), QStringLiteral("2030"));
    EXPECT_EQ(main.NsrxxTextEdit->text(), QStringLiteral("禾川新名(91320500MA1TEST01)小企业会计准则"));

    // Cancel: nothing changes.
    WhenShown<TFrmNsrxx>([](TFrmNsrxx* window) {
        window->NsrsbhEdit->setText(QStringLiteral("X"));
        window->RzBmpButton2->click();
    });
    main.NsrxxMenu->trigger();
    ASSERT_FALSE(period.isNull());
    EXPECT_EQ(DBBuffer().GetNsrsbh(), "91320500MA1TEST01");

    // A new number: the wizard starts again with new windows and the header is refreshed.
    editTaxpayer([](TFrmNsrxx* window) { window->NsrsbhEdit->setText(QStringLiteral("91320500MA1TEST02")); });
    EXPECT_TRUE(period.isNull());
    EXPECT_EQ(CurrentStepIndex(), 0);
    period = qobject_cast<TFrmSelSKSSQ*>(StepWindow("FrmSelSKSSQ"));
    ASSERT_FALSE(period.isNull());
    EXPECT_NE(period->NiancxMaskEdit->text(), QStringLiteral("2030"));
    EXPECT_EQ(main.NsrxxTextEdit->text(), QStringLiteral("禾川新名(91320500MA1TEST02)小企业会计准则"));

    // A new statement type: restart with the type's statements.
    editTaxpayer([](TFrmNsrxx* window) { window->CwbblxLCB->SetKeyValue("2"); });
    EXPECT_TRUE(period.isNull());
    EXPECT_EQ(main.NsrxxTextEdit->text(),
              QString::fromStdString("禾川新名(91320500MA1TEST02)" + DBBuffer().GetCwbblx()));
    ShowStepByIndex(1);
    auto* selection = qobject_cast<TFrmSelCWBB*>(StepWindow("FrmSelCWBB"));
    ASSERT_NE(selection, nullptr);
    ASSERT_EQ(selection->Step.Rows.size(), 5u);
    EXPECT_EQ(selection->Step.Rows[1].cwbb_dm, "201");
}

TEST_F(MainWindowTest, GoingBackAndForthKeepsTheInput)
{
    OpenWithTaxpayer();
    TFrmMain main;
    SetWizardHost({main.FormZelPanel, [&](const QString& hint) { main.SetHint(hint); }, [](QWidget* window) {
                       if (auto* selection = qobject_cast<TFrmSelCWBB*>(window))
                           selection->SetFileChooser([](QWidget*, const QString&) {
                               return QString::fromStdString(Sample("small_enterprise.xls"));
                           });
                   }});
    main.show();
    ASSERT_TRUE(WaitForStep(0));
    auto* period = qobject_cast<TFrmSelSKSSQ*>(StepWindow("FrmSelSKSSQ"));
    period->JcxRadioButton->click();
    period->NiancxMaskEdit->setText("2024");
    period->YuecxComboBox->setCurrentText("4");
    period->NextButton->click();
    ASSERT_EQ(CurrentStepIndex(), 1);
    EXPECT_EQ(SelSKSSQ.StartDate, "2024-10-01");

    auto* selection = qobject_cast<TFrmSelCWBB*>(StepWindow("FrmSelCWBB"));
    selection->BrowseClick("102");
    selection->Controls[2].SheetCombo->setCurrentText(QStringLiteral("利润表"));
    selection->PrevButton->click();
    ASSERT_EQ(CurrentStepIndex(), 0);
    EXPECT_EQ(period->NiancxMaskEdit->text(), QStringLiteral("2024"));
    EXPECT_TRUE(period->JcxRadioButton->isChecked());
    EXPECT_EQ(period->YuecxComboBox->currentText(), QStringLiteral("4"));

    period->NextButton->click();
    ASSERT_EQ(StepWindow("FrmSelCWBB"), selection);
    EXPECT_EQ(selection->Controls[2].FileEdit->text().toStdString(), Sample("small_enterprise.xls"));
    EXPECT_EQ(selection->Controls[2].SheetCombo->currentText(), QStringLiteral("利润表"));
    selection->NextButton->click();
    ASSERT_EQ(CurrentStepIndex(), 2);
    auto* editor = qobject_cast<TFrmSetRC*>(StepWindow("FrmSetRC"));
    EXPECT_EQ(editor->ShownCwbbDm(), "102");
    editor->PrevButton->click();
    ASSERT_EQ(CurrentStepIndex(), 1);
    selection->NextButton->click();
    EXPECT_EQ(StepWindow("FrmSetRC"), editor);
    EXPECT_EQ(editor->ShownCwbbDm(), "102");
}

// A second start while one instance runs ends at once, without a window or a message.
TEST(SingleInstance, SecondStartEndsSilently)
{
    TSingleInstance running(QString::fromLatin1(InstanceLockName));
    ASSERT_TRUE(running.Acquire());

    QProcess second;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    second.setProcessEnvironment(environment);
    second.start(QStringLiteral(VENNARA_BIN_DIR "/vennara"));
    ASSERT_TRUE(second.waitForFinished(15000)) << "the second instance kept running";
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
}
