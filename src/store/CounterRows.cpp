#include "store/CounterRows.h"

#include "store/Columns.h"
#include "store/Database.h"
#include "store/FieldValue.h"
#include "store/Schema.h"
#include "store/SqlBuilder.h"

#include <sqlite3.h>

namespace traxel {

namespace {

std::int32_t integerAt(sqlite3_stmt* stmt, int column, const FieldDef& field) {
    if (sqlite3_column_type(stmt, column) == SQLITE_INTEGER)
        return static_cast<std::int32_t>(sqlite3_column_int64(stmt, column));
    return static_cast<std::int32_t>(integerOf(field, StoredValue::fromColumn(stmt, column)));
}

double floatAt(sqlite3_stmt* stmt, int column, const FieldDef& field) {
    if (sqlite3_column_type(stmt, column) == SQLITE_FLOAT)
        return sqlite3_column_double(stmt, column);
    return floatOf(field, StoredValue::fromColumn(stmt, column));
}

// A stored time "HH:MM:SS" made of the same hours, minutes and seconds as the date-time
// module makes them, without building a QString; any other value as the tables read it.
TDateTime timeAt(sqlite3_stmt* stmt, int column, const FieldDef& field) {
    if (sqlite3_column_type(stmt, column) == SQLITE_TEXT &&
        sqlite3_column_bytes(stmt, column) == storedTimeLength) {
        const auto* t = sqlite3_column_text(stmt, column);
        const auto digits = [t](int at) {
            const bool ok = t[at] >= '0' && t[at] <= '9' && t[at + 1] >= '0' && t[at + 1] <= '9';
            return ok ? (t[at] - '0') * 10 + (t[at + 1] - '0') : -1;
        };
        const int h = digits(0), m = digits(3), sec = digits(6);
        if (t[2] == ':' && t[5] == ':' && h >= 0 && m >= 0 && sec >= 0 && isValidTime(h, m, sec))
            return encodeTime(h, m, sec);
    }
    return floatOf(field, StoredValue::fromColumn(stmt, column));
}

// One counter table as the reader reads it: its fields and its two kinds of statement.
struct CounterTable {
    const TableDef& def;
    bool incoming;
    std::vector<int> counters; // StrOutTime, EndOutTime, AVLB, OCC, COCC, SEIZ, ANSW, ...
    QString analysedSql[2];    // OCC, COCC
    QString rowSql;
    QString periodSql; // ObjIdx and the counters of one period
    QString loadSql;   // ObjIdx, StrOutTime, EndOutTime, AVLB, OCC of one period
    QString objectLoadSql; // the same of one object in one period

