#include "maintenance/gui/DBGrid.h"

#include "store/Table.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QStyledItemDelegate>
#include <algorithm>

namespace traxel {

namespace {

// Lets the grid see the keys typed into a cell's editor.
class GridDelegate : public QStyledItemDelegate {
public:
    GridDelegate(QObject* grid) : QStyledItemDelegate(grid), grid_(grid) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (editor != nullptr)
            editor->installEventFilter(grid_);
        return editor;
    }

private:
    QObject* grid_;
};

} // namespace

TDBGrid::TDBGrid(QWidget* parent) : QTableView(parent), model_(this) {
    setModel(&model_);
    setItemDelegate(new GridDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->setVisible(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsMovable(false);
    model_.onError = [this](const std::exception& error) { report(error); };
    // A view resets its current index with its model; the table's row is current again.
    connect(&model_, &QAbstractItemModel::modelReset, this, &TDBGrid::syncFromTable);
}

void TDBGrid::setTable(Table* table, std::vector<GridColumn> columns) {
    std::vector<int> widths;
    for (const GridColumn& column : columns)
        widths.push_back(column.width);
    model_.setTable(table, std::move(columns));
    for (std::size_t i = 0; i < widths.size(); ++i) {
        // No narrower than its title and the values shown: nothing is cut.
        const int column = static_cast<int>(i);
        const int needed =
            std::max(horizontalHeader()->sectionSizeHint(column), sizeHintForColumn(column));
        if (widths[i] > 0)
            setColumnWidth(column, std::max(widths[i], needed));
    }
    syncFromTable();
}

void TDBGrid::detach() {
    model_.detach();
}

void TDBGrid::syncFromTable() {
    if (syncing_)
        return;
    syncing_ = true;
    const int row = model_.currentRow();
    if (row < 0) {
        setCurrentIndex({});
    } else {
        const int column = currentIndex().isValid() ? currentIndex().column() : 0;
        const QModelIndex target = model_.index(row, column);
        setCurrentIndex(target);
        scrollTo(target);
    }
    syncing_ = false;
}

void TDBGrid::setEditable(bool editable) {
    model_.setEditable(editable);
    setEditTriggers(editable
                        ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                              QAbstractItemView::AnyKeyPressed
                        : QAbstractItemView::NoEditTriggers);
}

void TDBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    changingRow_ = true;
    QTableView::currentChanged(current, previous);
    changingRow_ = false;
    if (syncing_ || !current.isValid() || (previous.isValid() && current.row() == previous.row()))
        return;
    const int before = model_.rowCount();
    const bool moved = model_.moveTableTo(current.row());
    if (!moved || model_.rowCount() != before || model_.currentRow() != current.row())
        syncFromTable();
}

void TDBGrid::appendRow() {
    Table* table = model_.table();
    if (table == nullptr || !model_.editable())
        return;
    try {
        table->append();
        model_.rowAppended();
        if (newRow)
            newRow(*table);
    } catch (const std::exception& error) {
        report(error);
    }
    model_.refresh();
    syncFromTable();
}

void TDBGrid::deleteCurrentRow() {
    Table* table = model_.table();
    if (table == nullptr || !model_.editable() || model_.currentRow() < 0)
        return;
    if (confirmDelete && !confirmDelete())
        return;
    try {
        table->deleteRecord();
        if (rowDeleted)
            rowDeleted();
    } catch (const std::exception& error) {
        report(error);
    }
    model_.refresh();
    syncFromTable();
}

void TDBGrid::keyPressEvent(QKeyEvent* event) {
    if (keyPress && keyPress(*event))
        return;
    if (model_.editable() && state() != QAbstractItemView::EditingState) {
        const bool lastRow = currentIndex().row() == model_.rowCount() - 1;
        if ((event->key() == Qt::Key_Down && lastRow && event->modifiers() == Qt::NoModifier) ||
            event->key() == Qt::Key_Insert) {
            Table* table = model_.table();
            if (table == nullptr || table->state() != Table::State::Insert)
                appendRow();
            return;
        }
        if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::ControlModifier) {
            deleteCurrentRow();
            return;
        }
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            // The first Enter opens the cell's editor; one in a read-only cell posts.
            if (!currentIndex().isValid() || !edit(currentIndex(), EditKeyPressed, event))
                model_.postPending();
            return;
        }
        if (event->key() == Qt::Key_Escape) {
            // Esc drops a row being changed or appended; with none it is the window's
            // (which closes).
            Table* table = model_.table();
            if (table != nullptr && model_.hasUnpostedRow()) {
                table->cancel();
                model_.postPending(); // nothing left to post: forgets what was typed
                model_.refresh();
                syncFromTable();
                return;
            }
            event->ignore();
            return;
        }
    }
    if (model_.editable() && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        // From the editor: its delegate ends the edit and posts it (closeEditor).
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void TDBGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    // The delegate asks for the row to be submitted when Enter ends an edit; a move to
    // another row posts by itself.
    const bool post = hint == QAbstractItemDelegate::SubmitModelCache && !changingRow_;
    QTableView::closeEditor(editor, post ? QAbstractItemDelegate::NoHint : hint);
    if (post)
        model_.postPending();
}

bool TDBGrid::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && keyPress && keyPress(*static_cast<QKeyEvent*>(event)))
        return true;
    return QTableView::eventFilter(watched, event);
}

void TDBGrid::report(const std::exception& error) {
    if (onError)
        onError(error);
}

} // namespace traxel
