#include "statistics/Dimensioning.h"

#include "CounterDatabase.h"
#include "statistics/DimensioningExport.h"
#include "statistics/ErlangB.h"
#include "statistics/StatisticsLists.h"

#include <cmath>
#include <gtest/gtest.h>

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

// Samples of one day from "HH:MM" starts of `minutes` each.
std::vector<LoadSample> day(int minutes, std::initializer_list<std::pair<int, double>> starts,
                            std::int32_t avlb = 30) {
    std::vector<LoadSample> samples;
    for (const auto& [start, erlangs] : starts)
        samples.push_back({start, start + minutes, erlangs, avlb});
    return samples;
}

constexpr int h(int hour, int minute = 0) {
    return hour * 60 + minute;
}

TEST(HourlyLoad, MovingHourOverQuarterHours) {
    HourlyLoad load;
    // 9:00 to 10:45 every quarter: windows start at 9:00, 9:15, 9:30, 9:45.
    const auto samples = day(15, {{h(9), 1},
                                  {h(9, 15), 2},
                                  {h(9, 30), 3},
                                  {h(9, 45), 4},
                                  {h(10), 5},
                                  {h(10, 15), 6},
                                  {h(10, 30), 1},
                                  {h(10, 45), 1}});
    load.addDay(dec(1), samples);
    ASSERT_EQ(load.dailyPeaks().size(), 1u);
    EXPECT_EQ(load.dailyPeaks()[0].hour.start, h(9, 30)); // (3+4+5+6)/4
    EXPECT_DOUBLE_EQ(load.dailyPeaks()[0].hour.erlangs, 4.5);
    EXPECT_EQ(load.periodMinutes(), 15);
    EXPECT_EQ(load.trunks(), 30);
}

TEST(HourlyLoad, AGapLeavesOutTheWindowsThatCrossIt) {
    HourlyLoad load;
    // 9:30 is missing: only the windows from 9:45 on are whole (9:45, 10:00).
    load.addDay(dec(1), day(15, {{h(9), 9},
                                 {h(9, 15), 9},
                                 {h(9, 45), 2},
                                 {h(10), 2},
                                 {h(10, 15), 2},
                                 {h(10, 30), 2},
                                 {h(10, 45), 4}}));
    ASSERT_EQ(load.dailyPeaks().size(), 1u);
    EXPECT_EQ(load.dailyPeaks()[0].hour.start, h(10));
    EXPECT_DOUBLE_EQ(load.dailyPeaks()[0].hour.erlangs, 2.5);
    // A day whose samples never make a whole hour has no peak.
    load.addDay(dec(2), day(15, {{h(9), 9}, {h(9, 30), 9}, {h(10), 9}}));
    EXPECT_EQ(load.dailyPeaks().size(), 1u);
    // Nor does one whose values cannot be traffic.
    load.addDay(dec(3), day(30, {{h(9), -1}, {h(9, 30), 9}, {h(10), NAN}, {h(10, 30), 1}}));
    EXPECT_EQ(load.dailyPeaks().size(), 1u);
}

TEST(HourlyLoad, TiesKeepTheEarliest) {
    HourlyLoad load;
    load.addDay(dec(1), day(30, {{h(8), 2}, {h(8, 30), 2}, {h(9), 2}, {h(9, 30), 2}}));
    EXPECT_EQ(load.dailyPeaks()[0].hour.start, h(8));
    EXPECT_EQ(load.timeConsistentBusyHour()->start, h(8));
}

// The busy hour of every day can differ from the hour that is busiest on average.
TEST(HourlyLoad, TimeConsistentBusyHourDiffersFromTheDailyPeaks) {
    HourlyLoad load;
    load.addDay(dec(1), day(60, {{h(10), 10}, {h(14), 2}}));
    load.addDay(dec(2), day(60, {{h(10), 6}, {h(14), 10}}));
    load.addDay(dec(3), day(60, {{h(10), 8}, {h(14), 3}}));
    // Daily peaks 10, 10, 8; the hour 10:00 averages 8, the hour 14:00 5.
    const std::optional<HourLoad> tcbh = load.timeConsistentBusyHour();
    ASSERT_TRUE(tcbh);
    EXPECT_EQ(tcbh->start, h(10));
    EXPECT_DOUBLE_EQ(tcbh->erlangs, 8);
    DimensionedGroup group;
    assessLoad(load, {}, group);
    EXPECT_DOUBLE_EQ(*group.adph, 28.0 / 3);
    EXPECT_EQ(group.dailyPeaks[1].hour.start, h(14));
}

