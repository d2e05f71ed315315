#pragma once

#include "store/CounterRows.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

namespace traxel {

// The counter compared when the busy hour is searched.
enum class AnalysedParameter { Occupancy = 0, ConversationOccupancy = 1 };

// The analysed values of one object over consecutive recording periods ("days"), each
// day's output periods in ascending StrOutTime: what the busy-hour rules below search.
class DayValues {
public:
    int days() const { return static_cast<int>(starts_.size()); }
    std::span<const AnalysedValue> day(int d) const;

    // Values for the next day: beginDay(), then add() each.
    void beginDay() { starts_.push_back(values_.size()); }
    void add(const AnalysedValue& value) { values_.push_back(value); }

private:
    std::vector<AnalysedValue> values_;
    std::vector<std::size_t> starts_; // first value of each day
};

// The analysed values of every object of one recording period of one direction, read in
// one pass, each object's output periods in ascending StrOutTime. They are held in pieces
// of a few thousand values, each object's in one piece, which the next period reuses: no
// array of the whole period is copied as it grows.
class PeriodValues {
public:
    // Keeps the values of these objects alone; every object's unless told.
    void keepOnly(std::vector<int> objIdxs);
    void read(CounterRowReader& reader, int recPrdIdx, AnalysedParameter parameter);
    // The values of one object; none when it has no output period in the period (or is
    // not kept).
    std::span<const AnalysedValue> of(int objIdx) const;

private:
    void add(int objIdx, const AnalysedValue& value);
    void endObject();

    struct Piece {
        std::unique_ptr<AnalysedValue[]> values;
        std::size_t capacity = 0;
    };
    std::vector<Piece> pieces_;
    std::size_t piece_ = 0;       // the piece being filled
    std::size_t used_ = 0;        // values in it
    std::size_t objectStart_ = 0; // where the current object's values begin in it
    bool inObject_ = false;
    int objIdx_ = 0;
    std::unordered_map<int, std::span<const AnalysedValue>> ranges_;
    bool filtered_ = false;
    std::vector<int> kept_; // ascending
};

// A row a busy-hour search chose and the direction it is of.
struct ChosenRow {
    bool incoming = false;
    RowId row;
};

// The counters of each of `chosen` in its order, read by the reader of its direction a
// statement for many rows at a time rather than one for each.
std::vector<CounterRow> readChosenRows(CounterRowReader& outgoing, CounterRowReader& incoming,
                                       std::span<const ChosenRow> chosen);

// An output period: a day of the span and a position within that day's output periods.
struct BusyHourPosition {
    int day = 0;
    int position = 0;
    friend bool operator==(const BusyHourPosition&, const BusyHourPosition&) = default;
};

// The search every busy-hour rule makes, offered the values of the output periods in
// order (days in order, within a day ascending StrOutTime): a value strictly greater than
// the running maximum makes its output period the candidate. The running maximum is held
// as a 32-bit float, rounded when it is stored; each value is compared at full precision
// with it. Ties keep the earliest.
class BusyHourSearch {
public:
    BusyHourSearch(float maximum, std::optional<BusyHourPosition> candidate)
        : maximum_(maximum), candidate_(candidate) {}
    // True when the output period became the candidate.
    bool offer(double value, BusyHourPosition at) {
        if (!(value > static_cast<double>(maximum_)))
            return false;
        maximum_ = static_cast<float>(value);
        candidate_ = at;
        return true;
    }
    const std::optional<BusyHourPosition>& candidate() const { return candidate_; }

    // One day or the whole period: the first output period of the first day is the
    // candidate and the running maximum 0.
    static BusyHourSearch ofDayOrPeriod() { return {0.0f, BusyHourPosition{}}; }
    // One direction of a bothway group: the running maximum starts at -1, so that any
    // output period is a candidate; there is none before the first.
    static BusyHourSearch ofDirection() { return {-1.0f, std::nullopt}; }
    // The sum of both directions: the running maximum starts at 0, no candidate.
    static BusyHourSearch ofSum() { return {0.0f, std::nullopt}; }

private:
    float maximum_;
    std::optional<BusyHourPosition> candidate_;
};

// The value a bothway direction compares: the analysed value as a 32-bit float.
double directionValue(double analysed);
// The value the sum of both directions compares: their 32-bit values added at full
// precision and rounded to a 32-bit float.
double sumValue(double outgoing, double incoming);

// The busy hour of one day (the search of one day or the whole period). Nothing when the
// day has no output period.
std::optional<int> busyHourOfDay(std::span<const AnalysedValue> day);

// The busy hour over all days, the running maximum carried from day to day. Its position
// lies past the output periods of the first day when that day has none and no value
// exceeds 0.
BusyHourPosition busyHourOfPeriod(const DayValues& values);

// The busy hour of one direction of a bothway group. Nothing when there is no output
// period at all.
std::optional<BusyHourPosition> busyHourOfDirection(const DayValues& values);

// The busy hour of the sum of both directions: position i of a day's outgoing output
// periods and position i of its incoming ones are one output period. Nothing when no sum
// exceeds 0.
std::optional<BusyHourPosition> busyHourOfSum(const DayValues& outgoing, const DayValues& incoming);

} // namespace traxel
