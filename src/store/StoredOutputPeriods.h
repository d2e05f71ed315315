#pragma once

#include "common/DateTime.h"

#include <QString>
#include <string>
#include <unordered_set>

namespace traxel {

class Database;

// Which output periods of one trunk group in one recording period a counter table
// (OGData or INCData) holds, read with one query, so that a save tells stored rows from
// missing ones a trunk group and period at a time instead of locating every row. The
// answers are those of locating a row by its key (RecPrdIdx, ObjIdx, StrOutTime).
class StoredOutputPeriods {
public:
    StoredOutputPeriods(Database& database, const QString& counterTable);

    // Reads the output period starts stored for the trunk group and period.
    void read(int recPrdIdx, int objIdx);
    // True when no row of the group and period starts at `StrOutTime` (the caller then
    // appends one); the start counts as stored from then on.
    bool takeIfMissing(TDateTime StrOutTime);

private:
    Database& database_;
    QString table_;
    QString sql_;
    std::unordered_set<std::string> stored_;
};

} // namespace traxel