// A window that exists on some days only is averaged over those days.
TEST(HourlyLoad, TimeConsistentBusyHourAveragesTheDaysItExists) {
    HourlyLoad load;
    load.addDay(dec(1), day(60, {{h(10), 4}, {h(11), 6}}));
    load.addDay(dec(2), day(60, {{h(10), 4}}));
    EXPECT_EQ(load.timeConsistentBusyHour()->start, h(11));
    EXPECT_DOUBLE_EQ(load.timeConsistentBusyHour()->erlangs, 6);
}

TEST(HourlyLoad, PeriodsThatDoNotDivideTheHourGiveNoHourlyValues) {
    HourlyLoad load;
    load.addDay(dec(1), day(25, {{h(9), 1}, {h(9, 25), 2}, {h(9, 50), 3}}));
    EXPECT_EQ(load.periodMinutes(), 25);
    EXPECT_TRUE(load.dailyPeaks().empty());
    DimensionedGroup group;
    assessLoad(load, {}, group);
    EXPECT_EQ(group.verdict, Verdict::NoData);
    EXPECT_EQ(group.periodMinutes, 25);
    EXPECT_EQ(group.trunks, 30);
    EXPECT_FALSE(group.adph);
    EXPECT_FALSE(group.trunksNeeded);
}

TEST(Dimensioning, NormalAndHighLoadsTakeTheHighestDays) {
    HourlyLoad load;
    for (int d = 1; d <= 35; ++d)
        load.addDay(dec(1) + d, day(60, {{h(10), static_cast<double>(d)}}, 100));
    DimensionedGroup group;
    assessLoad(load, {}, group);
    EXPECT_DOUBLE_EQ(*group.adph, 18);
    EXPECT_DOUBLE_EQ(*group.normal, 20.5); // days 6 to 35
    EXPECT_DOUBLE_EQ(*group.high, 33);     // days 31 to 35
    // Fewer days than 30 or 5: all of them.
    HourlyLoad few;
    few.addDay(dec(1), day(60, {{h(10), 2}}));
    few.addDay(dec(2), day(60, {{h(10), 4}}));
    assessLoad(few, {}, group);
    EXPECT_DOUBLE_EQ(*group.normal, 3);
    EXPECT_DOUBLE_EQ(*group.high, 3);
}

