// The rows live in a two-column item model: column 0 the key, column 1 the
// text. The box shows column 1; its pop-up is a table showing both.
#include "wizard/forms/lookupcombo.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QStandardItemModel>
#include <QTableView>

TLookupComboBox::TLookupComboBox(QWidget* parent) : QComboBox(parent)
{
    auto* model = new QStandardItemModel(0, 2, this);
    setModel(model);
    auto* list = new QTableView(this);
    list->horizontalHeader()->hide();
    list->verticalHeader()->hide();
    list->setShowGrid(false);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSortingEnabled(false);
    list->verticalHeader()->setDefaultSectionSize(24);
    setView(list);
    setModelColumn(1);
    SetColumnWidths(60, 200);
    connect(this, &QComboBox::currentIndexChanged, this, [this] { emit keyChanged(QString::fromStdString(KeyValue())); });
}

void TLookupComboBox::SetRows(const std::vector<std::pair<std::string, std::string>>& rows)
{
    QSignalBlocker blocker(this);
    auto* items = static_cast<QStandardItemModel*>(model());
    items->removeRows(0, items->rowCount());
    for (const auto& [key, text] : rows)
        items->appendRow({new QStandardItem(QString::fromStdString(key)), new QStandardItem(QString::fromStdString(text))});
    setCurrentIndex(-1);
}

void TLookupComboBox::SetColumnWidths(int keyWidth, int textWidth)
{
    auto* list = static_cast<QTableView*>(view());
    list->setColumnWidth(0, keyWidth);
    list->setColumnWidth(1, textWidth);
    list->setMinimumWidth(keyWidth + textWidth + 4);
}

std::string TLookupComboBox::KeyValue() const
{
    if (currentIndex() < 0)
        return {};
    return model()->index(currentIndex(), 0).data().toString().toStdString();
}

bool TLookupComboBox::SetKeyValue(const std::string& key)
{
    for (int row = 0; row < model()->rowCount(); ++row)
        if (model()->index(row, 0).data().toString().toStdString() == key) {
            setCurrentIndex(row);
            return true;
        }
    setCurrentIndex(-1);
    return false;
}

bool TLookupComboBox::SetTextValue(const std::string& text)
{
    for (int row = 0; row < model()->rowCount(); ++row)
        if (model()->index(row, 1).data().toString().toStdString() == text) {
            setCurrentIndex(row);
            return true;
        }
    setCurrentIndex(-1);
    return false;
}

void TLookupComboBox::keyPressEvent(QKeyEvent* event)
{
    if (clearOnDelete_ && event->key() == Qt::Key_Delete) {
        setCurrentIndex(-1);
        return;
    }
    QComboBox::keyPressEvent(event);
}
