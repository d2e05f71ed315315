#include "store/RowDeletion.h"

#include "store/Database.h"
#include "store/Filter.h"
#include "store/Schema.h"
#include "store/SqlBuilder.h"

#include <algorithm>

namespace traxel {

RowDeletion::RowDeletion(Database& database, const QString& table, const FilterCondition& filter)
    : database_(database), table_(*findTableDef(table)) {
    EngineStatement& stmt =
        database.statement(SqlBuilder(table_, database.dialect())
                               .read(SqlBuilder::Read::RowIds, termFields(filter, table_), {}));
    const StatementReset reset(stmt);
    const std::vector<StoredValue> values = termValues(filter);
    for (std::size_t i = 0; i < values.size(); ++i)
        stmt.bind(static_cast<int>(i) + 1, values[i]);
    EngineStatement::Step step;
    while ((step = stmt.step()) == EngineStatement::Step::Row)
        rowIds_.push_back(stmt.columnInteger(0));
    if (step != EngineStatement::Step::Done)
        database.raise(stmt, QStringLiteral("таблица ") + table_.name);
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

} // namespace traxel
