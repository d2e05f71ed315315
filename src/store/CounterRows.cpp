#include "store/CounterRows.h"

#include "store/Columns.h"
#include "store/Database.h"
#include "store/FieldValue.h"
#include "store/Schema.h"
#include "store/SqlBuilder.h"

namespace traxel {

namespace {

// Where a counter is read from: the statement's row, the table and the row's key for
// the message that tells a damaged value.
struct RowAt {
    EngineStatement& stmt;
    const QString& table;
    long long rowid;

    // The value of `column` checked as `field` holds it.
    StoredValue checked(int column, const FieldDef& field) const {
        StoredValue value = stmt.column(column);
        checkReadable(table, field, value, rowid);
        return value;
    }
};

std::int64_t integerAt(const RowAt& at, int column, const FieldDef& field) {
    if (at.stmt.columnKind(column) == EngineStatement::ColumnKind::Integer)
        return at.stmt.columnInteger(column);
    return integerOf(field, at.checked(column, field));
}

double floatAt(const RowAt& at, int column, const FieldDef& field) {
    if (at.stmt.columnKind(column) == EngineStatement::ColumnKind::Real)
        return at.stmt.columnReal(column);
    return floatOf(field, at.checked(column, field));
}

// A stored time "HH:MM:SS" made of the same hours, minutes and seconds as the date-time
// module makes them, without building a QString; any other value as the tables read it.
TDateTime timeAt(const RowAt& at, int column, const FieldDef& field) {
    const std::string_view t = at.stmt.columnKind(column) == EngineStatement::ColumnKind::Text
                                   ? at.stmt.columnText(column)
                                   : std::string_view();
    if (t.size() == storedTimeLength) {
        const auto digits = [d = t.data()](int from) {
            const bool ok =
                d[from] >= '0' && d[from] <= '9' && d[from + 1] >= '0' && d[from + 1] <= '9';
            return ok ? (d[from] - '0') * 10 + (d[from + 1] - '0') : -1;
        };
        const int h = digits(0), m = digits(3), sec = digits(6);
        if (t[2] == ':' && t[5] == ':' && h >= 0 && m >= 0 && sec >= 0 && isValidTime(h, m, sec))
            return encodeTime(h, m, sec);
    }
    return floatOf(field, at.checked(column, field));
}

// One counter table as the reader reads it: its fields and its two kinds of statement.
} // namespace

// The statements of one counter table, as the engine of the database spells them.
struct CounterRowStatements {
    const TableDef& def;
    bool incoming;
    std::vector<int> counters; // StrOutTime, EndOutTime, AVLB, OCC, COCC, SEIZ, ANSW, ...
    QString analysedSql[2];    // OCC, COCC
    QString rowSql;
    QString periodSql;     // ObjIdx and the counters of one period
    QString loadSql;       // ObjIdx, StrOutTime, EndOutTime, AVLB, OCC of one period
    QString objectLoadSql; // the same of one object in one period
    QString objectSql;     // the counters of one object in one period
    QString timesSql;      // ObjIdx, StrOutTime, EndOutTime of one period

