// Field positions are looked up once per table; a column the table lacks
// reads as empty and cannot be edited. Edits move the table to the row,
// set the field and post, so the table announces the change itself and the
// model's dataChanged comes from that announcement.
#include "wizard/forms/mbgridmodel.h"

#include "db/dbbuffer.h"
#include "wizard/mapping.h"

#include <QApplication>
#include <QPalette>

QString TMbGridModel::FieldName(int column)
{
    if (column == RecColumn)
        return QStringLiteral("rec");
    if (column >= 1 && column <= 60)
        return QString::fromStdString(NumberedField(column % 2 == 1 ? "sj" : "kz", TemplateColumn(column)));
    switch (column) {
    case 61: return QStringLiteral("cwbb_dm");
    case 62: return QStringLiteral("flh");
    case 63: return QStringLiteral("xh");
    case RightRecColumn: return QStringLiteral("rec2");
    default: return {};
    }
}

TMbGridModel::TMbGridModel(QObject* parent) : QAbstractTableModel(parent)
{
    fields_.fill(-1);
    alignments_.fill(Qt::AlignLeft);
}

TMbGridModel::~TMbGridModel()
{
    if (table_)
        table_->SetListener({});
}

void TMbGridModel::SetTable(TMemData* table)
{
    beginResetModel();
    if (table_)
        table_->SetListener({});
    table_ = table;
    for (int column = 0; column < ColumnCount; ++column)
        fields_[column] = table_ ? table_->FieldIndex(FieldName(column).toStdString()) : -1;
    if (table_)
        table_->SetListener([this](TMemDataChange change, int row) { TableChanged(change, row); });
    endResetModel();
}

void TMbGridModel::TableChanged(TMemDataChange change, int row)
{
    switch (change) {
    case TMemDataChange::Reset:
        beginResetModel();
        for (int column = 0; column < ColumnCount; ++column)
            fields_[column] = table_->FieldIndex(FieldName(column).toStdString());
        endResetModel();
        emit currentRowMoved(table_->RecNo());
        break;
    case TMemDataChange::RowChanged:
        // A column letter in the column row changes what every row shows.
        emit dataChanged(index(row == 0 ? 0 : row, 0), index(row == 0 ? rowCount() - 1 : row, ColumnCount - 1));
        break;
    case TMemDataChange::CurrentMoved:
        emit currentRowMoved(row);
        break;
    }
}

void TMbGridModel::SetColumnLook(int templateColumn, const QString& caption, Qt::Alignment alignment)
{
    captions_[templateColumn - 1] = caption;
    alignments_[templateColumn - 1] = alignment;
    const int column = 2 * templateColumn - 1;
    emit headerDataChanged(Qt::Horizontal, column, column);
    if (rowCount() > 0)
        emit dataChanged(index(0, column), index(rowCount() - 1, column), {Qt::TextAlignmentRole});
}

void TMbGridModel::SetLabelColumns(int labelA, int labelB)
{
    labelA_ = labelA;
    labelB_ = labelB;
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1), {Qt::BackgroundRole});
}

bool TMbGridModel::IsUnmatched(int row, bool right) const
{
    const int label = right ? labelB_ : labelA_;
    return table_ && row > 0 && row < rowCount() && label != 0 && HalfWithoutRow(*table_, row, right, labelB_);
}

void TMbGridModel::SetPreview(TPreview preview)
{
    preview_ = std::move(preview);
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
}

std::optional<TAmountCell> TMbGridModel::PreviewAt(int row, int column) const
{
    if (!preview_ || row <= 0 || !IsSjColumn(column) || CellCodeOf(CellCode(row, column)) != TCellCode::Value)
        return std::nullopt;
    return preview_(row, TemplateColumn(column));
}

QColor TMbGridModel::ProblemColor()
{
    return QColor(255, 170, 120);
}

QColor TMbGridModel::UnmatchedColor()
{
    return QColor(255, 205, 205);
}

