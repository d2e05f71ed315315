#pragma once

#include "store/Engine.h"
#include "store/FieldValue.h"
#include "store/Filter.h"
#include "store/SqlBuilder.h"
#include "store/Table.h"

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace traxel {

class Database;

// The current row of a table object within its selection (the rows its filter leaves, in
// its read order), with the edit buffer of a row being edited or appended. Every move is
// one prepared statement that seeks from the current row's key, so no read stays open
// between calls: a step to the next or prior row costs the same in a large table as in a
// small one, while a move by n rows skips them with OFFSET and costs in proportion to n.
//
// The hooks of the table object run from here: afterScroll and dataChange after moves,
// dataChange after changes, afterPost after a post.
class TableCursor {
public:
    using State = Table::State;

    TableCursor(Table& owner, Database& database, const TableDef& table);

    const TableDef& table() const { return table_; }
    Database& database() const { return db_; }
    State state() const { return state_; }
    bool active() const { return state_ != State::Inactive; }
    // Throws EDatabaseError when the table is closed.
    void checkActive() const;

    // --- the selection ------------------------------------------------------------------

    // Rows left by `filter` (empty: every row); the fields it names must exist. Posts or
    // drops a row being edited first.
    void select(FilterCondition filter);
    // After a new selection: an open table moves to its first row.
    void reload();
    const FilterCondition& filter() const { return filter_; }
    // The read order: field positions, the row id after them. The current row stays; a
    // row being edited is left by the caller first.
    void order(std::vector<int> orderKeys);
    const std::vector<int>& orderKeys() const { return orderKeys_; }
    // Changes whenever the fields the filter names or the read order change, and differs
    // between table objects: statements made for one shape serve until it changes.
    std::uint64_t shape() const { return shape_; }

    // --- moves --------------------------------------------------------------------------

    void open(std::vector<int> orderKeys);
    void close();
    void first();
    void last();
    int moveBy(int rows);
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    int recordCount() const;
    int recNo() const;
    // The first row in read order whose `fields` have the values `keys` (none is NULL).
    bool locate(std::span<const int> fields, std::span<const StoredValue> keys);

    // --- the row ------------------------------------------------------------------------

    // Stored field values of the current row, or of the row being edited or appended.
    const StoredValue& storedValue(int field) const {
        return row_[static_cast<std::size_t>(field)];
    }
    // Whether a stored row is current or a row is being appended.
    bool hasValues() const { return hasRow_ || state_ == State::Insert; }
    // The engine's key of the current row, naming it in messages.
    long long rowid() const { return rowid_; }

    void append();
    void edit();
    void setValue(int field, StoredValue value);
    void post();
    void cancel();
    void deleteRecord();
    // Posts a changed row being edited or appended, drops an unchanged one.
    void leaveEditing();

    // --- many rows ----------------------------------------------------------------------

    // Deletes every row of the selection, calling `afterEach` after each deleted row, then
    // moves to the first row of what is left. Rows deleted before an error stay deleted.
    // Returns the number of rows deleted.
    int deleteAll(const std::function<void()>& afterEach);
    // Hands up to `count` rows of the selection from position `offset` (0-based) in read
    // order to `row`, each as its stored fields (lookup slots empty), without moving the
    // current row or calling the hooks. A read that goes on from where the last one ended
    // seeks from that row's key instead of counting rows from the start.
    using RowReader = std::function<void(const std::vector<StoredValue>&, long long rowid)>;
    void readRows(int offset, int count, const RowReader& row) const;

private:
    enum class Write { Insert, Update, Delete };
    struct Prepared {
        SqlBuilder::Read read;
        std::vector<int> fields; // of a locate
        EngineStatement* stmt;
    };

    EngineStatement& readStatement(SqlBuilder::Read read) const;
    EngineStatement& locateStatement(std::span<const int> fields);
    EngineStatement& writeStatement(Write write);
    void refreshKeys();

    int bindFilter(EngineStatement& stmt) const;
    int bindFilterAndKey(EngineStatement& stmt) const;
    int bindFilterAndKeyOf(EngineStatement& stmt, const std::vector<StoredValue>& keyRow,
                           long long keyRowid) const;
    long long readRow(EngineStatement& stmt, std::vector<StoredValue>& into) const;
    bool fetch(EngineStatement& stmt);
    void deleteStored(long long rowid);
    int countOf(EngineStatement& stmt) const;
    void clearRow();
    void loadFirst();
    void loadLast();
    bool step(bool forward);
    int move(int rows);
    int currentRecNoIfKnown() const;
    void setRecNo(int value) const;
    void saveRow();
    void scrolled(bool moved);
    void changed();

    Table& owner_;
    Database& db_;
    const TableDef& table_;
    const SqlBuilder sql_;
    const int tableIndex_;

    State state_ = State::Inactive;
    FilterCondition filter_;
    std::vector<int> filterFields_; // positions of the fields the filter names
    std::vector<int> orderKeys_;
    // The order keys without the fields the filter fixes: within the selection they give
    // the same order, and the engine can then seek on the index by the rest.
    std::vector<int> keys_;
    std::uint64_t shape_;
    std::vector<int> shapeOrder_;            // the read order of the shape
    mutable std::vector<Prepared> prepared_; // for the current shape
    EngineStatement* insert_ = nullptr;
    EngineStatement* update_ = nullptr;
    EngineStatement* delete_ = nullptr;

    // The current row.
    bool hasRow_ = false;
    std::vector<StoredValue> row_; // stored fields; lookup slots stay empty
    long long rowid_ = 0;
    bool bof_ = true;
    bool eof_ = true;
    bool modified_ = false;
    // The row before edit or append, for cancel.
    std::vector<StoredValue> savedRow_;
    long long savedRowid_ = 0;
    bool savedHasRow_ = false, savedBof_ = true, savedEof_ = true;

    // Kept as long as the table and the selection are unchanged.
    mutable int recNoCache_ = -1;
    mutable std::uint64_t recNoGeneration_ = 0;
    mutable int countCache_ = -1;
    mutable std::uint64_t countGeneration_ = 0;

    // Where the last readRows ended, as long as the table and the selection are unchanged.
    struct PageEnd {
        int offset = -1; // -1: unknown
        std::uint64_t generation = 0;
        std::vector<StoredValue> row;
        long long rowid = 0;
    };
    mutable PageEnd pageEnd_;
};

} // namespace traxel
