#include "graphs/ChartMath.h"

#include <gtest/gtest.h>

namespace traxel {
namespace {

TEST(ChartMathTest, ZoomOfOneAxis) {
    struct Case {
        AxisRange axis;
        double c;
        bool out;
        double dataMin, dataMax;
        AxisRange expected;
    } const cases[] = {
        {{0, 100}, 0, false, 0, 100, {10, 90}},    // in at the middle
        {{0, 100}, 0.5, false, 0, 100, {60, 100}}, // in at the top: the maximum stays
        {{0, 100}, 0, true, -50, 150, {-10, 110}}, // out, the data reach further
        {{0, 100}, 0, true, 0, 105, {0, 105}},     // out, both ends at the data
        {{0, 100}, 0, true, 0, 100, {0, 100}},     // out, the axis spans the data
        {{0, 103}, 0, true, 5, 100, {5, 100}},     // out after the rescale
        {{10, 90}, -0.5, true, 0, 100, {0, 98}},   // out at the bottom: the minimum stops,
                                                   // the maximum takes the widening
    };
    for (const Case& t : cases) {
        const AxisRange got =
            t.out ? zoomOut(t.axis, t.c, t.dataMin, t.dataMax) : zoomIn(t.axis, t.c);
        EXPECT_NEAR(got.min, t.expected.min, 1e-9) << t.axis.min << " " << t.c << " " << t.out;
        EXPECT_NEAR(got.max, t.expected.max, 1e-9) << t.axis.max << " " << t.c << " " << t.out;
    }
}

TEST(ChartMathTest, TheWheelZoomsAroundThePointerAndStopsAtTheFullView) {
    const AxisRange home{0, 100};
    struct Case {
        AxisRange axis;
        double at, steps;
        AxisRange expected;
    } const cases[] = {
        {{0, 100}, 50, 1, {10, 90}},             // in at the middle
        {{0, 100}, 25, 1, {5, 85}},              // in at a quarter: 25 stays a quarter in
        {{0, 100}, 0, 2, {0, 64}},               // two notches at the left end
        {{10, 90}, 50, -1, {0, 100}},            // out undoes in
        {{0, 64}, 0, -1, {0, 80}},               // out at the end: the range grows the other way
        {{80, 100}, 100, -1, {75, 100}},         // out at the right end
        {{60, 100}, 80, -5, {0, 100}},           // out past the full view stops there
        {{0, 100}, 50, -1, {0, 100}},            // out of the full view: nothing
        {{-20, 120}, 50, -1, {-20, 120}},        // a range wider than the full view stays
        {{0, 100}, 50, 0, {0, 100}},             // no notch
        {{50, 50.00001}, 50, 1, {50, 50.00001}}, // no deeper than a millionth
    };
    for (const Case& t : cases) {
        const AxisRange got = wheelZoom(t.axis, t.at, t.steps, home);
        EXPECT_NEAR(got.min, t.expected.min, 1e-9) << t.axis.min << " " << t.at << " " << t.steps;
        EXPECT_NEAR(got.max, t.expected.max, 1e-9) << t.axis.max << " " << t.at << " " << t.steps;
    }
}

TEST(ChartMathTest, ScrollStopsAtTheData) {
    struct Case {
        AxisRange axis;
        double d;
        std::optional<AxisRange> expected;
    } const cases[] = {
        {{0, 50}, 30, AxisRange{30, 80}},   // later times while the data go on
        {{30, 80}, 30, AxisRange{60, 110}}, // the step that crosses the end is made in full
        {{60, 110}, 30, std::nullopt},      // then it stops
        {{0, 50}, -10, std::nullopt},       // nothing before the minimum
        {{20, 70}, -10, AxisRange{10, 60}}, {{0, 50}, 0, std::nullopt},
    };
    for (const Case& t : cases)
        EXPECT_EQ(scrollAxis(t.axis, t.d, 0, 100), t.expected) << t.axis.min << " " << t.d;
}

TEST(ChartMathTest, RegionsAreStrict) {
    const PlotRect plot{50, 20, 500, 300, 350};
    struct Case {
        int x, y;
        ChartRegion region;
    } const cases[] = {
        {51, 21, ChartRegion::Plot},        {490, 290, ChartRegion::Plot},
        {491, 100, ChartRegion::Elsewhere}, {50, 100, ChartRegion::Elsewhere},
        {7, 100, ChartRegion::ValueAxis},   {6, 100, ChartRegion::Elsewhere},
        {49, 299, ChartRegion::ValueAxis},  {100, 301, ChartRegion::TimeAxis},
        {499, 339, ChartRegion::TimeAxis},  {100, 340, ChartRegion::Elsewhere},
        {100, 300, ChartRegion::Elsewhere},
    };
    for (const Case& t : cases)
        EXPECT_EQ(chartRegion(plot, t.x, t.y), t.region) << t.x << "," << t.y;
    EXPECT_DOUBLE_EQ(valueAxisClick(plot, 280, 160), 0);
    EXPECT_DOUBLE_EQ(valueAxisClick(plot, 280, 20), 0.5);
    EXPECT_DOUBLE_EQ(timeAxisClick(plot, 450, 50), -0.5);
    EXPECT_EQ(valueAxisClick(plot, 0, 100), 0); // not drawn yet
}

TEST(ChartMathTest, PanningCollectsMovesOfMoreThanFivePixels) {
    PanAnchors a;
    a.fromX = a.toX = 100;
    a.fromY = a.toY = 100;
    // Small moves collect; the first beyond 5 pixels scrolls by the whole distance.
    EXPECT_EQ(panMove(a, 103, 100, true).value().dx, 0);
    EXPECT_EQ(panMove(a, 105, 100, true).value().dx, 0);
    const auto step = panMove(a, 107, 98, true);
    ASSERT_TRUE(step);
    EXPECT_EQ(step->dx, 7);
    EXPECT_EQ(step->dy, -2);
    // Without the button the anchors still move, and nothing scrolls.
    EXPECT_FALSE(panMove(a, 120, 98, false));
    EXPECT_EQ(a.fromX, 120);
    // A new drag continues from the anchor left.
    EXPECT_EQ(panMove(a, 130, 98, true).value().dx, 10);
}

TEST(ChartMathTest, ReadoutTexts) {
    const QLocale comma(QLocale::Russian, QLocale::Russia);
    const QLocale point(QLocale::C);
    EXPECT_EQ(readoutValueText(0.4567, comma), QStringLiteral("0,456"));
    EXPECT_EQ(readoutValueText(12, comma), QStringLiteral("12"));
    EXPECT_EQ(readoutValueText(0.29, point), QStringLiteral("0.29"));
    EXPECT_EQ(readoutValueText(-1.2345, point), QStringLiteral("-1.234"));
    EXPECT_EQ(readoutValueText(-0.0004, point), QStringLiteral("0"));
    EXPECT_EQ(readoutValueText(123456, comma), QStringLiteral("123456"));
    EXPECT_EQ(readoutTimeText(encodeDate(2026, 12, 1) + encodeTime(8, 5)),
              QStringLiteral("08:05 01.12.2026"));
    EXPECT_EQ(readoutBlank(), QString(16, QChar(u' ')));
}

// Labels 56 pixels wide on an axis of 470 pixels, steps in minutes.
TEST(ChartMathTest, TimeLabelStepIsTheSmallestUsualStepThatLeavesRoom) {
    struct Case {
        int periodMinutes;
        double rangeDays;
        double axisPixels;
        int expectedMinutes;
    } const cases[] = {
        {15, 1, 470, 180},         // 96 periods a day: every three hours
        {60, 1, 470, 180},         //
        {15, 28, 470, 7 * 1440},   // four weeks: every week
        {60, 28, 470, 7 * 1440},   //
        {15, 1.0 / 24, 470, 15},   // an hour zoomed in: every period
        {15, 1, 6000, 15},         // room enough for every period
        {45, 1, 470, 180},         // the first usual multiple of the period
        {1440, 28, 470, 7 * 1440}, // whole days
        {60, 90, 470, 14 * 1440},  // three months
        {60, 365, 470, 56 * 1440}, // a year: doublings of two weeks
        {7, 1, 470, 175},          // no usual step is a multiple: multiples of the period
        {15, 0, 470, 15},          // no range yet
    };
    for (const Case& t : cases)
        EXPECT_NEAR(timeLabelStep(t.periodMinutes / 1440.0, t.rangeDays, t.axisPixels, 56),
                    t.expectedMinutes / 1440.0, 1e-12)
            << t.periodMinutes << " min over " << t.rangeDays << " days on " << t.axisPixels;
    EXPECT_EQ(timeLabelStep(0, 1, 470, 56), 0); // no period known
}

TEST(ChartMathTest, WidthAndDepthArrows) {
    int w = 1;
    for (int i = 0; i < 5; ++i)
        w = lineWidthAfter(w, true);
    EXPECT_EQ(w, 5);
    EXPECT_EQ(lineWidthAfter(1, false), 1);
    EXPECT_EQ(lineWidthText(5), QStringLiteral("Толщина: 5"));
    int d = 0;
    d = depthAfter(d, true);
    EXPECT_EQ(d, 5);
    for (int i = 0; i < 10; ++i)
        d = depthAfter(d, true);
    EXPECT_EQ(d, 50);
    EXPECT_EQ(depthAfter(5, false), 0);
    EXPECT_EQ(depthAfter(0, false), 0);
    EXPECT_EQ(depthAfter(50, false), 45);
    EXPECT_EQ(depthText(5), QStringLiteral("3D: 5%"));
}

} // namespace
} // namespace traxel
