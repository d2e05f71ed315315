#pragma once

#include "store/Field.h"

#include <QString>
#include <vector>

namespace traxel {

// A named read order of a table: its fields; the row id always breaks ties.
struct IndexDef {
    QString name;          // as the windows call it ("Date", "ObjectId"); empty: primary order
    QString sqlName;       // name of the index in the database file
    std::vector<int> keys; // field positions
    bool unique = false;
};

// A lookup field: the value of `resultField` of the first row of `sourceTable` (in its
// order and under its filter) whose `sourceKey` equals this table's field `keyField`.
struct LookupDef {
    int field = -1;
    int keyField = -1;
    QString sourceTable;
    QString sourceKey;
    QString resultField;
};

// What the database file holds of one table and how the table object reads it.
struct TableDef {
    QString name;
    std::vector<FieldDef> fields; // stored fields first, then lookup fields
    int storedCount = 0;
    int autoIncField = -1;         // the row id under its own name, or -1
    std::vector<int> required;     // fields that must have a value when a row is posted
    IndexDef primaryOrder;         // read order when no secondary index is selected
    std::vector<IndexDef> indexes; // unique keys and the secondary indexes of the schema
    QString defaultIndexName;      // the order a new table object starts with
    std::vector<LookupDef> lookups;

    int fieldPosition(const QString& fieldName) const; // -1 when unknown
};

// The seven tables of a Traxel database.
const std::vector<TableDef>& traxelTables();
const TableDef* findTableDef(const QString& tableName);
// The position of one of those tables among them (its changes are counted by position).
int tableIndexOf(const TableDef& table);

// Marks of a Traxel database file.
constexpr int traxelApplicationId = 0x54727831; // "Trx1"
// Version 2 added the marks of rows with counters of both directions; version 3 made the
// exchange part of a job's key and the index "ObjectId" part of the schema; version 4 let
// the schema keep the marks (triggers) whoever writes the file.
constexpr int traxelSchemaVersion = 4;

// Name of a secondary index of `table` in the database file.
QString sqlIndexName(const QString& table, const QString& indexName);

} // namespace traxel
