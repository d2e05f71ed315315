#pragma once

#include <QString>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace traxel {

class Database;
struct StoredValue;
struct TableDef;

// The Objects rows that have counter rows of the direction other than their own (INCData
// rows for an outgoing row, OGData rows for an incoming one) in any recording period of
// their job, kept in a small table of the file beside the counters. Listing a job's trunk
// groups then reads a few marks instead of probing the counter tables for every row and
// recording period.
//
// Every write through the table objects keeps the marks: an inserted counter row marks its
// Objects row at once (in the same transaction); deleted counter or Objects rows drop the
// marks that no longer hold, and changed rows mark everything again, both when the write
// transaction commits (at once outside one). Code that writes the tables with its own
// statements calls rebuild().
class BothDirectionMarks {
public:
    static const QString tableName;

    explicit BothDirectionMarks(Database& database);
    BothDirectionMarks(const BothDirectionMarks&) = delete;
    BothDirectionMarks& operator=(const BothDirectionMarks&) = delete;

    // Statements that create the table in a new or older file.
    static std::vector<QString> schemaStatements();

    // ObjIdx of the marked rows of job `measIdx`.
    std::unordered_set<int> ofJob(int measIdx);

    // Marks everything again from the stored rows.
    void rebuild();

    // Called by the table objects after each write of theirs.
    void rowInserted(const TableDef& table, const std::vector<StoredValue>& row);
    void rowsChanged(const TableDef& table);
    void rowsDeleted(const TableDef& table);

    // Called by the database when a write transaction begins or ends; settle() before it
    // commits.
    void transactionBoundary() { forgetRows(); }
    void settle();

private:
    struct RowDirection {
        int measIdx = 0;
        bool incoming = false;
        bool marked = false;
    };
    // The job and direction of an Objects row; nullptr when there is no such row.
    RowDirection* rowDirection(long long objIdx);
    void forgetRows();
    // Whether writes to `table` can change which rows deserve a mark.
    bool bearsOnMarks(const TableDef& table) const;
    void settleNowOutsideTransaction();

    Database& db_;
    const TableDef* objects_;
    // The counter tables and the position of ObjIdx and RecPrdIdx in their rows.
    struct CounterTable {
        const TableDef* def = nullptr;
        std::size_t objIdx = 0;
        std::size_t recPrdIdx = 0;
    };
    CounterTable outgoing_;
    CounterTable incoming_;
    // Rows looked up within the current write transaction.
    std::unordered_map<long long, RowDirection> rowDirections_;
    // The counter table and row of the last insert that needed nothing more: a row's
    // counters come one after another.
    const TableDef* doneTable_ = nullptr;
    long long doneObjIdx_ = 0;
    bool dropStale_ = false;
    bool rebuildAll_ = false;
};

} // namespace traxel
