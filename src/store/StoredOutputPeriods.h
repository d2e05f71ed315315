#pragma once

#include "common/DateTime.h"

#include <QString>
#include <cstdint>
#include <vector>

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
    // A stored time text ("HH:MM:SS", eight characters) packed into one word: two texts
    // are equal exactly when their words are, and words sort as texts do.
    using Text = std::uint64_t;
    Text textOf(TDateTime StrOutTime);

    Database& database_;
    QString table_;
    QString sql_;
    std::vector<Text> stored_; // sorted
    std::size_t next_ = 0;
    // The groups of a period have the same output periods in the same order: the texts
    // of the previous group's starts, by position, with the exact values they came from.
    struct RecentText {
        TDateTime value;
        Text text;
    };
    std::vector<RecentText> recent_;
    std::size_t taken_ = 0;
};

} // namespace traxel
