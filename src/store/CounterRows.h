#pragma once

#include "common/DateTime.h"
#include "store/RowId.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

namespace traxel {

class Database;
struct CounterRowStatements;

// The counters of one output period as OGData or INCData hold them. An incoming row has
// no THRSW, CALLATT, CONG and OFFDATG: they read 0. Counters are read as stored, 64 bits
// wide; a stored value that is not of its field's kind (an empty counter or end time, a
// time that does not parse) is an EDatabaseError naming the table, the field and the row.
struct CounterRow {
    TDateTime StrOutTime = 0;
    TDateTime EndOutTime = 0;
    double OCC = 0;
    double COCC = 0;
    std::int64_t AVLB = 0;
    std::int64_t SEIZ = 0;
    std::int64_t ANSW = 0;
    std::int64_t THRSW = 0;
    std::int64_t CALLATT = 0;
    std::int64_t CONG = 0;
    std::int64_t OFFDATG = 0;

    friend bool operator==(const CounterRow&, const CounterRow&) = default;
};

// Counters of a CounterRow, a bit each, for a reader that reads only some of them.
using CounterSet = std::uint32_t;
namespace counterBit {
constexpr CounterSet AVLB = 1u << 0;
constexpr CounterSet OCC = 1u << 1;
constexpr CounterSet COCC = 1u << 2;
constexpr CounterSet SEIZ = 1u << 3;
constexpr CounterSet ANSW = 1u << 4;
constexpr CounterSet THRSW = 1u << 5;
constexpr CounterSet CALLATT = 1u << 6;
constexpr CounterSet CONG = 1u << 7;
constexpr CounterSet OFFDATG = 1u << 8;
constexpr CounterSet all = (1u << 9) - 1;
} // namespace counterBit

// An output period as the busy-hour search reads it: its row and the analysed counter
// (OCC or COCC) as the tables read it.
struct AnalysedValue {
    RowId row;
    double value = 0;
};

// An output period as dimensioning reads it: its object, times, carried traffic,
// available trunks and, of an outgoing row, the attempt counters, as the tables read them.
struct LoadRow {
    int objIdx = 0;
    TDateTime StrOutTime = 0;
    TDateTime EndOutTime = 0;
    double OCC = 0;
    std::int32_t AVLB = 0;    // a stored value beyond 32 bits is refused naming its row
    std::int64_t CALLATT = 0; // 0 in an incoming row
    std::int64_t CONG = 0;
    std::int64_t OFFDATG = 0;
};

// When an output period of an object starts and ends.
struct OutputTimes {
    int objIdx = 0;
    TDateTime StrOutTime = 0;
    TDateTime EndOutTime = 0;
};

// Reads the counters of OGData or INCData with prepared statements of the database: the
// values equal what the table objects read of the same rows. Errors of the engine are
// raised as EDBEngineError.
class CounterRowReader {
public:
    CounterRowReader(Database& database, bool incoming);

    // Appends the analysed values (OCC, or COCC when `conversation`) of every object of
    // recording period `recPrdIdx` in the order of the key (ObjIdx, then StrOutTime), and
    // the ObjIdx of each to `objIdxs`: one pass over the period's keys and one column.
    void readAnalysed(int recPrdIdx, bool conversation, std::vector<AnalysedValue>& values,
                      std::vector<int>& objIdxs);
    // The same handed to `value` one at a time with its ObjIdx, for a reader that keeps
    // less than every row.
    void readAnalysed(int recPrdIdx, bool conversation,
                      const std::function<void(int objIdx, const AnalysedValue&)>& value);
    // Every counter of the row an AnalysedValue names.
    CounterRow readRow(RowId row);
    // The same of each of `rows` in their order, a statement for many rows at a time.
    std::vector<CounterRow> readRows(std::span<const RowId> rows);
    // Every row of recording period `recPrdIdx` with its ObjIdx, in the order of the key
    // (ObjIdx, then StrOutTime), in one pass: the rows a walk through the period's objects
    // with the filter "(RecPrdIdx=" r ") and (ObjIdx=" o ")" visits, for readers of a job.
    void readPeriod(int recPrdIdx, const std::function<void(int objIdx, const CounterRow&)>& row);
    // The same with the times and only the `counters` of each row read (the others read
    // 0): one pass over the period's keys and the columns asked for.
    void readPeriod(int recPrdIdx, CounterSet counters,
                    const std::function<void(int objIdx, const CounterRow&)>& row);
    // Every row of object `objIdx` in recording period `recPrdIdx` in the order of
    // StrOutTime: one range of the key.
    void readObjectPeriod(int recPrdIdx, int objIdx,
                          const std::function<void(const CounterRow&)>& row);
    // The times of the first row of recording period `recPrdIdx` in the order of the key
    // (ObjIdx, then StrOutTime) whose ObjIdx is one of `objIdxs` (ascending); none when no
    // such row is stored. A few one-row seeks, never the period's other rows.
    std::optional<OutputTimes> readFirstTimes(int recPrdIdx, std::span<const int> objIdxs);
    // Appends the load of every row of recording period `recPrdIdx` in the order of the key
    // (ObjIdx, then StrOutTime): one pass over the period's keys and four columns.
    void readLoads(int recPrdIdx, std::vector<LoadRow>& rows);
    // The same handed to `row` one at a time, for a reader that keeps less than the rows.
    void readLoads(int recPrdIdx, const std::function<void(const LoadRow&)>& row);
    // The same for object `objIdx` alone.
    void readLoads(int recPrdIdx, int objIdx, std::vector<LoadRow>& rows);
    // Either of them handed to `row`: object `objIdx` alone when given, else every one.
    void readLoads(int recPrdIdx, std::optional<int> objIdx,
                   const std::function<void(const LoadRow&)>& row);

private:
    Database& database_;
    bool incoming_;
    std::shared_ptr<const CounterRowStatements> statements_;
    // The statements of readPeriod with some counters, by the counters they read.
    std::unordered_map<CounterSet, QString> periodSqlOf_;
};

// Holds one read transaction open while it lives, so that the rows read under it come
// from one state of the file and the engine takes its locks once. Inside a transaction
// that is open already it does nothing.
class ReadSnapshot {
public:
    explicit ReadSnapshot(Database& database);
    ~ReadSnapshot();
    ReadSnapshot(const ReadSnapshot&) = delete;
    ReadSnapshot& operator=(const ReadSnapshot&) = delete;

private:
    Database& database_;
    bool began_;
};

} // namespace traxel
