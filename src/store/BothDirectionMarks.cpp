#include "store/BothDirectionMarks.h"

#include "store/Columns.h"
#include "store/Database.h"
#include "store/SqlBuilder.h"

#include <map>

namespace traxel {

const QString& BothDirectionMarks::tableName = tbl::BothDirections;

namespace {

// ObjIdx -> MeasIdx of the rows `sql` reads.
std::map<long long, long long> readMarks(Database& db, const QString& sql) {
    EngineStatement& stmt = db.statement(sql);
    const StatementReset reset(stmt);
    std::map<long long, long long> marks;
    EngineStatement::Step step;
    while ((step = stmt.step()) == EngineStatement::Step::Row)
        marks.emplace(stmt.columnInteger(0), stmt.columnInteger(1));
    if (step != EngineStatement::Step::Done)
        db.raise(stmt, QStringLiteral("таблица ") + tbl::BothDirections);
    return marks;
}

} // namespace

std::vector<QString> BothDirectionMarks::schemaStatements(const SqlDialect& dialect) {
    return SqlBuilder::bothDirectionsSchema(dialect);
}

std::unordered_set<int> BothDirectionMarks::ofJob(int measIdx) {
    EngineStatement& stmt = db_.statement(SqlBuilder::marksOfJob());
    const StatementReset reset(stmt);
    stmt.bindInteger(1, measIdx);
    std::unordered_set<int> marked;
    EngineStatement::Step step;
    while ((step = stmt.step()) == EngineStatement::Step::Row)
        marked.insert(static_cast<int>(stmt.columnInteger(0)));
    if (step != EngineStatement::Step::Done)
        db_.raise(stmt, QStringLiteral("таблица ") + tableName);
    return marked;
}

void BothDirectionMarks::rebuild() {
    for (const QString& sql : SqlBuilder::rebuildMarks(db_.dialect()))
        db_.execute(sql);
}

void BothDirectionMarks::rebuildJob(int measIdx) {
    for (const QString& sql : SqlBuilder::rebuildMarksOfJob(db_.dialect())) {
        EngineStatement& stmt = db_.statement(sql);
        const StatementReset reset(stmt);
        stmt.bindInteger(1, measIdx);
        if (stmt.step() != EngineStatement::Step::Done)
            db_.raise(stmt, QStringLiteral("таблица ") + tableName);
    }
}

MarksOfJobsMadeAtEnd::MarksOfJobsMadeAtEnd(Database& database) : db_(database) {
    try {
        db_.connection().pauseTriggers(true);
    } catch (const EngineException& failed) {
        db_.raise(failed.failure(), QString());
    }
    paused_ = true;
}

MarksOfJobsMadeAtEnd::~MarksOfJobsMadeAtEnd() {
    if (!paused_)
        return;
    try {
        finish();
    } catch (...) {
        // The error already on its way (the one that ended the write) is told.
        paused_ = false;
        try {
            db_.connection().pauseTriggers(false);
        } catch (...) {
            // Nothing more can be done here.
        }
    }
}

void MarksOfJobsMadeAtEnd::finish() {
    if (!paused_)
        return;
    for (int measIdx : jobs_)
        db_.marks().rebuildJob(measIdx);
    jobs_.clear();
    paused_ = false;
    try {
        db_.connection().pauseTriggers(false);
    } catch (const EngineException& failed) {
        db_.raise(failed.failure(), QString());
    }
}

BothDirectionMarks::Difference BothDirectionMarks::compareWithStoredRows() {
    const std::map<long long, long long> stored = readMarks(db_, SqlBuilder::storedMarks());
    const std::map<long long, long long> deserved =
        readMarks(db_, SqlBuilder::deservedMarks(db_.dialect()));
    Difference difference;
    for (const auto& [objIdx, measIdx] : deserved) {
        const auto found = stored.find(objIdx);
        if (found == stored.end())
            difference.missing.push_back(objIdx);
        else if (found->second != measIdx)
            difference.wrong.push_back(objIdx);
    }
    for (const auto& [objIdx, measIdx] : stored) {
        if (!deserved.contains(objIdx))
            difference.wrong.push_back(objIdx);
    }
    return difference;
}

} // namespace traxel
