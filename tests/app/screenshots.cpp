// vennara-screenshots: renders every window of the program offscreen into
// PNG files (docs/ of the source tree unless a folder is given), with a
// fresh database, a recorded taxpayer and the bundled sample workbooks, so
// the README can show the program before anyone starts it. A workbook given
// after the folder takes the sample's place, to see the wizard on it:
//   vennara-screenshots FOLDER [WORKBOOK]
#include "app/appdata.h"
#include "app/mainfrm.h"
#include "app/startup.h"
#include "app/uiutils.h"
#include "db/dbbuffer.h"
#include "db/dbcreate.h"
#include "widgets/msgbox.h"
#include "widgets/picturebutton.h"
#include "widgets/pictures.h"
#include "widgets/zelpanel.h"
#include "wizard/forms/buttonedit.h"
#include "wizard/forms/frmnsrxx.h"
#include "wizard/forms/frmselcwbb.h"
#include "wizard/forms/frmselskssq.h"
#include "wizard/forms/frmsetrc.h"
#include "wizard/forms/lookupcombo.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <filesystem>
#include <iostream>
#include <sstream>

namespace {

// Grabs the widget as currently laid out and writes it to a PNG in folder, printing "wrote" or
// "FAILED" with the path so the run's output lists every file; the result is folded into main's
// exit code.
bool Save(QWidget* widget, const QString& folder, const char* name)
{
    const QString path = QDir(folder).filePath(QLatin1String(name));
    const bool ok = widget->grab().save(path);
    std::cout << (ok ? "wrote " : "FAILED ") << path.toStdString() << '\n';
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    // Offscreen is only a fallback: a platform already chosen in the environment is kept. It must
    // be set before QApplication is constructed to take effect.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setFont(AppFont(13));
    // The first argument is decoded in the local 8-bit encoding; mkpath also creates any missing
    // parent folders.
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(VENNARA_SOURCE_DIR "/docs");
    QDir().mkpath(folder);

    namespace fs = std::filesystem;
    // The scratch folder is emptied and recreated on every run so the database is built fresh each
    // time; it is removed again before exit.
    const fs::path work = fs::temp_directory_path() / "vennara-screenshots";
    fs::remove_all(work);
    fs::create_directories(work);
    std::vector<std::string> sql;
    // VENNARA_DATA_SQL is one string of '|'-separated entries, split here in order into the list
    // CreateDatabaseFromSql takes.
    std::stringstream list(VENNARA_DATA_SQL);
    for (std::string file; std::getline(list, file, '|');)
        sql.push_back(file);
    const std::string db = (work / "Tallorin.db").string();
    if (CreateDatabaseFromSql(db, sql) != "ok")
        return 1;
    // Every message is answered at once with 1, so no modal box waits for a user during the
    // unattended run.
    SetMessageHandler([](const TMessage&) { return 1; });
    TAppData data;
    TWizardSteps wizard(data);
    wizard.InitStepList();
    TDBBuffer& buffer = data.Buffer;
    // The database must be open and the statement types and taxpayers loaded before the taxpayer
    // window can fill its lookup; any failure ends with exit code 1.
    if (data.Connect.OpenDatabase(db) != "ok" || buffer.LoadCwbblx() != "ok" || buffer.LoadNsrxx() != "ok")
        return 1;

    bool ok = true;
    {
        // Scoped so the window is destroyed right after its picture; its fields are typed only for
        // the picture, and the taxpayer record itself is saved below.
        TFrmNsrxx taxpayer(buffer);
        taxpayer.show();
        taxpayer.NsrsbhEdit->setText(QStringLiteral("91320500MA1TEST01"));
        taxpayer.NsrmcEdit->setText(QStringLiteral("苏州禾川贸易有限公司"));
        taxpayer.CwbblxLCB->SetKeyValue("1");
        QTest::qWait(50);
        ok &= Save(&taxpayer, folder, "taxpayer.png");
    }
    // Locating type "1" makes it the current record, whose name SaveNsrxx stores with the
    // taxpayer; LoadCwbbAll then loads that type's statements.
    buffer.CwbblxData.Locate("cwbblx_dm", "1");
    buffer.SaveNsrxx("91320500MA1TEST01", "苏州禾川贸易有限公司", buffer.CwbblxData.AsString("cwbblx"), "1");
    if (buffer.LoadCwbbAll() != "ok")
        return 1;

    {
        TFrmMain main(data, wizard);
        // Another workbook (argv[2]) walks the wizard with its own layout.
        const std::string sample = argc > 2 ? std::string(argv[2]) : VENNARA_SOURCE_DIR "/samples/small_enterprise.xls";
        // The hook runs for each step window the wizard creates and gives the workbook step a
        // chooser that returns the sample path at once instead of opening a file dialog.
        wizard.SetHost({main.FormZelPanel, [&](const QString& hint) { main.SetHint(hint); }, [&](QWidget* window) {
                           if (auto* selection = qobject_cast<TFrmSelCWBB*>(window))
                               selection->SetFileChooser(
                                   [&](QWidget*, const QString&) { return QString::fromStdString(sample); });
                       }});
        main.show();
        // Showing the main window starts the wizard; if step 0 is not shown within three seconds
        // the run gives up.
        if (!QTest::qWaitFor([&] { return wizard.CurrentStepIndex() == 0; }, 3000))
            return 1;
        auto* period = qobject_cast<TFrmSelSKSSQ*>(wizard.StepWindow("FrmSelSKSSQ"));
        period->JcxRadioButton->click();
        period->NiancxMaskEdit->setText("2024");
        period->YuecxComboBox->setCurrentText("4");
        QTest::qWait(50);
        ok &= Save(&main, folder, "step1-period.png");

        period->NextButton->click();
        auto* selection = qobject_cast<TFrmSelCWBB*>(wizard.StepWindow("FrmSelCWBB"));
        // Row 0 of Controls is skipped; each later row gets the sample through its file button and
        // the sheet named like the statement.
        for (std::size_t row = 1; row < selection->Controls.size(); ++row) {
            const TFrmSelCWBB::TRowControls& controls = selection->Controls[row];
            controls.FileEdit->Button()->click();
            // On a non-editable combo box setCurrentText only selects an existing item, so a
            // differing text afterwards means the sheet is absent.
            controls.SheetCombo->setCurrentText(controls.NameEdit->text());
            // A workbook without the statement's sheet leaves the row out.
            if (controls.SheetCombo->currentText() != controls.NameEdit->text())
                selection->ClearRow(selection->Step.Rows[row].cwbb_dm);
        }
        QTest::qWait(50);
        ok &= Save(&main, folder, "step2-workbooks.png");

        selection->NextButton->click();
        auto* editor = qobject_cast<TFrmSetRC*>(wizard.StepWindow("FrmSetRC"));
        editor->MbGrid->setCurrentIndex(editor->MbGrid->model()->index(3, 0));
        QTest::qWait(50);
        ok &= Save(&main, folder, "step3-mapping.png");

        editor->NextButton->click();
        QTest::qWait(50);
        ok &= Save(&main, folder, "step4-convert.png");

        // The menu is prepared as for a click, popped up just below the More button and grabbed as
        // a window of its own.
        main.MorePopupMenuPopup();
        main.MorePopupMenu->popup(main.MoreButton->mapToGlobal(QPoint(0, main.MoreButton->height())));
        QTest::qWait(50);
        ok &= Save(main.MorePopupMenu, folder, "menu.png");
        main.MorePopupMenu->hide();
    }
    fs::remove_all(work);
    // Exit code 0 only when every picture was saved.
    return ok ? 0 : 1;
}
