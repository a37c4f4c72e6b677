// Build step: makes Tallorin.db from the SQL files unless the file exists,
// so that a rebuild never touches a user's taxpayer record or saved templates.
#include "db/dbcreate.h"
#include "util/paths.h"

#include <cstdio>

int main(int argc, char** argv)
{
    const std::vector<std::string> args = ProgramArguments(argc, argv);
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: vennara-makedb DATABASE SQLFILE...\n");
        return 2;
    }
    const std::string& database = args[0];
    const std::string result = CreateDatabaseFromSql(database, {args.begin() + 1, args.end()});
    if (result == "exists") {
        std::printf("%s exists; kept as it is\n", database.c_str());
        return 0;
    }
    if (result != "ok") {
        std::fprintf(stderr, "%s: %s\n", database.c_str(), result.c_str());
        return 1;
    }
    std::printf("%s made\n", database.c_str());
    return 0;
}
