// Build step: makes Tallorin.db from the SQL files unless the file exists,
// so that a rebuild never touches a user's taxpayer record or saved templates.
#include "db/dbcreate.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: vennara-makedb DATABASE SQLFILE...\n");
        return 2;
    }
    std::vector<std::string> files(argv + 2, argv + argc);
    std::string result = CreateDatabaseFromSql(argv[1], files);
    if (result == "exists") {
        std::printf("%s exists; kept as it is\n", argv[1]);
        return 0;
    }
    if (result != "ok") {
        std::fprintf(stderr, "%s: %s\n", argv[1], result.c_str());
        return 1;
    }
    std::printf("%s made\n", argv[1]);
    return 0;
}
