#include "store/CounterRows.h"

#include "store/Columns.h"
#include "store/Database.h"
#include "store/FieldValue.h"
#include "store/Schema.h"
#include "store/SqlBuilder.h"

#include <algorithm>
#include <utility>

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
    // Row ids bound to one read of several rows: few round trips to a server, a statement
    // of modest size to prepare.
    static constexpr int rowsPerRead = 256;

    const TableDef& def;
    bool incoming;
    std::vector<int> counters; // StrOutTime, EndOutTime, AVLB, OCC, COCC, SEIZ, ANSW, ...
    QString analysedSql[2];    // OCC, COCC
    QString rowSql;
    QString periodSql;     // ObjIdx and the counters of one period
    QString loadSql;       // ObjIdx, StrOutTime, EndOutTime, AVLB, OCC of one period
    QString objectLoadSql; // the same of one object in one period
    QString objectSql;     // the counters of one object in one period
    QString rowsSql;       // the counters of up to rowsPerRead row ids
    QString firstTimesSql; // ObjIdx, StrOutTime, EndOutTime of the first row from an ObjIdx on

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
        std::vector<int> load{def.fieldPosition(col::ObjIdx), counters[0], counters[1], counters[2],
                              counters[3]};
        if (!incoming)
            load.insert(load.end(), {counters[8], counters[9], counters[10]});
        loadSql = sql.readRows(load, key, order);
        const int objectKey[] = {def.fieldPosition(col::RecPrdIdx), def.fieldPosition(col::ObjIdx)};
        objectLoadSql = sql.readRows(load, objectKey, order);
        const int timeOrder[] = {def.fieldPosition(col::StrOutTime)};
        objectSql = sql.readRows(counters, objectKey, timeOrder);
        rowsSql = sql.readRowsOf(counters, rowsPerRead);
        const int times[] = {def.fieldPosition(col::ObjIdx), counters[0], counters[1]};
        firstTimesSql = sql.readFirstFrom(times, key, def.fieldPosition(col::ObjIdx), order);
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
    readAnalysed(recPrdIdx, conversation, [&](int objIdx, const AnalysedValue& value) {
        values.push_back(value);
        objIdxs.push_back(objIdx);
    });
}

