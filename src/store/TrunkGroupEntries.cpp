#include "store/TrunkGroupEntries.h"

#include "store/Columns.h"
#include "store/DataModule.h"
#include "store/Database.h"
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
// recording period of the job, never walking their counters.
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

} // namespace

std::vector<TrunkGroupEntry> jobTrunkGroupEntries(TDataModule1& dataModule, int measIdx,
                                                  const QString& objectsIndexName,
                                                  TrunkGroupEntryOrder order) {
    Database& db = dataModule.database();
    openFiltered(dataModule.tblTKGMnem, FilterCondition::byExchange(jobExchange(db, measIdx)));

    Table& objects = dataModule.tblObjects;
    objects.setIndexName(objectsIndexName);
    openFiltered(objects, FilterCondition::byJob(measIdx));

    const std::unordered_set<int> withOutgoing = rowsWithCounters(db, measIdx, tbl::OGData);
    const std::unordered_set<int> withIncoming = rowsWithCounters(db, measIdx, tbl::INCData);

    // Rows together first: a row's outgoing entry, then its incoming one.
    std::vector<TrunkGroupEntry> entries;
    int position = 0;
    for (objects.first(); !objects.eof(); objects.next(), ++position) {
        TrunkGroupEntry entry;
        entry.objIdx = objects.asInteger(col::ObjIdx);
        entry.objId = objects.asInteger(col::ObjID);
        entry.name = objects.asString(col::TKGMnem);
        entry.trunksCfgd = objects.asInteger(col::TrunksCfgd);
        entry.rowIncoming = objects.asBoolean(col::OgOrInc);
        entry.rowPosition = position;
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
