// TFrmConvert, the last wizard step, "数据转换": the output folder (changed
// only through its button), "open afterwards", and the convert button,
// which writes the XML file and reports the outcome in a message box.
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
// Opens a written file with the desktop's default handler.
using TFileOpener = std::function<void(const QString& file)>;

class TFrmConvert : public TStepFrm {
    Q_OBJECT

public:
    explicit TFrmConvert(TDBBuffer& buffer, QWidget* parent = nullptr);

    TButtonEdit* FoldercxButtonEdit;
    QCheckBox* OpenFilecxCheckBox;
    TPictureButton* ConvertButton;
    TConvert Convert;

    void SetFolderChooser(TFolderChooser chooser) { folderChooser_ = std::move(chooser); }
    void SetFileOpener(TFileOpener opener) { opener_ = std::move(opener); }

public slots:
    void FolderButtonClick();
    void ConvertButtonClick();

private:
    TFolderChooser folderChooser_;
    TFileOpener opener_;
};