void CounterRowReader::readAnalysed(
    int recPrdIdx, bool conversation,
    const std::function<void(int objIdx, const AnalysedValue&)>& value) {
    const CounterRowStatements& table = *statements_;
    EngineStatement& stmt = database_.statement(table.analysedSql[conversation ? 1 : 0]);
    const StatementReset reset(stmt, true);
    stmt.bindInteger(1, recPrdIdx);
    const FieldDef& analysed = table.field(conversation ? 4 : 3);
    EngineStatement::Step rc;
    while ((rc = stmt.step()) == EngineStatement::Step::Row) {
        const RowAt at{stmt, table.def.name, stmt.columnInteger(0)};
        value(static_cast<int>(stmt.columnInteger(1)), {RowId(at.rowid), floatAt(at, 2, analysed)});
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

std::vector<CounterRow> CounterRowReader::readRows(std::span<const RowId> rows) {
    const CounterRowStatements& table = *statements_;
    std::vector<CounterRow> read(rows.size());
    // The wanted row ids in ascending order with where each goes.
    std::vector<std::pair<std::int64_t, std::size_t>> wanted;
    wanted.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        wanted.emplace_back(rows[i].engineValue(), i);
    std::sort(wanted.begin(), wanted.end());
    EngineStatement& stmt = database_.statement(table.rowsSql);
    for (auto first = wanted.begin(); first != wanted.end();) {
        const StatementReset reset(stmt, true);
        auto end = first;
        int bound = 0;
        while (end != wanted.end() && bound < CounterRowStatements::rowsPerRead) {
            const std::int64_t rowid = end->first;
            stmt.bindInteger(++bound, rowid);
            while (end != wanted.end() && end->first == rowid)
                ++end;
        }
        // The places left over repeat a row id already bound.
        for (int parameter = bound + 1; parameter <= CounterRowStatements::rowsPerRead; ++parameter)
            stmt.bindInteger(parameter, first->first);
        EngineStatement::Step rc;
        // Columns: the row id, then the counters.
        while ((rc = stmt.step()) == EngineStatement::Step::Row) {
            const std::int64_t rowid = stmt.columnInteger(0);
            const CounterRow row = counterRowAt(RowAt{stmt, table.def.name, rowid}, 1, table);
            for (auto at = std::lower_bound(first, end, std::make_pair(rowid, std::size_t{0}));
                 at != end && at->first == rowid; ++at)
                read[at->second] = row;
        }
        if (rc != EngineStatement::Step::Done)
            database_.raise(stmt, table.def.name);
        first = end;
    }
    return read;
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

void CounterRowReader::readPeriod(int recPrdIdx, CounterSet counters,
                                  const std::function<void(int objIdx, const CounterRow&)>& row) {
    const CounterRowStatements& table = *statements_;
    const std::size_t available = table.counters.size() - 2;
    counters &= (CounterSet{1} << available) - 1;
    // The counters read, by their place in CounterRowStatements::counters.
    std::vector<std::size_t> chosen;
    for (std::size_t c = 0; c < available; ++c)
        if (counters & (CounterSet{1} << c))
            chosen.push_back(c + 2);
    QString& sql = periodSqlOf_[counters];
    if (sql.isEmpty()) {
        std::vector<int> selected{table.def.fieldPosition(col::ObjIdx), table.counters[0],
                                  table.counters[1]};
        for (const std::size_t c : chosen)
            selected.push_back(table.counters[c]);
        const int key[] = {table.def.fieldPosition(col::RecPrdIdx)};
        const int order[] = {table.def.fieldPosition(col::ObjIdx),
                             table.def.fieldPosition(col::StrOutTime)};
        sql = SqlBuilder(table.def, database_.dialect()).readRows(selected, key, order);
    }
    EngineStatement& stmt = database_.statement(sql);
    const StatementReset reset(stmt, true);
    stmt.bindInteger(1, recPrdIdx);
    EngineStatement::Step rc;
    // Columns: the row id, ObjIdx, StrOutTime, EndOutTime, then the chosen counters.
    while ((rc = stmt.step()) == EngineStatement::Step::Row) {
        const RowAt at{stmt, table.def.name, stmt.columnInteger(0)};
        CounterRow read;
        read.StrOutTime = timeAt(at, 2, table.field(0));
        read.EndOutTime = timeAt(at, 3, table.field(1));
        int column = 4;
        for (const std::size_t c : chosen) {
            const FieldDef& field = table.field(c);
            switch (c) {
            case 2:
                read.AVLB = integerAt(at, column, field);
                break;
            case 3:
                read.OCC = floatAt(at, column, field);
                break;
            case 4:
                read.COCC = floatAt(at, column, field);
                break;
            case 5:
                read.SEIZ = integerAt(at, column, field);
                break;
            case 6:
                read.ANSW = integerAt(at, column, field);
                break;
            case 7:
                read.THRSW = integerAt(at, column, field);
                break;
            case 8:
                read.CALLATT = integerAt(at, column, field);
                break;
            case 9:
                read.CONG = integerAt(at, column, field);
                break;
            default:
                read.OFFDATG = integerAt(at, column, field);
                break;
            }
            ++column;
        }
        row(static_cast<int>(stmt.columnInteger(1)), read);
    }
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

std::optional<OutputTimes> CounterRowReader::readFirstTimes(int recPrdIdx,
                                                            std::span<const int> objIdxs) {
    const CounterRowStatements& table = *statements_;
    EngineStatement& stmt = database_.statement(table.firstTimesSql);
    // Each seek finds the first row from the least ObjIdx still wanted on; a row of an
    // object not wanted skips the wanted ones below it, which have no rows.
    auto wanted = objIdxs.begin();
    while (wanted != objIdxs.end()) {
        const StatementReset reset(stmt, true);
        stmt.bindInteger(1, recPrdIdx);
        stmt.bindInteger(2, *wanted);
        const EngineStatement::Step rc = stmt.step();
        if (rc == EngineStatement::Step::Done)
            return std::nullopt;
        if (rc != EngineStatement::Step::Row)
            database_.raise(stmt, table.def.name);
        // Columns: the row id, ObjIdx, StrOutTime, EndOutTime.
        const int objIdx = static_cast<int>(stmt.columnInteger(1));
        wanted = std::lower_bound(wanted, objIdxs.end(), objIdx);
        if (wanted != objIdxs.end() && *wanted == objIdx) {
            const RowAt at{stmt, table.def.name, stmt.columnInteger(0)};
            return OutputTimes{objIdx, timeAt(at, 2, table.field(0)),
                               timeAt(at, 3, table.field(1))};
        }
    }
    return std::nullopt;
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
    // Columns: the row id, ObjIdx, the four counters, then an outgoing row's attempts.
    while ((rc = stmt.step()) == EngineStatement::Step::Row) {
        const RowAt at{stmt, table.def.name, stmt.columnInteger(0)};
        LoadRow load{static_cast<int>(stmt.columnInteger(1)), timeAt(at, 2, table.field(0)),
                     timeAt(at, 3, table.field(1)), floatAt(at, 5, table.field(3)),
                     int32Of(at.table, table.field(2), integerAt(at, 4, table.field(2)), at.rowid)};
        if (!table.incoming) {
            load.CALLATT = integerAt(at, 6, table.field(8));
            load.CONG = integerAt(at, 7, table.field(9));
            load.OFFDATG = integerAt(at, 8, table.field(10));
        }
        row(load);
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
