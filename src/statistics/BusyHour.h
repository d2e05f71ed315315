#pragma once

#include "store/CounterRows.h"

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace traxel {

// The counter compared when the busy hour is searched.
enum class AnalysedParameter { Occupancy = 0, ConversationOccupancy = 1 };

inline double analysedValue(const CounterRow& row, AnalysedParameter parameter) {
    return parameter == AnalysedParameter::Occupancy ? row.OCC : row.COCC;
}

// The counter rows of one object over consecutive recording periods ("days"), each day's
// rows in ascending StrOutTime.
class DayRows {
public:
    int days() const { return static_cast<int>(starts_.size()); }
    std::span<const CounterRow> day(int d) const;
    const std::vector<CounterRow>& rows() const { return rows_; }

    // Rows for the next day are appended to rows() and then closed by endDay().
    void beginDay() { starts_.push_back(rows_.size()); }
    std::vector<CounterRow>& rowsToFill() { return rows_; }
    // Gives back what the reading reserved beyond the rows.
    void shrink() {
        rows_.shrink_to_fit();
        starts_.shrink_to_fit();
    }
    std::size_t bytes() const {
        return rows_.capacity() * sizeof(CounterRow) + starts_.capacity() * sizeof(std::size_t);
    }

private:
    std::vector<CounterRow> rows_;
    std::vector<std::size_t> starts_; // first row of each day
};

// Reads the rows of object `objIdx` in the recording periods `recPrdIdxs`, one day each.
DayRows readDayRows(CounterRowReader& reader, int objIdx, std::span<const int> recPrdIdxs);

// An output period: a day of the span and a position within that day's rows.
struct BusyHourPosition {
    int day = 0;
    int position = 0;
    friend bool operator==(const BusyHourPosition&, const BusyHourPosition&) = default;
};

// The busy hour of one day: the first output period is the candidate and the running
// maximum 0; a later output period whose value is strictly greater becomes the candidate.
// The running maximum is held as a 32-bit float (rounded when stored), each value compared
// at full precision with it. Nothing when the day has no output period.
std::optional<int> busyHourOfDay(std::span<const CounterRow> day, AnalysedParameter parameter);

// The busy hour over all days: as for one day, with the running maximum carried from day
// to day and the first output period of the first day as the candidate. Its position lies
// past the rows of that day when the first day has none and no value exceeds 0.
BusyHourPosition busyHourOfPeriod(const DayRows& rows, AnalysedParameter parameter);

// The busy hour of one direction of a bothway group: values taken as 32-bit floats, the
// running maximum starting at -1, so that any output period is a candidate. Nothing when
// there is no output period at all.
std::optional<BusyHourPosition> busyHourOfDirection(const DayRows& rows,
                                                    AnalysedParameter parameter);

// The busy hour of the sum of both directions: position i of a day's outgoing rows and
// position i of its incoming rows are one output period; the sum of their 32-bit values is
// formed at full precision and rounded to a 32-bit float; the running maximum starts at 0.
// Nothing when no sum exceeds 0.
std::optional<BusyHourPosition> busyHourOfSum(const DayRows& outgoing, const DayRows& incoming,
                                              AnalysedParameter parameter);

} // namespace traxel
