// TFrozenTableView: a table view whose leading columns stay in view when it
// scrolls sideways (the row and item columns of the mapping grid).
//
// A second table view lies over the left of the first, the width of the
// frozen columns and the height of the header and the cells; it shows only
// those columns and shares the model, the selection and the item delegate,
// and the two scroll up and down together. The main view scrolls sideways
// by pixels under it, and a cell brought into view never ends up behind it.
// Editing a frozen cell (by key or mouse) happens in the view on top, where
// the user sees it.
#pragma once

#include <QTableView>

class TFrozenPart;

class TFrozenTableView : public QTableView {
    Q_OBJECT

public:
    explicit TFrozenTableView(QWidget* parent = nullptr);

    // Freezes the shown columns from the first on screen through column
    // (a model column); -1 freezes none. Also takes over the view's
    // selection, editing and row settings; call it again after showing,
    // hiding or moving columns. Widths follow by themselves.
    void FreezeThrough(int column);
    bool IsFrozen(int column) const;
    // The view over the frozen columns.
    QTableView* FrozenView() const;
    // The width the frozen columns take at the left of the viewport.
    int FrozenWidth() const;
    // Both views draw and edit their cells with delegate.
    void SetCellDelegate(QAbstractItemDelegate* delegate);

    using QTableView::edit;
    void setModel(QAbstractItemModel* model) override;
    void setSelectionModel(QItemSelectionModel* selectionModel) override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void commitData(QWidget* editor) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void updateGeometries() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void PlaceFrozenView();

    TFrozenPart* frozen_;
    int through_ = -1;          // the column given to FreezeThrough
    QList<int> frozenColumns_;  // model columns, in screen order
    QMetaObject::Connection resetConnection_;
};