    CounterTable(const QString& name, bool isIncoming)
        : def(*findTableDef(name)), incoming(isIncoming) {
        QStringList names{col::StrOutTime, col::EndOutTime, col::AVLB, col::OCC,
                          col::COCC,       col::SEIZ,       col::ANSW};
        if (!incoming)
            names << col::THRSW << col::CALLATT << col::CONG << col::OFFDATG;
        for (const QString& field : names)
            counters.push_back(def.fieldPosition(field));
        const SqlBuilder sql(def);
        const int key[] = {def.fieldPosition(col::RecPrdIdx)};
        const int order[] = {def.fieldPosition(col::ObjIdx), def.fieldPosition(col::StrOutTime)};
        for (const int analysed : {0, 1}) {
            const int selected[] = {def.fieldPosition(col::ObjIdx),
                                    def.fieldPosition(analysed ? col::COCC : col::OCC)};
            analysedSql[analysed] = sql.readRows(selected, key, order);
        }
        rowSql = sql.readRow(counters);
        std::vector<int> period{def.fieldPosition(col::ObjIdx)};
        period.insert(period.end(), counters.begin(), counters.end());
        periodSql = sql.readRows(period, key, order);
        const int load[] = {def.fieldPosition(col::ObjIdx), counters[0], counters[1], counters[2],
                            counters[3]};
        loadSql = sql.readRows(load, key, order);
        const int objectKey[] = {def.fieldPosition(col::RecPrdIdx), def.fieldPosition(col::ObjIdx)};
        objectLoadSql = sql.readRows(load, objectKey, order);
    }
    const FieldDef& field(std::size_t counter) const {
        return def.fields[static_cast<std::size_t>(counters[counter])];
    }
};

const CounterTable& counterTable(bool incoming) {
    static const CounterTable outgoing(tbl::OGData, false);
    static const CounterTable incomingTable(tbl::INCData, true);
    return incoming ? incomingTable : outgoing;
}

// Resets the statement when it goes out of scope, so that no read stays open.
struct ResetOnExit {
    sqlite3_stmt* stmt;
    ~ResetOnExit() {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
};

} // namespace

CounterRowReader::CounterRowReader(Database& database, bool incoming)
    : database_(database), incoming_(incoming) {}

void CounterRowReader::readAnalysed(int recPrdIdx, bool conversation,
                                    std::vector<AnalysedValue>& values, std::vector<int>& objIdxs) {
    const CounterTable& table = counterTable(incoming_);
    sqlite3_stmt* stmt = database_.statement(table.analysedSql[conversation ? 1 : 0]);
    const ResetOnExit reset{stmt};
    sqlite3_bind_int64(stmt, 1, recPrdIdx);
    const FieldDef& analysed = table.field(conversation ? 4 : 3);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        values.push_back({sqlite3_column_int64(stmt, 0), floatAt(stmt, 2, analysed)});
        objIdxs.push_back(static_cast<int>(sqlite3_column_int64(stmt, 1)));
    }
    if (rc != SQLITE_DONE)
        database_.raise(rc, table.def.name);
}

namespace {
// The counters of a row from column `first` on, in the order of CounterTable::counters.
CounterRow counterRowAt(sqlite3_stmt* stmt, int first, const CounterTable& table) {
    CounterRow row;
    row.StrOutTime = timeAt(stmt, first, table.field(0));
    row.EndOutTime = timeAt(stmt, first + 1, table.field(1));
    row.AVLB = integerAt(stmt, first + 2, table.field(2));
    row.OCC = floatAt(stmt, first + 3, table.field(3));
    row.COCC = floatAt(stmt, first + 4, table.field(4));
    row.SEIZ = integerAt(stmt, first + 5, table.field(5));
    row.ANSW = integerAt(stmt, first + 6, table.field(6));
    if (!table.incoming) {
        row.THRSW = integerAt(stmt, first + 7, table.field(7));
        row.CALLATT = integerAt(stmt, first + 8, table.field(8));
        row.CONG = integerAt(stmt, first + 9, table.field(9));
        row.OFFDATG = integerAt(stmt, first + 10, table.field(10));
    }
    return row;
}
} // namespace

CounterRow CounterRowReader::readRow(std::int64_t rowid) {
    const CounterTable& table = counterTable(incoming_);
    sqlite3_stmt* stmt = database_.statement(table.rowSql);
    const ResetOnExit reset{stmt};
    sqlite3_bind_int64(stmt, 1, rowid);
    CounterRow row;
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW)
        row = counterRowAt(stmt, 0, table);
    else if (rc != SQLITE_DONE)
        database_.raise(rc, table.def.name);
    return row;
}

void CounterRowReader::readPeriod(int recPrdIdx,
                                  const std::function<void(int objIdx, const CounterRow&)>& row) {
    const CounterTable& table = counterTable(incoming_);
    sqlite3_stmt* stmt = database_.statement(table.periodSql);
    const ResetOnExit reset{stmt};
    sqlite3_bind_int64(stmt, 1, recPrdIdx);
    int rc;
    // Columns: the row id, ObjIdx, then the counters.
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        row(static_cast<int>(sqlite3_column_int64(stmt, 1)), counterRowAt(stmt, 2, table));
    if (rc != SQLITE_DONE)
        database_.raise(rc, table.def.name);
}

void CounterRowReader::readLoads(int recPrdIdx, std::vector<LoadRow>& rows) {
    readLoads(recPrdIdx, std::nullopt, rows);
}

void CounterRowReader::readLoads(int recPrdIdx, int objIdx, std::vector<LoadRow>& rows) {
    readLoads(recPrdIdx, std::optional<int>(objIdx), rows);
}

void CounterRowReader::readLoads(int recPrdIdx, std::optional<int> objIdx,
                                 std::vector<LoadRow>& rows) {
    const CounterTable& table = counterTable(incoming_);
    sqlite3_stmt* stmt = database_.statement(objIdx ? table.objectLoadSql : table.loadSql);
    const ResetOnExit reset{stmt};
    sqlite3_bind_int64(stmt, 1, recPrdIdx);
    if (objIdx)
        sqlite3_bind_int64(stmt, 2, *objIdx);
    int rc;
    // Columns: the row id, ObjIdx, then the four counters.
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        rows.push_back({static_cast<int>(sqlite3_column_int64(stmt, 1)),
                        timeAt(stmt, 2, table.field(0)), timeAt(stmt, 3, table.field(1)),
                        floatAt(stmt, 5, table.field(3)), integerAt(stmt, 4, table.field(2))});
    if (rc != SQLITE_DONE)
        database_.raise(rc, table.def.name);
}

ReadSnapshot::ReadSnapshot(Database& database)
    : database_(database), began_(!database.inTransaction()) {
    if (began_)
        database_.execute("BEGIN");
}

ReadSnapshot::~ReadSnapshot() {
    // A read transaction has nothing to keep: ending it cannot lose anything.
    if (began_ && database_.inTransaction())
        sqlite3_exec(database_.handle(), "COMMIT", nullptr, nullptr, nullptr);
}

} // namespace traxel
