#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QString>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace traxel {

class Table;
struct FieldDef;

// One column of a grid over a table. Empty parts come from the field's metadata: the
// title from its display label (the field name when it has none), the alignment from its
// alignment.
struct GridColumn {
    QString fieldName;
    int width = 0; // pixels; 0 leaves the view's own width
    QString title;
    std::optional<Qt::Alignment> alignment;
    bool readOnly = false;
    QColor background; // invalid: the view's own

    friend bool operator==(const GridColumn&, const GridColumn&) = default;
};

// The rows of a table's selection as a Qt item model, for every grid of the program.
// Row r is the table's record r + 1 in read order. Rows are read in pages as the view
// asks for them, through the table's key-ordered reads, so a grid opens at once however
// large its table is; the table's current row is not moved by reading. Texts follow the
// fields' display formats ("hh:mm", "0.##"). Edits go through the table (edit,
// setFieldValue; the row is posted when the current row moves on), so that every check
// of the store applies; an error goes to `onError` and the row stays in edit. While the
// table appends a row, the model shows it as one more row at the end.
class TableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TableModel(QObject* parent = nullptr);
    ~TableModel() override;

    // With `on`, currentRowMoved is emitted whenever the current row of the table shown
    // moves, by this model or by anyone else; while the model shows the table it holds
    // the table's afterScroll, running the handler it found there first.
    void setFollowsCurrentRow(bool on);

    // nullptr detaches the model: it shows no rows and no columns.
    void setTable(Table* table, std::vector<GridColumn> columns);
    // Stops reading the table: no rows, the columns stay for the next setTable.
    void detach();
    Table* table() const { return table_; }
    const std::vector<GridColumn>& columns() const { return columns_; }
    void setColumnTitle(int column, const QString& title);
    void setColumnAlignment(int column, Qt::Alignment alignment);
    void setEditable(bool editable) { editable_ = editable; }
    bool editable() const { return editable_; }

    // The selection or the rows changed: counts and texts are read again.
    void refresh();
    // The table's current row as a row of the model; -1 when the selection is empty.
    int currentRow() const;
    // Makes `row` the table's current row (posting a changed row first). False when the
    // table could not move there (the post failed; the error went to onError).
    bool moveTableTo(int row);

    // Posts the row being edited, drops an appended one nothing was typed into. False
    // when the post failed (the error went to onError).
    bool postPending();
    // Whether the table's row holds a value typed here and not posted yet, or is an
    // appended row: what Esc in the grid drops.
    bool hasUnpostedRow() const;

    // A row was appended to the table: it is dropped when left before anything was typed
    // into it, whatever defaults its hidden fields got.
    void rowAppended() { appendedEdited_ = false; }

    // The text row `row` shows in `column`, as the view draws it.
    QString text(int row, int column) const;

    std::function<void(const std::exception&)> onError;
    // Refuses a value typed into a cell by throwing, before the table sees it.
    std::function<void(const FieldDef& field, const QVariant& value)> checkValue;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

signals:
    // The current row of the table shown moved (setFollowsCurrentRow).
    void currentRowMoved();

private:
    // Makes `table` the one whose moves are followed.
    void follow(Table* table);

    void findPositions();
    const FieldDef& fieldOf(int column) const;
    int fieldPosition(int column) const;
    QVariant valueAt(int row, int column) const;
    bool isBufferRow(int row) const;
    int storedRows() const;
    void report(const std::exception& error) const;

    Table* table_ = nullptr;
    bool followsCurrentRow_ = false;
    Table* followed_ = nullptr;                      // the table whose afterScroll this model holds
    std::function<void(Table&)> earlierAfterScroll_; // given back when it stops following
    std::vector<GridColumn> columns_;
    std::vector<int> positions_; // field position of each column
    bool editable_ = false;
    int rows_ = 0;           // rows shown, the appended one included
    bool appending_ = false; // the last row shown is the table's new row
    bool appendedEdited_ = true;
    bool typed_ = false; // a value set through the model since the row was last left
    mutable std::map<int, std::vector<QVariantList>> pages_;
};

} // namespace traxel
