// A fresh database from the schema and the test data for each test.
#pragma once

#include "db/dbbuffer.h"
#include "db/dbcreate.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

inline fs::path TestFolder()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return fs::temp_directory_path() / ("vennara-db-" + std::string(info->test_suite_name()) + "-" + info->name());
}

// Removes a test's folder when it goes. A fixture declares it before its
// connections, so that they are closed first: Windows deletes no open file.
struct TFolderRemover {
    fs::path Folder;
    TFolderRemover() = default;
    TFolderRemover(const TFolderRemover&) = delete;
    TFolderRemover& operator=(const TFolderRemover&) = delete;
    ~TFolderRemover()
    {
        std::error_code ignored;
        if (!Folder.empty())
            fs::remove_all(Folder, ignored);
    }
};

// A database made from the schema and fixture.sql, opened, with a buffer.
class DbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::remove_all(TestFolder());
        fs::create_directories(TestFolder());
        removeFolder.Folder = TestFolder();
        path = (TestFolder() / "Tallorin.db").string();
        ASSERT_EQ(CreateDatabaseFromSql(path, {VENNARA_SOURCE_DIR "/data/schema.sql",
                                               VENNARA_SOURCE_DIR "/tests/db/fixture.sql"}),
                  "ok");
        ASSERT_EQ(connect.OpenDatabase(path), "ok");
    }
    // Runs SQL on the buffer's own connection.
    void Sql(const std::string& text) { connect.Execute(text); }

    // Loads everything as start-up does.
    void LoadAll()
    {
        ASSERT_EQ(buffer.LoadCwbblx(), "ok");
        ASSERT_EQ(buffer.LoadNsrxx(), "ok");
        ASSERT_EQ(buffer.SaveNsrxx("91110000123456789X", "测试公司", "小企业会计准则", "1"), "ok");
        ASSERT_EQ(buffer.LoadCwbbAll(), "ok");
    }

    TFolderRemover removeFolder;
    std::string path;
    TDBConnect connect;
    TDBBuffer buffer{&connect};
};
