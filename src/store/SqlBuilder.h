#pragma once

#include "store/FieldValue.h"
#include "store/Schema.h"
#include "store/SqlDialect.h"

#include <QString>
#include <span>
#include <vector>

namespace traxel {

class FilterCondition;

// Field positions of a table that a statement names, in order.
using FieldList = std::span<const int>;

// A WHERE clause with "?" placeholders and the values bound to them, in order.
struct BoundClause {
    QString sql;
    std::vector<StoredValue> values;
    friend bool operator==(const BoundClause&, const BoundClause&) = default;
};

// The statements of one table in the SQL of the engine, as texts with "?" placeholders:
// how the engine spells names, keys, row ids, seeks and limits for the tables' reads and
// writes. (The database file's own statements, from opening and the schema check to
// the transactions, and the both-direction marks still write theirs where they run.) It
// only writes texts; no value ever becomes part of one.
//
// A read selects the rows whose fields `equal` have the bound values, in the read order
// `order` (field positions), the row id breaking ties. A row read has the stored fields
// in their order, then the row id. Placeholders of a read: one value for each field of
// `equal`; then, for a seek from the current row, its values of `order` and its row id;
// then, for a skip, the number of rows skipped; for a page, the number of rows, then for
// a page at a position, the number of rows before it.
class SqlBuilder {
public:
    enum class Read {
        First,       // the first row
        Last,        // the last row
        Next,        // the first row after the current one
        Prior,       // the last row before the current one
        Forward,     // the row a skip of rows after the next one
        Backward,    // the row a skip of rows before the prior one
        Count,       // the number of rows
        CountBefore, // the number of rows before the current one
        CountAfter,  // the number of rows after the current one
        RowIds,      // the row ids alone, in no particular order
        Any,         // the row id of one row, any, when there is one
        PageAt,      // a number of rows from a position on
        PageAfter,   // a number of rows after the current one
    };

    // The statements of `table` as `dialect` spells them.
    SqlBuilder(const TableDef& table, const SqlDialect& dialect);
    // As SQLite spells them.
    explicit SqlBuilder(const TableDef& table);

    const TableDef& table() const { return table_; }

    QString read(Read read, FieldList equal, FieldList order) const;
    // The field `column` of the first row in read order; placeholders as for First.
    QString readValue(const QString& column, FieldList equal, FieldList order) const;
    // Every row whose fields `equal` have the bound values, in the read order `order` (the
    // row id breaking any ties), as the row id and then the fields `selected`. Placeholders: one
    // value for each field of `equal`.
    QString readRows(FieldList selected, FieldList equal, FieldList order) const;
    // The same in no particular order: the engine may hand them on as it finds them.
    QString readRowsUnordered(FieldList selected, FieldList equal) const;
    // The same without the row id: the fields `selected` alone.
    QString readFieldsUnordered(FieldList selected, FieldList equal) const;
    // For each value of field `group` among the rows whose fields `equal` have the bound
    // values: the value, the texts of field `joined` of its rows joined in one in no
    // particular order (SqlDialect::concatenatedTexts), and the least and the greatest
    // length of those texts in bytes. Placeholders: one value for each field of `equal`.
    QString readJoinedTexts(int group, FieldList equal, int joined) const;
    // The fields `selected` of one row. Placeholder: its row id.
    QString readRow(FieldList selected) const;
    // The first row in read order `order` (the row id breaking ties) whose fields `equal`
    // have the bound values and whose field `from` is at least a bound value, as the row
    // id and then the fields `selected`: one seek into a key. Placeholders: one value for
    // each field of `equal`, then the least value of `from`.
    QString readFirstFrom(FieldList selected, FieldList equal, int from, FieldList order) const;
    // The rows of up to `count` row ids, in no particular order, as the row id and then the
    // fields `selected`. Placeholders: `count` row ids; a repeated one reads its row once.
    QString readRowsOf(FieldList selected, int count) const;

    // Of Objects. Placeholder: an exchange id, used twice. Row: how many distinct ObjID of
    // the exchange's jobs have no name of that exchange (no TKGMNEM row, or an empty name).
    QString unnamedObjectsOfExchange() const;

    // Placeholders: every stored field but the AutoInc one, in order.
    QString insertRow() const;
    // Placeholders: every stored field but the AutoInc one, in order, then the row id.
    QString updateRow() const;
    // Placeholder: the row id.
    QString deleteRow() const;
    // Placeholders: `count` row ids; a repeated one deletes its row once.
    QString deleteRowsOf(int count) const;

    // The condition a filter adds to the reads, with its values.
    BoundClause where(const FilterCondition& filter) const;

    QString createTable() const;
    QString createIndex(const IndexDef& index) const;
    // A secondary index named `sqlName` over `fields`, which need not be unique.
    QString createIndex(const QString& sqlName, FieldList fields) const;
    static QString dropIndex(const QString& sqlName);
    // The declared type of a stored field's column in a SQLite file: INTEGER, REAL or TEXT.
    static QString columnType(const FieldDef& field);
    // How a stored field's values are kept.
    static SqlDialect::StoredType storedType(const FieldDef& field);

    // A table or field name as the engine reads a name.
    static QString quoted(const QString& identifier);

    // Rows: the values of the key `index` that more than one row holds, with how many
    // rows hold them (the last column). No placeholders.
    QString duplicateKeys(const IndexDef& index) const;

    // The marks of the Objects rows that have counter rows of the other direction (INCData
    // for an outgoing row, OGData for an incoming one) in a recording period of their job.
    // The table, its index and the triggers that keep it true on every write.
    static std::vector<QString> bothDirectionsSchema(const SqlDialect& dialect);
    // The names of those triggers.
    static QStringList bothDirectionsTriggers();
    // Placeholder: a MeasIdx. Rows: ObjIdx of the marked rows of that job.
    static QString marksOfJob();
    // Rows: ObjIdx and MeasIdx of every mark, by ObjIdx.
    static QString storedMarks();
    // Rows: ObjIdx and MeasIdx of every Objects row that deserves a mark, by ObjIdx.
    static QString deservedMarks(const SqlDialect& dialect);
    // Statements that mark the rows of one job again. Placeholder ?1: its MeasIdx.
    static std::vector<QString> rebuildMarksOfJob(const SqlDialect& dialect);
    // Statements that mark everything again from the stored rows.
    static std::vector<QString> rebuildMarks(const SqlDialect& dialect);

private:
    QString columns(FieldList fields) const;
    QString conditions(FieldList equal, const QString& seek) const;
    QString seek(FieldList order, bool after) const;
    // The row id breaks ties unless the caller knows there are none; with no fields at all
    // it is the order.
    QString orderBy(FieldList order, bool descending, bool rowIdBreaksTies = true) const;
    // Whether two rows with the same values of `equal` can have the same values of `order`:
    // not when those fields hold a whole unique key (a server then reads the key's index in
    // its order and sorts nothing, where a row id after the key would make it sort).
    bool tiesPossible(FieldList equal, FieldList order) const;

    const TableDef& table_;
    const SqlDialect& dialect_;
    QString rowId_; // the row identity as the statements name it
};

// Statements that create the schema of a new database, as SQLite or `dialect` spells them.
std::vector<QString> schemaStatements();
std::vector<QString> schemaStatements(const SqlDialect& dialect);

} // namespace traxel
