#pragma once

#include <QString>
#include <cstddef>
#include <functional>
#include <vector>

namespace traxel {

class Database;
class FilterCondition;
struct TableDef;

// The rows of one table that a filter selects, deleted by statements of their own: no table
// object is opened, filtered or moved. Their row ids are read when it is made; `run` deletes
// them a batch at a time, one DELETE ... WHERE ... IN each, so that a server is asked once
// a batch rather than once a row. Both belong inside the caller's write transaction, whose
// writer lock keeps the rows read the rows deleted.
class RowDeletion {
public:
    // Rows of the schema's table `table`, in no particular order.
    RowDeletion(Database& database, const QString& table, const FilterCondition& filter);

    std::size_t size() const { return rowIds_.size(); }
    // Deletes the rows and returns how many went; `afterBatch` is given that number so far
    // after each batch.
    std::size_t run(const std::function<void(std::size_t deleted)>& afterBatch = {});

    static constexpr int batchRows = 1000;

private:
    Database& database_;
    const TableDef& table_;
    std::vector<long long> rowIds_;
};

} // namespace traxel
