// TFrmConvert, the last wizard step, "数据转换": the output folder (changed
// only through its button), "open afterwards", the way back and the convert
// button, which writes the XML file and reports the outcome in a message box.
#pragma once

#include "wizard/convert.h"
#include "wizard/forms/stepfrm.h"

#include <functional>

class QCheckBox;
class TButtonEdit;
class TDBBuffer;
class TPictureButton;

// Asks for a folder starting at start; empty when cancelled.
using TFolderChooser = std::function<QString(QWidget* parent, const QString& start)>;
// Opens a written file or a folder with the desktop's default handler; false
// when the desktop could not.
using TFileOpener = std::function<bool(const QString& file)>;

// "财务报表XML" in the user's documents folder.
QString DefaultOutputFolder();

class TFrmConvert : public TStepFrm {
    Q_OBJECT

public:
    TFrmConvert(TDBBuffer& buffer, const TFiling& filing, QWidget* parent = nullptr);

    TButtonEdit* FolderEdit;
    QCheckBox* OpenFileCheckBox;
    TPictureButton* PrevButton;
    TPictureButton* ConvertButton;
    TConvert Convert;

    void SetFolderChooser(TFolderChooser chooser) { folderChooser_ = std::move(chooser); }
    void SetFileOpener(TFileOpener opener) { opener_ = std::move(opener); }

public slots:
    void FolderButtonClick();
    void ConvertButtonClick();
    void OpenChoiceToggled(bool checked);

private:
    // Asks about the check's findings and about replacing a file of the same name.
    bool MayWrite();
    // Opens the written file, or offers its folder when the desktop cannot.
    void OpenWrittenFile();
    void Remember(const char* setting, const std::string& value);

    TDBBuffer& buffer_;
    TFolderChooser folderChooser_;
    TFileOpener opener_;
};
