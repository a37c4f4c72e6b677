#include "dbcreate.h"

#include "db/dbupgrade.h"
#include "util/paths.h"

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Runs every file inside one transaction and marks the database as of the
// current schema there; answers "ok" or the message.
std::string RunScripts(sqlite3* db, const std::vector<std::string>& sqlFiles)
{
    std::string script = "BEGIN;\n";
    for (const std::string& file : sqlFiles) {
        try {
            const std::vector<std::uint8_t> text = ReadWholeFile(file);
            script.append(text.begin(), text.end());
        } catch (const std::runtime_error& e) {
            return e.what();
        }
        script += "\n";
    }
    script += "PRAGMA user_version = " + std::to_string(CurrentSchemaVersion) + ";\n";
    script += "COMMIT;\n";
    char* message = nullptr;
    if (sqlite3_exec(db, script.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        std::string result = message ? message : "unknown SQLite error";
        sqlite3_free(message);
        return result;
    }
    return "ok";
}

}  // namespace

std::string CreateDatabaseFromSql(const std::string& path, const std::vector<std::string>& sqlFiles)
{
    std::error_code ec;
    if (fs::exists(Utf8Path(path), ec))
        return "exists";

    // SQLite takes the name in UTF-8 on every system; the file functions
    // take it in the system's form.
    const std::string temp = path + ".building";
    fs::remove(Utf8Path(temp), ec);
    sqlite3* db = nullptr;
    std::string result;
    if (sqlite3_open_v2(temp.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        result = db ? sqlite3_errmsg(db) : "out of memory";
    else
        result = RunScripts(db, sqlFiles);
    sqlite3_close(db);

    if (result == "ok") {
        fs::rename(Utf8Path(temp), Utf8Path(path), ec);
        if (ec)
            result = ec.message();
    }
    if (result != "ok")
        fs::remove(Utf8Path(temp), ec);
    return result;
}
