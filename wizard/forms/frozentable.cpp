// The view on top is a child of the main view, stacked above its viewport,
// without scroll bars or row header; its columns take their widths from the
// main view. It takes the keyboard focus through
// the main view (its focus proxy), so the keys always reach the one grid and
// focus comes back to it when an edit ends. Both views hear every signal of
// the shared delegate; each acts only on the editors in its own viewport,
// which is what makes sharing one delegate safe. Both scroll by pixels, so
// their vertical ranges are equal and a column can slide partly under the
// frozen ones.
#include "wizard/forms/frozentable.h"

#include <QHeaderView>
#include <QScrollBar>

#include <algorithm>

class TFrozenPart : public QTableView {
public:
    using QTableView::QTableView;

    bool EditCell(const QModelIndex& index, EditTrigger trigger, QEvent* event)
    {
        return edit(index, trigger, event);
    }

protected:
    void commitData(QWidget* editor) override
    {
        if (editor && editor->parentWidget() == viewport())
            QTableView::commitData(editor);
    }
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override
    {
        if (editor && editor->parentWidget() == viewport())
            QTableView::closeEditor(editor, hint);
    }
};

TFrozenTableView::TFrozenTableView(QWidget* parent) : QTableView(parent), frozen_(new TFrozenPart(this))
{
    setHorizontalScrollMode(ScrollPerPixel);
    setVerticalScrollMode(ScrollPerPixel);

    frozen_->setObjectName(QStringLiteral("FrozenView"));
    frozen_->setFrameShape(QFrame::NoFrame);
    frozen_->verticalHeader()->hide();
    frozen_->horizontalHeader()->setSectionsMovable(false);
    frozen_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen_->setHorizontalScrollMode(ScrollPerPixel);
    frozen_->setVerticalScrollMode(ScrollPerPixel);
    frozen_->setFocusPolicy(Qt::ClickFocus);
    frozen_->setFocusProxy(this);
    viewport()->stackUnder(frozen_);
    frozen_->hide();

    // Widths go one way, from this view to the one on top, whose own header
    // cannot resize (hiding its other columns resizes them to nothing).
    frozen_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        if (IsFrozen(column) && size > 0) {
            frozen_->setColumnWidth(column, size);
            PlaceFrozenView();
        }
    });
    connect(verticalHeader(), &QHeaderView::sectionResized, this,
            [this](int row, int, int size) { frozen_->setRowHeight(row, size); });
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, frozen_->verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(frozen_->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
            &QAbstractSlider::setValue);
}

QTableView* TFrozenTableView::FrozenView() const
{
    return frozen_;
}

bool TFrozenTableView::IsFrozen(int column) const
{
    return frozenColumns_.contains(column);
}

int TFrozenTableView::FrozenWidth() const
{
    int width = 0;
    for (int column : frozenColumns_)
        width += columnWidth(column);
    return width;
}

void TFrozenTableView::SetCellDelegate(QAbstractItemDelegate* delegate)
{
    setItemDelegate(delegate);
    frozen_->setItemDelegate(delegate);
}

void TFrozenTableView::setModel(QAbstractItemModel* model)
{
    QObject::disconnect(resetConnection_);
    QTableView::setModel(model);
    frozen_->setModel(model);
    frozen_->setSelectionModel(selectionModel());
    // A reset may give the sections of the view on top their defaults again.
    if (model)
        resetConnection_ = connect(model, &QAbstractItemModel::modelReset, this, [this] { FreezeThrough(through_); });
    FreezeThrough(-1);
}

void TFrozenTableView::setSelectionModel(QItemSelectionModel* selectionModel)
{
    QTableView::setSelectionModel(selectionModel);
    // While setModel runs, the view on top still has the old model; setModel hands it over then.
    if (selectionModel && frozen_->model() == selectionModel->model())
        frozen_->setSelectionModel(selectionModel);
}

void TFrozenTableView::FreezeThrough(int column)
{
    through_ = column;
    frozenColumns_.clear();
    QHeaderView* header = horizontalHeader();
    const int columns = model() ? model()->columnCount() : 0;
    if (column >= 0 && column < columns) {
        const int last = header->visualIndex(column);
        for (int visual = 0; visual <= last; ++visual)
            if (const int logical = header->logicalIndex(visual); !header->isSectionHidden(logical))
                frozenColumns_.append(logical);
    }

    // The view on top works and looks like this one.
    frozen_->setSelectionMode(selectionMode());
    frozen_->setSelectionBehavior(selectionBehavior());
    frozen_->setEditTriggers(editTriggers());
    frozen_->setShowGrid(showGrid());
    frozen_->setGridStyle(gridStyle());
    frozen_->setWordWrap(wordWrap());
    frozen_->setTextElideMode(textElideMode());
    frozen_->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
    frozen_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    QHeaderView* top = frozen_->horizontalHeader();
    top->setDefaultAlignment(header->defaultAlignment());
    top->setHighlightSections(header->highlightSections());
    top->setTextElideMode(header->textElideMode());
    for (int logical = 0; logical < columns; ++logical) {
        const bool frozen = IsFrozen(logical);
        frozen_->setColumnHidden(logical, !frozen);
        if (frozen)
            frozen_->setColumnWidth(logical, columnWidth(logical));
    }
    for (int i = 0; i < frozenColumns_.size(); ++i)
        top->moveSection(top->visualIndex(frozenColumns_[i]), i);
    for (int row = 0; model() && row < model()->rowCount(); ++row)
        if (rowHeight(row) != frozen_->rowHeight(row))
            frozen_->setRowHeight(row, rowHeight(row));

    frozen_->setVisible(!frozenColumns_.isEmpty());
    PlaceFrozenView();
    frozen_->verticalScrollBar()->setValue(verticalScrollBar()->value());
}

void TFrozenTableView::PlaceFrozenView()
{
    if (frozenColumns_.isEmpty())
        return;
    QHeaderView* header = horizontalHeader();
    const int headerHeight = header->isHidden() ? 0 : header->height();
    frozen_->horizontalHeader()->setVisible(!header->isHidden());
    frozen_->horizontalHeader()->setFixedHeight(headerHeight);
    const QRect cells = viewport()->geometry();
    frozen_->setGeometry(cells.left(), cells.top() - headerHeight, std::min(FrozenWidth(), cells.width()),
                         cells.height() + headerHeight);
}

void TFrozenTableView::updateGeometries()
{
    QTableView::updateGeometries();
    PlaceFrozenView();
}

void TFrozenTableView::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    PlaceFrozenView();
}

void TFrozenTableView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    QScrollBar* sideways = horizontalScrollBar();
    const int before = sideways->value();
    QTableView::scrollTo(index, hint);
    if (!index.isValid() || frozenColumns_.isEmpty())
        return;
    if (IsFrozen(index.column())) {
        // A frozen cell is always in view sideways: only its row is scrolled to.
        sideways->setValue(before);
        return;
    }
    // A cell brought in from the left stops at the frozen columns' edge, not under them.
    const int left = columnViewportPosition(index.column());
    if (left < FrozenWidth())
        sideways->setValue(sideways->value() - (FrozenWidth() - left));
}

bool TFrozenTableView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    if (index.isValid() && IsFrozen(index.column()))
        return frozen_->EditCell(index, trigger, event);
    return QTableView::edit(index, trigger, event);
}

void TFrozenTableView::commitData(QWidget* editor)
{
    if (editor && editor->parentWidget() == viewport())
        QTableView::commitData(editor);
}

void TFrozenTableView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    if (editor && editor->parentWidget() == viewport())
        QTableView::closeEditor(editor, hint);
}
