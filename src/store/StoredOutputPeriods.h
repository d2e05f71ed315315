#pragma once

#include "common/DateTime.h"

#include <QString>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace traxel {

class Database;

// Which output periods of one trunk group in one recording period a counter table
// (OGData or INCData) holds, so that a save tells stored rows from missing ones a trunk
// group and period at a time instead of locating every row. On an engine where each
// statement is a round trip, the starts of all groups of a recording period are read with
// one query (a row for each group, its starts joined in one text), when the first of them
// is asked for; otherwise each group's with one. The
// answers are those of locating a row by its key (RecPrdIdx, ObjIdx, StrOutTime).
class StoredOutputPeriods {
public:
    StoredOutputPeriods(Database& database, const QString& counterTable);

    // Makes the output period starts stored for the trunk group and period the current
    // ones, read from the table unless the period was the last read whole (the starts
    // taken since count as stored).
    void read(int recPrdIdx, int objIdx);
    // True when no row of the group and period starts at `StrOutTime` (the caller then
    // appends one); the start counts as stored from then on.
    bool takeIfMissing(TDateTime StrOutTime);

private:
    // A stored time text ("HH:MM:SS", eight characters) packed into one word: two texts
    // are equal exactly when their words are, and words sort as texts do.
    using Text = std::uint64_t;
    Text textOf(TDateTime StrOutTime);
    // The starts of every group of the period from a row of joined texts per group; false
    // when a group holds a start of another length than a time's (read row by row then).
    bool readJoined(int recPrdIdx);
    // The starts of the period's groups (whole periods) or of one group, row by row.
    void readRows(int recPrdIdx, int objIdx);

    Database& database_;
    QString table_;
    bool wholePeriods_;
    QString sql_;
    QString joinedSql_;
    // The starts of each group read last, sorted; stored_ is the current group's.
    std::unordered_map<int, std::vector<Text>> groups_;
    int period_ = 0;
    bool periodRead_ = false;
    std::vector<Text>* stored_ = nullptr;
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
