// TFrmSetRC, the third wizard step, "设置行列对应": shows the working
// template of one chosen statement at a time and lets the user correct the
// workbook column letters (column row) and the workbook row of each data
// row. Next checks all chosen statements, asks before accepting an
// incomplete one, saves them all and asks to move on. The row column and
// the item names stay in view when the grid scrolls sideways; long column
// captions wrap onto two lines and the header is as tall as they need.
#pragma once

#include "wizard/filing.h"
#include "wizard/forms/frozentable.h"
#include "wizard/forms/stepfrm.h"
#include "xls/XLSBook.h"

#include <QLabel>
#include <QStyledItemDelegate>

#include <string>

class TDBBuffer;
class TLookupComboBox;
class TMbGridModel;
class TPictureButton;

// The cell editor: digits in rec, letters (stored upper-case) in the
// column row's sj cells, anything elsewhere; pasted text obeys the same rules.
class TMbCellDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Posts the open editor's text to the table and closes it.
    void PostEdit();
    // The editor open now, nullptr when none.
    QWidget* OpenEditor() const { return editor_; }

private:
    mutable QPointer<QWidget> editor_;
};

class TFrmSetRC : public TStepFrm {
    Q_OBJECT

public:
    TFrmSetRC(TDBBuffer& buffer, const TFiling& filing, QWidget* parent = nullptr);

    TLookupComboBox* CwbbList;
    QLabel* UnmatchedLabel;  // "资产负债表：53项中3项未找到", empty when all are found
    TFrozenTableView* MbGrid;
    TMbGridModel* Model;
    TMbCellDelegate* Delegate;
    TPictureButton* PrevButton;
    TPictureButton* NextButton;

    void SelectCwbb(const std::string& code);
    void SetupColumns(const std::string& code);
    // The code of the statement the grid shows.
    std::string ShownCwbbDm() const { return shown_; }

public slots:
    void NextButtonClick();
    void PrevButtonClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The box lists the chosen statements again (after the user chose others).
    void FillCwbbList();
    // The shown statement's count of items without a workbook row.
    void UpdateUnmatched();
    // The right half's row column, shown before that half for balance sheets.
    void PlaceRightRecColumn(int labelB);
    // The header as tall as the tallest caption wrapped to its column's width.
    void FitHeader();
    // The value cells show what they will write, read from the statement's chosen sheet.
    void ShowFigures(const std::string& code);

    TDBBuffer& buffer_;
    const TFiling& filing_;
    std::string shown_;
    TXLSBook XLS;  // reads the chosen sheets again to remember their label texts
    TXLSBook PreviewBook;      // the shown statement's workbook, for its figures
    std::string previewFile_;  // the file PreviewBook holds; empty to read anew
    bool headerFitPending_ = false;
};
