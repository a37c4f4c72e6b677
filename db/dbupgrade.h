// The schema version of Tallorin.db and the upgrade of older files on open.
//
// A database records its schema version in SQLite's user_version. Opening an
// older file brings it to CurrentSchemaVersion in one transaction: the schema
// steps for each missing version in order, then the rows of the reference
// tables replaced by the reference data built into the program, then the new
// version. The taxpayer record and the saved templates stay; a step changes
// them only where the new schema needs it. Any failure rolls everything
// back, so the file is either the old database or the new one. A file of a
// newer version is refused: its schema may hold what this program would lose.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class TDBConnect;

// The schema that data/schema.sql makes and this program reads and writes.
inline constexpr int CurrentSchemaVersion = 4;

// One schema change: Run brings a database of version Version - 1 to
// Version inside the upgrade's transaction; it throws TDBError on failure.
struct TSchemaStep {
    int Version;
    std::function<void(TDBConnect&)> Run;
};

// The program's steps, one per version from 1 to CurrentSchemaVersion.
const std::vector<TSchemaStep>& SchemaSteps();

// The shipped reference data (the data folder's reference SQL files, not the
// schema) as built into the program: inserts only.
std::string_view ReferenceSql();

// Brings the open database to CurrentSchemaVersion: the steps above its
// version run in order, then referenceSql replaces the reference tables'
// rows. Answers "ok" (also when nothing was to do), the refusal of a newer
// database, or "数据库升级失败：" and the engine's message after a rollback.
std::string UpgradeDatabase(TDBConnect& connect, const std::vector<TSchemaStep>& steps,
                            std::string_view referenceSql);
// The same with the program's steps and reference data.
std::string UpgradeDatabase(TDBConnect& connect);
