#include "statistics/Dimensioning.h"

#include "CounterDatabase.h"
#include "statistics/DimensioningExport.h"
#include "statistics/ErlangB.h"
#include "statistics/StatisticsLists.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <tuple>

namespace traxel {
namespace {

using test::counters;
using test::dec;

// Published Erlang B figures: the traffic N circuits take at a loss of 1 %.
TEST(ErlangB, MatchesThePublishedTable) {
    struct Case {
        int trunks;
        double grade;
        double erlangs; // as the tables print it, three decimals
    };
    for (const Case& c : {Case{15, 0.01, 8.108}, Case{20, 0.01, 12.031}, Case{100, 0.01, 84.064},
                          Case{1, 0.01, 0.0101}, Case{34, 0.07, 30.0}}) {
        SCOPED_TRACE(c.trunks);
        if (c.erlangs == 30.0) {
            // 30 E at 7 % needs 34 circuits: 33 lose more, 34 at most 7 %.
            EXPECT_GT(erlangB(30, 33), 0.07);
            EXPECT_LE(erlangB(30, 34), 0.07);
            continue;
        }
        EXPECT_NEAR(trafficCapacity(c.trunks, c.grade), c.erlangs, 5e-4);
        EXPECT_NEAR(erlangB(trafficCapacity(c.trunks, c.grade), c.trunks), c.grade, 1e-9);
    }
}

TEST(ErlangB, TrunksForALoadAndALoss) {
    struct Case {
        double erlangs;
        double grade;
        int trunks;
    };
    for (const Case& c :
         {Case{8.1, 0.01, 15}, Case{8.2, 0.01, 16}, Case{12.0, 0.01, 20}, Case{84.0, 0.01, 100},
          Case{30, 0.07, 34}, Case{0, 0.01, 0}, Case{0.001, 0.01, 1}}) {
        SCOPED_TRACE(c.erlangs);
        EXPECT_EQ(trunksFor(c.erlangs, c.grade), c.trunks);
    }
}

// The offered traffic undoes the carried traffic to a relative 1e-9.
TEST(ErlangB, OfferedTrafficIsTheInverseOfTheCarried) {
    for (const auto& [offered, trunks] :
         {std::pair{8.108, 15}, std::pair{30.0, 34}, std::pair{0.5, 1}, std::pair{200.0, 30},
          std::pair{84.064, 100}, std::pair{1e-6, 3}}) {
        SCOPED_TRACE(offered);
        const double carried = carriedTraffic(offered, trunks);
        ASSERT_LT(carried, trunks);
        const std::optional<double> back = offeredTraffic(carried, trunks);
        ASSERT_TRUE(back);
        EXPECT_NEAR(*back, offered, 1e-9 * offered);
    }
    EXPECT_EQ(offeredTraffic(0, 10), 0.0); // no traffic
    EXPECT_FALSE(offeredTraffic(10, 10));  // carried as much as the trunks: saturated
    EXPECT_FALSE(offeredTraffic(12, 10));  // more than the trunks
    EXPECT_FALSE(offeredTraffic(1, 0));    // traffic on no trunks
    EXPECT_FALSE(offeredTraffic(-1, 10));  // no real traffic
    EXPECT_FALSE(offeredTraffic(NAN, 10));
    // Counters no real group reaches end quickly: no offered traffic, no endless count.
    EXPECT_FALSE(offeredTraffic(2e9, 2147483647));
    EXPECT_NEAR(*offeredTraffic(10, 2147483647), 10, 1e-8);
}

constexpr int h(int hour, int minute = 0) {
    return hour * 60 + minute;
}

TimelineSample sample(int day, int minute, int length, double erlangs, std::int32_t circuits = 30) {
    TimelineSample s;
    s.minute = day * minutesPerDay + minute;
    s.length = length;
    s.erlangs = erlangs;
    s.circuits = circuits;
    s.usable = std::isfinite(erlangs) && erlangs >= 0 && circuits >= 0;
    return s;
}

using Traffic = std::function<double(int minute)>;
Traffic flat(double erlangs) {
    return [erlangs](int) { return erlangs; };
}

// Periods of `length` minutes on `day` from `from` up to `to` (minutes of the day).
void addPeriods(LoadTimeline& line, int day, int from, int to, int length, const Traffic& erlangs,
                std::int32_t circuits = 30) {
    for (int minute = from; minute < to; minute += length)
        line.add(0, sample(day, minute, length, erlangs(minute), circuits));
}

void addDay(LoadTimeline& line, int day, int length, const Traffic& erlangs) {
    addPeriods(line, day, 0, minutesPerDay, length, erlangs);
}

// Where an output period lies on the time line, and how long it is.
TEST(LoadTimeline, PeriodsOnTheTimeLine) {
    const struct {
        const char* name;
        TDateTime recDate, startRec, start, end;
        int minute, length;
    } cases[] = {
        {"a quarter hour", dec(2), 0, encodeTime(10, 0), encodeTime(10, 15), 1440 + h(10), 15},
        {"an end of 23:59 is midnight", dec(1), 0, encodeTime(23, 45), encodeTime(23, 59),
         h(23, 45), 15},
        {"so is 00:00", dec(1), 0, encodeTime(23, 0), encodeTime(0, 0), h(23), 60},
        {"after midnight of an evening's recording", dec(1), encodeTime(20, 0), encodeTime(2, 0),
         encodeTime(2, 15), 1440 + h(2), 15},
        {"before midnight of it", dec(1), encodeTime(20, 0), encodeTime(20, 0), encodeTime(20, 15),
         h(20), 15},
        {"across midnight", dec(1), encodeTime(20, 0), encodeTime(23, 30), encodeTime(0, 30),
         h(23, 30), 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TimelineSample s =
            timelineSample(dec(1), c.recDate, c.startRec, c.start, c.end, 5, 30, {});
        EXPECT_EQ(s.minute, c.minute);
        EXPECT_EQ(s.length, c.length);
        EXPECT_TRUE(s.usable);
    }
    const struct {
        const char* name;
        double erlangs;
        std::int64_t circuits;
    } unusable[] = {{"NaN", NAN, 30},
                    {"infinite", INFINITY, 30},
                    {"negative traffic", -1, 30},
                    {"negative circuits", 1, -1},
                    {"circuits beyond 32 bits", 1, std::int64_t{1} << 40}};
    for (const auto& c : unusable) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(timelineSample(dec(1), dec(1), 0, encodeTime(10, 0), encodeTime(10, 15),
                                    c.erlangs, c.circuits, {})
                         .usable);
    }
}

// Which days count, and why the others do not.
TEST(LoadTimeline, OnlyWholeDaysCount) {
    struct Day {
        double coverage;
        bool counted;
        DayExclusion reason;
    };
    const struct {
        const char* name;
        int days;
        std::function<void(LoadTimeline&)> periods;
        int periodMinutes;
        std::vector<Day> expected;
    } cases[] = {
        {"a job from noon to 09:00 counts its whole day only",
         3,
         [](LoadTimeline& line) {
             addPeriods(line, 0, h(12), minutesPerDay, 15, flat(5));
             addDay(line, 1, 15, flat(5));
             addPeriods(line, 2, 0, h(9), 15, flat(5));
         },
         15,
         {{0.5, false, DayExclusion::Coverage},
          {1, true, DayExclusion::None},
          {0.375, false, DayExclusion::Coverage}}},
        {"a night alone",
         1,
         [](LoadTimeline& line) { addPeriods(line, 0, 0, h(6), 15, flat(5)); },
         15,
         {{0.25, false, DayExclusion::Coverage}}},
        {"a day missing",
         3,
         [](LoadTimeline& line) {
             addDay(line, 0, 60, flat(5));
             addDay(line, 2, 60, flat(5));
         },
         60,
         {{1, true, DayExclusion::None},
          {0, false, DayExclusion::Coverage},
          {1, true, DayExclusion::None}}},
        {"a day of another period length",
         3,
         [](LoadTimeline& line) {
             addDay(line, 0, 15, flat(5));
             addDay(line, 1, 60, flat(5));
             addDay(line, 2, 15, flat(5));
         },
         15,
         {{1, true, DayExclusion::None},
          {0, false, DayExclusion::PeriodLength},
          {1, true, DayExclusion::None}}},
        {"a day holding both lengths",
         2,
         [](LoadTimeline& line) {
             addDay(line, 0, 15, flat(5));
             addPeriods(line, 1, 0, h(23), 15, flat(5));
             addPeriods(line, 1, h(23), minutesPerDay, 60, flat(5));
         },
         15,
         {{1, true, DayExclusion::None}, {92 / 96.0, false, DayExclusion::PeriodLength}}},
        {"the shorter length on a tie",
         2,
         [](LoadTimeline& line) {
             addDay(line, 0, 60, flat(5));
             addPeriods(line, 1, 0, h(6), 15, flat(5));
         },
         15,
         {{0, false, DayExclusion::PeriodLength}, {0.25, false, DayExclusion::Coverage}}},
        {"values that are no traffic leave their periods out",
         2,
         [](LoadTimeline& line) {
             addDay(line, 0, 15, [](int m) { return m < h(3) ? NAN : 5.0; });      // 12 of 96
             addDay(line, 1, 15, [](int m) { return m < h(2, 15) ? -1.0 : 5.0; }); // 9 of 96
         },
         15,
         {{84 / 96.0, false, DayExclusion::Coverage}, {87 / 96.0, true, DayExclusion::None}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoadTimeline line(dec(1), c.days, 0.9);
        c.periods(line);
        const TimelineMeasures m = line.finish();
        EXPECT_EQ(m.periodMinutes, c.periodMinutes);
        ASSERT_EQ(m.days.size(), c.expected.size());
        std::size_t counted = 0;
        for (std::size_t d = 0; d < c.expected.size(); ++d) {
            SCOPED_TRACE(d);
            EXPECT_EQ(m.days[d].date, dec(1) + static_cast<double>(d));
            EXPECT_DOUBLE_EQ(m.days[d].coverage, c.expected[d].coverage);
            EXPECT_EQ(m.days[d].counted, c.expected[d].counted);
            EXPECT_EQ(m.days[d].reason, c.expected[d].reason);
            counted += c.expected[d].counted ? 1 : 0;
        }
        EXPECT_EQ(m.peaks.size(), counted);
    }
}

// A moving hour may cross midnight and belongs to the day it starts on; its circuits are
// the fewest of its periods.
TEST(LoadTimeline, HoursAcrossMidnightAndCircuitsInService) {
    LoadTimeline line(dec(1), 2, 0.9);
    const auto busyAroundMidnight = [](int m) {
        return m >= h(23, 30) || m < h(0, 30) ? 10.0 : 1.0;
    };
    addDay(line, 0, 15, busyAroundMidnight);
    // The second day arrives first and in another order: each day is read whole.
    for (int m = minutesPerDay - 15; m >= 0; m -= 15)
        line.add(0, sample(1, m, 15, busyAroundMidnight(m), m == h(12) ? 22 : 30));
    const TimelineMeasures m = line.finish();
    ASSERT_EQ(m.peaks.size(), 2u);
    EXPECT_EQ(m.peaks[0].date, dec(1));
    EXPECT_EQ(m.peaks[0].hour.start, h(23, 30)); // 10 E to 00:30 of the next day
    EXPECT_DOUBLE_EQ(m.peaks[0].hour.erlangs, 10);
    EXPECT_EQ(m.peaks[1].hour.start, h(0)); // (10 + 10 + 1 + 1) / 4
    EXPECT_DOUBLE_EQ(m.peaks[1].hour.erlangs, 5.5);
    EXPECT_EQ(m.greatestCircuits, 30);

    LoadTimeline outage(dec(1), 1, 0.9);
    addDay(outage, 0, 15,
           [](int minute) { return minute >= h(10) && minute < h(11) ? 20.0 : 1.0; });
    outage.add(0, sample(0, h(10, 30), 15, 20, 22)); // a second copy of a period: the first stays
    const TimelineMeasures kept = outage.finish();
    EXPECT_EQ(kept.peaks.at(0).hour.circuits, 30);
}

// The time-consistent busy hour is the start with windows on the most counted days: a
// start present on one day only never wins over starts present on every day.
TEST(LoadTimeline, ConsistentHourOfTheStartsOnMostDays) {
    LoadTimeline line(dec(1), 3, 0.9);
    for (int d = 0; d < 3; ++d)
        for (int hour = 0; hour < 24; ++hour) {
            if (d > 0 && hour == 10)
                continue; // 23 of 24 hours: still counted
            const double erlangs = hour == 10 ? 50 : hour == 9 ? 5 + d : 1;
            line.add(0, sample(d, h(hour), 60, erlangs));
        }
    const TimelineMeasures m = line.finish();
    ASSERT_EQ(m.peaks.size(), 3u);
    EXPECT_EQ(m.peaks[0].hour.start, h(10));
    ASSERT_TRUE(m.tcbh);
    EXPECT_EQ(m.tcbh->start, h(9));
    EXPECT_DOUBLE_EQ(m.tcbh->erlangs, 6);
    EXPECT_EQ(m.tcbh->days, 3);
}

// Two sides add up where both are stored.
TEST(LoadTimeline, BothSidesOfABothwayGroup) {
    LoadTimeline line(dec(1), 1, 0.9, 2, true);
    for (int hour = 0; hour < 24; ++hour) {
        TimelineSample out = sample(0, h(hour), 60, hour == 9 ? 10 : 2, 40);
        out.attempts = {100, 4, 2};
        line.add(0, out);
        if (hour != 9) // the incoming side lacks 09:00: that hour is not stored
            line.add(1, sample(0, h(hour), 60, hour == 11 ? 9 : 1, 45));
    }
    const TimelineMeasures m = line.finish();
    ASSERT_EQ(m.peaks.size(), 1u); // 23 of 24 hours
    EXPECT_EQ(m.peaks[0].hour.start, h(11));
    EXPECT_DOUBLE_EQ(m.peaks[0].hour.erlangs, 11);
    EXPECT_EQ(m.peaks[0].hour.circuits, 45);
    EXPECT_EQ(m.tcbh->attempts.callAttempts, 100); // the outgoing side's
    EXPECT_EQ(m.tcbh->attempts.congestion, 4);
}

// Measures of one counted day after another, at the carried traffic on the circuits
// given.
TimelineMeasures peaksOf(std::vector<std::pair<double, std::int32_t>> days,
                         std::int32_t greatestCircuits = 0) {
    TimelineMeasures m;
    m.periodMinutes = 60;
    m.anyPeriod = true;
    for (std::size_t d = 0; d < days.size(); ++d) {
        const TDateTime date = dec(1) + static_cast<double>(d);
        m.days.push_back({date, 1, true, DayExclusion::None});
        m.peaks.push_back({date, {h(10), days[d].first, days[d].second}});
        greatestCircuits = std::max(greatestCircuits, days[d].second);
    }
    m.greatestCircuits = greatestCircuits;
    m.tcbh = ConsistentHour{h(10), 1, static_cast<int>(days.size()), {}};
    return m;
}

TEST(Dimensioning, VerdictsOnTheCircuitsInstalled) {
    const double justFits = carriedTraffic(8.0, 18); // 8 E offered: 15 needed at 1 %
    const struct {
        const char* name;
        TimelineMeasures measures;
        int configured;
        Verdict verdict;
        std::optional<int> needed;
        std::optional<int> trunks;
        TrunksSource source;
        std::vector<DimensioningFlag> flags;
    } cases[] = {
        {"fits",
         peaksOf({{carriedTraffic(8.0, 15), 15}}),
         0,
         Verdict::Fits,
         15,
         15,
         TrunksSource::Available,
         {DimensioningFlag::FewDays}},
        {"spare exactly 20 % beyond the need fits",
         peaksOf({{justFits, 18}}),
         0,
         Verdict::Fits,
         15,
         18,
         TrunksSource::Available,
         {DimensioningFlag::FewDays}},
        {"one more is over",
         peaksOf({{carriedTraffic(8.0, 19), 19}}),
         0,
         Verdict::Over,
         15,
         19,
         TrunksSource::Available,
         {DimensioningFlag::FewDays}},
        {"configured circuits are the installed ones",
         peaksOf({{justFits, 18}}),
         40,
         Verdict::Over,
         15,
         40,
         TrunksSource::Configured,
         {DimensioningFlag::Outage, DimensioningFlag::FewDays}},
        // 22 of 30 in service carried what 25 E offered leaves: 36 circuits needed.
        {"an outage hour",
         peaksOf({{carriedTraffic(25.0, 22), 22}}, 30),
         0,
         Verdict::Under,
         36,
         30,
         TrunksSource::Available,
         {DimensioningFlag::Outage, DimensioningFlag::FewDays}},
        {"carried all its circuits",
         peaksOf({{180, 180}}),
         0,
         Verdict::Saturated,
         std::nullopt,
         180,
         TrunksSource::Available,
         {DimensioningFlag::FewDays}},
        {"lost more than 30 %",
         peaksOf({{carriedTraffic(300.0, 180), 180}}),
         0,
         Verdict::Saturated,
         std::nullopt,
         180,
         TrunksSource::Available,
         {DimensioningFlag::FewDays}},
        {"near saturation still estimated",
         peaksOf({{carriedTraffic(200.0, 180), 180}}),
         0,
         Verdict::Under,
         221,
         180,
         TrunksSource::Available,
         {DimensioningFlag::FewDays}},
        {"traffic on no circuits",
         peaksOf({{1, 0}}),
         0,
         Verdict::Saturated,
         std::nullopt,
         0,
         TrunksSource::Available,
         {DimensioningFlag::FewDays}},
        {"no traffic on no circuits",
         peaksOf({{0, 0}}),
         0,
         Verdict::NoData,
         std::nullopt,
         0,
         TrunksSource::Available,
         {DimensioningFlag::FewDays, DimensioningFlag::NoCircuits}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DimensionedGroup group;
        assessGroup(c.measures, c.configured, true, {}, group);
        EXPECT_EQ(group.verdict, c.verdict);
        EXPECT_EQ(group.trunksNeeded, c.needed);
        EXPECT_EQ(group.trunks, c.trunks);
        EXPECT_EQ(group.trunksSource, c.source);
        EXPECT_EQ(group.flags, c.flags);
        EXPECT_TRUE(group.loads());
        if (c.verdict == Verdict::Saturated) {
            EXPECT_FALSE(group.offeredNormal);
            EXPECT_TRUE(group.dailyPeaks.at(0).saturated);
            EXPECT_FALSE(group.dailyPeaks.at(0).offered);
        }
    }
}

// The carried loads are the means of the highest peaks; the offered ones are the offered
// traffic of each day, not of the mean.
TEST(Dimensioning, LoadsAndOfferedLoadsPerDay) {
    std::vector<std::pair<double, std::int32_t>> days;
    for (int d = 1; d <= 35; ++d)
        days.push_back({static_cast<double>(d), 1000});
    DimensionedGroup group;
    assessGroup(peaksOf(days), 0, false, {}, group);
    EXPECT_DOUBLE_EQ(*group.adph, 18);
    EXPECT_DOUBLE_EQ(*group.normal, 20.5); // days 6 to 35
    EXPECT_DOUBLE_EQ(*group.high, 33);     // days 31 to 35
    EXPECT_TRUE(group.flags.empty());
    EXPECT_FALSE(group.measured); // an incoming entry has no attempts

    DimensionedGroup blocked;
    assessGroup(peaksOf({{4, 6}, {1, 6}}), 0, true, {}, blocked);
    const double perDay = (*offeredTraffic(4, 6) + *offeredTraffic(1, 6)) / 2; // 2.95 E
    EXPECT_NEAR(*blocked.offeredNormal, perDay, 1e-9);
    EXPECT_GT(*blocked.offeredNormal, *offeredTraffic(2.5, 6) + 0.3); // 2.58 E
    EXPECT_NEAR(*blocked.offeredHigh, perDay, 1e-9);
    EXPECT_NEAR(*blocked.measured->predictedLoss, erlangB(perDay, 6), 1e-12);
    EXPECT_FALSE(blocked.measured->congestion); // no attempts
}

// The keys scripts read and the words the workbook shows.
TEST(Dimensioning, WhatVerdictsAndFlagsAreCalled) {
    const std::tuple<Verdict, const char*, const char*> verdicts[] = {
        {Verdict::NoData, "no data", "нет данных"},
        {Verdict::Fits, "fits", "в норме"},
        {Verdict::Under, "under", "не хватает"},
        {Verdict::Over, "over", "избыток"},
        {Verdict::Saturated, "saturated", "перегружена"}};
    for (const auto& [verdict, key, words] : verdicts) {
        EXPECT_EQ(verdictKey(verdict), QString::fromUtf8(key));
        EXPECT_EQ(verdictText(verdict), QString::fromUtf8(words));
    }
    const std::tuple<DimensioningFlag, const char*, const char*> flags[] = {
        {DimensioningFlag::CarriedAboveAvailable, "carried_above_available",
         "занятость выше числа доступных СЛ: проверьте данные"},
        {DimensioningFlag::Outage, "outage", "в час пика работали не все СЛ"},
        {DimensioningFlag::FewDays, "few_days", "меньше 30 учтённых дней: оценка"},
        {DimensioningFlag::ExcludedDays, "excluded_days", "есть неучтённые дни"},
        {DimensioningFlag::UnusableValues, "unusable_values",
         "пропущены периоды с недопустимыми OCC или AVLB"},
        {DimensioningFlag::NoCircuits, "no_circuits", "нет ни одной СЛ"}};
    for (const auto& [flag, key, words] : flags) {
        EXPECT_EQ(flagKey(flag), QString::fromUtf8(key));
        EXPECT_EQ(flagText(flag), QString::fromUtf8(words));
    }
}

TEST(Dimensioning, NothingCountedIsNoData) {
    TimelineMeasures m;
    m.periodMinutes = 15;
    m.anyPeriod = true;
    m.greatestCircuits = 30;
    m.days = {{dec(1), 0.5, false, DayExclusion::Coverage}};
    DimensionedGroup group;
    assessGroup(m, 0, true, {}, group);
    EXPECT_EQ(group.verdict, Verdict::NoData);
    EXPECT_FALSE(group.loads());
    EXPECT_EQ(group.trunks, 30);
    EXPECT_EQ(group.flags,
              (std::vector{DimensioningFlag::FewDays, DimensioningFlag::ExcludedDays}));
    DimensionedGroup empty;
    assessGroup(TimelineMeasures(), 0, true, {}, empty);
    EXPECT_FALSE(empty.trunks);
    EXPECT_FALSE(empty.periodMinutes);
}

// A whole day of hourly rows of an object in `period`: `occ` at each hour.
void hourlyDay(test::CounterDatabase& db, int period, int object, bool incoming,
               const std::function<double(int hour)>& occ, int base = 1) {
    for (int hour = 0; hour < 24; ++hour) {
        const CounterRow row = counters(hour, 0, 60, occ(hour), base);
        incoming ? db.inc(period, object, row) : db.og(period, object, row);
    }
}

// A small stored job: an outgoing and an incoming object of one name (a bothway group),
// and an outgoing one without rows, over two whole days.
class DimensionJobTest : public ::testing::TestWithParam<test::TestEngine> {
protected:
    void SetUp() override {
        job_ = db_.job(7, dec(1));
        a_ = db_.namedObject(job_, 101, false, "A", 0);
        b_ = db_.namedObject(job_, 102, true, "A", 35);
        db_.namedObject(job_, 103, false, nullptr, 0);
        for (int d = 1; d <= 2; ++d) {
            const int period = db_.period(job_, dec(d));
            hourlyDay(db_, period, a_, false, [d](int hour) { return hour == 9 + d ? 20 : 5; });
            hourlyDay(db_, period, b_, true, [](int) { return 1; });
        }
    }
    ExportRequest request(int from, int to, std::vector<int> tkgs) {
        ExportRequest r;
        r.measIdx = job_;
        r.fromPeriod = from;
        r.toPeriod = to;
        r.trunkGroups = std::move(tkgs);
        return r;
    }
    test::CounterDatabase db_{GetParam()};
    int job_ = 0;
    int a_ = 0;
    int b_ = 0;
};

TEST_P(DimensionJobTest, EntriesInChartOrderAndTheBothwayGroup) {
    const Dimensioning result = dimensionJob(db_.dm(), request(0, 1, {2, 0, 1}));
    ASSERT_EQ(result.groups.size(), 3u);
    EXPECT_EQ(result.days, (std::vector<TDateTime>{dec(1), dec(2)}));
    // Outgoing entries first: A(OG), 103(OG), then A(INC).
    EXPECT_EQ(result.groups[0].name, QStringLiteral("A(OG)"));
    EXPECT_EQ(result.groups[1].name, QStringLiteral("103(OG)"));
    EXPECT_EQ(result.groups[2].name, QStringLiteral("A(INC)"));
    EXPECT_TRUE(result.groups[2].incoming);
    const DimensionedGroup& a = result.groups[0];
    EXPECT_EQ(a.periodMinutes, 60);
    EXPECT_EQ(a.trunks, 30);
    EXPECT_EQ(a.trunksSource, TrunksSource::Available);
    ASSERT_EQ(a.dailyPeaks.size(), 2u);
    EXPECT_EQ(a.dailyPeaks[0].hour.start, h(10));
    EXPECT_EQ(a.dailyPeaks[1].hour.start, h(11));
    EXPECT_EQ(a.tcbh->start, h(10)); // 12.5 E on average, as 11:00
    EXPECT_DOUBLE_EQ(a.tcbh->erlangs, 12.5);
    EXPECT_DOUBLE_EQ(*a.adph, 20);
    // Over both days' 10:00: 2 x CONG 1 and 2 x OFFDATG 2 of 2 x CALLATT 10.
    EXPECT_DOUBLE_EQ(*a.measured->congestion, 0.1);
    EXPECT_DOUBLE_EQ(*a.measured->overflow, 0.2);
    EXPECT_EQ(result.groups[1].verdict, Verdict::NoData);
    EXPECT_FALSE(result.groups[1].trunks);
    EXPECT_EQ(result.groups[2].trunks, 35);
    EXPECT_EQ(result.groups[2].trunksSource, TrunksSource::Configured);
    EXPECT_FALSE(result.groups[2].measured);
    ASSERT_EQ(result.bothway.size(), 1u);
    const DimensionedGroup& bothway = result.bothway[0];
    EXPECT_EQ(bothway.name, QStringLiteral("A(BW)"));
    EXPECT_EQ(bothway.position, 0);
    EXPECT_DOUBLE_EQ(*bothway.adph, 21);
    EXPECT_EQ(bothway.trunks, 35); // the greater of its names rows
    EXPECT_DOUBLE_EQ(*bothway.measured->congestion, 0.1);
}

// Without an end the span is the whole job; the whole job's days all count.
TEST_P(DimensionJobTest, RecordingPeriodsAcrossMidnightAndTwoOnOneDate) {
    test::CounterDatabase db(GetParam());
    const int job = db.job(9, dec(1));
    const int object = db.namedObject(job, 301, false, "C", 0);
    // 1 December 00:00-12:00 and 12:00-20:00, then 20:00-08:00 into the 2nd, then the rest.
    const auto busy = [](int hour) { return hour == 23 || hour == 0 ? 25.0 : 2.0; };
    const int morning = db.period(job, dec(1), 0, encodeTime(12, 0));
    const int afternoon = db.period(job, dec(1), encodeTime(12, 0), encodeTime(20, 0));
    const int night = db.period(job, dec(1), encodeTime(20, 0), encodeTime(8, 0));
    const int day = db.period(job, dec(2), encodeTime(8, 0), encodeTime(23, 59));
    for (int hour = 0; hour < 24; ++hour) {
        const int period = hour < 12 ? morning : hour < 20 ? afternoon : night;
        db.og(period, object, counters(hour, 0, 60, busy(hour)));
        db.og(hour < 8 ? night : day, object, counters(hour, 0, 60, hour == 0 ? 25 : 2));
    }
    ExportRequest r;
    r.measIdx = job;
    r.fromPeriod = 0;
    r.toPeriod = 3;
    r.trunkGroups = {0};
    const Dimensioning result = dimensionJob(db.dm(), r);
    EXPECT_EQ(result.days, (std::vector<TDateTime>{dec(1), dec(2)}));
    const DimensionedGroup& c = result.groups.at(0);
    ASSERT_EQ(c.dailyPeaks.size(), 2u); // one peak per date
    EXPECT_EQ(c.dailyPeaks[0].date, dec(1));
    EXPECT_EQ(c.dailyPeaks[0].hour.start, h(0)); // the earliest of 00:00 and 23:00
    EXPECT_EQ(c.dailyPeaks[1].date, dec(2));
    EXPECT_EQ(c.dailyPeaks[1].hour.start, h(0)); // its morning came with the 1st's night
    EXPECT_TRUE(c.days[0].counted);
    EXPECT_TRUE(c.days[1].counted);
}

// The graph window's reading of one entry finds what the whole job's finds.
TEST_P(DimensionJobTest, OneEntryAloneGivesTheSameBusyHour) {
    const std::vector<TrunkGroupEntry> entries = dimensioningEntries(db_.dm(), job_);
    const std::vector<StoredRecordingPeriod> periods = db_.dm().catalogue().recordingPeriods(job_);
    std::vector<SpanDay> days;
    for (const StoredRecordingPeriod& p : periods)
        days.push_back({p.recPrdIdx, p.recDate, p.startRecTime});
    const Dimensioning all = dimensionJob(db_.dm(), request(0, 1, {0, 1, 2}));
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const std::optional<HourLoad> alone =
            entryTimeConsistentBusyHour(db_.dm(), entries[i], days);
        ASSERT_EQ(alone.has_value(), all.groups[i].tcbh.has_value());
        if (alone) {
            EXPECT_EQ(alone->start, all.groups[i].tcbh->start);
            EXPECT_EQ(alone->erlangs, all.groups[i].tcbh->erlangs);
        }
    }
}

// The sheets: "Итог" with the counts and the groups short of circuits, then a row per
// group, then the peaks with the days left out marked.
TEST_P(DimensionJobTest, TheWorkbookSheets) {
    // A third day of B alone, from noon: left out.
    const int third = db_.period(job_, dec(3));
    for (int hour = 12; hour < 24; ++hour)
        db_.inc(third, b_, counters(hour, 0, 60, 1));
    // A quarter hour among A's hours on the 1st: that day is left out for A.
    db_.og(db_.dm().catalogue().recordingPeriods(job_)[0].recPrdIdx, a_, counters(23, 30, 15, 1));
    ExportRequest r = request(0, 2, {0, 1, 2});
    r.dimensioning.spare = 0.1;
    const ExportOutcome outcome = exportDimensioning(db_.dm(), r);
    ASSERT_TRUE(outcome.complete()) << outcome.runError.toStdString();
    ASSERT_EQ(outcome.workbook.sheetCount(), 3);
    const Worksheet& overview = outcome.workbook.sheet(1);
    EXPECT_EQ(overview.name(), QStringLiteral("Итог"));
    const auto text = [](const Worksheet& sheet, int row, int column) {
        return sheet.cell(row, column).text;
    };
    EXPECT_TRUE(text(overview, 2, 2)
                    .startsWith(QStringLiteral(
                        "Расчёт числа соединительных линий: задание 7 от 01.12.2026")));
    EXPECT_EQ(text(overview, 3, 2),
              QStringLiteral("Потери при нормальной нагрузке 1 %, при высокой 7 %; запас 10 %; "
                             "наименьший охват суток 90 %; дней в периоде 3, учтено от 0 до 2"));
    const std::vector<std::pair<QString, int>> counts = {{QStringLiteral("перегружена"), 0},
                                                         {QStringLiteral("не хватает"), 0},
                                                         {QStringLiteral("избыток"), 1},
                                                         {QStringLiteral("в норме"), 2},
                                                         {QStringLiteral("нет данных"), 1}};
    EXPECT_EQ(text(overview, 5, 2), QStringLiteral("Оценка"));
    for (std::size_t i = 0; i < counts.size(); ++i) {
        SCOPED_TRACE(counts[i].first.toStdString());
        EXPECT_EQ(text(overview, 6 + static_cast<int>(i), 2), counts[i].first);
        EXPECT_EQ(overview.cell(6 + static_cast<int>(i), 3).number, counts[i].second);
    }
    EXPECT_EQ(text(overview, 12, 2), QStringLiteral("Транкгруппа"));
    EXPECT_EQ(text(overview, 12, 6), QStringLiteral("Не хватает"));
    EXPECT_EQ(overview.lastRow(), 12); // nobody short

    const Worksheet& summary = outcome.workbook.sheet(2);
    EXPECT_EQ(summary.name(), QStringLiteral("Расчёт СЛ"));
    const std::vector<QString> headings = {QStringLiteral("Транкгруппа"),
                                           QStringLiteral("Направление"),
                                           QStringLiteral("Линий"),
                                           QStringLiteral("Линий по"),
                                           QStringLiteral("ЧНН (TCBH)"),
                                           QStringLiteral("Нагрузка в ЧНН, Эрл"),
                                           QStringLiteral("Средний дневной пик (ADPH), Эрл"),
                                           QStringLiteral("Нормальная нагрузка, Эрл"),
                                           QStringLiteral("Высокая нагрузка, Эрл"),
                                           QStringLiteral("Поступающая нормальная, Эрл"),
                                           QStringLiteral("Поступающая высокая, Эрл"),
                                           QStringLiteral("Нужно линий"),
                                           QStringLiteral("Оценка"),
                                           QStringLiteral("Учтено дней"),
                                           QStringLiteral("Потери в ЧНН (CONG/CALLATT)"),
                                           QStringLiteral("На обход (OFFDATG/CALLATT)"),
                                           QStringLiteral("Потери по Эрлангу B"),
                                           QStringLiteral("Замечания")};
    for (std::size_t i = 0; i < headings.size(); ++i)
        EXPECT_EQ(text(summary, 5, 2 + static_cast<int>(i)), headings[i]);
    EXPECT_EQ(text(summary, 6, 2), QStringLiteral("A(OG)"));
    EXPECT_EQ(text(summary, 6, 3), QStringLiteral("Исх."));
    EXPECT_EQ(text(summary, 6, 5), QStringLiteral("AVLB"));
    EXPECT_EQ(summary.cell(6, 8).number, 20); // ADPH of the 2nd alone: 11:00
    EXPECT_EQ(summary.numberFormat(6, 8), QStringLiteral("0.00"));
    EXPECT_EQ(text(summary, 6, 14), QStringLiteral("в норме"));
    EXPECT_EQ(summary.cell(6, 15).number, 1); // days counted
    EXPECT_EQ(summary.cell(6, 16).number, 0.1);
    EXPECT_EQ(summary.numberFormat(6, 16), QStringLiteral("0.00%"));
    EXPECT_EQ(text(summary, 6, 19),
              QStringLiteral("меньше 30 учтённых дней: оценка; есть неучтённые дни"));
    EXPECT_EQ(summary.style(6, 2).fill, noFill);
    EXPECT_EQ(summary.style(8, 2).fill, 0xFFF2AB); // A(INC): 35 configured for 1 E
    EXPECT_EQ(text(summary, 7, 2), QStringLiteral("103(OG)"));
    EXPECT_EQ(summary.cell(7, 4).kind, CellValue::Kind::Empty); // no rows: no trunks
    EXPECT_EQ(text(summary, 7, 14), QStringLiteral("нет данных"));
    EXPECT_EQ(summary.style(7, 2).fill, noFill);
    EXPECT_EQ(text(summary, 8, 3), QStringLiteral("Вх."));
    EXPECT_EQ(text(summary, 8, 5), QStringLiteral("конфиг"));
    EXPECT_EQ(summary.cell(8, 16).kind, CellValue::Kind::Empty); // incoming: no attempts
    EXPECT_EQ(text(summary, 9, 2), QStringLiteral("A(BW)"));
    EXPECT_EQ(text(summary, 9, 3), QStringLiteral("Двунапр."));
    EXPECT_EQ(summary.lastRow(), 9);

    const Worksheet& peaks = outcome.workbook.sheet(3);
    EXPECT_EQ(peaks.name(), QStringLiteral("Пики по дням"));
    EXPECT_EQ(text(peaks, 7, 2), QStringLiteral("A(OG)"));
    EXPECT_EQ(text(peaks, 7, 3), QStringLiteral("не учтён")); // the 1st: another length
    EXPECT_EQ(text(peaks, 7, 4), QStringLiteral("др. период"));
    EXPECT_EQ(peaks.style(7, 3).fill, 0xD9D9D9);
    EXPECT_EQ(peaks.cell(7, 6).number, 20);                   // the 2nd's peak
    EXPECT_EQ(text(peaks, 9, 7), QStringLiteral("не учтён")); // A(INC) on the 3rd, from noon
    EXPECT_EQ(text(peaks, 9, 8), QStringLiteral("50 %"));
    // Laid out as the busy-hour sheets: A4 landscape one page wide, the headings repeated
    // and frozen with the name column.
    for (const auto& [sheet, firstHeadingRow, lastHeadingRow] :
         {std::tuple{&overview, 12, 12}, std::tuple{&summary, 5, 5}, std::tuple{&peaks, 5, 6}}) {
        SCOPED_TRACE(sheet->name().toStdString());
        const PageSetup& page = sheet->pageSetup();
        EXPECT_TRUE(page.landscape);
        EXPECT_EQ(page.paper, PageSetup::Paper::A4);
        EXPECT_TRUE(page.fitToPageWidth);
        EXPECT_EQ(page.repeatedFirstRow, firstHeadingRow);
        EXPECT_EQ(page.repeatedLastRow, lastHeadingRow);
        EXPECT_EQ(page.frozenColumns, 2);
    }
}

// The groups short of circuits lead "Итог": the saturated first, then by what they lack.
TEST(DimensionOverview, ShortGroupsFirstByWhatTheyLack) {
    test::CounterDatabase db;
    const int job = db.job(8, dec(1));
    const int period = db.period(job, dec(1));
    const struct {
        const char* name;
        double occ;
    } groups[] = {{"FITS", 5}, {"SHORT3", 22}, {"FULL", 30}, {"SHORT12", 26}};
    int id = 400;
    for (const auto& g : groups) {
        const int object = db.namedObject(job, id++, false, g.name, 0);
        hourlyDay(db, period, object, false, [&](int hour) { return hour == 10 ? g.occ : 1.0; });
    }
    ExportRequest r;
    r.measIdx = job;
    r.trunkGroups = {0, 1, 2, 3};
    const ExportOutcome outcome = exportDimensioning(db.dm(), r);
    ASSERT_TRUE(outcome.complete());
    const Worksheet& overview = outcome.workbook.sheet(1);
    EXPECT_EQ(overview.cell(6, 3).number, 1); // перегружена
    EXPECT_EQ(overview.cell(7, 3).number, 2); // не хватает
    const std::vector<QString> order = {QStringLiteral("FULL(OG)"), QStringLiteral("SHORT12(OG)"),
                                        QStringLiteral("SHORT3(OG)")};
    for (std::size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ(overview.cell(13 + static_cast<int>(i), 2).text, order[i]);
    EXPECT_EQ(overview.cell(13, 5).text, QStringLiteral("-"));
    EXPECT_EQ(overview.cell(13, 7).text, QStringLiteral("перегружена"));
    EXPECT_TRUE(overview.cell(13, 8).text.startsWith(
        QStringLiteral("поступающую нагрузку нельзя оценить по обслуженной")));
    EXPECT_EQ(overview.cell(14, 5).number, 42); // 26 E carried on 30: about 29.9 E offered
    EXPECT_EQ(overview.cell(14, 6).number, 12);
    EXPECT_EQ(overview.cell(15, 6).number, 3);
    EXPECT_EQ(overview.lastRow(), 15);
}

TEST_P(DimensionJobTest, AReadingErrorStopsTheRun) {
    if (GetParam() == test::TestEngine::Postgres)
        GTEST_SKIP() << "breaks the reads with the file's own library";
    const int incoming = dimensioningEntries(db_.dm(), job_)[2].objIdx;
    db_.inc(db_.dm().catalogue().recordingPeriods(job_)[0].recPrdIdx, incoming,
            counters(13, 30, 60, 500)); // a value the broken reading fails on
    db_.breakIncomingReads();
    const ExportOutcome outcome = exportDimensioning(db_.dm(), request(0, 1, {0, 2}));
    EXPECT_TRUE(outcome.stopped());
    EXPECT_EQ(outcome.runFault, dimensioningRunRoutine);
    EXPECT_THROW(exportDimensioning(db_.dm(), request(1, 0, {0})), EExportRequestError);
}

TEST_P(DimensionJobTest, BadRequestsAreRefused) {
    EXPECT_THROW(dimensionJob(db_.dm(), request(1, 0, {0})), EExportRequestError);
    EXPECT_THROW(dimensionJob(db_.dm(), request(0, 5, {0})), EExportRequestError);
    EXPECT_THROW(dimensionJob(db_.dm(), request(0, 0, {3})), EExportRequestError);
    ExportRequest badGrade = request(0, 0, {0});
    badGrade.dimensioning.gosHigh = 1;
    EXPECT_THROW(dimensionJob(db_.dm(), badGrade), EExportRequestError);
    ExportRequest badSpare = request(0, 0, {0});
    badSpare.dimensioning.spare = -0.1;
    EXPECT_THROW(dimensionJob(db_.dm(), badSpare), EExportRequestError);
    for (const double coverage : {0.0, 1.5, double(NAN)}) {
        ExportRequest badCoverage = request(0, 0, {0});
        badCoverage.dimensioning.minCoverage = coverage;
        EXPECT_THROW(dimensionJob(db_.dm(), badCoverage), EExportRequestError);
    }
    // A job without recording periods.
    const int empty = db_.job(8, dec(3));
    db_.namedObject(empty, 201, false, "B", 1);
    ExportRequest none = request(0, 0, {0});
    none.measIdx = empty;
    EXPECT_THROW(dimensionJob(db_.dm(), none), EExportRequestError);
    ExportRequest highBelowNormal = request(0, 0, {0});
    highBelowNormal.dimensioning.gosHigh = 0.005;
    EXPECT_THROW(dimensionJob(db_.dm(), highBelowNormal), EExportRequestError);
    EXPECT_THROW(dimensionJob(db_.dm(), request(0, 0, {})), EExportRequestError);
    // A bothway group is assessed when both its directions are chosen.
    EXPECT_TRUE(dimensionJob(db_.dm(), request(0, 0, {0})).bothway.empty());
    EXPECT_EQ(dimensionJob(db_.dm(), request(0, 0, {0, 2})).bothway.size(), 1u);
}

TRAXEL_ON_BOTH_ENGINES(DimensionJobTest);

} // namespace
} // namespace traxel
