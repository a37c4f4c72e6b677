// What the program remembers across runs for the user: its settings (the
// output folder, whether to open the file after a conversion, the folder of
// the last workbook chosen) and, per statement, the workbook and sheet last
// chosen for it. They live in Tallorin.db beside the taxpayer record
// (sys_sz, nsr_cwbbwj), so that they follow the database and not the
// machine. Forgetting is never an error a user has to handle: a read that
// fails answers nothing, a write answers its failure for the caller to
// ignore or show.
#pragma once

#include "db/dbconnect.h"

#include <map>
#include <string>

// Names of the settings.
inline constexpr const char* OutputFolderSetting = "output_folder";
inline constexpr const char* OpenAfterConvertSetting = "open_after_convert";
inline constexpr const char* WorkbookFolderSetting = "workbook_folder";

// The setting's value; empty when none was saved or the read fails.
std::string RememberedSetting(TDBConnect& connect, const std::string& name);
// "ok", or the engine's failure.
std::string RememberSetting(TDBConnect& connect, const std::string& name, const std::string& value);

struct TRememberedWorkbook {
    std::string FileName;
    std::string SheetName;

    friend bool operator==(const TRememberedWorkbook&, const TRememberedWorkbook&) = default;
};

// The workbook and sheet last chosen per statement (by cwbb_dm); none when the read fails.
std::map<std::string, TRememberedWorkbook> RememberedWorkbooks(TDBConnect& connect);
// Remembers the statement's choice (an empty file name forgets it); "ok", or the engine's failure.
std::string RememberWorkbook(TDBConnect& connect, const std::string& cwbb_dm, const TRememberedWorkbook& choice);
