// Where Tallorin.db lives. A program whose folder the user can write to (the
// build tree, a copy on a USB stick or in a folder of one's own) keeps its
// database beside it: the portable mode. An installed program's folder is not
// the user's to write (Program Files, /usr/bin); its database is the per-user
// one in the user's data folder, made on first start from the copy installed
// with the program and upgraded on open like any older file.
#pragma once

#include <string>

inline constexpr const char* DatabaseFileName = "Tallorin.db";

// The folders the choice depends on; RunningProgramFolders() gives the real ones.
struct TDatabaseFolders {
    std::string Program;           // the running program's folder, with a trailing separator
    bool ProgramWritable = false;  // whether a file can be made there
    std::string User;              // the user's data folder for this program, with a trailing separator
};

// The database to open.
struct TDatabasePlace {
    std::string Path;
    bool Portable = false;  // beside the program rather than in the user's folder
};

TDatabaseFolders RunningProgramFolders();

// Whether a file can be created in folder: tried with a file made and removed
// at once, since permissions alone do not tell (Windows ACLs, read-only mounts).
bool FolderWritable(const std::string& folder);

// Chooses the database: beside the program when one is there and the folder
// is writable; otherwise the user's, copied on first use from the one shipped
// beside the program or in the shared data folder of an installation
// (PROGRAM/../share/vennara/), whole or not at all. Answers "ok" with place
// filled, or the message for the user.
std::string LocateDatabase(const TDatabaseFolders& folders, TDatabasePlace& place);
