// The conversion itself is TConvert's; this window gathers the folder and
// the "open afterwards" choice, shows the outcome, and keeps the button
// disabled while the conversion runs. Both choices are remembered in the
// database; the first folder is "财务报表XML" in the user's documents, never
// a folder beside the program, which an installed program cannot write.
// A file of the same name is replaced only when the user says so.
#include "wizard/forms/frmconvert.h"

#include "db/remembered.h"
#include "util/dates.h"
#include "util/paths.h"
#include "widgets/msgbox.h"
#include "widgets/picturebutton.h"
#include "widgets/pictures.h"
#include "widgets/zelpanel.h"
#include "wizard/forms/buttonedit.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStandardPaths>
#include <QToolButton>
#include <QUrl>

QString DefaultOutputFolder()
{
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty())
        documents = QDir::homePath();
    return QDir::toNativeSeparators(documents + QStringLiteral("/财务报表XML"));
}

TFrmConvert::TFrmConvert(TDBBuffer& buffer, const TFiling& filing, QWidget* parent)
    : TStepFrm(parent), Convert(buffer, filing), buffer_(buffer)
{
    setObjectName(QStringLiteral("FrmConvert"));
    setWindowTitle(QStringLiteral("数据转换"));
    folderChooser_ = [](QWidget* owner, const QString& start) {
        return QFileDialog::getExistingDirectory(owner, QString(), start);
    };
    opener_ = [](const QString& file) { return QDesktopServices::openUrl(QUrl::fromLocalFile(file)); };

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* ConvertZelPanel = new TZelPanel(this);
    ConvertZelPanel->setObjectName(QStringLiteral("ConvertZelPanel"));
    ConvertZelPanel->SetColor(Qt::white);
    outer->addWidget(ConvertZelPanel, 1);

    auto* grid = new QGridLayout(ConvertZelPanel);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(0, 1);
    grid->setRowStretch(3, 2);
    grid->setVerticalSpacing(18);
    grid->addWidget(new QLabel(QStringLiteral("转换文件目录"), ConvertZelPanel), 1, 1);
    FolderEdit = new TButtonEdit(ConvertZelPanel);
    FolderEdit->setObjectName(QStringLiteral("FolderEdit"));
    FolderEdit->setFixedWidth(520);
    FolderEdit->Button()->setIcon(QIcon(Picture(QStringLiteral("folder"))));
    FolderEdit->Button()->setToolTip(QStringLiteral("选择目录"));
    TDBConnect* connection = buffer_.Connect();
    const std::string folder = connection ? RememberedSetting(*connection, OutputFolderSetting) : std::string();
    FolderEdit->setText(folder.empty() ? DefaultOutputFolder() : QString::fromStdString(folder));
    grid->addWidget(FolderEdit, 1, 2);
    OpenFileCheckBox = new QCheckBox(QStringLiteral("转换完成后打开XML文件"), ConvertZelPanel);
    OpenFileCheckBox->setObjectName(QStringLiteral("OpenFileCheckBox"));
    OpenFileCheckBox->setChecked(connection && RememberedSetting(*connection, OpenAfterConvertSetting) == "1");
    grid->addWidget(OpenFileCheckBox, 2, 2);

    QHBoxLayout* buttons = nullptr;
    outer->addWidget(NewBottomPanel(buttons));
    PrevButton = NewStepButton(QStringLiteral("上一步"), this);
    PrevButton->setObjectName(QStringLiteral("PrevButton"));
    buttons->addWidget(PrevButton);
    ConvertButton = NewStepButton(QStringLiteral("转换"), this);
    ConvertButton->setObjectName(QStringLiteral("ConvertButton"));
    buttons->addWidget(ConvertButton);
    buttons->addStretch();

    connect(FolderEdit, &TButtonEdit::buttonClicked, this, &TFrmConvert::FolderButtonClick);
    connect(OpenFileCheckBox, &QCheckBox::toggled, this, &TFrmConvert::OpenChoiceToggled);
    connect(PrevButton, &QAbstractButton::clicked, this, &TStepFrm::prevStepRequested);
    connect(ConvertButton, &QAbstractButton::clicked, this, &TFrmConvert::ConvertButtonClick);
}

void TFrmConvert::Remember(const char* setting, const std::string& value)
{
    // A database that cannot take the setting only forgets it.
    if (TDBConnect* connection = buffer_.Connect())
        RememberSetting(*connection, setting, value);
}

void TFrmConvert::OpenChoiceToggled(bool checked)
{
    Remember(OpenAfterConvertSetting, checked ? "1" : "0");
}

void TFrmConvert::FolderButtonClick()
{
    const QString folder = folderChooser_(this, FolderEdit->text());
    if (folder.isEmpty())
        return;
    FolderEdit->setText(QDir::toNativeSeparators(folder));
    Remember(OutputFolderSetting, FolderEdit->text().toStdString());
}

bool TFrmConvert::MayWrite()
{
    // The file is written only once the check's findings are seen and accepted.
    const TCheckReport& report = Convert.Report;
    if (!report.Findings.empty() && AskQuestion(CheckQuestion(report), report.HasProblems() ? 2 : 1) != 1)
        return false;
    const QString file = QString::fromStdString(Convert.OutFile);
    return !QFileInfo::exists(file) ||
           AskQuestion("文件“" + Convert.OutFile + "”已存在，是否替换？\r\n点击“是”，替换原文件。\r\n点击“否”，不写入。",
                       2) == 1;
}

void TFrmConvert::OpenWrittenFile()
{
    const QString file = QString::fromStdString(Convert.OutFile);
    if (opener_(file))
        return;
    if (AskQuestion("无法打开XML文件“" + Convert.OutFile +
                    "”，系统中可能没有设置打开XML文件的程序。\r\n是否打开文件所在的文件夹？") == 1)
        opener_(QFileInfo(file).absolutePath());
}

void TFrmConvert::ConvertButtonClick()
{
    ConvertButton->setEnabled(false);
    std::string result;
    bool write = true;
    try {
        result = Convert.Prepare(FolderEdit->text().toStdString(), Today());
        write = result != "ok" || MayWrite();
        if (result == "ok" && write)
            result = Convert.WriteFile();
    } catch (const std::exception& e) {
        result = std::string("转换财务报表出现错误。\r\n") + e.what();
    }
    if (!write) {
        ConvertButton->setEnabled(true);
        return;
    }
    if (result == "ok") {
        Remember(OutputFolderSetting, FolderEdit->text().toStdString());
        ShowInfo(Convert.CompletionMessage());
        if (OpenFileCheckBox->isChecked())
            OpenWrittenFile();
    } else {
        ShowError(result);
    }
    ConvertButton->setEnabled(true);
}
