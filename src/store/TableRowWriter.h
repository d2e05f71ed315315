#pragma once

#include "common/DateTime.h"
#include "common/ValueRanges.h"
#include "store/Engine.h"
#include "store/Field.h"
#include "store/FieldValue.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace traxel {

class Database;
struct TableDef;

// Rows of one table written in bulk through the engine's row writer, each value given by
// its column: the position in `fields` (stored field positions of the table) the writer is
// made for. The table is one of the schema's (traxelTables()). Each value is checked as the table
// layer checks it, by position and without converting it through QVariant where the kind of the
// value is known: a value the field cannot hold is refused with the table layer's own message, and
// a write the engine refuses is told as a posted row's would be. Every column is given for every
// row.
//
// A row whose unique key is stored already is left out. The engine may hold rows back
// until flush(): flush before anything reads what was written. A writer that ends without
// being flushed (an error is on its way) flushes what it holds and keeps quiet about a
// second failure, so that the rows written before an error stay where the transaction
// keeps them.
class TableRowWriter {
public:
    TableRowWriter(Database& database, const TableDef& table, std::vector<int> fields);
    // The same for the fields of these names, in this order.
    TableRowWriter(Database& database, const TableDef& table, const QStringList& fieldNames);
    ~TableRowWriter();
    TableRowWriter(const TableRowWriter&) = delete;
    TableRowWriter& operator=(const TableRowWriter&) = delete;

    // A whole number for an integer, AutoInc or Boolean field, checked against the
    // field's range.
    void setInteger(int column, long long value) {
        const Column& c = columns_[static_cast<std::size_t>(column)];
        if (!c.wholeNumber || !c.range.holds(value))
            return setIntegerChecked(column, value);
        writer_->setInteger(column, value);
        if (c.key)
            keyValue(c.field).integer = value;
        givenNotNull(column);
    }
    // A number for a Float field: finite.
    void setReal(int column, double value) {
        if (columns_[static_cast<std::size_t>(column)].type != FieldType::Float ||
            !std::isfinite(value))
            return setValue(column, QVariant(value));
        writer_->setReal(column, value);
        givenNotNull(column);
    }
    // A date-time value for a Time field: its time of day.
    void setTime(int column, TDateTime value);
    // Any value a field takes, converted as Table::setFieldValue converts it.
    void setValue(int column, const QVariant& value);
    // A value as it is stored, unchecked (a copy of stored rows).
    void setStored(int column, const StoredValue& value);

    // Ends the row. Throws EDatabaseError when a column was not given.
    void addRow();
    // Writes the rows held (nothing to do when none are); returns how many rows this
    // writer has stored since it was made (rows left out as stored already not counted).
    std::int64_t flush();
    // Rows were added since the last flush.
    bool holdsRows() const { return held_ > 0; }

private:
    // What the checks of a column need of its field.
    struct Column {
        int field = 0;
        FieldType type = FieldType::Integer;
        bool wholeNumber = false; // Integer, Smallint or AutoInc, of `range`
        ValueRange range;
        bool key = false; // part of a unique key
    };

    void setIntegerChecked(int column, long long value);
    void givenNotNull(int column) {
        givenColumns_ |= std::uint64_t{1} << column;
        nullColumns_ &= ~(std::uint64_t{1} << column);
    }
    // The kept value of key field `field`, of the kind the caller then fills in.
    StoredValue& keyValue(int field) {
        StoredValue& kept = keyValues_[static_cast<std::size_t>(field)];
        kept.kind = StoredValue::Kind::Integer;
        return kept;
    }
    const FieldDef& fieldOf(int column) const;

    Database& database_;
    const TableDef& table_;
    std::vector<Column> columns_;
    int tableIndex_ = -1; // among the tables of the schema, whose changes are counted
    std::unique_ptr<EngineRowWriter> writer_;
    // Stored values of the unique keys' fields of the current row, by field position: a
    // key the engine refuses is named by them.
    std::vector<StoredValue> keyValues_;
    std::uint64_t requiredColumns_ = 0; // columns of fields every row must have
    std::uint64_t allColumns_ = 0;
    std::uint64_t givenColumns_ = 0; // of the current row
    std::uint64_t nullColumns_ = 0;  // of the current row
    std::int64_t held_ = 0;
    std::int64_t stored_ = 0; // at the last flush
    // The texts of recent times: a report's groups repeat the same output periods.
    struct RecentTime {
        std::uint64_t bits = ~std::uint64_t{0}; // no time: a NaN
        char text[storedTimeLength] = {};
    };
    std::array<RecentTime, 256> recentTimes_{};
};

} // namespace traxel
