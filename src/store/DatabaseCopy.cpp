#include "store/DatabaseCopy.h"

#include "common/Errors.h"
#include "common/Progress.h"
#include "store/Columns.h"
#include "store/CounterRows.h"
#include "store/DataModule.h"
#include "store/Database.h"
#include "store/DatabaseLocation.h"
#include "store/Schema.h"
#include "store/SqlBuilder.h"
#include "store/SqlDialect.h"
#include "store/TableRowWriter.h"

#include <algorithm>
#include <limits>

namespace traxel {

namespace {

// The tables in an order in which a row's parents (the job of a recording period or a
// trunk group, their rows of a counter row) come before it.
const QString* const copyOrder[] = {&tbl::Meas,   &tbl::ExchName, &tbl::RecPrd, &tbl::Objects,
                                    &tbl::OGData, &tbl::INCData,  &tbl::TKGMNEM};

const QStringList markColumns{col::ObjIdx, col::MeasIdx};

QString countSql(const QString& table) {
    return QStringLiteral("SELECT COUNT(*) FROM ") + SqlBuilder::quoted(table);
}

std::int64_t rowCount(Database& db, const QString& table) {
    EngineStatement& stmt = db.statement(countSql(table));
    const StatementReset reset(stmt);
    if (stmt.step() != EngineStatement::Step::Row)
        db.raise(stmt, QStringLiteral("таблица ") + table);
    return stmt.columnInteger(0);
}

std::vector<QString> allTables() {
    std::vector<QString> tables;
    for (const QString* table : copyOrder)
        tables.push_back(*table);
    tables.push_back(tbl::BothDirections);
    return tables;
}

// The target's triggers stay idle while the rows go in: the marks are copied as rows.
class TriggersPaused {
public:
    explicit TriggersPaused(Database& db) : db_(db) {
        try {
            db_.connection().pauseTriggers(true);
        } catch (const EngineException& failed) {
            db_.raise(failed.failure(), QString());
        }
    }
    ~TriggersPaused() {
        try {
            db_.connection().pauseTriggers(false);
        } catch (...) {
            // The connection is left as it is; the error on its way, if any, is told.
        }
    }
    TriggersPaused(const TriggersPaused&) = delete;
    TriggersPaused& operator=(const TriggersPaused&) = delete;

private:
    Database& db_;
};

// Moves the progress by rows, redrawn every so many of them.
class RowProgress {
public:
    RowProgress(Progress& progress, std::int64_t total) : progress_(progress) {
        scale_ = std::max<std::int64_t>(1, total / std::numeric_limits<int>::max() + 1);
        progress_.setRange(static_cast<int>(total / scale_));
        progress_.setPosition(0);
    }
    void row() {
        if (++rows_ % 1024 == 0)
            progress_.setPosition(static_cast<int>(rows_ / scale_));
    }

private:
    Progress& progress_;
    std::int64_t scale_ = 1;
    std::int64_t rows_ = 0;
};

std::int64_t copyTable(Database& source, Database& target, const TableDef& table,
                       RowProgress& progress) {
    std::vector<int> stored;
    for (int i = 0; i < table.storedCount; ++i)
        stored.push_back(i);
    // Ids in their order, other tables in their key's.
    std::vector<int> order = table.primaryOrder.keys;
    if (table.autoIncField >= 0)
        order = {table.autoIncField};
    EngineStatement& read = source.statement(SqlBuilder(table).readRows(stored, {}, order));
    const StatementReset reset(read);
    TableRowWriter rows(target, table, stored);
    EngineStatement::Step step;
    // Columns: the source's row id, then the stored fields.
    while ((step = read.step()) == EngineStatement::Step::Row) {
        for (int i = 0; i < table.storedCount; ++i)
            rows.setStored(i, read.column(i + 1));
        rows.addRow();
        progress.row();
    }
    if (step != EngineStatement::Step::Done)
        source.raise(read, QStringLiteral("таблица ") + table.name);
    const std::int64_t copied = rows.flush();
    if (table.autoIncField >= 0) {
        const QString& id = table.fields[static_cast<std::size_t>(table.autoIncField)].name;
        for (const QString& sql : target.dialect().afterExplicitIdentities(table.name, id))
            target.execute(sql);
    }
    return copied;
}

std::int64_t copyMarks(Database& source, Database& target, RowProgress& progress) {
    EngineStatement& read = source.statement(SqlBuilder::storedMarks());
    const StatementReset reset(read);
    const QString what = QStringLiteral("таблица ") + tbl::BothDirections;
    try {
        const std::unique_ptr<EngineRowWriter> rows =
            target.connection().rowWriter(tbl::BothDirections, markColumns);
        EngineStatement::Step step;
        while ((step = read.step()) == EngineStatement::Step::Row) {
            rows->setInteger(0, read.columnInteger(0));
            rows->setInteger(1, read.columnInteger(1));
            rows->addRow();
            progress.row();
        }
        if (step != EngineStatement::Step::Done)
            source.raise(read, what);
        return rows->flush();
    } catch (const EngineException& failed) {
        target.raise(failed.failure(), what);
    }
}

} // namespace

QString targetNotEmptyText(const QString& targetLocation) {
    return QStringLiteral("База данных ") + locationDisplayName(targetLocation) +
           QStringLiteral(" не пуста: копировать можно только в пустую базу данных");
}

CopyCounts copyDatabase(Database& source, Database& target, Progress& progress) {
    const ReadSnapshot reading(source);
    // The target is checked inside its transaction, so that nobody writes it meanwhile.
    WriteTransaction transaction(target, OnError::UndoAll);
    for (const QString& table : allTables()) {
        if (rowCount(target, table) > 0)
            throw EDatabaseError(targetNotEmptyText(target.path()));
    }
    std::int64_t total = 0;
    for (const QString& table : allTables())
        total += rowCount(source, table);
    RowProgress rows(progress, total);

    CopyCounts counts;
    {
        const TriggersPaused paused(target);
        for (const QString* table : copyOrder)
            counts.rows.emplace_back(*table,
                                     copyTable(source, target, *findTableDef(*table), rows));
        counts.rows.emplace_back(tbl::BothDirections, copyMarks(source, target, rows));
    }
    // Marks that do not hold in the source would not in the copy: they are made again.
    if (!target.marks().compareWithStoredRows().empty()) {
        target.marks().rebuild();
        counts.marksRebuilt = true;
    }
    transaction.commit();
    return counts;
}

} // namespace traxel
