// TFrmSelCWBB, the second wizard step, "选择财务报表": one row per statement
// of the taxpayer's type, each with a workbook (browse) and one of its
// sheets. Ctrl+D in a file box clears its row. Next publishes the choice,
// fills the chosen statements and matches rows (TSelectStep::Confirm). The
// first workbook chosen may serve every statement ("其他报表也使用此文件").
#pragma once

#include "wizard/forms/stepfrm.h"
#include "wizard/selectstep.h"

#include <functional>
#include <vector>

class QComboBox;
class QLineEdit;
class QVBoxLayout;
class TButtonEdit;
class TDBBuffer;
class TPictureButton;

// Asks the user for a workbook; an empty text when cancelled.
using TFileChooser = std::function<QString(QWidget* parent, const QString& filter)>;

// The open dialog's filter: both workbook forms first, then the binary form alone.
extern const char* const WorkbookFileFilter;

class TFrmSelCWBB : public TStepFrm {
    Q_OBJECT

public:
    TFrmSelCWBB(TDBBuffer& buffer, TFiling& filing, QWidget* parent = nullptr);

    // The controls of one statement row; index 0 (the placeholder) has none.
    struct TRowControls {
        QWidget* Panel = nullptr;
        QLineEdit* NameEdit = nullptr;
        TButtonEdit* FileEdit = nullptr;
        QComboBox* SheetCombo = nullptr;
    };

    TSelectStep Step;
    std::vector<TRowControls> Controls;
    TPictureButton* PrevButton;
    TPictureButton* NextButton;

    void SetFileChooser(TFileChooser chooser) { chooser_ = std::move(chooser); }

    // The row handlers, by the statement code each row carries.
    void BrowseClick(const std::string& code);
    void SheetChange(const std::string& code);
    void ClearRow(const std::string& code);

public slots:
    void NextButtonClick();
    void PrevButtonClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildRows();
    // Chooses the remembered workbooks again; a file no longer there is
    // named in its row's empty file box.
    void RestoreRows();
    // Shows the step's row in its controls without counting as a choice.
    void ShowRow(int row);

    TDBBuffer& buffer_;
    TFiling& filing_;
    TFileChooser chooser_;
    QVBoxLayout* rows_ = nullptr;
};
