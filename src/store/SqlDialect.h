#pragma once

#include <QString>
#include <QStringList>

namespace traxel {

// The SQL texts in which engines differ: how a file tells what it is, the catalogue of
// its tables and indexes, the check of its integrity. Placeholders are "?1", "?2"...
class SqlDialect {
public:
    virtual ~SqlDialect() = default;

    // One integer: the number the file is marked with as this program's.
    virtual QString applicationIdQuery() const = 0;
    virtual QString setApplicationId(long long id) const = 0;
    // One integer: the schema version the file was made with (0: none).
    virtual QString schemaVersionQuery() const = 0;
    virtual QString setSchemaVersion(long long version) const = 0;
    // One integer: how many tables, indexes, views and triggers the file holds.
    virtual QString objectCountQuery() const = 0;
    // Placeholder: a table name. A row when the table exists.
    virtual QString tableExistsQuery() const = 0;
    // Placeholder: a table name. Rows: each column's name and declared type.
    virtual QString tableColumnsQuery() const = 0;
    // Whether the session may read table ?1, with the name of its role; empty where every
    // session that opened the database may read all of it (a file).
    virtual QString tableReadableQuery() const { return {}; }
    // Placeholder: an index name. Rows: the indexed column names in order.
    virtual QString indexColumnsQuery() const = 0;
    // Rows: one text each; a single "ok" when the file's structure is sound.
    virtual QString integrityCheck() const = 0;
    // The SQL condition that a stored value `expression` of a Boolean field is true, as
    // the program reads such a field (NULL is false).
    virtual QString isTrue(const QString& expression) const = 0;
    // The SQL condition that `a` and `b` differ, NULL differing from any value but NULL.
    virtual QString differs(const QString& a, const QString& b) const = 0;

    // How a stored value is kept in a column.
    enum class StoredType { Integer, Real, Text };
    // The type of such a column as the catalogue names it (tableColumnsQuery), upper case.
    virtual QString columnType(StoredType type) const = 0;
    // The type of such a column as a new table declares it.
    virtual QString columnDeclaration(StoredType type) const = 0;
    // The declaration of the key column the database assigns to each new row.
    virtual QString assignedKeyDeclaration() const = 0;
    // The row identity of a table, whose key the database assigns is `assignedKey` (empty
    // when it has none), as a query names it.
    virtual QString rowIdColumn(const QString& assignedKey) const = 0;
    // The column a table without an assigned key adds to hold its row identity (empty:
    // the engine keeps one of its own).
    virtual QString rowIdDeclaration() const = 0;

    // Statements that make a trigger `name` run `statements` after each row of `table`
    // is inserted, deleted or updated (an update of any of `columns`), when `when` holds
    // (empty: always). The statements see the row as NEW and OLD.
    enum class RowEvent { Insert, Delete, Update };
    virtual QStringList rowTrigger(const QString& name, RowEvent event, const QString& table,
                                   const QStringList& columns, const QString& when,
                                   const QStringList& statements) const = 0;
    // Every trigger of the file.
    virtual QString triggerNamesQuery() const = 0;
    virtual QString dropTrigger(const QString& name) const = 0;
    // Inserts the rows of `select` into `columns` of `table`; a row whose key is there
    // already is left out.
    virtual QString insertLeavingOutDuplicates(const QString& table, const QString& columns,
                                               const QString& select) const = 0;
    // Statements to run after rows went into `table` with their own values of its
    // identity column `column` (a copy keeps the ids it copies), so that the rows added
    // after them are numbered beyond every copied id. An engine whose identity column
    // counts apart from the rows (PostgreSQL: the column's sequence, set to the largest
    // id) gives them here; SQLite numbers beyond the largest id by itself and needs none.
    virtual QStringList afterExplicitIdentities(const QString& table, const QString& column) const {
        Q_UNUSED(table);
        Q_UNUSED(column);
        return {};
    }
    // The aggregate that joins the texts of `column` (quoted) of a group's rows into one, in
    // no particular order, with nothing between them; rows without a value are left out.
    virtual QString concatenatedTexts(const QString& column) const {
        return QStringLiteral("group_concat(") + column + QStringLiteral(",'')");
    }
    // The length in bytes of the text of `column` (quoted).
    virtual QString byteLength(const QString& column) const {
        return QStringLiteral("length(CAST(") + column + QStringLiteral(" AS BLOB))");
    }
    // Each statement is a round trip to a server: reading more rows with fewer statements
    // pays. An engine in the program's own process reads small pieces fastest.
    virtual bool statementsAreRoundTrips() const { return false; }
};

} // namespace traxel
