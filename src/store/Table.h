#pragma once

#include "common/DateTime.h"
#include "store/Field.h"
#include "store/Filter.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <memory>
#include <vector>

namespace traxel {

class Database;
struct TableDef;

// The fields `indexName` orders `table` by (empty: its primary order): an index of the
// schema, or one the database file holds. EDatabaseError when there is no such index.
std::vector<int> indexOrder(Database& database, const TableDef& table, const QString& indexName);

// One table of the database as the windows use it: a current row within the selection
// that the filter (when filtering is on) and the index order give, moved by first/next/
// locate, and changed by append or edit, setFieldValue and post.
//
// Values go in and out as QVariant: a Date or Time field takes and gives a TDateTime
// (double); Boolean takes bool or an integer. Reading a field a stored row may leave
// empty, or a field of an empty selection, gives "" as text and 0 as a number; a stored
// value that is not of its field's kind (empty where every row has one, a date that does
// not parse) is an EDatabaseError naming the table, the field and the row. As text a Date
// reads "dd.MM.yyyy" and a Time "H:mm:ss".
//
// Moving to another row while a changed row is being edited or appended posts it first;
// an unchanged one is dropped. Closing drops it.
//
// Errors: EDatabaseError for what this layer finds (a value the field cannot hold, an
// unknown field or filter text, a post without edit or append, any use of a closed
// table); EDBEngineError for what the engine reports (key violation, disk full, ...).
class Table {
public:
    enum class State { Inactive, Browse, Edit, Insert };

    Table(Database& database, QString tableName);
    ~Table();
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    const QString& tableName() const;
    const std::vector<FieldDef>& fields() const;
    int fieldIndex(const QString& fieldName) const; // throws EDatabaseError when unknown
    const FieldDef& field(const QString& fieldName) const;

    void open();
    void close();
    bool active() const;
    State state() const;

    // first sets bof, last sets eof; a move that runs into an end stops on the end row
    // and sets that end's flag.
    void first();
    void next();
    void prior();
    void last();
    bool eof() const;
    bool bof() const;
    int moveBy(int rows); // returns the rows actually moved
    // Counted when asked for (and kept until the table or the selection changes).
    int recordCount() const;
    int recNo() const; // 1-based position within the selection, 0 when it is empty

    // Exact match on every key field; the first match in index order becomes current.
    // A value no row of the field can hold (too long, out of range) finds nothing.
    bool locate(const QStringList& keyFields, const QVariantList& values);

    void append();
    void edit(); // on an empty selection it appends
    void setFieldValue(const QString& fieldName, const QVariant& value);
    // After posting, the posted row is current, with its AutoInc key readable.
    void post();
    void cancel();
    // The following row becomes current; after the last row, the one before it.
    void deleteRecord();
    // Deletes every row of the selection, calling `afterEach` after each deleted row (a
    // progress bar moves with it); the selection is then empty. Rows deleted before an
    // error stay deleted. Returns the number of rows deleted.
    int deleteAll(const std::function<void()>& afterEach = {});

    // Up to `count` rows of the selection from position `offset` (0-based) in read order,
    // read without moving the current row and without calling the hooks: what a grid
    // shows of a large table. Each row holds the values of all fields as value() gives
    // them (lookup fields empty). Reading on from where the last read ended seeks by key.
    std::vector<QVariantList> readRows(int offset, int count) const;

    QVariant value(const QString& fieldName) const;
    QString asString(const QString& fieldName) const;
    // A value beyond 32 bits is an EDatabaseError naming the table, the field and the row;
    // asLargeInteger reads every stored integer as it is.
    int asInteger(const QString& fieldName) const;
    long long asLargeInteger(const QString& fieldName) const;
    double asFloat(const QString& fieldName) const;
    TDateTime asDateTime(const QString& fieldName) const;
    bool asBoolean(const QString& fieldName) const;
    QVariant value(int fieldPosition) const;
    QString asString(int fieldPosition) const;

    // One of the filter texts the windows use (see Filter.h). Checked when filtering is
    // switched on, or when set while it is on; a new filter moves to its first row.
    void setFilter(const QString& filterText);
    // The same for a filter made by a builder of FilterCondition from typed values, which
    // then need not be written into a text and parsed back; filter() gives its text.
    void setFilter(const FilterCondition& filter);
    const QString& filter() const;
    void setFiltered(bool on);
    bool filtered() const;

    // Read order: the primary key unless a secondary index is selected.
    void setIndexName(const QString& indexName);
    const QString& indexName() const;
    // The fields (positions) of that read order; the row id breaks ties after them.
    std::vector<int> readOrder() const;
    // Creates the secondary index when it does not exist yet; harmless when it does. An
    // index of that name over other fields is built anew. Only fields every row must have
    // (key fields) can form an index.
    void addIndex(const QString& indexName, const QStringList& fields);

    // The table whose rows the lookup fields of this one are read from, under that
    // table's filter when its filtering is on.
    void setLookupTable(const Table* source);

    // Hooks of the data module.
    // After the current row moved: open, first, next, prior, last, moveBy, a locate that
    // found its row, deleteRecord, cancel of an append, a new filter.
    std::function<void(Table&)> afterScroll;
    // After the data of the current row changed: the moves that reached another row,
    // edit, append, setFieldValue, post, cancel.
    std::function<void(Table&)> dataChange;
    std::function<void(Table&)> afterPost; // after a row was posted

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace traxel
