// The fixture of the application tests: a fresh database made from the
// shipped reference data, the program's data and wizard over it as the
// program makes them, and message boxes replaced by a recorder that answers
// questions as told.
#pragma once

#include "app/appdata.h"
#include "app/startup.h"
#include "app/uiutils.h"
#include "db/dbcreate.h"
#include "widgets/msgbox.h"
#include "widgets/picturebutton.h"
#include "widgets/zelpanel.h"
#include "wizard/forms/buttonedit.h"
#include "wizard/selectstep.h"

#include <memory>

#include <QApplication>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

inline std::vector<std::string> DataSql()
{
    std::vector<std::string> files;
    std::stringstream list(VENNARA_DATA_SQL);
    for (std::string file; std::getline(list, file, '|');)
        files.push_back(file);
    return files;
}

inline std::string Sample(const char* name)
{
    return std::string(VENNARA_SOURCE_DIR "/samples/") + name;
}

inline std::string ReadAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The first visible top-level widget of type T, or nullptr.
template <typename T>
T* TopLevel()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<T*>(widget); found && found->isVisible())
            return found;
    return nullptr;
}

// Runs action on the window of type T once it is shown modally (the next
// turn of the event loop that it runs).
template <typename T>
void WhenShown(std::function<void(T*)> action)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        if (T* window = TopLevel<T>()) {
            timer->stop();
            timer->deleteLater();
            action(window);
        }
    });
    timer->start();
}

class AppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::temp_directory_path() / ("vennara-app-" + std::string(info->test_suite_name()) + "-" + info->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        db = (dir / "Tallorin.db").string();
        ASSERT_EQ(CreateDatabaseFromSql(db, DataSql()), "ok");
        data = std::make_unique<TAppData>();
        wizard = std::make_unique<TWizardSteps>(*data);
        wizard->InitStepList();
        SetMessageHandler([this](const TMessage& message) {
            messages.push_back(message);
            return message.Kind == TMessageKind::Question ? answer : 1;
        });
    }

    void TearDown() override
    {
        wizard.reset();
        data.reset();
        SetMessageHandler({});
        fs::remove_all(dir);
    }

    // Opens the database and records a taxpayer, as a later start finds it.
    void OpenWithTaxpayer(const std::string& type = "1")
    {
        ASSERT_EQ(data->Connect.OpenDatabase(db), "ok");
        TDBBuffer& buffer = DBBuffer();
        ASSERT_EQ(buffer.LoadCwbblx(), "ok");
        ASSERT_TRUE(buffer.CwbblxData.Locate("cwbblx_dm", type));
        ASSERT_EQ(buffer.SaveNsrxx("91320500MA1TEST01", "禾川贸易", buffer.CwbblxData.AsString("cwbblx"), type), "ok");
        ASSERT_EQ(PrepareData(*data, db), "ok");
    }

    // The workbook step confirmed with the sample's balance sheet and income statement.
    void ChooseSampleStatements()
    {
        TSelectStep select;
        select.BuildRows(DBBuffer().CwbbData);
        for (auto [row, sheet] : {std::pair{1, "资产负债表"}, std::pair{2, "利润表"}}) {
            ASSERT_EQ(select.ChooseFile(row, Sample("small_enterprise.xls")), "ok");
            select.PickSheet(row, sheet);
        }
        ASSERT_EQ(select.Confirm(DBBuffer(), Filing()).Kind, TStepOutcome::Done);
    }

    std::vector<std::string> Texts(TMessageKind kind) const
    {
        std::vector<std::string> texts;
        for (const TMessage& message : messages)
            if (message.Kind == kind)
                texts.push_back(message.Text.toStdString());
        return texts;
    }

    TDBBuffer& DBBuffer() { return data->Buffer; }
    TFiling& Filing() { return data->Filing; }

    fs::path dir;
    std::string db;
    std::unique_ptr<TAppData> data;
    std::unique_ptr<TWizardSteps> wizard;
    std::vector<TMessage> messages;
    int answer = 1;  // the answer to questions: 1 是, 2 否
};
