#include "maintenance/gui/TableModel.h"

#include "common/TextForms.h"
#include "store/Table.h"

#include <QTime>

namespace traxel {

namespace {

constexpr int pageRows = 64;
constexpr std::size_t pagesKept = 64;

Qt::Alignment alignmentOf(FieldAlignment alignment) {
    switch (alignment) {
    case FieldAlignment::Center:
        return Qt::AlignCenter;
    case FieldAlignment::Right:
        return Qt::AlignRight | Qt::AlignVCenter;
    case FieldAlignment::Left:
        return Qt::AlignLeft | Qt::AlignVCenter;
    case FieldAlignment::Default:
        break;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

// A field's default alignment as grids show it: numbers to the right.
Qt::Alignment defaultAlignment(const FieldDef& field) {
    if (field.alignment != FieldAlignment::Default)
        return alignmentOf(field.alignment);
    switch (field.type) {
    case FieldType::AutoInc:
    case FieldType::Integer:
    case FieldType::Smallint:
    case FieldType::Float:
        return Qt::AlignRight | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

QString displayText(const FieldDef& field, const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return QString();
    switch (field.type) {
    case FieldType::Date:
        return shortDateText(value.toDouble());
    case FieldType::Time:
        if (field.displayFormat == u"hh:mm") {
            const QString text = longTimeText(value.toDouble());
            // "H:mm:ss" as "hh:mm"
            const QString hourMinute = text.left(text.size() - 3);
            return hourMinute.size() == 4 ? QChar(u'0') + hourMinute : hourMinute;
        }
        return longTimeText(value.toDouble());
    case FieldType::Float:
        if (field.displayFormat == u"0.##")
            return numberText(value.toDouble());
        return QLocale().toString(value.toDouble());
    case FieldType::Boolean:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return value.toString();
    }
}

} // namespace

TableModel::TableModel(QObject* parent) : QAbstractTableModel(parent) {}

TableModel::~TableModel() {
    follow(nullptr);
}

void TableModel::setFollowsCurrentRow(bool on) {
    followsCurrentRow_ = on;
    follow(table_);
}

void TableModel::follow(Table* table) {
    if (!followsCurrentRow_)
        table = nullptr;
    if (table == followed_)
        return;
    if (followed_ != nullptr)
        followed_->afterScroll = std::move(earlierAfterScroll_);
    earlierAfterScroll_ = nullptr;
    followed_ = table;
    if (followed_ != nullptr) {
        // The table's own handler keeps running, first.
        earlierAfterScroll_ = followed_->afterScroll;
        followed_->afterScroll = [this](Table& moved) {
            if (earlierAfterScroll_)
                earlierAfterScroll_(moved);
            emit currentRowMoved();
        };
    }
}

void TableModel::setTable(Table* table, std::vector<GridColumn> columns) {
    // The same columns again (a grid detached while its filters change, then attached):
    // only the rows change, so the view keeps its header sections and their sizes.
    follow(table);
    if (table != nullptr && !columns_.empty() && columns == columns_) {
        table_ = table;
        findPositions();
        refresh();
        return;
    }
    beginResetModel();
    table_ = table;
    columns_ = std::move(columns);
    pages_.clear();
    rows_ = 0;
    appending_ = false;
    findPositions();
    if (table_ != nullptr && table_->active()) {
        appending_ = table_->state() == Table::State::Insert;
        rows_ = table_->recordCount() + (appending_ ? 1 : 0);
    }
    endResetModel();
}

void TableModel::detach() {
    const bool hadRows = rows_ > 0;
    if (hadRows)
        beginRemoveRows({}, 0, rows_ - 1);
    follow(nullptr);
    table_ = nullptr;
    pages_.clear();
    rows_ = 0;
    appending_ = false;
    if (hadRows)
        endRemoveRows();
}

void TableModel::findPositions() {
    positions_.clear();
    if (table_ == nullptr)
        return;
    // A column of a field the table lacks stays empty.
    const std::vector<FieldDef>& fields = table_->fields();
    for (const GridColumn& column : columns_) {
        int position = -1;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (fields[i].name == column.fieldName)
                position = static_cast<int>(i);
        }
        positions_.push_back(position);
    }
}

void TableModel::setColumnTitle(int column, const QString& title) {
    columns_.at(static_cast<std::size_t>(column)).title = title;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void TableModel::setColumnAlignment(int column, Qt::Alignment alignment) {
    columns_.at(static_cast<std::size_t>(column)).alignment = alignment;
    if (rows_ > 0)
        emit dataChanged(index(0, column), index(rows_ - 1, column), {Qt::TextAlignmentRole});
}

void TableModel::refresh() {
    pages_.clear();
    int rows = 0;
    bool appending = false;
    if (table_ != nullptr && table_->active()) {
        appending = table_->state() == Table::State::Insert;
        rows = table_->recordCount() + (appending ? 1 : 0);
    }
    appending_ = appending;
    if (rows > rows_) {
        beginInsertRows({}, rows_, rows - 1);
        rows_ = rows;
        endInsertRows();
    } else if (rows < rows_) {
        beginRemoveRows({}, rows, rows_ - 1);
        rows_ = rows;
        endRemoveRows();
    }
    if (rows_ > 0 && !columns_.empty())
        emit dataChanged(index(0, 0), index(rows_ - 1, columnCount() - 1));
}

int TableModel::storedRows() const {
    return rows_ - (appending_ ? 1 : 0);
}

int TableModel::currentRow() const {
    if (table_ == nullptr || !table_->active())
        return -1;
    if (table_->state() == Table::State::Insert)
        return rows_ - 1;
    return table_->recNo() - 1;
}

bool TableModel::moveTableTo(int row) {
    if (table_ == nullptr || !table_->active() || row < 0 || row >= rows_)
        return false;
    if (row == currentRow())
        return true;
    typed_ = false;
    try {
        const bool wasEditing =
            table_->state() == Table::State::Edit || table_->state() == Table::State::Insert;
        const int from = table_->state() == Table::State::Insert ? -1 : table_->recNo() - 1;
        if (isBufferRow(row))
            return true;
        if (table_->state() == Table::State::Insert && !appendedEdited_) {
            table_->cancel();
            refresh();
        }
        if (wasEditing || from < 0) {
            // Leaving the edited row posts it (or drops it unchanged); the rows may move.
            table_->first();
            refresh();
            table_->moveBy(row);
        } else {
            table_->moveBy(row - from);
        }
        return true;
    } catch (const std::exception& error) {
        report(error);
        return false;
    }
}

bool TableModel::hasUnpostedRow() const {
    if (table_ == nullptr || !table_->active())
        return false;
    return table_->state() == Table::State::Insert ||
           (typed_ && table_->state() == Table::State::Edit);
}

bool TableModel::postPending() {
    typed_ = false;
    if (table_ == nullptr || !table_->active())
        return true;
    try {
        if (table_->state() == Table::State::Insert && !appendedEdited_)
            table_->cancel();
        else if (table_->state() == Table::State::Edit || table_->state() == Table::State::Insert)
            table_->post();
        refresh();
        return true;
    } catch (const std::exception& error) {
        report(error);
        return false;
    }
}

bool TableModel::isBufferRow(int row) const {
    return appending_ && row == rows_ - 1;
}

QString TableModel::text(int row, int column) const {
    return data(index(row, column), Qt::DisplayRole).toString();
}

int TableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int TableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

const FieldDef& TableModel::fieldOf(int column) const {
    return table_->fields()[static_cast<std::size_t>(fieldPosition(column))];
}

int TableModel::fieldPosition(int column) const {
    return positions_[static_cast<std::size_t>(column)];
}

QVariant TableModel::valueAt(int row, int column) const {
    const bool editing =
        table_->state() == Table::State::Edit || table_->state() == Table::State::Insert;
    if (isBufferRow(row) || (editing && row == currentRow()))
        return table_->value(fieldPosition(column));
    const int page = row / pageRows;
    auto found = pages_.find(page);
    if (found == pages_.end()) {
        if (pages_.size() >= pagesKept)
            pages_.erase(pages_.begin());
        found = pages_.emplace(page, table_->readRows(page * pageRows, pageRows)).first;
    }
    const std::vector<QVariantList>& rows = found->second;
    const std::size_t inPage = static_cast<std::size_t>(row % pageRows);
    if (inPage >= rows.size())
        return {};
    return rows[inPage].value(fieldPosition(column));
}

QVariant TableModel::data(const QModelIndex& index, int role) const {
    if (table_ == nullptr || !index.isValid() || index.row() >= rows_ || !table_->active())
        return {};
    const GridColumn& column = columns_[static_cast<std::size_t>(index.column())];
    if (fieldPosition(index.column()) < 0)
        return role == Qt::TextAlignmentRole && column.alignment
                   ? QVariant::fromValue(*column.alignment)
                   : QVariant();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        try {
            const QVariant value = valueAt(index.row(), index.column());
            if (role == Qt::EditRole && fieldOf(index.column()).type != FieldType::Time &&
                fieldOf(index.column()).type != FieldType::Date)
                return value.isNull() ? QVariant(QString()) : QVariant(value.toString());
            return displayText(fieldOf(index.column()), value);
        } catch (const std::exception& error) {
            report(error);
            return {};
        }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(column.alignment ? *column.alignment
                                                    : defaultAlignment(fieldOf(index.column())));
    case Qt::BackgroundRole:
        if (column.background.isValid())
            return column.background;
        return {};
    default:
        return {};
    }
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    if (role != Qt::DisplayRole)
        return {};
    const GridColumn& column = columns_[static_cast<std::size_t>(section)];
    if (!column.title.isEmpty())
        return column.title;
    if (table_ == nullptr || fieldPosition(section) < 0)
        return column.fieldName;
    const FieldDef& field = fieldOf(section);
    return field.displayLabel.isEmpty() ? field.name : field.displayLabel;
}

Qt::ItemFlags TableModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (editable_ && table_ != nullptr && fieldPosition(index.column()) >= 0 &&
        !columns_[static_cast<std::size_t>(index.column())].readOnly)
        result |= Qt::ItemIsEditable;
    return result;
}

bool TableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid() || table_ == nullptr || !editable_ ||
        fieldPosition(index.column()) < 0 ||
        columns_[static_cast<std::size_t>(index.column())].readOnly)
        return false;
    try {
        if (!moveTableTo(index.row()))
            return false;
        const FieldDef& field = fieldOf(index.column());
        const QString text = value.toString();
        const QVariant old = table_->value(fieldPosition(index.column()));
        if (text == (old.isNull() ? QString() : old.toString()))
            return true;
        const QVariant stored = text.isEmpty() ? QVariant() : QVariant(text);
        if (checkValue)
            checkValue(field, stored);
        table_->edit();
        // A hook may post the row on the switch into edit state: edit it again.
        if (table_->state() == Table::State::Browse)
            table_->edit();
        table_->setFieldValue(field.name, stored);
        appendedEdited_ = true;
        typed_ = true;
        refresh();
        return true;
    } catch (const std::exception& error) {
        report(error);
        return false;
    }
}

void TableModel::report(const std::exception& error) const {
    if (onError)
        onError(error);
}

} // namespace traxel
