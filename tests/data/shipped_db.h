// A database made from the shipped SQL files, for the checks of the
// reference data, and plain SQLite reads of it.
#pragma once

#include "db/dbcreate.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace shipped {

using Row = std::map<std::string, std::optional<std::string>>;

// The SQL files that make Tallorin.db, in build order.
inline std::vector<std::string> SqlFiles()
{
    std::vector<std::string> files;
    std::stringstream list(VENNARA_DATA_SQL);
    for (std::string file; std::getline(list, file, '|');)
        files.push_back(file);
    return files;
}

// Column text, "" for null or a missing column.
inline std::string Text(const Row& row, const std::string& column)
{
    auto it = row.find(column);
    return it == row.end() || !it->second ? std::string() : *it->second;
}

// "sj" + 3 -> "sj03".
inline std::string Field(const char* prefix, int n)
{
    return prefix + std::string(n < 10 ? "0" : "") + std::to_string(n);
}

// Every row of the query, every column as text; error receives the engine's
// message when the query cannot run.
inline std::vector<Row> Select(sqlite3* db, const std::string& sql, std::string& error)
{
    std::vector<Row> rows;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
        error = sql + ": " + sqlite3_errmsg(db);
        return rows;
    }
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        Row row;
        for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
            const auto* text = sqlite3_column_text(stmt, i);
            row[sqlite3_column_name(stmt, i)] =
                text ? std::optional<std::string>(reinterpret_cast<const char*>(text)) : std::nullopt;
        }
        rows.push_back(std::move(row));
    }
    sqlite3_finalize(stmt);
    return rows;
}

// A test suite over one database made from the shipped SQL for the whole
// suite, opened read-only.
class TDatabaseSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        const auto* suite = ::testing::UnitTest::GetInstance()->current_test_suite();
        dir_ = std::filesystem::temp_directory_path() /
               ("vennara-" + std::string(suite ? suite->name() : "shipped") + "-" + std::to_string(std::random_device{}()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        const std::string path = (dir_ / "Tallorin.db").string();
        built_ = CreateDatabaseFromSql(path, SqlFiles());
        if (built_ == "ok")
            sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr);
    }

    static void TearDownTestSuite()
    {
        sqlite3_close(db_);
        db_ = nullptr;
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    void SetUp() override { ASSERT_EQ(built_, "ok") << "making the database from " << VENNARA_DATA_SQL; }

    // Every row of the query; a query that cannot run fails the test.
    static std::vector<Row> Select(const std::string& sql)
    {
        std::string error;
        std::vector<Row> rows = shipped::Select(db_, sql, error);
        if (!error.empty())
            ADD_FAILURE() << error;
        return rows;
    }

    static inline std::filesystem::path dir_;
    static inline std::string built_;
    static inline sqlite3* db_ = nullptr;
};

}  // namespace shipped
