#include "store/BothDirectionMarks.h"

#include "store/Columns.h"
#include "store/Database.h"
#include "store/FieldValue.h"
#include "store/Schema.h"
#include "store/SqlBuilder.h"


namespace traxel {

const QString BothDirectionMarks::tableName = QStringLiteral("BothDirections");

namespace {

QString q(const QString& identifier) {
    return SqlBuilder::quoted(identifier);
}

// Whether the Objects row `o` is incoming, read as its field reads (NULL is outgoing).
QString rowIncoming() {
    const QString field = QStringLiteral("o.") + q(col::OgOrInc);
    return QStringLiteral("(CASE typeof(") + field + QStringLiteral(") WHEN 'integer' THEN ") +
           field + QStringLiteral("<>0 WHEN 'real' THEN ") + field +
           QStringLiteral("<>0 WHEN 'text' THEN ") + field + QStringLiteral("='1' OR lower(") +
           field + QStringLiteral(")='true' ELSE 0 END)");
}

// Whether `o` has rows in the counter table `counters` in a recording period of its job.
QString hasCounters(const QString& counters) {
    return QStringLiteral("EXISTS (SELECT 1 FROM ") + q(tbl::RecPrd) + QStringLiteral(" r JOIN ") +
           q(counters) + QStringLiteral(" d ON d.") + q(col::RecPrdIdx) + QStringLiteral("=r.") +
           q(col::RecPrdIdx) + QStringLiteral(" AND d.") + q(col::ObjIdx) + QStringLiteral("=o.") +
           q(col::ObjIdx) + QStringLiteral(" WHERE r.") + q(col::MeasIdx) + QStringLiteral("=o.") +
           q(col::MeasIdx) + QStringLiteral(")");
}

// Whether the Objects row `o` deserves its mark.
QString deservesMark() {
    const QString incoming = rowIncoming();
    return QStringLiteral("((") + incoming + QStringLiteral(" AND ") + hasCounters(tbl::OGData) +
           QStringLiteral(") OR (NOT ") + incoming + QStringLiteral(" AND ") +
           hasCounters(tbl::INCData) + QStringLiteral("))");
}

} // namespace

BothDirectionMarks::BothDirectionMarks(Database& database)
    : db_(database), objects_(findTableDef(tbl::Objects)) {
    for (auto [counters, name] :
         {std::pair{&outgoing_, &tbl::OGData}, {&incoming_, &tbl::INCData}}) {
        counters->def = findTableDef(*name);
        counters->objIdx = static_cast<std::size_t>(counters->def->fieldPosition(col::ObjIdx));
        counters->recPrdIdx =
            static_cast<std::size_t>(counters->def->fieldPosition(col::RecPrdIdx));
    }
}

std::vector<QString> BothDirectionMarks::schemaStatements() {
    const QString table = q(tableName);
    return {QStringLiteral("CREATE TABLE IF NOT EXISTS ") + table + QStringLiteral(" (") +
                q(col::ObjIdx) + QStringLiteral(" INTEGER PRIMARY KEY, ") + q(col::MeasIdx) +
                QStringLiteral(" INTEGER NOT NULL)"),
            QStringLiteral("CREATE INDEX IF NOT EXISTS ") +
                q(tableName + QStringLiteral("_") + col::MeasIdx) + QStringLiteral(" ON ") + table +
                QStringLiteral(" (") + q(col::MeasIdx) + QStringLiteral(")")};
}

std::unordered_set<int> BothDirectionMarks::ofJob(int measIdx) {
    EngineStatement& stmt = db_.statement(
        QStringLiteral("SELECT ") + q(col::ObjIdx) + QStringLiteral(" FROM ") + q(tableName) +
        QStringLiteral(" WHERE ") + q(col::MeasIdx) + QStringLiteral("=?1"));
    const StatementReset reset(stmt);
    stmt.bindInteger(1, measIdx);
    std::unordered_set<int> marked;
    EngineStatement::Step rc;
    while ((rc = stmt.step()) == EngineStatement::Step::Row)
        marked.insert(static_cast<int>(stmt.columnInteger(0)));
    if (rc != EngineStatement::Step::Done)
        db_.raise(stmt, QStringLiteral("таблица ") + tableName);
    return marked;
}

void BothDirectionMarks::rebuild() {
    forgetRows();
    dropStale_ = rebuildAll_ = false;
    db_.execute(QStringLiteral("DELETE FROM ") + q(tableName));
    db_.execute(QStringLiteral("INSERT INTO ") + q(tableName) + QStringLiteral(" (") +
                q(col::ObjIdx) + QStringLiteral(", ") + q(col::MeasIdx) +
                QStringLiteral(") SELECT o.") + q(col::ObjIdx) + QStringLiteral(", o.") +
                q(col::MeasIdx) + QStringLiteral(" FROM ") + q(tbl::Objects) +
                QStringLiteral(" o WHERE ") + deservesMark());
}

BothDirectionMarks::RowDirection* BothDirectionMarks::rowDirection(long long objIdx) {
    // Outside a write transaction another program may change the rows between two calls.
    if (!db_.inWriteTransaction())
        forgetRows();
    const auto known = rowDirections_.find(objIdx);
    if (known != rowDirections_.end())
        return &known->second;
    EngineStatement& stmt =
        db_.statement(QStringLiteral("SELECT ") + q(col::MeasIdx) + QStringLiteral(", ") +
                      q(col::OgOrInc) + QStringLiteral(" FROM ") + q(tbl::Objects) +
                      QStringLiteral(" WHERE ") + q(col::ObjIdx) + QStringLiteral("=?1"));
    const StatementReset reset(stmt);
    stmt.bindInteger(1, objIdx);
    const EngineStatement::Step rc = stmt.step();
    if (rc == EngineStatement::Step::Done)
        return nullptr;
    if (rc != EngineStatement::Step::Row)
        db_.raise(stmt, QStringLiteral("таблица ") + tbl::Objects);
    RowDirection direction;
    direction.measIdx = static_cast<int>(stmt.columnInteger(0));
    direction.incoming = booleanOf(stmt.column(1));
    return &rowDirections_.emplace(objIdx, direction).first->second;
}

void BothDirectionMarks::forgetRows() {
    rowDirections_.clear();
    doneTable_ = nullptr;
}

void BothDirectionMarks::rowInserted(const TableDef& table, const std::vector<StoredValue>& row) {
    const bool incomingCounters = &table == incoming_.def;
    if (!incomingCounters && &table != outgoing_.def)
        return;
    const CounterTable& counters = incomingCounters ? incoming_ : outgoing_;
    const StoredValue& objIdx = row[counters.objIdx];
    const StoredValue& recPrdIdx = row[counters.recPrdIdx];
    if (objIdx.kind != StoredValue::Kind::Integer || recPrdIdx.kind != StoredValue::Kind::Integer)
        return;
    if (&table == doneTable_ && objIdx.integer == doneObjIdx_ && db_.inWriteTransaction())
        return;
    RowDirection* direction = rowDirection(objIdx.integer);
    if (direction == nullptr)
        return;
    if (direction->incoming == incomingCounters || direction->marked) {
        doneTable_ = &table;
        doneObjIdx_ = objIdx.integer;
        return;
    }
    // The counters count only in a recording period of the row's own job.
    EngineStatement& period = db_.statement(
        QStringLiteral("SELECT 1 FROM ") + q(tbl::RecPrd) + QStringLiteral(" WHERE ") +
        q(col::RecPrdIdx) + QStringLiteral("=?1 AND ") + q(col::MeasIdx) + QStringLiteral("=?2"));
    {
        const StatementReset reset(period);
        period.bindInteger(1, recPrdIdx.integer);
        period.bindInteger(2, direction->measIdx);
        const EngineStatement::Step rc = period.step();
        if (rc == EngineStatement::Step::Done)
            return;
        if (rc != EngineStatement::Step::Row)
            db_.raise(period, QStringLiteral("таблица ") + tbl::RecPrd);
    }
    EngineStatement& mark =
        db_.statement(QStringLiteral("INSERT OR IGNORE INTO ") + q(tableName) +
                      QStringLiteral(" (") + q(col::ObjIdx) + QStringLiteral(", ") +
                      q(col::MeasIdx) + QStringLiteral(") VALUES (?1, ?2)"));
    const StatementReset reset(mark);
    mark.bindInteger(1, objIdx.integer);
    mark.bindInteger(2, direction->measIdx);
    const EngineStatement::Step rc = mark.step();
    if (rc != EngineStatement::Step::Done)
        db_.raise(mark, QStringLiteral("таблица ") + tableName);
    direction->marked = db_.inWriteTransaction();
}

bool BothDirectionMarks::bearsOnMarks(const TableDef& table) const {
    return &table == objects_ || &table == outgoing_.def || &table == incoming_.def;
}

void BothDirectionMarks::rowsChanged(const TableDef& table) {
    if (!bearsOnMarks(table))
        return;
    forgetRows();
    rebuildAll_ = true;
    settleNowOutsideTransaction();
}

void BothDirectionMarks::rowsDeleted(const TableDef& table) {
    if (!bearsOnMarks(table))
        return;
    dropStale_ = true;
    settleNowOutsideTransaction();
}

void BothDirectionMarks::settleNowOutsideTransaction() {
    if (!db_.inTransaction())
        settle();
}

void BothDirectionMarks::settle() {
    if (rebuildAll_) {
        rebuild();
        return;
    }
    if (!dropStale_)
        return;
    dropStale_ = false;
    db_.execute(QStringLiteral("DELETE FROM ") + q(tableName) +
                QStringLiteral(" WHERE NOT EXISTS (SELECT 1 FROM ") + q(tbl::Objects) +
                QStringLiteral(" o WHERE o.") + q(col::ObjIdx) + QStringLiteral("=") +
                q(tableName) + QStringLiteral(".") + q(col::ObjIdx) + QStringLiteral(" AND ") +
                deservesMark() + QStringLiteral(")"));
}

} // namespace traxel
