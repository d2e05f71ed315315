#pragma once

#include "maintenance/gui/TableModel.h"

#include <QTableView>
#include <functional>

class QKeyEvent;

namespace traxel {

// A grid over a table: a table view of a TableModel whose current row is the table's
// current row, both ways. Moving in the grid moves the table (posting an edited row; when
// the post fails the grid stays on that row); the window calls syncFromTable() when the
// table moved on its own (from its after-scroll hook) or its selection changed.
class TDBGrid : public QTableView {
    Q_OBJECT
public:
    explicit TDBGrid(QWidget* parent = nullptr);

    TableModel& tableModel() { return model_; }
    // Shows `table` with `columns` (widths applied, widened where the title or a value
    // shown would be cut); nullptr detaches the grid.
    void setTable(Table* table, std::vector<GridColumn> columns);
    // Stops reading the table: the rows go, the columns stay for the next setTable.
    void detach();
    void syncFromTable();

    // Editing: rows can be changed, appended (Down on the last row, Insert) and deleted
    // (Ctrl+Delete, after `confirmDelete` says yes when set). Enter opens the current
    // cell's editor, and in the editor ends the edit and posts the row; the window's
    // buttons never see it.
    void setEditable(bool editable);
    std::function<bool()> confirmDelete;
    // Sees every key typed in the grid or its editor first; true discards it.
    std::function<bool(const QKeyEvent&)> keyPress;
    // Called after the grid appended a new row to its table, to fill its hidden fields.
    std::function<void(Table&)> newRow;
    // Called after the grid deleted a row of its table.
    std::function<void()> rowDeleted;
    std::function<void(const std::exception&)> onError;

    // Inserts a new row through the table and shows it at the end.
    void appendRow();
    void deleteCurrentRow();

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void report(const std::exception& error);
    TableModel model_;
    bool syncing_ = false;
    bool changingRow_ = false; // the view closes an editor because the current row moves
};

} // namespace traxel
