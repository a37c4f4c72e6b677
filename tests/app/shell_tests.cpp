// The main window and the wizard's navigation: the menu's enabling on each
// step, what a change of the taxpayer restarts, moving back and forth
// without losing input, sizing and maximising with every step following
// (and laid out without overlaps at the smallest size), Qt's own texts in
// Chinese, and the single-instance rule.
#include "apptest.h"

#include "app/mainfrm.h"
#include "app/singleinstance.h"
#include "util/paths.h"
#include "wizard/forms/frmnsrxx.h"
#include "wizard/forms/frmselcwbb.h"
#include "wizard/forms/frmselskssq.h"
#include "wizard/forms/frmsetrc.h"
#include "wizard/forms/lookupcombo.h"
#include "wizard/period.h"
#include "wizard/selectstep.h"

#include <QAbstractScrollArea>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QScrollArea>
#include <QTest>
#include <QTranslator>

namespace {

// Processes events for up to three seconds until the wizard shows the step at index; false on
// timeout.
bool WaitForStep(const TWizardSteps& wizard, int index)
{
    return QTest::qWaitFor([&wizard, index] { return wizard.CurrentStepIndex() == index; }, 3000);
}

// Object name, or class name when there is none, then geometry in parent coordinates, e.g.
// "NextButton (10,20 80x24)".
QString Describe(const QWidget* widget)
{
    const QString name = widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                                        : widget->objectName();
    const QRect r = widget->geometry();
    return QStringLiteral("%1 (%2,%3 %4x%5)").arg(name).arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The faults of the layout under parent, one line each: a visible child
// outside its parent, two visible siblings that overlap, a widget smaller
// than its minimum (its text or picture cut), a scroll area's content wider
// than the area. The inside of item views and other scroll areas is Qt's.
void CollectLayoutFaults(const QWidget* parent, QStringList& faults)
{
    // Only visible direct widget children that are not top-level windows count; popups and dialogs
    // parented here are not part of the layout.
    QList<const QWidget*> shown;
    for (const QObject* object : parent->children())
        if (const auto* child = qobject_cast<const QWidget*>(object); child && !child->isWindow() && child->isVisible())
            shown.append(child);
    for (int i = 0; i < shown.size(); ++i) {
        const QWidget* child = shown[i];
        // A child's geometry is in its parent's coordinates, so it is compared with
        // parent->rect(), whose origin is 0,0.
        if (!parent->rect().contains(child->geometry()))
            faults << Describe(child) + QStringLiteral(" outside ") + Describe(parent);
        // Each pair is compared once, j starting after i; QRect::intersects needs a shared area,
        // so siblings that only touch edges pass.
        for (int j = i + 1; j < shown.size(); ++j)
            if (child->geometry().intersects(shown[j]->geometry()))
                faults << Describe(child) + QStringLiteral(" overlaps ") + Describe(shown[j]);
        // The minimum starts from the size hint and each dimension is replaced by an explicit
        // minimum when one is set: hint 120x30 with minimumWidth 80 gives 80x30.
        QSize minimum = child->minimumSizeHint();
        if (child->minimumWidth() > 0)
            minimum.setWidth(child->minimumWidth());
        if (child->minimumHeight() > 0)
            minimum.setHeight(child->minimumHeight());
        minimum = minimum.boundedTo(child->maximumSize());  // a size set on purpose below the hint
        const QSizePolicy policy = child->sizePolicy();
        // A dimension whose policy is Ignored may shrink freely and is not checked.
        if ((policy.horizontalPolicy() != QSizePolicy::Ignored && child->width() < minimum.width()) ||
            (policy.verticalPolicy() != QSizePolicy::Ignored && child->height() < minimum.height()))
            faults << Describe(child) +
                          QStringLiteral(" below its minimum %1x%2").arg(minimum.width()).arg(minimum.height());
        // A QScrollArea's content may be taller than the area but not wider, and it is searched
        // further; every other scroll area, item views included, is not entered.
        if (const auto* area = qobject_cast<const QScrollArea*>(child); area && area->widget()) {
            if (area->widget()->width() > area->viewport()->width())
                faults << Describe(area->widget()) + QStringLiteral(" wider than its scroll area");
            CollectLayoutFaults(area->widget(), faults);
        } else if (!qobject_cast<const QAbstractScrollArea*>(child)) {
            CollectLayoutFaults(child, faults);
        }
    }
}

// An empty string means no faults; otherwise a failing EXPECT_EQ prints one fault per line.
std::string LayoutFaults(const QWidget* window)
{
    QStringList faults;
    CollectLayoutFaults(window, faults);
    return faults.join(QLatin1Char('\n')).toStdString();
}

}  // namespace

class MainWindowTest : public AppTest {};

TEST_F(MainWindowTest, MenuEnablingAndHintFollowTheStep)
{
    OpenWithTaxpayer();
    TFrmMain main(*data, *wizard);
    EXPECT_EQ(main.MsgLabel->text(), QStringLiteral("功能说明"));
    EXPECT_EQ(main.size(), QSize(1024, 768));
    main.show();
    ASSERT_TRUE(WaitForStep(*wizard, 0));
    EXPECT_EQ(main.NsrxxTextEdit->text(), QStringLiteral("禾川贸易(91320500MA1TEST01)小企业会计准则"));
    EXPECT_TRUE(main.MaxButton->isEnabled());
    EXPECT_EQ(main.FormZelPanel->size(), QSize(1022, 681 - 2));  // inside the 1-pixel border
    EXPECT_EQ(wizard->StepWindow("FrmSelSKSSQ")->size(), main.FormZelPanel->size());

    // Per step: whether the taxpayer item and the new-import item are enabled; the taxpayer item
    // only on the first step, new import only on the last.
    struct Case {
        int step;
        bool nsrxx;
        bool newImport;
    } cases[] = {{0, true, false}, {1, false, false}, {2, false, false}, {3, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        wizard->ShowStepByIndex(c.step);
        EXPECT_EQ(main.MsgLabel->text(), QString::fromUtf8(StepHints[c.step]));
        EXPECT_EQ(main.StepsLabel->text(), StepIndicatorText(c.step));
        // The menu is opened and awaited for up to two seconds so the items are read as the user
        // sees them, then hidden for the next case.
        main.MoreButton->click();  // drops the menu down
        ASSERT_TRUE(QTest::qWaitFor([&] { return main.MorePopupMenu->isVisible(); }, 2000));
        EXPECT_EQ(main.NsrxxMenu->isEnabled(), c.nsrxx);
        EXPECT_EQ(main.NewImportMenu->isEnabled(), c.newImport);
        EXPECT_FALSE(main.SzMenu->isVisible());
        main.MorePopupMenu->hide();
    }
    // The last step has no next, the first no previous.
    wizard->NextStep();
    EXPECT_EQ(wizard->CurrentStepIndex(), 3);
    wizard->ShowFirstStep();
    wizard->PrevStep();
    EXPECT_EQ(wizard->CurrentStepIndex(), 0);
    // An unknown form name still answers "ok" and leaves the current step unchanged.
    EXPECT_EQ(wizard->ShowStep("NoSuchForm"), "ok");
    EXPECT_EQ(wizard->CurrentStepIndex(), 0);

    // "导入新的财务报表" starts over with new step windows.
    QPointer<QWidget> period = wizard->StepWindow("FrmSelSKSSQ");
    wizard->ShowStepByIndex(3);
    main.NewImportMenu->trigger();
    EXPECT_EQ(wizard->CurrentStepIndex(), 0);
    EXPECT_TRUE(period.isNull());
    EXPECT_EQ(wizard->StepWindow("FrmConvert"), nullptr);
}

TEST_F(MainWindowTest, NumberOrTypeChangeRestartsTheWizardNameAloneDoesNot)
{
    OpenWithTaxpayer();
    TFrmMain main(*data, *wizard);
    main.show();
    ASSERT_TRUE(WaitForStep(*wizard, 0));
    // Held through a QPointer so a restart that deletes the window shows as null instead of a
    // dangling pointer.
    QPointer<TFrmSelSKSSQ> period = qobject_cast<TFrmSelSKSSQ*>(wizard->StepWindow("FrmSelSKSSQ"));
    period->NiancxMaskEdit->setText("2030");

    // The handler is registered before the menu is triggered so it is in place when the taxpayer
    // window appears; it applies the change and confirms.
    auto editTaxpayer = [&](std::function<void(TFrmNsrxx*)> change) {
        WhenShown<TFrmNsrxx>([change](TFrmNsrxx* window) {
            change(window);
            window->ConfirmButton->click();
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
        window->CancelButton->click();
    });
    main.NsrxxMenu->trigger();
    ASSERT_FALSE(period.isNull());
    EXPECT_EQ(DBBuffer().GetNsrsbh(), "91320500MA1TEST01");

    // A new number: the wizard starts again with new windows and the header is refreshed.
    editTaxpayer([](TFrmNsrxx* window) { window->NsrsbhEdit->setText(QStringLiteral("91320500MA1TEST02")); });
    EXPECT_TRUE(period.isNull());
    EXPECT_EQ(wizard->CurrentStepIndex(), 0);
    period = qobject_cast<TFrmSelSKSSQ*>(wizard->StepWindow("FrmSelSKSSQ"));
    ASSERT_FALSE(period.isNull());
    // The recreated period window starts from its defaults, not from the year typed earlier.
    EXPECT_NE(period->NiancxMaskEdit->text(), QStringLiteral("2030"));
    EXPECT_EQ(main.NsrxxTextEdit->text(), QStringLiteral("禾川新名(91320500MA1TEST02)小企业会计准则"));

    // A new statement type: restart with the type's statements.
    editTaxpayer([](TFrmNsrxx* window) { window->CwbblxLCB->SetKeyValue("2"); });
    EXPECT_TRUE(period.isNull());
    EXPECT_EQ(main.NsrxxTextEdit->text(),
              QString::fromStdString("禾川新名(91320500MA1TEST02)" + DBBuffer().GetCwbblx()));
    wizard->ShowStepByIndex(1);
    auto* selection = qobject_cast<TFrmSelCWBB*>(wizard->StepWindow("FrmSelCWBB"));
    ASSERT_NE(selection, nullptr);
    // Type "2" gives the workbook step five rows, the second being statement 201.
    ASSERT_EQ(selection->Step.Rows.size(), 5u);
    EXPECT_EQ(selection->Step.Rows[1].cwbb_dm, "201");
}

TEST_F(MainWindowTest, GoingBackAndForthKeepsTheInput)
{
    OpenWithTaxpayer();
    TFrmMain main(*data, *wizard);
    // The hook gives the workbook step a chooser that returns the sample path without a file
    // dialog.
    wizard->SetHost({main.FormZelPanel, [&](const QString& hint) { main.SetHint(hint); }, [](QWidget* window) {
                       if (auto* selection = qobject_cast<TFrmSelCWBB*>(window))
                           selection->SetFileChooser([](QWidget*, const QString&) {
                               return QString::fromStdString(Sample("small_enterprise.xls"));
                           });
                   }});
    main.show();
    ASSERT_TRUE(WaitForStep(*wizard, 0));
    auto* period = qobject_cast<TFrmSelSKSSQ*>(wizard->StepWindow("FrmSelSKSSQ"));
    period->JcxRadioButton->click();
    period->NiancxMaskEdit->setText("2024");
    period->YuecxComboBox->setCurrentText("4");
    period->NextButton->click();
    ASSERT_EQ(wizard->CurrentStepIndex(), 1);
    // The Jcx option with year 2024 and 4 in the combo box gives a period starting 2024-10-01.
    EXPECT_EQ(Filing().Period.StartDate, "2024-10-01");

    auto* selection = qobject_cast<TFrmSelCWBB*>(wizard->StepWindow("FrmSelCWBB"));
    answer = 2;  // 否: the workbook is for the income statement alone
    selection->BrowseClick("102");
    answer = 1;
    selection->Controls[2].SheetCombo->setCurrentText(QStringLiteral("利润表"));
    selection->PrevButton->click();
    ASSERT_EQ(wizard->CurrentStepIndex(), 0);
    EXPECT_EQ(period->NiancxMaskEdit->text(), QStringLiteral("2024"));
    EXPECT_TRUE(period->JcxRadioButton->isChecked());
    EXPECT_EQ(period->YuecxComboBox->currentText(), QStringLiteral("4"));

    period->NextButton->click();
    // Coming back yields the same window object, so the file and sheet chosen before survive the
    // trip to step 0.
    ASSERT_EQ(wizard->StepWindow("FrmSelCWBB"), selection);
    EXPECT_EQ(selection->Controls[2].FileEdit->text().toStdString(), Sample("small_enterprise.xls"));
    EXPECT_EQ(selection->Controls[2].SheetCombo->currentText(), QStringLiteral("利润表"));
    selection->NextButton->click();
    ASSERT_EQ(wizard->CurrentStepIndex(), 2);
    auto* editor = qobject_cast<TFrmSetRC*>(wizard->StepWindow("FrmSetRC"));
    EXPECT_EQ(editor->ShownCwbbDm(), "102");
    editor->PrevButton->click();
    ASSERT_EQ(wizard->CurrentStepIndex(), 1);
    selection->NextButton->click();
    // The mapping step is likewise reused, still showing statement 102.
    EXPECT_EQ(wizard->StepWindow("FrmSetRC"), editor);
    EXPECT_EQ(editor->ShownCwbbDm(), "102");
}

TEST_F(MainWindowTest, SizesAndMaximisesWithTheStepsFollowing)
{
    OpenWithTaxpayer();
    TFrmMain main(*data, *wizard);
    main.show();
    ASSERT_TRUE(WaitForStep(*wizard, 0));
    EXPECT_EQ(main.minimumSize(), TFrmMain::MinimumSize);
    EXPECT_EQ(main.MaxButton->toolTip(), QStringLiteral("最大化"));
    QWidget* step = wizard->StepWindow("FrmSelSKSSQ");

    // Sized by the program or by the user's drag, the client panel and the step fill the window.
    main.resize(1300, 900);
    // The panel and the shown step follow the resize at once, without waiting for events.
    EXPECT_EQ(main.FormZelPanel->size(), QSize(1300 - 2, 900 - 2 - 36 - 51));
    EXPECT_EQ(step->size(), main.FormZelPanel->size());
    wizard->ShowStepByIndex(2);
    EXPECT_EQ(wizard->StepWindow("FrmSetRC")->size(), main.FormZelPanel->size());
    wizard->ShowStepByIndex(0);

    // The button maximises and restores; its face and tip say which it does next.
    const QRect normal = main.geometry();
    main.MaxButton->click();
    EXPECT_TRUE(main.isMaximized());
    EXPECT_EQ(main.MaxButton->toolTip(), QStringLiteral("还原"));
    // Maximising goes through the window system, so the step's size is polled instead of checked
    // at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return step->size() == main.FormZelPanel->size(); }, 2000));
    main.MaxButton->click();
    EXPECT_FALSE(main.isMaximized());
    EXPECT_EQ(main.MaxButton->toolTip(), QStringLiteral("最大化"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return main.geometry() == normal; }, 2000));

    // A double click on the title bar does the same.
    auto press = [&](quint64 time) {
        const QPoint at = main.TitleLabel->rect().center();
        QMouseEvent down(QEvent::MouseButtonPress, at, main.TitleLabel->mapToGlobal(at), Qt::LeftButton,
                         Qt::LeftButton, Qt::NoModifier);
        down.setTimestamp(time);
        QApplication::sendEvent(main.TitleLabel, &down);
        QMouseEvent up(QEvent::MouseButtonRelease, at, main.TitleLabel->mapToGlobal(at), Qt::LeftButton,
                       Qt::NoButton, Qt::NoModifier);
        up.setTimestamp(time + 10);
        QApplication::sendEvent(main.TitleLabel, &up);
    };
    press(10000);
    press(10100);
    EXPECT_TRUE(main.isMaximized());
    press(20000);
    press(20100);
    EXPECT_FALSE(main.isMaximized());
}

// At the smallest size every step shows all of its controls: none leaves its
// parent, overlaps another or is squeezed below its minimum.
TEST_F(MainWindowTest, AtTheMinimumSizeNothingOverlapsOrIsCut)
{
    OpenWithTaxpayer();
    // A monthly period and the sample statements are stored first so every step has content to lay
    // out.
    ASSERT_EQ(SavePeriod(TPeriodKind::Monthly, "2024", "12", Filing().Period), "ok");
    ASSERT_NO_FATAL_FAILURE(ChooseSampleStatements());

    TFrmMain main(*data, *wizard);
    main.show();
    ASSERT_TRUE(WaitForStep(*wizard, 0));
    // The request for 100x100 is held at the minimum size.
    main.resize(100, 100);
    EXPECT_EQ(main.size(), TFrmMain::MinimumSize);
    for (int index = 0; index < 4; ++index) {
        wizard->ShowStepByIndex(index);
        // Events are processed so the newly shown step is laid out before it is checked.
        QApplication::processEvents();
        SCOPED_TRACE(wizard->StepList()[index].Name);
        EXPECT_EQ(LayoutFaults(&main), "");
    }
}

TEST(QtTranslations, InstalledForAChineseSystemWhereTheFileExists)
{
    // The first case expects the translation only if Qt ships its Chinese file; the second points
    // at an empty folder, where nothing can be installed.
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    const bool shipped = QFile::exists(folder + QStringLiteral("/qtbase_zh_CN.qm"));
    const QString empty = QDir::tempPath() + QStringLiteral("/vennara-no-translations");
    QDir().mkpath(empty);
    struct Case {
        QLocale locale;
        QString folder;
        bool installed;
    } cases[] = {
        {QLocale(QLocale::Chinese, QLocale::China), folder, shipped},
        {QLocale(QLocale::Chinese, QLocale::China), empty, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        QTranslator* translator = InstallQtTranslator(c.locale, c.folder);
        EXPECT_EQ(translator != nullptr, c.installed);
        // Made after the install, the box shows Chinese standard texts exactly when a translator
        // took effect.
        QDialogButtonBox box(QDialogButtonBox::Open | QDialogButtonBox::Cancel);
        EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text() == QStringLiteral("取消"), c.installed);
        EXPECT_EQ(box.button(QDialogButtonBox::Open)->text() == QStringLiteral("打开"), c.installed);
        // Removed and deleted so the next case and later tests start with Qt's untranslated texts.
        if (translator) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
    }
}

// A second start while one instance runs ends at once, without a window or a message.
TEST(SingleInstance, SecondStartEndsSilently)
{
    // Holding the lock in this process plays the part of the running instance.
    TSingleInstance running(QString::fromLatin1(InstanceLockName));
    ASSERT_TRUE(running.Acquire());

    QProcess second;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Offscreen so the second process needs no display; it must end on its own within 15 seconds.
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    second.setProcessEnvironment(environment);
    second.start(QStringLiteral(VENNARA_BIN_DIR "/vennara"));
    ASSERT_TRUE(second.waitForFinished(15000)) << "the second instance kept running";
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    // A normal exit with code 0 means it ended by itself, not by a crash or an error code.
    EXPECT_EQ(second.exitCode(), 0);
}

// The command line finds the user's database where the desktop program keeps it.
TEST(UserData, FolderIsQtsApplicationDataLocation)
{
    // The name is set to "vennara" only while Qt is asked, then restored for the other tests.
    const QString name = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(QStringLiteral("vennara"));
    const QString qt = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QCoreApplication::setApplicationName(name);
    EXPECT_EQ(QDir::cleanPath(QString::fromStdString(UserDataFolder())), QDir::cleanPath(qt));
}
