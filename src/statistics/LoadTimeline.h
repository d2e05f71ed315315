#pragma once

#include "common/DateTime.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace traxel {

constexpr int minutesPerDay = 24 * 60;

// The attempt counters of an outgoing trunk group (0 for an incoming one).
struct AttemptCounts {
    std::int64_t callAttempts = 0; // CALLATT
    std::int64_t congestion = 0;   // CONG
    std::int64_t overflow = 0;     // OFFDATG

    AttemptCounts& operator+=(const AttemptCounts& other) {
        callAttempts += other.callAttempts;
        congestion += other.congestion;
        overflow += other.overflow;
        return *this;
    }
};

// One output period on a trunk group's time line.
struct TimelineSample {
    int minute = 0;            // its start, in minutes from midnight of the span's first date
    int length = 0;            // in minutes; 0 when its times give none
    bool usable = true;        // OCC a finite traffic not below 0, AVLB not below 0
    double erlangs = 0;        // OCC: the carried traffic
    std::int32_t circuits = 0; // AVLB
    AttemptCounts attempts;
};

// The stored output period of a recording period on the time line: an output period that
// starts before its recording period lies on the date after the recording date, and an end
// of 23:59 or 00:00 is midnight. `spanStart` is the span's first date.
TimelineSample timelineSample(TDateTime spanStart, TDateTime recDate, TDateTime startRecTime,
                              TDateTime strOutTime, TDateTime endOutTime, double erlangs,
                              std::int64_t circuits, const AttemptCounts& attempts);

// A moving hour: 60 / L consecutive output periods, all stored, from one stored start on.
struct HourWindow {
    int start = 0;             // minutes of the day it starts on
    double erlangs = 0;        // H: the mean of their OCC
    std::int32_t circuits = 0; // n: the smallest AVLB among them
};

enum class DayExclusion { None, Coverage, PeriodLength };

// A date of the span as one trunk group's measurements cover it.
struct MeasuredDay {
    TDateTime date = 0;
    double coverage = 0; // its stored periods of length L over the day's 1440 / L
    bool counted = false;
    DayExclusion reason = DayExclusion::Coverage; // None when counted
};

// The busiest moving hour of a counted day.
struct DayPeak {
    TDateTime date = 0;
    HourWindow hour;
};

// The time-consistent busy hour: the start whose windows exist on the most counted days,
// the greatest mean over those days among them.
struct ConsistentHour {
    int start = 0;          // minutes of the day
    double erlangs = 0;     // the mean H of its windows on the counted days
    int days = 0;           // the counted days it has a window on
    AttemptCounts attempts; // summed over those windows
};

// What the time line of one trunk group (or bothway group) shows over the span.
struct TimelineMeasures {
    std::optional<int> periodMinutes; // L: nothing without any period
    std::vector<MeasuredDay> days;    // every date of the span
    std::vector<DayPeak> peaks;       // of the counted days, in date order
    std::optional<ConsistentHour> tcbh;
    std::int32_t greatestCircuits = 0;  // the greatest AVLB of a usable period
    bool anyPeriod = false;             // any period stored in the span
    bool carriedAboveAvailable = false; // a usable period with OCC above its AVLB
    int unusablePeriods = 0;            // periods left out for their values
};

// Gathers the output periods of one trunk group, or of a bothway group from its two
// sides, day by day over a span of `dayCount` dates from `spanStart`, and keeps only the
// periods of the days not yet complete. Feed it periods in any order within a day; call
// completeDaysBefore(d) once every period of the days before d has been added (with the
// recording periods read in date order: before the first recording period of a later
// date), and finish() at the end.
//
// A day counts when its stored periods of length L cover `minCoverage` of it and it holds
// no period of another length; L is the most frequent length of the span (the shorter on a
// tie). A moving hour may cross midnight and belongs to the date it starts on. A bothway
// group's period is the sum of both sides' OCC where both are stored, with the greater
// AVLB and the first side's attempts.
class LoadTimeline {
public:
    // `attempts`: sum the attempt counters of the busy hours (an outgoing group's).
    LoadTimeline(TDateTime spanStart, int dayCount, double minCoverage, int sides = 1,
                 bool attempts = false);

    void add(int side, const TimelineSample& sample);
    void completeDaysBefore(int day);
    int sides() const { return sides_; }
    // Whether any period lies on `day`, once that day is complete.
    bool holds(int day) const;
    TimelineMeasures finish();

private:
    struct StartSum {
        double sum = 0;
        int start = 0;
        int days = 0;
    };
    // The days of one period length that may count, and their windows' sums by start.
    struct LengthTally {
        int length = 0;
        long long periods = 0;                    // of this length in the span
        std::vector<StartSum> starts;             // ascending start
        std::vector<AttemptCounts> startAttempts; // beside `starts`, when attempts are kept
        std::vector<DayPeak> peaks;               // the days that count if L is this length
    };
    struct DayTally {
        struct Usable {
            std::int16_t length = 0;
            std::int16_t periods = 0; // of them usable
        };
        // The first two lengths the day holds; a day of three is left out all the same.
        std::array<Usable, 2> lengths{};
        std::uint8_t held = 0; // lengths held, counted up to 3
        bool peaked = false;   // a day of one length with a window
    };
    // A candidate day whose windows across midnight wait for the next day's periods.
    struct OpenDay {
        int day = -1;
        std::size_t tally = 0; // into tallies_
        std::optional<HourWindow> peak;
        std::vector<TimelineSample> tail; // its periods of the last hour
    };

    std::vector<TimelineSample> takeDay(int day);
    void completeDay(int day);
    void closeOpenDay(const std::vector<TimelineSample>& nextDay);
    LengthTally& tallyOf(int length);
    // The windows starting among `from` on day `day` that `periods` (ascending, one
    // length) hold whole; `crossing` for those that end after midnight only.
    void addWindows(const std::vector<TimelineSample>& periods, int day, bool crossing,
                    LengthTally& tally, std::optional<HourWindow>& peak);

    TDateTime spanStart_;
    int dayCount_;
    double minCoverage_;
    int sides_;
    bool attempts_;
    int nextDay_ = 0;
    std::vector<std::vector<TimelineSample>> pending_; // per side
    std::vector<LengthTally> tallies_;
    std::vector<DayTally> days_;
    OpenDay open_;
    TimelineMeasures measures_;
};

} // namespace traxel
