#include "store/TrunkGroupEntries.h"

#include "store/Columns.h"
#include "store/DataModule.h"
#include "store/Database.h"
#include "store/FieldValue.h"
#include "store/Filter.h"
#include "store/Schema.h"
#include "store/SqlBuilder.h"

#include <algorithm>
#include <sqlite3.h>
#include <unordered_set>

namespace traxel {

namespace {

const TableDef& tableDef(const QString& name) {
    return *findTableDef(name);
}

// The exchange id of the job; empty when the job has none or does not exist.
QString jobExchange(Database& db, int measIdx) {
    const TableDef& meas = tableDef(tbl::Meas);
    const int key[] = {meas.fieldPosition(col::MeasIdx)};
    // The key is unique: no order needed.
    sqlite3_stmt* stmt = db.statement(SqlBuilder(meas).readValue(col::MSTID, key, {}));
    const StatementReset reset(stmt);
    sqlite3_bind_int64(stmt, 1, measIdx);
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE)
        return QString();
    if (rc != SQLITE_ROW)
        db.raise(rc, QStringLiteral("таблица ") + tbl::Meas);
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    return QString::fromUtf8(text, sqlite3_column_bytes(stmt, 0));
}

// ObjIdx of the job's Objects rows that have rows in the counter table `counters` in any
// recording period of the job, never walking their counters; rows plainly of that table's
// own direction are not tried.
std::unordered_set<int> rowsWithCounters(Database& db, int measIdx, const QString& counters) {
    sqlite3_stmt* stmt = db.statement(SqlBuilder(tableDef(counters)).jobObjectsWithRows());
    const StatementReset reset(stmt);
    sqlite3_bind_int64(stmt, 1, measIdx);
    std::unordered_set<int> found;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        found.insert(sqlite3_column_int(stmt, 0));
    if (rc != SQLITE_DONE)
        db.raise(rc, QStringLiteral("таблица ") + counters);
    return found;
}

// Filters an open or closed table and opens it when closed.
void openFiltered(Table& table, const FilterCondition& filter) {
    table.setFilter(filter);
    table.setFiltered(true);
    if (!table.active())
        table.open();
}

// A field of Objects as it reads: a lookup field as its result type.
FieldDef readAs(const TableDef& objects, const QString& name) {
    FieldDef field = objects.fields[static_cast<std::size_t>(objects.fieldPosition(name))];
    if (field.type == FieldType::Lookup)
        field.type = field.lookupResultType;
    return field;
}

// The job's Objects rows in the read order of `objects`, each with the names row of
// `exchange` of its id, read in one statement; the values read as the table's fields
// (lookup fields included) give them.
std::vector<TrunkGroupEntry> jobRows(Database& db, int measIdx, const StoredValue& exchange,
                                     const Table& objects) {
    const TableDef& def = tableDef(tbl::Objects);
    const FieldDef objId = readAs(def, col::ObjID);
    const FieldDef name = readAs(def, col::TKGMnem);
    const FieldDef trunksCfgd = readAs(def, col::TrunksCfgd);
    sqlite3_stmt* stmt = db.statement(SqlBuilder(def).jobObjectsWithNames(objects.readOrder()));
    const StatementReset reset(stmt);
    sqlite3_bind_int64(stmt, 1, measIdx);
    exchange.bind(stmt, 2);
    std::vector<TrunkGroupEntry> rows;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        TrunkGroupEntry row;
        row.objIdx = static_cast<int>(sqlite3_column_int64(stmt, 0));
        row.objId = static_cast<int>(integerOf(objId, StoredValue::fromColumn(stmt, 1)));
        row.rowIncoming = booleanOf(StoredValue::fromColumn(stmt, 2));
        row.name = textOf(name, StoredValue::fromColumn(stmt, 3));
        row.trunksCfgd = static_cast<int>(integerOf(trunksCfgd, StoredValue::fromColumn(stmt, 4)));
        row.rowPosition = static_cast<int>(rows.size());
        rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE)
        db.raise(rc, QStringLiteral("таблица ") + tbl::Objects);
    return rows;
}

} // namespace

std::vector<TrunkGroupEntry> jobTrunkGroupEntries(TDataModule1& dataModule, int measIdx,
                                                  const QString& objectsIndexName,
                                                  TrunkGroupEntryOrder order) {
    Database& db = dataModule.database();
    const FilterCondition names = FilterCondition::byExchange(jobExchange(db, measIdx));
    openFiltered(dataModule.tblTKGMnem, names);

    Table& objects = dataModule.tblObjects;
    objects.setIndexName(objectsIndexName);
    openFiltered(objects, FilterCondition::byJob(measIdx));

    const std::vector<TrunkGroupEntry> rows =
        jobRows(db, measIdx, names.terms().front().value, objects);
    if (rows.empty())
        return {};
    const std::unordered_set<int> withOutgoing = rowsWithCounters(db, measIdx, tbl::OGData);
    const std::unordered_set<int> withIncoming = rowsWithCounters(db, measIdx, tbl::INCData);

    // Rows together first: a row's outgoing entry, then its incoming one.
    std::vector<TrunkGroupEntry> entries;
    entries.reserve(rows.size() + withOutgoing.size() + withIncoming.size());
    for (TrunkGroupEntry entry : rows) {
        const bool hasOtherDirection =
            (entry.rowIncoming ? withOutgoing : withIncoming).contains(entry.objIdx);
        if (!entry.rowIncoming || hasOtherDirection) {
            entry.incoming = false;
            entries.push_back(entry);
        }
        if (entry.rowIncoming || hasOtherDirection) {
            entry.incoming = true;
            entries.push_back(entry);
        }
    }
    if (order == TrunkGroupEntryOrder::DirectionsApart)
        std::stable_partition(entries.begin(), entries.end(),
                              [](const TrunkGroupEntry& e) { return !e.incoming; });
    return entries;
}

} // namespace traxel