QColor TMbGridModel::ReadOnlyColor()
{
    return QApplication::palette().color(QPalette::Button);
}

QColor TMbGridModel::EditColor()
{
    return QApplication::palette().color(QPalette::Base);
}

QColor TMbGridModel::RequestColor()
{
    return QApplication::palette().color(QPalette::ToolTipBase);
}

std::string TMbGridModel::StoredText(int row, int column) const
{
    if (!table_ || column < 0 || column >= ColumnCount || fields_[column] < 0 || row < 0 || row >= rowCount())
        return {};
    return ValueToString(table_->ValueAt(row, fields_[column]));
}

std::string TMbGridModel::CellCode(int row, int column) const
{
    const std::string code = StoredText(row, column + 1);
    return code.empty() ? "0" : code;
}

int TMbGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !table_ ? 0 : table_->RecordCount();
}

int TMbGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TMbGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const int row = index.row();
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole: {
        if (const auto amount = PreviewAt(row, column))
            return QString::fromStdString(amount->Shown());
        const std::string text = StoredText(row, column);
        return QString::fromStdString(IsSjColumn(column) ? SjDisplayText(text) : text);
    }
    case Qt::EditRole:
        return QString::fromStdString(StoredText(row, column));
    case Qt::BackgroundRole: {
        const bool right = column == RightRecColumn || (labelB_ > 0 && TemplateColumn(column) == labelB_);
        const bool itemCell = IsRecColumn(column) || (IsSjColumn(column) && (TemplateColumn(column) == labelA_ ||
                                                                             TemplateColumn(column) == labelB_));
        if (itemCell && IsUnmatched(row, right))
            return UnmatchedColor();
        if (const auto amount = PreviewAt(row, column); amount && (amount->Problem || amount->Warning))
            return ProblemColor();
        TCellStyle style = TCellStyle::Edit;
        if (IsRecColumn(column))
            style = RecCellStyle(row);
        else if (IsSjColumn(column))
            style = SjCellStyle(CellCode(row, column));
        else
            return {};
        switch (style) {
        case TCellStyle::ReadOnly: return ReadOnlyColor();
        case TCellStyle::Request: return RequestColor();
        case TCellStyle::Edit: return EditColor();
        }
        return {};
    }
    case Qt::ToolTipRole: {
        const auto amount = PreviewAt(row, column);
        if (amount && (amount->Problem || amount->Warning))
            return QString::fromStdString(amount->Problem ? *amount->Problem : *amount->Warning);
        return {};
    }
    case Qt::TextAlignmentRole:
        if (IsSjColumn(column))
            return QVariant::fromValue(alignments_[TemplateColumn(column) - 1] | Qt::AlignVCenter);
        return QVariant::fromValue(Qt::AlignCenter);
    default:
        return {};
    }
}

Qt::ItemFlags TMbGridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    const int column = index.column();
    if (fields_[column] < 0)
        return flags;
    if ((IsRecColumn(column) && CanEditRec(index.row())) ||
        (IsSjColumn(column) && CanEditSj(CellCode(index.row(), column))))
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool TMbGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!table_ || !index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    std::string text = value.toString().toStdString();
    if (IsSjColumn(index.column()) && index.row() == 0)
        text = UpperLetters(text);
    if (text == StoredText(index.row(), index.column()))
        return true;
    table_->SetRecNo(index.row());
    table_->SetAsString(FieldName(index.column()).toStdString(), text);
    table_->Post();
    return true;
}

QVariant TMbGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return role == Qt::DisplayRole ? QVariant(QString()) : QVariant();
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment::fromInt(Qt::AlignCenter | Qt::TextWordWrap));
    if (role != Qt::DisplayRole)
        return {};
    if (section == RecColumn)
        return QStringLiteral("行对应");
    if (section == RightRecColumn)
        return QStringLiteral("行对应\n（右）");
    if (IsSjColumn(section))
        return captions_[TemplateColumn(section) - 1];
    return FieldName(section);
}
