// A first run as a user makes it: start-up on a database without taxpayer
// shows the taxpayer window, then the main window walks the four steps with
// real sample workbooks, and the XML file lands on disk with the values.
#include "apptest.h"

#include "app/mainfrm.h"
#include "util/dates.h"
#include "util/paths.h"
#include "wizard/forms/buttonedit.h"
#include "wizard/forms/frmconvert.h"
#include "wizard/forms/frmnsrxx.h"
#include "wizard/forms/frmselcwbb.h"
#include "wizard/forms/frmselskssq.h"
#include "wizard/forms/frmsetrc.h"
#include "wizard/forms/lookupcombo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <regex>

class FirstRunTest : public AppTest {};

TEST_F(FirstRunTest, FromAnEmptyTaxpayerTableToTheXmlFile)
{
    bool mainWindowBeforeTaxpayer = false;
    WhenShown<TFrmNsrxx>([&](TFrmNsrxx* window) {
        mainWindowBeforeTaxpayer = TopLevel<TFrmMain>() != nullptr;
        window->NsrsbhEdit->setText(QStringLiteral("91320500MA1TEST01"));
        window->NsrmcEdit->setText(QStringLiteral("禾川&澄远 <测试>"));
        window->CwbblxLCB->SetKeyValue("1");
        window->ConfirmButton->click();
    });
    ASSERT_EQ(PrepareData(*data, db), "ok");
    EXPECT_FALSE(mainWindowBeforeTaxpayer);
    EXPECT_EQ(DBBuffer().CwbbData.RecordCount(), 3);

    const fs::path outFolder = dir / "out" / "xml";  // made by the conversion
    std::vector<QString> opened;
    TFrmMain main(*data, *wizard);
    wizard->SetHost({main.FormZelPanel, [&](const QString& hint) { main.SetHint(hint); }, [&](QWidget* window) {
                       if (auto* selection = qobject_cast<TFrmSelCWBB*>(window))
                           selection->SetFileChooser([](QWidget*, const QString&) {
                               return QString::fromStdString(Sample("small_enterprise.xls"));
                           });
                       if (auto* convert = qobject_cast<TFrmConvert*>(window)) {
                           convert->SetFolderChooser([&](QWidget*, const QString&) {
                               return QString::fromStdString(outFolder.string());
                           });
                           convert->SetFileOpener([&](const QString& file) {
                               opened.push_back(file);
                               return true;
                           });
                       }
                   }});
    main.show();
    ASSERT_TRUE(QTest::qWaitFor([this] { return wizard->CurrentStepIndex() == 0; }, 3000));
    EXPECT_EQ(main.NsrxxTextEdit->text(), QStringLiteral("禾川&澄远 <测试>(91320500MA1TEST01)小企业会计准则"));

    auto* period = qobject_cast<TFrmSelSKSSQ*>(wizard->StepWindow("FrmSelSKSSQ"));
    period->JcxRadioButton->click();
    period->NiancxMaskEdit->setText("2024");
    period->YuecxComboBox->setCurrentText("4");
    period->NextButton->click();
    ASSERT_EQ(wizard->CurrentStepIndex(), 1);

    auto* selection = qobject_cast<TFrmSelCWBB*>(wizard->StepWindow("FrmSelCWBB"));
    for (std::size_t row = 1; row < selection->Controls.size(); ++row) {
        selection->Controls[row].FileEdit->Button()->click();
        // Each sheet of the sample is named after its statement.
        selection->Controls[row].SheetCombo->setCurrentText(selection->Controls[row].NameEdit->text());
    }
    selection->NextButton->click();
    ASSERT_EQ(wizard->CurrentStepIndex(), 2) << (messages.empty() ? "" : messages.back().Text.toStdString());

    auto* editor = qobject_cast<TFrmSetRC*>(wizard->StepWindow("FrmSetRC"));
    EXPECT_EQ(editor->CwbbList->count(), 3);
    messages.clear();  // the workbook step's offer to use the first workbook for every statement
    editor->NextButton->click();
    EXPECT_TRUE(Texts(TMessageKind::Question).empty()) << "every row of the samples is found";
    ASSERT_EQ(wizard->CurrentStepIndex(), 3);

    auto* convert = qobject_cast<TFrmConvert*>(wizard->StepWindow("FrmConvert"));
    EXPECT_EQ(convert->FolderEdit->text(), DefaultOutputFolder());
    convert->FolderEdit->Button()->click();
    convert->OpenFileCheckBox->setChecked(true);
    convert->ConvertButton->click();
    EXPECT_TRUE(convert->ConvertButton->isEnabled());

    const std::string name = "91320500MA1TEST01_20241001_20241231_" + [] {
        std::string today = FormatDate(Today());
        std::erase(today, '-');
        return today;
    }() + ".xml";
    const fs::path file = outFolder / name;
    ASSERT_TRUE(Texts(TMessageKind::Error).empty()) << Texts(TMessageKind::Error).front();
    ASSERT_EQ(Texts(TMessageKind::Info).size(), 1u);
    EXPECT_EQ(Texts(TMessageKind::Info)[0], "财务报表转换完成。\nXML文件：" + file.string());
    EXPECT_EQ(opened, std::vector<QString>{QString::fromStdString(file.string())});

    const std::string bytes = ReadAll(file);
    ASSERT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_FALSE(std::regex_search(bytes, std::regex(R"(\[(\w+|\d+,\d+)\])"))) << "a placeholder is left";
    EXPECT_NE(bytes.find("禾川&amp;澄远 &lt;测试&gt;"), std::string::npos);
    EXPECT_NE(bytes.find(">2024-10-01<"), std::string::npos);
    EXPECT_NE(bytes.find(">2024-12-31<"), std::string::npos);

    // The last step offers a new import, which starts over at the period.
    main.MorePopupMenuPopup();
    EXPECT_TRUE(main.NewImportMenu->isEnabled());
    main.NewImportMenu->trigger();
    EXPECT_EQ(wizard->CurrentStepIndex(), 0);
}

TEST_F(FirstRunTest, StartUpEndsOnCancelOrAnUnopenableDatabase)
{
    WhenShown<TFrmNsrxx>([](TFrmNsrxx* window) { window->close(); });
    EXPECT_EQ(PrepareData(*data, db), "cancel");
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(DBBuffer().NsrxxData.RecordCount(), 0);

    TAppData fresh;
    const std::string missing = (dir / "missing" / "Tallorin.db").string();
    const std::string result = PrepareData(fresh, missing);
    EXPECT_EQ(result.rfind("数据库连接失败。", 0), 0u) << result;
}
