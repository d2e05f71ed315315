#pragma once

#include <QString>
#include <set>
#include <unordered_set>
#include <vector>

namespace traxel {

class Database;
class SqlDialect;

// The Objects rows that have counter rows of the direction other than their own (INCData
// rows for an outgoing row, OGData rows for an incoming one) in any recording period of
// their job, kept in a small table of the file beside the counters. Listing a job's trunk
// groups then reads a few marks instead of probing the counter tables for every row and
// recording period.
//
// The schema keeps the marks: triggers on the counter tables, Objects and RecPrd mark and
// unmark the rows as each row is written, whoever writes it (this program, the sqlite3
// shell, a script), in the same transaction.
class BothDirectionMarks {
public:
    static const QString& tableName;

    explicit BothDirectionMarks(Database& database) : db_(database) {}
    BothDirectionMarks(const BothDirectionMarks&) = delete;
    BothDirectionMarks& operator=(const BothDirectionMarks&) = delete;

    // Statements that create the table and its triggers in a new or older file.
    static std::vector<QString> schemaStatements(const SqlDialect& dialect);

    // ObjIdx of the marked rows of job `measIdx`.
    std::unordered_set<int> ofJob(int measIdx);

    // Marks everything again from the stored rows.
    void rebuild();

    // How the stored marks differ from the marks the stored rows deserve.
    struct Difference {
        std::vector<long long> missing; // ObjIdx of rows that deserve a mark and lack it
        std::vector<long long> wrong;   // ObjIdx of marks no row deserves (or of another job)
        bool empty() const { return missing.empty() && wrong.empty(); }
    };
    Difference compareWithStoredRows();

    // Makes the marks of job `measIdx` again from its stored rows.
    void rebuildJob(int measIdx);

private:
    Database& db_;
};

// For a bulk write of whole jobs (saving a report), where a trigger run for every counter
// row would cost more than the write: while it lives the schema's triggers stay idle on
// this connection, and when it ends (finish, or an error on its way) the marks of the jobs
// it was told of are made again, a few statements each, in the write transaction that must
// still be open then. Only rows of those jobs may be written meanwhile.
class MarksOfJobsMadeAtEnd {
public:
    explicit MarksOfJobsMadeAtEnd(Database& database);
    ~MarksOfJobsMadeAtEnd();
    MarksOfJobsMadeAtEnd(const MarksOfJobsMadeAtEnd&) = delete;
    MarksOfJobsMadeAtEnd& operator=(const MarksOfJobsMadeAtEnd&) = delete;

    void addJob(int measIdx) { jobs_.insert(measIdx); }
    // Makes the marks now and lets the triggers run again.
    void finish();

private:
    Database& db_;
    std::set<int> jobs_;
    bool paused_ = false;
};

} // namespace traxel
