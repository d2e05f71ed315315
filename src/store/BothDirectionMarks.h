#pragma once

#include <QString>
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

private:
    Database& db_;
};

} // namespace traxel