    CounterRowStatements(const QString& name, bool isIncoming, const SqlDialect& dialect)
        : def(*findTableDef(name)), incoming(isIncoming) {
        QStringList names{col::StrOutTime, col::EndOutTime, col::AVLB, col::OCC,
                          col::COCC,       col::SEIZ,       col::ANSW};
        if (!incoming)
            names << col::THRSW << col::CALLATT << col::CONG << col::OFFDATG;
        for (const QString& field : names)
            counters.push_back(def.fieldPosition(field));
        const SqlBuilder sql(def, dialect);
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
        const int timeOrder[] = {def.fieldPosition(col::StrOutTime)};
        objectSql = sql.readRows(counters, objectKey, timeOrder);
        const int times[] = {def.fieldPosition(col::ObjIdx), counters[0], counters[1]};
        timesSql = sql.readRows(times, key, order);
    }
    const FieldDef& field(std::size_t counter) const {
        return def.fields[static_cast<std::size_t>(counters[counter])];
    }
};

CounterRowReader::CounterRowReader(Database& database, bool incoming)
    : database_(database), incoming_(incoming),
      statements_(std::make_shared<const CounterRowStatements>(
          incoming ? tbl::INCData : tbl::OGData, incoming, database.dialect())) {}

void CounterRowReader::readAnalysed(int recPrdIdx, bool conversation,
                                    std::vector<AnalysedValue>& values, std::vector<int>& objIdxs) {
    const CounterRowStatements& table = *statements_;
    EngineStatement& stmt = database_.statement(table.analysedSql[conversation ? 1 : 0]);
    const StatementReset reset(stmt, true);
    stmt.bindInteger(1, recPrdIdx);
    const FieldDef& analysed = table.field(conversation ? 4 : 3);
    EngineStatement::Step rc;
    while ((rc = stmt.step()) == EngineStatement::Step::Row) {
        const RowAt at{stmt, table.def.name, stmt.columnInteger(0)};
        values.push_back({RowId(at.rowid), floatAt(at, 2, analysed)});
        objIdxs.push_back(static_cast<int>(stmt.columnInteger(1)));
    }
    if (rc != EngineStatement::Step::Done)
        database_.raise(stmt, table.def.name);
}

namespace {
// The counters of a row from column `first` on, in the order of CounterRowStatements::counters.
CounterRow counterRowAt(const RowAt& at, int first, const CounterRowStatements& table) {
    CounterRow row;
    row.StrOutTime = timeAt(at, first, table.field(0));
    row.EndOutTime = timeAt(at, first + 1, table.field(1));
    row.AVLB = integerAt(at, first + 2, table.field(2));
    row.OCC = floatAt(at, first + 3, table.field(3));
    row.COCC = floatAt(at, first + 4, table.field(4));
    row.SEIZ = integerAt(at, first + 5, table.field(5));
    row.ANSW = integerAt(at, first + 6, table.field(6));
    if (!table.incoming) {
        row.THRSW = integerAt(at, first + 7, table.field(7));
        row.CALLATT = integerAt(at, first + 8, table.field(8));
        row.CONG = integerAt(at, first + 9, table.field(9));
        row.OFFDATG = integerAt(at, first + 10, table.field(10));
    }
    return row;
}
} // namespace

CounterRow CounterRowReader::readRow(RowId stored) {
    const std::int64_t rowid = stored.engineValue();
    const CounterRowStatements& table = *statements_;
    EngineStatement& stmt = database_.statement(table.rowSql);
    const StatementReset reset(stmt, true);
    stmt.bindInteger(1, rowid);
    CounterRow row;
    const EngineStatement::Step rc = stmt.step();
    if (rc == EngineStatement::Step::Row)
        row = counterRowAt(RowAt{stmt, table.def.name, rowid}, 0, table);
    else if (rc != EngineStatement::Step::Done)
        database_.raise(stmt, table.def.name);
    return row;
}

void CounterRowReader::readPeriod(int recPrdIdx,
                                  const std::function<void(int objIdx, const CounterRow&)>& row) {
    const CounterRowStatements& table = *statements_;
    EngineStatement& stmt = database_.statement(table.periodSql);
    const StatementReset reset(stmt, true);
    stmt.bindInteger(1, recPrdIdx);
    EngineStatement::Step rc;
    // Columns: the row id, ObjIdx, then the counters.
    while ((rc = stmt.step()) == EngineStatement::Step::Row)
        row(static_cast<int>(stmt.columnInteger(1)),
            counterRowAt(RowAt{stmt, table.def.name, stmt.columnInteger(0)}, 2, table));
    if (rc != EngineStatement::Step::Done)
        database_.raise(stmt, table.def.name);
}

void CounterRowReader::readObjectPeriod(int recPrdIdx, int objIdx,
                                        const std::function<void(const CounterRow&)>& row) {
    const CounterRowStatements& table = *statements_;
    EngineStatement& stmt = database_.statement(table.objectSql);
    const StatementReset reset(stmt, true);
    stmt.bindInteger(1, recPrdIdx);
    stmt.bindInteger(2, objIdx);
    EngineStatement::Step rc;
    // Columns: the row id, then the counters.
    while ((rc = stmt.step()) == EngineStatement::Step::Row)
        row(counterRowAt(RowAt{stmt, table.def.name, stmt.columnInteger(0)}, 1, table));
    if (rc != EngineStatement::Step::Done)
        database_.raise(stmt, table.def.name);
}

void CounterRowReader::readPeriodTimes(
    int recPrdIdx,
    const std::function<bool(int objIdx, TDateTime StrOutTime, TDateTime EndOutTime)>& row) {
    const CounterRowStatements& table = *statements_;
    EngineStatement& stmt = database_.statement(table.timesSql);
    const StatementReset reset(stmt, true);
    stmt.bindInteger(1, recPrdIdx);
    EngineStatement::Step rc;
    // Columns: the row id, ObjIdx, StrOutTime, EndOutTime.
    while ((rc = stmt.step()) == EngineStatement::Step::Row) {
        const RowAt at{stmt, table.def.name, stmt.columnInteger(0)};
        if (!row(static_cast<int>(stmt.columnInteger(1)), timeAt(at, 2, table.field(0)),
                 timeAt(at, 3, table.field(1))))
            return;
    }
    if (rc != EngineStatement::Step::Done)
        database_.raise(stmt, table.def.name);
}

void CounterRowReader::readLoads(int recPrdIdx, std::vector<LoadRow>& rows) {
    readLoads(recPrdIdx, std::nullopt, [&](const LoadRow& row) { rows.push_back(row); });
}

void CounterRowReader::readLoads(int recPrdIdx, const std::function<void(const LoadRow&)>& row) {
    readLoads(recPrdIdx, std::nullopt, row);
}

void CounterRowReader::readLoads(int recPrdIdx, int objIdx, std::vector<LoadRow>& rows) {
    readLoads(recPrdIdx, std::optional<int>(objIdx),
              [&](const LoadRow& row) { rows.push_back(row); });
}

void CounterRowReader::readLoads(int recPrdIdx, std::optional<int> objIdx,
                                 const std::function<void(const LoadRow&)>& row) {
    const CounterRowStatements& table = *statements_;
    EngineStatement& stmt = database_.statement(objIdx ? table.objectLoadSql : table.loadSql);
    const StatementReset reset(stmt, true);
    stmt.bindInteger(1, recPrdIdx);
    if (objIdx)
        stmt.bindInteger(2, *objIdx);
    EngineStatement::Step rc;
    // Columns: the row id, ObjIdx, then the four counters.
    while ((rc = stmt.step()) == EngineStatement::Step::Row) {
        const RowAt at{stmt, table.def.name, stmt.columnInteger(0)};
        row({static_cast<int>(stmt.columnInteger(1)), timeAt(at, 2, table.field(0)),
             timeAt(at, 3, table.field(1)), floatAt(at, 5, table.field(3)),
             int32Of(at.table, table.field(2), integerAt(at, 4, table.field(2)), at.rowid)});
    }
    if (rc != EngineStatement::Step::Done)
        database_.raise(stmt, table.def.name);
}

ReadSnapshot::ReadSnapshot(Database& database)
    : database_(database), began_(!database.inTransaction()) {
    if (began_)
        database_.beginRead();
}

ReadSnapshot::~ReadSnapshot() {
    if (began_)
        database_.endRead();
}

} // namespace traxel
