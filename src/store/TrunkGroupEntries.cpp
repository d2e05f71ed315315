#include "store/TrunkGroupEntries.h"

#include "store/DataModule.h"

#include <QByteArray>
#include <algorithm>
#include <sqlite3.h>
#include <unordered_set>

namespace traxel {

namespace {

// The exchange id of the job; empty when the job has none or does not exist.
QString jobExchange(Database& db, int measIdx) {
    sqlite3_stmt* stmt =
        db.statement(QStringLiteral("SELECT \"MSTID\" FROM \"Meas\" WHERE \"MeasIdx\"=?"));
    const StatementReset reset(stmt);
    sqlite3_bind_int64(stmt, 1, measIdx);
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE)
        return QString();
    if (rc != SQLITE_ROW)
        db.raise(rc, QStringLiteral("таблица Meas"));
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    return QString::fromUtf8(text, sqlite3_column_bytes(stmt, 0));
}

enum class CounterTable { OGData, INCData };

// ObjIdx of the job's Objects rows that have rows in the counter table in any recording
// period of the job. Each row is one probe of the counter table's key per recording
// period at most, never a walk of its counters.
std::unordered_set<int> rowsWithCounters(Database& db, int measIdx, CounterTable counters) {
    const QString table =
        counters == CounterTable::OGData ? QStringLiteral("OGData") : QStringLiteral("INCData");
    sqlite3_stmt* stmt = db.statement(
        QStringLiteral("SELECT o.\"ObjIdx\" FROM \"Objects\" o WHERE o.\"MeasIdx\"=?1 AND EXISTS "
                       "(SELECT 1 FROM \"RecPrd\" r JOIN \"") +
        table +
        QStringLiteral("\" d ON d.\"RecPrdIdx\"=r.\"RecPrdIdx\" AND d.\"ObjIdx\"=o.\"ObjIdx\" "
                       "WHERE r.\"MeasIdx\"=?1)"));
    const StatementReset reset(stmt);
    sqlite3_bind_int64(stmt, 1, measIdx);
    std::unordered_set<int> found;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        found.insert(sqlite3_column_int(stmt, 0));
    if (rc != SQLITE_DONE)
        db.raise(rc, QStringLiteral("таблица ") + table);
    return found;
}

// Filters an open or closed table and opens it when closed.
void openFiltered(Table& table, const QString& filterText) {
    table.setFilter(filterText);
    table.setFiltered(true);
    if (!table.active())
        table.open();
}

} // namespace

std::vector<TrunkGroupEntry> jobTrunkGroupEntries(TDataModule1& dataModule, int measIdx,
                                                  const QString& objectsIndexName,
                                                  TrunkGroupEntryOrder order) {
    Database& db = dataModule.database();
    openFiltered(dataModule.tblTKGMnem,
                 QStringLiteral("MSTID='") + jobExchange(db, measIdx) + QStringLiteral("'"));

    Table& objects = dataModule.tblObjects;
    objects.setIndexName(objectsIndexName);
    openFiltered(objects, QStringLiteral("MeasIdx=") + QString::number(measIdx));

    const std::unordered_set<int> withOutgoing =
        rowsWithCounters(db, measIdx, CounterTable::OGData);
    const std::unordered_set<int> withIncoming =
        rowsWithCounters(db, measIdx, CounterTable::INCData);

    // Rows together first: a row's outgoing entry, then its incoming one.
    std::vector<TrunkGroupEntry> entries;
    int position = 0;
    for (objects.first(); !objects.eof(); objects.next(), ++position) {
        TrunkGroupEntry entry;
        entry.objIdx = objects.asInteger(QStringLiteral("ObjIdx"));
        entry.objId = objects.asInteger(QStringLiteral("ObjID"));
        entry.name = objects.asString(QStringLiteral("TKGMnem"));
        entry.trunksCfgd = objects.asInteger(QStringLiteral("TrunksCfgd"));
        entry.rowIncoming = objects.asBoolean(QStringLiteral("OgOrInc"));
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
