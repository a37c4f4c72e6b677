// Each start-up step answers a result text; the first that is not "ok" ends
// the program, after one error box unless the step ended silently. An
// exception that escapes the sequence is shown once in the "异常" box.
#include "app/startup.h"

#include "app/appdata.h"
#include "app/mainfrm.h"
#include "app/singleinstance.h"
#include "app/uiutils.h"
#include "db/dblocation.h"
#include "widgets/msgbox.h"
#include "widgets/pictures.h"
#include "wizard/forms/frmnsrxx.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

std::string CheckTaxpayer(TDBBuffer& buffer)
{
    if (buffer.NsrxxData.RecordCount() > 0)
        return "exists";
    TFrmNsrxx window(buffer);
    return window.ShowModal() == TModalResult::Ok ? "ok" : "cancel";
}

std::string PrepareData(TAppData& data, const std::string& databasePath)
{
    std::string result = data.Connect.OpenDatabase(databasePath);
    if (result != "ok")
        return result;
    TDBBuffer& buffer = data.Buffer;
    if ((result = buffer.LoadCwbblx()) != "ok")
        return result;
    if ((result = buffer.LoadNsrxx()) != "ok")
        return result;
    result = CheckTaxpayer(buffer);
    if (result == "ok") {
        if ((result = buffer.LoadNsrxx()) != "ok")
            return result;
    } else if (result != "exists") {
        return result;
    }
    return buffer.LoadCwbbAll();
}

QTranslator* InstallQtTranslator(const QLocale& locale, const QString& folder)
{
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), folder) &&
        QCoreApplication::installTranslator(translator))
        return translator;
    delete translator;
    return nullptr;
}

int RunVennara(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vennara"));
    // Qt's own dialogs speak the system's language (打开, 取消 on a Chinese system).
    InstallQtTranslator(QLocale::system(), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    QApplication::setFont(AppFont(13));
    QApplication::setWindowIcon(QIcon(Picture(QStringLiteral("logo"))));

    TSingleInstance instance(QString::fromLatin1(InstanceLockName));
    if (!instance.Acquire())
        return 0;

    int code = 0;
    try {
        TAppData data;
        TWizardSteps wizard(data);
        wizard.InitStepList();
        TDatabasePlace database;
        std::string result = LocateDatabase(RunningProgramFolders(), database);
        if (result == "ok")
            result = PrepareData(data, database.Path);
        if (result == "ok") {
            TFrmMain main(data, wizard);
            main.show();
            code = QApplication::exec();
        } else if (result != "cancel") {
            ShowError(result);
        }
    } catch (const std::exception& e) {
        ShowException(e.what());
    } catch (...) {
        ShowException("未知异常。");
    }
    return code;
}
