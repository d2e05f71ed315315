#pragma once

#include "common/DateTime.h"

#include <QString>
#include <optional>
#include <vector>

namespace traxel {

class Database;
class FilterCondition;

// A stored measuring job (a Meas row) with its exchange.
struct StoredJob {
    int measIdx = 0;
    long long seqNbr = 0;
    TDateTime date = 0;
    QString MSTID;
    friend bool operator==(const StoredJob&, const StoredJob&) = default;
};

// A recording period of a job (a RecPrd row).
struct StoredRecordingPeriod {
    int recPrdIdx = 0;
    TDateTime recDate = 0;
    TDateTime startRecTime = 0;
    TDateTime endRecTime = 0;
    friend bool operator==(const StoredRecordingPeriod&, const StoredRecordingPeriod&) = default;
};

// An exchange's names row (an ExchName row).
struct StoredExchange {
    QString MSTID;
    QString name;
    friend bool operator==(const StoredExchange&, const StoredExchange&) = default;
};

// A trunk group row of a job (an Objects row): its ObjIdx and the group's id.
struct StoredObject {
    int objIdx = 0;
    int objId = 0;
    friend bool operator==(const StoredObject&, const StoredObject&) = default;
};

// What is stored, read by key and returned as values: no table is opened, filtered or
// moved, so a reader never depends on what another left behind. Values read as the table
// objects read them (a damaged value is an EDatabaseError naming its row); errors of the
// engine are raised as EDBEngineError.
class Catalogue {
public:
    explicit Catalogue(Database& database) : database_(database) {}

    // Every job in the order the job lists show them (the order they were stored in).
    std::vector<StoredJob> jobs() const;
    // Whether any job is stored; reads one row at most.
    bool hasJobs() const;
    // The job with key `measIdx`; nothing when there is none.
    std::optional<StoredJob> job(int measIdx) const;
    // The job's recording periods by date, then start.
    std::vector<StoredRecordingPeriod> recordingPeriods(int measIdx) const;
    // The trunk group rows of job `measIdx`, in no particular order.
    std::vector<StoredObject> objects(int measIdx) const;
    // Every exchange's names row in the order the names editor lists them.
    std::vector<StoredExchange> exchanges() const;
    // The name of exchange `MSTID`; empty when it has none.
    QString exchangeName(const QString& MSTID) const;
    // The same; nothing when the exchange has no names row at all.
    std::optional<QString> exchangeNameEntry(const QString& MSTID) const;
    // Whether recording period `recPrdIdx` holds an output period that starts at
    // `strOutTime`, in either direction.
    bool hasOutputPeriod(int recPrdIdx, TDateTime strOutTime) const;
    // Whether `filter` selects any row of `table` (one of the schema's); reads one row at
    // most.
    bool hasRows(const QString& table, const FilterCondition& filter) const;

private:
    Database& database_;
};

} // namespace traxel
