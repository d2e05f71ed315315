#include "store/RowDeletion.h"

#include "store/Database.h"
#include "store/Filter.h"
#include "store/Schema.h"
#include "store/SqlBuilder.h"

#include <algorithm>

namespace traxel {

namespace {

// The fields a filter compares, by position in `table`, and the values it binds to them.
struct FilterFields {
    std::vector<int> fields;
    std::vector<StoredValue> values;
};

FilterFields fieldsOf(const TableDef& table, const FilterCondition& filter) {
    FilterFields of;
    for (const FilterTerm& term : filter.terms()) {
        of.fields.push_back(table.fieldPosition(term.field));
        of.values.push_back(term.value);
    }
    return of;
}

// Steps `stmt`, with the filter's values bound, through every row it reads.
template <class Row>
void readFiltered(Database& db, const TableDef& table, EngineStatement& stmt,
                  const FilterFields& filter, Row&& row) {
    const StatementReset reset(stmt);
    for (std::size_t i = 0; i < filter.values.size(); ++i)
        stmt.bind(static_cast<int>(i) + 1, filter.values[i]);
    EngineStatement::Step step;
    while ((step = stmt.step()) == EngineStatement::Step::Row)
        if (!row(stmt))
            return;
    if (step != EngineStatement::Step::Done)
        db.raise(stmt, QStringLiteral("таблица ") + table.name);
}

} // namespace

RowDeletion::RowDeletion(Database& database, const TableDef& table, const FilterCondition& filter)
    : database_(database), table_(table) {
    const FilterFields of = fieldsOf(table, filter);
    EngineStatement& stmt = database.statement(
        SqlBuilder(table, database.dialect()).read(SqlBuilder::Read::RowIds, of.fields, {}));
    readFiltered(database, table, stmt, of, [&](const EngineStatement& row) {
        rowIds_.push_back(row.columnInteger(0));
        return true;
    });
}

std::size_t RowDeletion::run(const std::function<void(std::size_t deleted)>& afterBatch) {
    if (rowIds_.empty())
        return 0;
    // One statement for every batch: a short last batch repeats its last row id.
    EngineStatement& stmt =
        database_.statement(SqlBuilder(table_, database_.dialect()).deleteRowsOf(batchRows));
    std::size_t deleted = 0;
    try {
        while (deleted < rowIds_.size()) {
            const std::size_t end = std::min(rowIds_.size(), deleted + batchRows);
            for (int i = 0; i < batchRows; ++i)
                stmt.bindInteger(i + 1,
                                 rowIds_[std::min(deleted + static_cast<std::size_t>(i), end - 1)]);
            EngineStatement::Step step;
            {
                const StatementReset reset(stmt);
                step = stmt.step();
            }
            if (step != EngineStatement::Step::Done)
                database_.raise(stmt, QStringLiteral("таблица ") + table_.name);
            deleted = end;
            if (afterBatch)
                afterBatch(deleted);
        }
    } catch (...) {
        database_.tableChanged(tableIndexOf(table_));
        throw;
    }
    database_.tableChanged(tableIndexOf(table_));
    return deleted;
}

bool hasRows(Database& database, const TableDef& table, const FilterCondition& filter) {
    const FilterFields of = fieldsOf(table, filter);
    EngineStatement& stmt = database.statement(
        SqlBuilder(table, database.dialect()).read(SqlBuilder::Read::First, of.fields, {}));
    bool found = false;
    readFiltered(database, table, stmt, of, [&](const EngineStatement&) {
        found = true;
        return false;
    });
    return found;
}

} // namespace traxel
