#include "statistics/gui/OverviewTableModel.h"

#include <QBrush>
#include <QColor>

namespace traxel {

void OverviewTableModel::setOverview(NetworkOverview overview) {
    beginResetModel();
    overview_ = std::move(overview);
    endResetModel();
}

int OverviewTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(overview_.rows.size());
}

int OverviewTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : overviewColumnCount;
}

QVariant OverviewTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const OverviewRow& row = overview_.rows[static_cast<std::size_t>(index.row())];
    const auto column = static_cast<OverviewColumn>(index.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return overviewCell(overview_, row, column).text;
    case SortRole:
        if (const auto number = overviewCell(overview_, row, column).number)
            return *number;
        return {};
    case VerdictRole:
        return verdictKey(overview_.group(row).verdict);
    case Qt::BackgroundRole: {
        const std::uint32_t colour = verdictColour(overview_.group(row).verdict);
        return QBrush(QColor::fromRgb(colour));
    }
    case Qt::ForegroundRole:
        return QBrush(Qt::black); // readable on the verdict colours in any style
    case Qt::TextAlignmentRole: {
        const bool text = column == OverviewColumn::Name || column == OverviewColumn::Direction ||
                          column == OverviewColumn::TrunksSource ||
                          column == OverviewColumn::Verdict || column == OverviewColumn::Flags;
        return static_cast<int>((text ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
    }
    default:
        return {};
    }
}

QVariant OverviewTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= overviewColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    return overviewHeading(static_cast<OverviewColumn>(section));
}

void OverviewFilterModel::setVerdict(const QString& verdictKey) {
    verdict_ = verdictKey;
    invalidateFilter();
}

void OverviewFilterModel::setSearch(const QString& text) {
    search_ = text.trimmed();
    invalidateFilter();
}

bool OverviewFilterModel::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    const QVariant a = left.data(OverviewTableModel::SortRole);
    const QVariant b = right.data(OverviewTableModel::SortRole);
    const QString ta = left.data(Qt::DisplayRole).toString();
    const QString tb = right.data(Qt::DisplayRole).toString();
    const bool emptyA = !a.isValid() && ta.isEmpty();
    const bool emptyB = !b.isValid() && tb.isEmpty();
    if (emptyA || emptyB) {
        if (emptyA == emptyB)
            return false;
        // Empty cells last in either direction: the view reverses what this says.
        return (sortOrder() == Qt::AscendingOrder) == emptyB;
    }
    if (a.isValid() && b.isValid())
        return a.toDouble() < b.toDouble();
    return ta.localeAwareCompare(tb) < 0;
}

bool OverviewFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    const QModelIndex name = sourceModel()->index(sourceRow, 0, sourceParent);
    if (!verdict_.isEmpty() && name.data(OverviewTableModel::VerdictRole).toString() != verdict_)
        return false;
    return search_.isEmpty() ||
           name.data(Qt::DisplayRole).toString().contains(search_, Qt::CaseInsensitive);
}

} // namespace traxel
