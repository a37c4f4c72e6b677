// Start-up and shutdown of the program.
//
// Dates: every date the program writes goes through FormatDate
// ("yyyy-MM-dd"), never through the user's regional settings, so the date
// format is fixed for the whole process and a change of the settings while
// the program runs cannot reach it.
#pragma once

#include <string>

class QLocale;
class QString;
class QTranslator;
class TDBBuffer;
struct TAppData;

// The name of the system-wide lock that lets one instance run.
inline constexpr const char* InstanceLockName = "zorvik_vennara_tallorin";

// Opens the database at path, loads the statement types and the taxpayer,
// shows the taxpayer window when none is recorded, and loads the statement
// data. Answers "ok" when the main window is to open, "cancel" when the user
// cancelled the taxpayer window (the program ends silently), otherwise the
// text for the error box.
std::string PrepareData(TAppData& data, const std::string& databasePath);

// "ok" when no taxpayer is recorded and the taxpayer window saved one,
// "exists" when one is recorded, "cancel" otherwise.
std::string CheckTaxpayer(TDBBuffer& buffer);

// Installs Qt's own texts (file dialogs, standard buttons) in the language
// of locale from the "qtbase" translations in folder. Answers the installed
// translator, owned by the application, or nullptr when folder has none for
// that language.
QTranslator* InstallQtTranslator(const QLocale& locale, const QString& folder);

// The whole program: Qt's texts in the system's language, the single-instance lock, the program's data and
// wizard, start-up, the main window's message loop. Answers the process's exit code.
int RunVennara(int argc, char** argv);
