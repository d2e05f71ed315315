#pragma once

#include "statistics/NetworkOverview.h"

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>

namespace traxel {

// The rows of a network overview as a table: one column per OverviewColumn, the rows in
// the overview's order, each row in its verdict's colour.
class OverviewTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // What the sort proxy reads: a cell's number, or nothing.
    static constexpr int SortRole = Qt::UserRole + 1;
    // The verdict key of a row ("under", ...).
    static constexpr int VerdictRole = Qt::UserRole + 2;

    explicit OverviewTableModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}
    void setOverview(NetworkOverview overview);
    const NetworkOverview& overview() const { return overview_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    NetworkOverview overview_;
};

// Sorts by a cell's number when it has one, else by its text (a cell without either last,
// whichever the direction), and shows the rows of one verdict (all: empty) whose name holds
// the search text, case aside.
class OverviewFilterModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit OverviewFilterModel(QObject* parent = nullptr) : QSortFilterProxyModel(parent) {}
    void setVerdict(const QString& verdictKey);
    void setSearch(const QString& text);

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    QString verdict_;
    QString search_;
};

} // namespace traxel
