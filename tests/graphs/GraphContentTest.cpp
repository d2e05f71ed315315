#include "GraphFixture.h"
#include "common/Errors.h"
#include "graphs/GraphLoad.h"
#include "graphs/GraphSelection.h"
#include "store/DataModule.h"
#include "store/Database.h"
#include "store/Filter.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace traxel::test {
namespace {

QStringList texts(const GraphContent& c) {
    QStringList result;
    for (const GraphEntry& e : c.entries)
        result << e.text;
    return result;
}

std::vector<GraphPoint> pts(const GraphContent& c, int i, int p) {
    return c.points(c.seriesIndex(i, p));
}

TEST(GraphContentTest, TwoJobsGiveSeventyFourSeriesInTheLayout) {
    const M_ORJ_List model = twoJobs();
    M_My_Palette palette;
    const GraphContent c = loadGraphContent(model, {}, palette);
    EXPECT_EQ(texts(c), (QStringList{QStringLiteral("100 (OG)"), QStringLiteral("101 (OG)"),
                                     QStringLiteral("102 (OG)"), QStringLiteral("200 (OG)"),
                                     QStringLiteral("201 (OG)"), QStringLiteral("202 (OG)"),
                                     QStringLiteral("150 (INC)"), QStringLiteral("151 (INC)"),
                                     QStringLiteral("250 (INC)"), QStringLiteral("251 (INC)")}));
    EXPECT_EQ(c.OgTkgCount, 6);
    EXPECT_EQ(c.seriesCount(), 74);
    EXPECT_EQ(c.seriesIndex(6, 0), 54);
    EXPECT_EQ(c.seriesIndex(6, 4), 58);
    EXPECT_EQ(c.seriesIndex(5, 8), 53);
    EXPECT_EQ(c.seriesIndex(9, 4), 73);
    for (int s = 0; s < c.seriesCount(); ++s)
        EXPECT_EQ(c.seriesIndex(c.seriesEntry(s), c.seriesParam(s)), s);
    // Job 2's first outgoing trunk group carries job 2's counters.
    EXPECT_EQ(pts(c, 3, 3), (std::vector<GraphPoint>{{at(2, 8, 0), 11}, {at(2, 8, 15), 11}}));
    EXPECT_EQ(pts(c, 8, 4), (std::vector<GraphPoint>{{at(2, 8, 0), 11}, {at(2, 8, 15), 11}}));
    EXPECT_FALSE(c.hasSeries(6, 5));
}

TEST(GraphContentTest, EntryTextsFollowTheNames) {
    ModelBuilder b;
    M_Record_Period& period = b.period(b.job(1), 1);
    b.og(period, 17, 8, 0, 8, 15, 1);
    b.og(period, 18, 8, 0, 8, 15, 1);
    b.inc(period, 17, 8, 0, 8, 15, 1);
    struct Case {
        M_Tkg_Mnem_List names;
        QStringList texts;
    } const cases[] = {
        {{}, {QStringLiteral("17 (OG)"), QStringLiteral("18 (OG)"), QStringLiteral("17 (INC)")}},
        {{{17, QStringLiteral("МСК-01")}},
         {QStringLiteral("МСК-01(OG)"), QStringLiteral("18(OG)"), QStringLiteral("МСК-01(INC)")}},
    };
    for (const Case& test : cases) {
        M_My_Palette palette;
        EXPECT_EQ(texts(loadGraphContent(b.model, test.names, palette)), test.texts);
    }
}

// Seven colours a colour-blind reader tells apart, none of them pale on the light grey.
TEST(GraphContentTest, ColoursCycleOverSevenDistinguishableColoursAcrossLoads) {
    M_My_Palette palette;
    GraphContent c;
    c.addEntry(QStringLiteral("a"), false, palette); // 9 series
    const WindowsColour expected[] = {0xB27200, 0x005ED5, 0x739E00, 0xA779CC,
                                      0x009FE6, 0xE9B456, 0x000000, 0xB27200};
    for (std::size_t s = 0; s < std::size(expected); ++s) {
        EXPECT_EQ(c.colours[s], expected[s]) << s;
        const unsigned r = expected[s] & 0xFF, g = (expected[s] >> 8) & 0xFF, b = expected[s] >> 16;
        const unsigned lightness = (std::max({r, g, b}) + std::min({r, g, b})) / 2;
        EXPECT_LT(lightness, 190u) << s; // shows on the window's grey
    }
    EXPECT_EQ(palette.ColourIndex, 1);
    // A reload continues where the last one stopped.
    M_My_Palette fresh;
    const M_ORJ_List model = twoJobs();
    const GraphContent first = loadGraphContent(model, {}, fresh);
    const GraphContent second = loadGraphContent(model, {}, fresh);
    EXPECT_EQ(second.colours[0], first.colours[74 % 7]);
}

TEST(GraphContentTest, PointsOfOutputPeriods) {
    ModelBuilder b;
    M_ORJ& job = b.job(1);
    M_Record_Period& day1 = b.period(job, 1);
    b.og(day1, 5, 10, 0, 11, 0, 3, 30);
    b.og(day1, 5, 11, 0, 23, 59, 4, 30); // ends at midnight
    b.og(day1, 5, 0, 0, 1, 0, 5, 30);    // after midnight, same recording period
    M_Record_Period& day2 = b.period(job, 2);
    b.og(day2, 5, 10, 0, 11, 0, 6, 0); // no trunks available
    M_My_Palette palette;
    const GraphContent c = loadGraphContent(b.model, {}, palette);
    // Only the first output period of the day gives its start as well.
    EXPECT_EQ(pts(c, 0, 0), (std::vector<GraphPoint>{{at(1, 1, 0), 30},
                                                     {at(1, 10, 0), 30},
                                                     {at(1, 11, 0), 30},
                                                     {at(1, 23, 59), 30},
                                                     {at(2, 10, 0), 0},
                                                     {at(2, 11, 0), 0}}));
    const std::vector<GraphPoint> occupancy = pts(c, 0, 1);
    EXPECT_DOUBLE_EQ(occupancy[1].y, 3);
    EXPECT_EQ(occupancy[4].y, 0); // AVLB 0 gives 0
    EXPECT_NEAR(c.timeStep, encodeTime(1, 0), 1e-9);
    GraphCounters half;
    half.AVLB = 25;
    half.OCC = 12.5;
    EXPECT_DOUBLE_EQ(paramValue(half, 1), 0.5);
}

// A period that lists its objects in another order (an output period missing early in the
// day) still charts every trunk group under its own name.
TEST(GraphContentTest, ObjectsGoToTheEntryOfTheirTrunkGroup) {
    ModelBuilder b;
    M_ORJ& job = b.job(1);
    M_Record_Period& day1 = b.period(job, 1);
    b.og(day1, 20, 8, 0, 8, 15, 2); // 10 is missing in the first output period
    b.og(day1, 10, 8, 15, 8, 30, 1);
    b.og(day1, 20, 8, 15, 8, 30, 2);
    M_Record_Period& day2 = b.period(job, 2);
    b.og(day2, 10, 8, 0, 8, 15, 1);
    b.og(day2, 20, 8, 0, 8, 15, 2);
    b.og(day2, 30, 8, 0, 8, 15, 3); // the widest period: its order gives the entries
    M_Record_Period& day3 = b.period(job, 3);
    b.og(day3, 40, 8, 0, 8, 15, 4); // no entry: not drawn
    M_My_Palette palette;
    const GraphContent c = loadGraphContent(b.model, {}, palette);
    EXPECT_EQ(texts(c), (QStringList{QStringLiteral("10 (OG)"), QStringLiteral("20 (OG)"),
                                     QStringLiteral("30 (OG)")}));
    for (int i = 0; i < 3; ++i)
        for (const GraphPoint& p : pts(c, i, 3))
            EXPECT_EQ(p.y, i + 1) << i;
    EXPECT_EQ(pts(c, 0, 3).size(), 4u);
    EXPECT_EQ(pts(c, 1, 3).size(), 5u);
}

TEST(GraphContentTest, NoTrunkGroupGivesAnEmptyContent) {
    ModelBuilder b;
    b.period(b.job(1), 1);
    M_My_Palette palette;
    const GraphContent c = loadGraphContent(b.model, {}, palette);
    EXPECT_EQ(c.entryCount(), 0);
    EXPECT_EQ(c.seriesCount(), 0);
    GraphSelection selection(c);
    EXPECT_TRUE(selection.activeSeries().empty());
    EXPECT_EQ(RescaleValueAxis(c, selection.activeSeries()), (AxisRange{0, 1}));
    selection.tickParameter(3, true);
    selection.tickParameter(1, false);
    EXPECT_TRUE(selection.activeSeries().empty());
}

// Value labels: a double click switches one ticked series; a hidden series follows the
// tick box again.
TEST(GraphSelectionTest, ValueLabelsOfSingleSeries) {
    const M_ORJ_List model = twoJobs();
    M_My_Palette palette;
    const GraphContent c = loadGraphContent(model, {}, palette);
    bool box = false; // "Показывать значения"
    GraphSelection s(c, [&box] { return box; });
    EXPECT_FALSE(s.switchParameterMarks(3)); // not ticked
    EXPECT_TRUE(s.switchParameterMarks(1));
    EXPECT_TRUE(s.marks[1]);
    s.tickTrunkGroup(6, true); // mode C with an incoming entry
    s.chooseParameter(7);      // which has no such parameter
    EXPECT_FALSE(s.switchTrunkGroupMarks(6));
    EXPECT_FALSE(s.marks[1]); // hidden: back to the unticked box
    box = true;
    s.followShowMarks();
    s.chooseParameter(1);
    EXPECT_TRUE(s.marks[c.seriesIndex(6, 1)]);
    EXPECT_TRUE(s.switchTrunkGroupMarks(6));
    EXPECT_FALSE(s.marks[c.seriesIndex(6, 1)]);
    EXPECT_EQ(s.activeSeries(), (std::vector<int>{1, c.seriesIndex(6, 1)}));
    // A selection made while the box is ticked (a reload) labels every series it shows,
    // also those ticked later.
    GraphSelection reloaded(c, [&box] { return box; });
    reloaded.tickTrunkGroup(1, true);
    reloaded.tickTrunkGroup(2, true);
    for (int s1 : reloaded.activeSeries())
        EXPECT_TRUE(reloaded.marks[static_cast<std::size_t>(s1)]) << s1;
    EXPECT_EQ(reloaded.activeSeries().size(), 3u);
}

// --- database ---------------------------------------------------------------------------

TEST(GraphDatabaseTest, AStoredReportChartsAsInMemory) {
    const M_ORJ_List model = twoJobs();
    GraphDatabase db(model);
    M_My_Palette palette;
    const int measIdx = db.measIdx(1);
    const std::vector<GraphPeriod> periods = db.dm().catalogue().recordingPeriods(measIdx);
    ASSERT_EQ(periods.size(), 1u);
    const GraphContent c = loadGraphContent(db.dm(), measIdx, periods, periods[0].recDate,
                                            periods[0].recDate, palette);
    EXPECT_EQ(texts(c), (QStringList{QStringLiteral("200(OG)"), QStringLiteral("201(OG)"),
                                     QStringLiteral("202(OG)"), QStringLiteral("250(INC)"),
                                     QStringLiteral("251(INC)")}));
    EXPECT_EQ(c.OgTkgCount, 3);
    EXPECT_EQ(pts(c, 1, 8), (std::vector<GraphPoint>{{at(2, 8, 0), 12}, {at(2, 8, 15), 12}}));
    EXPECT_EQ(pts(c, 4, 1), (std::vector<GraphPoint>{{at(2, 8, 0), 12}, {at(2, 8, 15), 12}}));
    EXPECT_NEAR(c.timeStep, encodeTime(0, 15), 1e-9);
    // A From date after the To date: the entries and their series, no points.
    const GraphContent none = loadGraphContent(db.dm(), measIdx, periods, periods[0].recDate,
                                               periods[0].recDate - 1, palette);
    EXPECT_EQ(none.entryCount(), 5);
    EXPECT_EQ(none.pointCount(1), 0u);
    EXPECT_EQ(none.timeStep, 0);
}

TEST(GraphDatabaseTest, BothDirectionsUnderOneIdAndAlternatingIds) {
    ModelBuilder b;
    M_ORJ& job = b.job(1);
    M_Record_Period& day1 = b.period(job, 1);
    M_Record_Period& day2 = b.period(job, 2);
    // Ids alternate between the directions; 30 has both.
    b.inc(day1, 10, 8, 0, 8, 15, 1);
    b.og(day1, 20, 8, 0, 8, 15, 2);
    b.og(day1, 30, 8, 0, 8, 15, 3);
    b.inc(day1, 30, 8, 0, 8, 15, 4);
    b.inc(day1, 40, 8, 0, 8, 15, 5);
    b.inc(day2, 30, 9, 0, 9, 15, 6);
    GraphDatabase db(b.model, {{30, QStringLiteral("BW")}});
    M_My_Palette palette;
    const int measIdx = db.measIdx();
    const std::vector<GraphPeriod> periods = db.dm().catalogue().recordingPeriods(measIdx);
    const GraphContent c = loadGraphContent(db.dm(), measIdx, periods, periods.front().recDate,
                                            periods.back().recDate, palette);
    EXPECT_EQ(texts(c), (QStringList{QStringLiteral("20(OG)"), QStringLiteral("BW(OG)"),
                                     QStringLiteral("10(INC)"), QStringLiteral("BW(INC)"),
                                     QStringLiteral("40(INC)")}));
    EXPECT_EQ(pts(c, 3, 3),
              (std::vector<GraphPoint>{
                  {at(1, 8, 0), 4}, {at(1, 8, 15), 4}, {at(2, 9, 0), 6}, {at(2, 9, 15), 6}}));
    EXPECT_EQ(pts(c, 1, 3).size(), 2u);
}

// A job with incoming trunk groups only still has a time step: the first output period
// loaded, of either direction.
TEST(GraphDatabaseTest, TheTimeStepComesFromTheFirstOutputPeriodLoaded) {
    ModelBuilder b;
    b.inc(b.period(b.job(1), 1), 10, 8, 0, 9, 0, 1);
    GraphDatabase db(b.model);
    M_My_Palette palette;
    const std::vector<GraphPeriod> periods = db.dm().catalogue().recordingPeriods(db.measIdx());
    const GraphContent c = loadGraphContent(db.dm(), db.measIdx(), periods, periods[0].recDate,
                                            periods[0].recDate, palette);
    EXPECT_EQ(c.OgTkgCount, 0);
    EXPECT_NEAR(c.timeStep, encodeTime(1, 0), 1e-9);
}

// The step is the first output period's length: the span's first recording period that has
// rows of the entries, outgoing before incoming within it.
TEST(GraphDatabaseTest, TheTimeStepIsOfTheFirstPeriodWithRowsOutgoingFirst) {
    ModelBuilder b;
    M_ORJ& job = b.job(1);
    M_Record_Period& day1 = b.period(job, 1);
    M_Record_Period& day2 = b.period(job, 2);
    M_Record_Period& day3 = b.period(job, 3);
    b.inc(day1, 10, 8, 0, 9, 0, 1);
    b.inc(day2, 10, 8, 0, 8, 30, 1);
    b.og(day2, 20, 8, 0, 8, 15, 2);
    b.og(day3, 30, 8, 0, 8, 5, 3);
    GraphDatabase db(b.model);
    M_My_Palette palette;
    const std::vector<GraphPeriod> periods = db.dm().catalogue().recordingPeriods(db.measIdx());
    ASSERT_EQ(periods.size(), 3u);
    const struct {
        std::size_t from;
        std::size_t to;
        TDateTime step;
    } cases[] = {{0, 2, encodeTime(1, 0)}, {1, 2, encodeTime(0, 15)}, {2, 2, encodeTime(0, 5)}};
    for (const auto& c : cases) {
        const GraphContent layout =
            loadGraphLayout(db.dm(), db.measIdx(), periods, periods[c.from].recDate,
                            periods[c.to].recDate, palette);
        EXPECT_NEAR(layout.timeStep, c.step, 1e-9) << c.from;
    }
}

// The layout reads no counter: a damaged counter is met only when its entry is shown, and
// then again at the next try, while every other entry reads as it does all at once.
TEST(GraphDatabaseTest, AnEntryIsReadWhenASeriesOfItFirstBecomesActive) {
    ModelBuilder b;
    M_ORJ& job = b.job(1);
    M_Record_Period& day1 = b.period(job, 1);
    M_Record_Period& day2 = b.period(job, 2);
    M_Record_Period& day3 = b.period(job, 3);
    for (M_Record_Period* day : {&day1, &day2, &day3}) {
        b.og(*day, 20, 8, 0, 8, 15, 2);
        b.og(*day, 20, 8, 15, 8, 30, 3);
        b.og(*day, 30, 8, 0, 8, 30, 4);
        b.inc(*day, 30, 9, 0, 9, 15, 5);
    }
    b.inc(day2, 40, 10, 0, 10, 15, 6); // an entry with rows on one day of the span only
    GraphDatabase db(b.model);
    M_My_Palette palette;
    const std::vector<GraphPeriod> periods = db.dm().catalogue().recordingPeriods(db.measIdx());
    ASSERT_EQ(periods.size(), 3u);
    const GraphContent whole = loadGraphContent(db.dm(), db.measIdx(), periods, periods[1].recDate,
                                                periods[2].recDate, palette);

    Database& database = db.dm().database();
    EngineStatement& damage =
        database.statement(QStringLiteral("UPDATE OGData SET SEIZ = 'many' WHERE ObjIdx = "
                                          "(SELECT ObjIdx FROM Objects WHERE ObjID = 30)"));
    ASSERT_EQ(damage.step(), EngineStatement::Step::Done);
    damage.reset(true);

    M_My_Palette fresh;
    GraphContent c = loadGraphLayout(db.dm(), db.measIdx(), periods, periods[1].recDate,
                                     periods[2].recDate, fresh);
    EXPECT_EQ(texts(c), texts(whole));
    EXPECT_EQ(c.OgTkgCount, whole.OgTkgCount);
    EXPECT_EQ(c.colours, whole.colours);
    EXPECT_EQ(c.timeStep, whole.timeStep);
    for (int s = 0; s < c.seriesCount(); ++s)
        EXPECT_EQ(c.pointCount(s), 0u) << s;

    const int damaged = c.seriesIndex(1, 3);
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_THROW(c.loadSeries({c.seriesIndex(0, 1), damaged}), EDatabaseError);
        EXPECT_FALSE(c.entries[1].loaded);
        EXPECT_EQ(c.pointCount(damaged), 0u);
    }
    c.loadSeries({c.seriesIndex(3, 4), c.seriesIndex(3, 0)});
    for (int i : {0, 3}) {
        EXPECT_TRUE(c.entries[static_cast<std::size_t>(i)].loaded) << i;
        for (int p = 0; p < c.paramCount(i); ++p)
            EXPECT_EQ(pts(c, i, p), pts(whole, i, p)) << i << ' ' << p;
    }
    EXPECT_EQ(pts(c, 3, 4).size(), 2u);
    EXPECT_FALSE(c.entries[2].loaded);
}