TEST(Dimensioning, EachVerdict) {
    struct Case {
        const char* name;
        std::int32_t trunks;
        double carried;
        Verdict verdict;
        std::optional<int> needed;
    };
    const std::vector<Case> cases = {
        // 8 E offered to 15 circuits needs 15 at 1 %: in the norm.
        {"fits", 15, carriedTraffic(8.0, 15), Verdict::Fits, 15},
        // 8 E carried by 10 circuits are far more offered: too few.
        {"under", 10, 8.0, Verdict::Under, std::nullopt},
        // 10 E on 100 circuits: needed 18, under 80 % of the trunks.
        {"over", 100, carriedTraffic(10.0, 100), Verdict::Over, 18},
        {"saturated", 10, 10.0, Verdict::Saturated, std::nullopt},
        {"traffic on no trunks", 0, 1.0, Verdict::Saturated, std::nullopt},
        {"no traffic on no trunks", 0, 0.0, Verdict::Fits, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HourlyLoad load;
        load.addDay(dec(1), day(60, {{h(10), c.carried}}, c.trunks));
        DimensionedGroup group;
        assessLoad(load, {}, group);
        EXPECT_EQ(group.verdict, c.verdict);
        if (c.needed) {
            EXPECT_EQ(group.trunksNeeded, c.needed);
        }
        if (c.verdict == Verdict::Saturated) {
            EXPECT_FALSE(group.trunksNeeded);
            EXPECT_TRUE(group.loads());
        }
        if (c.verdict == Verdict::Under) {
            EXPECT_GT(*group.trunksNeeded, c.trunks);
        }
    }
    DimensionedGroup empty;
    assessLoad(HourlyLoad(), {}, empty);
    EXPECT_EQ(empty.verdict, Verdict::NoData);
    EXPECT_FALSE(empty.trunks);
    EXPECT_FALSE(empty.periodMinutes);
}

// The options move the verdict: a smaller spare keeps "over" from a group in the norm.
TEST(Dimensioning, OptionsAreTheTargets) {
    HourlyLoad load;
    load.addDay(dec(1), day(60, {{h(10), carriedTraffic(8.0, 17)}}, 17));
    DimensionedGroup group;
    assessLoad(load, {}, group);
    EXPECT_EQ(group.trunksNeeded, 15);
    EXPECT_EQ(group.verdict, Verdict::Fits); // 15 >= 0.8 * 17
    assessLoad(load, {0.01, 0.07, 0.05}, group);
    EXPECT_EQ(group.verdict, Verdict::Over); // 15 < 0.95 * 17
    assessLoad(load, {0.001, 0.07, 0.2}, group);
    EXPECT_EQ(group.verdict, Verdict::Under); // 0.1 % needs more than 17
}

TEST(Dimensioning, BothwaySamplesAddTheStartsStoredInBoth) {
    const auto og = day(15, {{h(9), 1}, {h(9, 15), 2}, {h(9, 45), 4}}, 10);
    const auto inc = day(15, {{h(9), 0.5}, {h(9, 30), 3}, {h(9, 45), 1}}, 12);
    const std::vector<LoadSample> sums = bothwaySamples(og, inc);
    ASSERT_EQ(sums.size(), 2u);
    EXPECT_EQ(sums[0].start, h(9));
    EXPECT_DOUBLE_EQ(sums[0].erlangs, 1.5);
    EXPECT_EQ(sums[0].AVLB, 12);
    EXPECT_EQ(sums[1].start, h(9, 45));
    EXPECT_DOUBLE_EQ(sums[1].erlangs, 5);
}

// A small stored job: an outgoing and an incoming object of one name (a bothway group),
// and an outgoing one without rows.
class DimensionJobTest : public ::testing::Test {
protected:
    void SetUp() override {
        job_ = db_.job(7, dec(1));
        const int a = db_.namedObject(job_, 101, false, "A", 30);
        const int b = db_.namedObject(job_, 102, true, "A", 30);
        db_.namedObject(job_, 103, false, nullptr, 0);
        for (int d = 1; d <= 2; ++d) {
            const int period = db_.period(job_, dec(d));
            for (int hour = 8; hour < 12; ++hour) {
                db_.og(period, a, counters(hour, 0, 60, hour == 9 + d ? 20 : 5));
                db_.inc(period, b, counters(hour, 0, 60, 1));
            }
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
    test::CounterDatabase db_;
    int job_ = 0;
};

TEST_F(DimensionJobTest, EntriesInChartOrderAndTheBothwayGroup) {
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
    ASSERT_EQ(a.dailyPeaks.size(), 2u);
    EXPECT_EQ(a.dailyPeaks[0].hour.start, h(10));
    EXPECT_EQ(a.dailyPeaks[1].hour.start, h(11));
    EXPECT_EQ(a.tcbh->start, h(10)); // 12.5 E on average, as 11:00
    EXPECT_DOUBLE_EQ(a.tcbh->erlangs, 12.5);
    EXPECT_DOUBLE_EQ(*a.adph, 20);
    EXPECT_EQ(result.groups[1].verdict, Verdict::NoData);
    EXPECT_FALSE(result.groups[1].trunks);
    ASSERT_EQ(result.bothway.size(), 1u);
    EXPECT_EQ(result.bothway[0].name, QStringLiteral("A(BW)"));
    EXPECT_EQ(result.bothway[0].position, 0);
    EXPECT_DOUBLE_EQ(*result.bothway[0].adph, 21);
}

// Two bothway groups whose objects interleave in key order: a day without one direction's
// rows gives that group no peak, never the other day's or the other group's samples.
TEST(DimensionBothway, ADayWithoutOneDirectionGivesNoPeak) {
    test::CounterDatabase db;
    const int job = db.job(8, dec(1));
    const int aOut = db.namedObject(job, 201, false, "A", 30);
    const int bOut = db.namedObject(job, 202, false, "B", 30);
    const int aIn = db.namedObject(job, 203, true, "A", 30);
    const int bIn = db.namedObject(job, 204, true, "B", 30);
    for (int d = 1; d <= 3; ++d) {
        const int period = db.period(job, dec(d));
        for (int hour = 8; hour < 12; ++hour) {
            if (d != 2) // A has no outgoing rows on the second day
                db.og(period, aOut, counters(hour, 0, 60, hour == 9 ? 10 : 2));
            db.og(period, bOut, counters(hour, 0, 60, hour == 10 ? 4 : 1));
            db.inc(period, aIn, counters(hour, 0, 60, 1));
            if (d != 3) // B has no incoming rows on the third day
                db.inc(period, bIn, counters(hour, 0, 60, hour == 11 ? 3 : 1));
        }
    }
    ExportRequest request;
    request.measIdx = job;
    request.fromPeriod = 0;
    request.toPeriod = 2;
    const Dimensioning result = dimensionJob(db.dm(), request);
    ASSERT_EQ(result.bothway.size(), 2u);
    const DimensionedGroup& a = result.bothway[0];
    const DimensionedGroup& b = result.bothway[1];
    EXPECT_EQ(a.name, QStringLiteral("A(BW)"));
    ASSERT_EQ(a.dailyPeaks.size(), 2u);
    EXPECT_EQ(a.dailyPeaks[0].date, dec(1));
    EXPECT_EQ(a.dailyPeaks[1].date, dec(3));
    EXPECT_EQ(a.dailyPeaks[1].hour.start, h(9));
    EXPECT_DOUBLE_EQ(a.dailyPeaks[1].hour.erlangs, 11);
    ASSERT_EQ(b.dailyPeaks.size(), 2u);
    EXPECT_EQ(b.dailyPeaks[1].date, dec(2));
    EXPECT_EQ(b.dailyPeaks[1].hour.start, h(10)); // 4 + 1 against 1 + 3
    EXPECT_DOUBLE_EQ(b.dailyPeaks[1].hour.erlangs, 5);
}

// The graph window's reading of one entry finds what the whole job's finds.
TEST_F(DimensionJobTest, OneEntryAloneGivesTheSameBusyHour) {
    const std::vector<TrunkGroupEntry> entries = dimensioningEntries(db_.dm(), job_);
    const std::vector<StoredRecordingPeriod> periods = db_.dm().catalogue().recordingPeriods(job_);
    std::vector<SpanDay> days;
    for (const StoredRecordingPeriod& p : periods)
        days.push_back({p.recPrdIdx, p.recDate});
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

// The sheet's rows: entries, then bothway groups; what an entry lacks left empty.
TEST_F(DimensionJobTest, TheWorkbookHoldsARowPerGroup) {
    const ExportOutcome outcome = exportDimensioning(db_.dm(), request(0, 1, {0, 1, 2}));
    ASSERT_TRUE(outcome.complete()) << outcome.runError.toStdString();
    ASSERT_EQ(outcome.workbook.sheetCount(), 2);
    const Worksheet& summary = outcome.workbook.sheet(1);
    EXPECT_EQ(summary.name(), QStringLiteral("Расчёт СЛ"));
    EXPECT_TRUE(summary.cell(2, 2).text.contains(QStringLiteral("задание 7")));
    const auto text = [&](int row, int column) { return summary.cell(row, column).text; };
    EXPECT_EQ(text(5, 2), QStringLiteral("A(OG)"));
    EXPECT_EQ(text(5, 3), QStringLiteral("Исх."));
    EXPECT_EQ(summary.cell(5, 7).number, 20); // ADPH
    EXPECT_EQ(summary.numberFormat(5, 7), QStringLiteral("0.00"));
    EXPECT_EQ(text(6, 2), QStringLiteral("103(OG)"));
    EXPECT_EQ(summary.cell(6, 4).kind, CellValue::Kind::Empty); // no rows: no trunks
    EXPECT_EQ(text(6, 13), QStringLiteral("нет данных"));
    EXPECT_EQ(text(7, 3), QStringLiteral("Вх."));
    EXPECT_EQ(text(8, 2), QStringLiteral("A(BW)"));
    EXPECT_EQ(text(8, 3), QStringLiteral("BW"));
    EXPECT_EQ(summary.lastRow(), 8);
    // A group in the norm and one without data are not filled.
    EXPECT_EQ(text(5, 13), QStringLiteral("в норме"));
    EXPECT_EQ(summary.style(5, 2).fill, noFill);
    EXPECT_EQ(summary.style(6, 2).fill, noFill);
    const Worksheet& peaks = outcome.workbook.sheet(2);
    EXPECT_EQ(peaks.name(), QStringLiteral("Пики по дням"));
    EXPECT_EQ(peaks.cell(6, 2).text, QStringLiteral("A(OG)"));
    EXPECT_EQ(peaks.cell(6, 6).number, 20);                   // day 2's peak
    EXPECT_EQ(peaks.cell(7, 3).kind, CellValue::Kind::Empty); // 103(OG): none
    // Laid out as the busy-hour sheets: A4 landscape one page wide, the headings repeated
    // and frozen with the name column, the wrapped headings as high as their lines.
    for (const auto& [sheet, lastHeadingRow] : {std::pair{&summary, 4}, std::pair{&peaks, 5}}) {
        SCOPED_TRACE(sheet->name().toStdString());
        const PageSetup& page = sheet->pageSetup();
        EXPECT_TRUE(page.landscape);
        EXPECT_EQ(page.paper, PageSetup::Paper::A4);
        EXPECT_TRUE(page.fitToPageWidth);
        EXPECT_EQ(page.repeatedFirstRow, 4);
        EXPECT_EQ(page.repeatedLastRow, lastHeadingRow);
        EXPECT_EQ(page.frozenRows, lastHeadingRow);
        EXPECT_EQ(page.frozenColumns, 2);
    }
    EXPECT_GE(summary.rowHeight(4), 30); // "Средний дневной пик (ADPH), Эрл" wraps
}

TEST_F(DimensionJobTest, AReadingErrorStopsTheRun) {
    const int incoming = dimensioningEntries(db_.dm(), job_)[2].objIdx;
    db_.inc(db_.dm().catalogue().recordingPeriods(job_)[0].recPrdIdx, incoming,
            counters(13, 0, 60, 500)); // a value the broken reading fails on
    db_.breakIncomingReads();
    const ExportOutcome outcome = exportDimensioning(db_.dm(), request(0, 1, {0}));
    EXPECT_TRUE(outcome.stopped());
    EXPECT_EQ(outcome.runFault, dimensioningRunRoutine);
    EXPECT_THROW(exportDimensioning(db_.dm(), request(1, 0, {0})), EExportRequestError);
}

TEST_F(DimensionJobTest, BadRequestsAreRefused) {
    EXPECT_THROW(dimensionJob(db_.dm(), request(1, 0, {0})), EExportRequestError);
    EXPECT_THROW(dimensionJob(db_.dm(), request(0, 5, {0})), EExportRequestError);
    EXPECT_THROW(dimensionJob(db_.dm(), request(0, 0, {3})), EExportRequestError);
    ExportRequest badGrade = request(0, 0, {0});
    badGrade.dimensioning.gosHigh = 1;
    EXPECT_THROW(dimensionJob(db_.dm(), badGrade), EExportRequestError);
    ExportRequest badSpare = request(0, 0, {0});
    badSpare.dimensioning.spare = -0.1;
    EXPECT_THROW(dimensionJob(db_.dm(), badSpare), EExportRequestError);
    // A job without recording periods.
    const int empty = db_.job(8, dec(3));
    db_.namedObject(empty, 201, false, "B", 1);
    ExportRequest none = request(0, 0, {0});
    none.measIdx = empty;
    EXPECT_THROW(dimensionJob(db_.dm(), none), EExportRequestError);
    // No entry chosen: the bothway groups are still assessed.
    EXPECT_EQ(dimensionJob(db_.dm(), request(0, 0, {})).bothway.size(), 1u);
}

} // namespace
} // namespace traxel