// A chart made once reads, of every entry at once, only the counters of the series asked
// for; a series of another parameter read later reads its entry again, whole.
TEST(GraphDatabaseTest, SeriesReadAloneGiveTheirPointsAndAnotherParameterReadsTheEntryAgain) {
    ModelBuilder b;
    M_ORJ& job = b.job(1);
    for (int d = 1; d <= 2; ++d) {
        M_Record_Period& day = b.period(job, d);
        b.og(day, 20, 8, 0, 8, 15, 2);
        b.og(day, 20, 8, 15, 8, 30, 3);
        b.og(day, 30, 8, 0, 8, 30, 4);
        b.inc(day, 30, 9, 0, 9, 15, 5);
        b.inc(day, 40, 10, 0, 10, 15, 6);
    }
    GraphDatabase db(b.model);
    M_My_Palette palette;
    const std::vector<GraphPeriod> periods = db.dm().catalogue().recordingPeriods(db.measIdx());
    const GraphContent whole = loadGraphContent(db.dm(), db.measIdx(), periods, periods[0].recDate,
                                                periods[1].recDate, palette);
    M_My_Palette fresh;
    GraphContent c = loadGraphLayout(db.dm(), db.measIdx(), periods, periods[0].recDate,
                                     periods[1].recDate, fresh);
    ASSERT_EQ(c.entryCount(), 4);
    const int occupancy = static_cast<int>(GraphParameter::Occupancy);
    const int seizures = static_cast<int>(GraphParameter::Seizures);
    std::vector<int> shown;
    for (int i = 0; i < c.entryCount(); ++i)
        shown.push_back(c.seriesIndex(i, occupancy));
    c.loadSeries(shown, GraphContent::Counters::OfTheSeries);
    for (int i = 0; i < c.entryCount(); ++i) {
        SCOPED_TRACE(i);
        const GraphEntry& entry = c.entries[static_cast<std::size_t>(i)];
        EXPECT_TRUE(entry.loaded);
        EXPECT_EQ(pts(c, i, occupancy), pts(whole, i, occupancy));
        EXPECT_FALSE(pts(whole, i, seizures).empty());
        EXPECT_EQ(entry.loadedParams & (1u << seizures), 0u);
    }
    c.loadSeries({c.seriesIndex(3, seizures)});
    for (int p = 0; p < c.paramCount(3); ++p)
        EXPECT_EQ(pts(c, 3, p), pts(whole, 3, p)) << p;
}

// --- value range --------------------------------------------------------------------------

TEST(GraphContentTest, RescaleValueAxisTakesTheLargestActiveValue) {
    ModelBuilder b;
    M_Record_Period& period = b.period(b.job(1), 1);
    b.og(period, 1, 8, 0, 8, 15, 40);
    b.og(period, 2, 8, 0, 8, 15, 10);
    b.og(period, 3, 8, 0, 8, 15, 0);
    M_My_Palette palette;
    const GraphContent c = loadGraphContent(b.model, {}, palette);
    const AxisRange both = RescaleValueAxis(c, {c.seriesIndex(0, 3), c.seriesIndex(1, 3)});
    EXPECT_EQ(both.min, 0);
    EXPECT_DOUBLE_EQ(both.max, 41.2);
    EXPECT_EQ(RescaleValueAxis(c, {c.seriesIndex(2, 3)}), (AxisRange{0, 1}));
    EXPECT_EQ(RescaleValueAxis(c, {}), (AxisRange{0, 1}));
}

} // namespace
} // namespace traxel::test
