#include "statistics/Forecast.h"

#include "CellChecks.h"
#include "CounterDatabase.h"
#include "common/Errors.h"
#include "statistics/ErlangB.h"
#include "statistics/ForecastChart.h"
#include "statistics/ForecastExport.h"

#include <cmath>
#include <gtest/gtest.h>

namespace traxel {
namespace {

using test::counters;
using test::dec;

// Student's t as the printed tables give it.
TEST(Forecast, StudentQuantilesOfThePrintedTable) {
    const struct {
        double p;
        int degrees;
        double t;
    } cases[] = {{0.975, 1, 12.706},  {0.975, 10, 2.228}, {0.975, 38, 2.024},
                 {0.975, 120, 1.980}, {0.95, 5, 2.015},   {0.025, 10, -2.228}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.degrees);
        EXPECT_NEAR(studentQuantile(c.p, c.degrees), c.t, 5e-4);
    }
}

// 40 days two days apart from `first`: y = y0 + slope t (t in days from the first) plus
// +r, -r, -r, +r in turn. Those residuals sum to zero and so do their products with t, so
// least squares finds y0 and the slope exactly, with RSE r sqrt(40 / 38).
std::vector<HistoryDay> stepped(TDateTime first, double y0, double slope, double r,
                                bool logarithmic = false, int spacing = 2) {
    std::vector<HistoryDay> days;
    for (int k = 0; k < 40; ++k) {
        const double t = spacing * k;
        const double residual = (k % 4 == 0 || k % 4 == 3) ? r : -r;
        const double y = y0 + slope * t + residual;
        days.push_back({first + t, logarithmic ? std::exp(y) : y});
    }
    return days;
}

GroupForecast forecastOf(const std::vector<HistoryDay>& days, int trunks,
                         const ForecastOptions& options = {}) {
    GroupInJob job;
    job.measIdx = 1;
    job.lastDate = days.empty() ? 0 : days.back().date;
    job.trunks = trunks;
    for (const HistoryDay& day : days)
        job.days.push_back({day.date, day.offered});
    return forecastGroup({}, {job}, true, true, options);
}

// A_t = 20 + 0.1 t, every second day from 2026-03-01 to 2026-05-18 (t = 0 ... 78), with
// residuals of 0.5. Worked out by hand:
// - growth 0.1 E a day, 36.525 E a year; RSE 0.5 sqrt(40/38) = 0.51299;
// - mean A 23.9; the 5 highest 28.3, 27.7, 27.5, 27.1, 26.9: 27.5; the 30 highest: the
//   sum 956 less the 10 lowest (208.4), 747.6 / 30 = 24.92;
// - 12 months on, 2027-05-18 is t = 443: A = 64.3, normal 64.3 + 1.02 = 65.32, high
//   64.3 + 3.6 = 67.9; 80 circuits carry 65.36 E at 1 % (Erlang's table), 79 less:
//   80 needed (the high load needs 71 at 7 %);
// - the band: t(0.975, 38) = 2.02439 times 0.51299 times sqrt(1 + 1/40 + 404^2/21320)
//   = 2.94627 gives 3.0597 either side;
// - 60 circuits carry 46.95 E at 1 %: the normal load 21.02 + 0.1 t passes it at t = 260
//   (47.02; 46.92 the day before), 2026-11-16.
TEST(Forecast, LinearGrowthWorkedOutByHand) {
    const TDateTime first = encodeDate(2026, 3, 1);
    const GroupForecast group = forecastOf(stepped(first, 20, 0.1, 0.5), 60);
    ASSERT_EQ(group.status, ForecastStatus::Ok);
    ASSERT_TRUE(group.fit);
    EXPECT_EQ(group.fit->model, TrendModel::Linear);
    EXPECT_NEAR(group.fit->b, 0.1, 1e-12);
    EXPECT_NEAR(group.fit->growthPerYear(), 36.525, 1e-9);
    EXPECT_NEAR(group.fit->rse, 0.512989, 1e-6);
    EXPECT_NEAR(*group.offeredNormal, 24.92, 1e-9);
    EXPECT_NEAR(*group.offeredHigh, 27.5, 1e-9);
    ASSERT_EQ(group.horizons.size(), 3u);
    const HorizonForecast& year = group.horizons[1];
    EXPECT_EQ(year.months, 12);
    EXPECT_EQ(toStoredDate(year.date), QStringLiteral("2027-05-18"));
    EXPECT_NEAR(year.dailyPeak, 64.3, 1e-9);
    EXPECT_NEAR(year.bandLow, 64.3 - 3.0597, 1e-3);
    EXPECT_NEAR(year.bandHigh, 64.3 + 3.0597, 1e-3);
    EXPECT_NEAR(year.offeredNormal, 65.32, 1e-9);
    EXPECT_NEAR(year.offeredHigh, 67.9, 1e-9);
    EXPECT_EQ(year.trunksNeeded, 80);
    EXPECT_EQ(toStoredDate(group.horizons[0].date), QStringLiteral("2026-11-18"));
    ASSERT_TRUE(group.exhaustion);
    EXPECT_EQ(group.exhaustion->kind, ExhaustionKind::Date);
    EXPECT_EQ(toStoredDate(group.exhaustion->date), QStringLiteral("2026-11-16"));
    EXPECT_FALSE(group.flagged(ForecastFlag::Falling));
}

// The same history against other circuits: short already, never short within 36 months,
// and a falling trend that never runs out (reported as falling).
TEST(Forecast, ExhaustionNowNeverAndFalling) {
    const TDateTime first = encodeDate(2026, 3, 1);
    const struct {
        const char* name;
        double y0, slope;
        int trunks;
        ExhaustionKind kind;
        bool falling;
    } cases[] = {
        // On the last day the normal load is 27.8 + 1.02 = 28.82 E: 30 circuits lose more
        // than 1 % of it.
        {"short now", 20, 0.1, 30, ExhaustionKind::Now, false},
        // 36 months after 2026-05-18 (t = 1174) it is 138.42 E: 160 circuits carry more.
        {"not within the horizon", 20, 0.1, 160, ExhaustionKind::None, false},
        {"falling", 40, -0.1, 60, ExhaustionKind::None, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const GroupForecast group = forecastOf(stepped(first, c.y0, c.slope, 0.5), c.trunks);
        ASSERT_EQ(group.status, ForecastStatus::Ok);
        ASSERT_TRUE(group.exhaustion);
        EXPECT_EQ(group.exhaustion->kind, c.kind);
        EXPECT_EQ(group.flagged(ForecastFlag::Falling), c.falling);
    }
}

// ln A = ln 10 + 0.003 t every fifth day over 195 days, residuals of 0.001 on the log
// scale: the exponential fit finds the slope exactly, the straight line misses the bend,
// and auto takes the exponential. Growth e^(0.003 x 365.25) - 1 = 1.99143.
TEST(Forecast, AutoTakesTheExponentialForExponentialGrowth) {
    const std::vector<HistoryDay> days =
        stepped(encodeDate(2026, 3, 1), std::log(10.0), 0.003, 0.001, true, 5);
    const std::optional<TrendFit> linear = fitTrend(days, TrendModel::Linear);
    const std::optional<TrendFit> exponential = fitTrend(days, TrendModel::Exponential);
    ASSERT_TRUE(linear && exponential);
    EXPECT_LT(exponential->rse, linear->rse);
    const GroupForecast group = forecastOf(days, 100);
    ASSERT_TRUE(group.fit);
    EXPECT_EQ(group.fit->model, TrendModel::Exponential);
    EXPECT_NEAR(group.fit->b, 0.003, 1e-12);
    EXPECT_NEAR(group.fit->growthPerYear(), 1.99143, 1e-5);
    // The band is the log scale's interval: it lies around A(T), wider above.
    const HorizonForecast& h = group.horizons[0];
    EXPECT_LT(h.bandLow, h.dailyPeak);
    EXPECT_GT(h.bandHigh - h.dailyPeak, h.dailyPeak - h.bandLow);
    // Asked for, the linear model is taken all the same.
    ForecastOptions options;
    options.model = ModelChoice::Linear;
    EXPECT_EQ(forecastOf(days, 100, options).fit->model, TrendModel::Linear);
}

TEST(Forecast, TooFewDaysOrTooShortASpanMakeNoForecast) {
    const TDateTime first = encodeDate(2026, 3, 1);
    const auto days = [&](int count, int spacing) {
        std::vector<HistoryDay> list;
        for (int k = 0; k < count; ++k)
            list.push_back({first + k * spacing, 10.0 + k});
        return list;
    };
    const struct {
        const char* name;
        std::vector<HistoryDay> history;
        ForecastStatus status;
    } cases[] = {
        {"19 days over 90", days(19, 5), ForecastStatus::FewData},
        {"20 days over 38", days(20, 2), ForecastStatus::FewData},
        {"20 days over 57", days(20, 3), ForecastStatus::Ok},
        {"none", {}, ForecastStatus::FewData},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const GroupForecast group = forecastOf(c.history, 60);
        EXPECT_EQ(group.status, c.status);
        EXPECT_EQ(group.fit.has_value(), c.status == ForecastStatus::Ok);
        EXPECT_EQ(group.horizons.empty(), c.status != ForecastStatus::Ok);
        EXPECT_EQ(group.exhaustion.has_value(), c.status == ForecastStatus::Ok);
    }
    EXPECT_EQ(statusText(ForecastStatus::FewData), QStringLiteral("мало данных"));
}

// Every day saturated: no history to fit, a status of its own, the days counted.
TEST(Forecast, EveryDaySaturated) {
    GroupInJob job;
    job.measIdx = 1;
    for (int d = 0; d < 30; ++d)
        job.days.push_back({encodeDate(2026, 3, 1) + 3 * d, std::nullopt});
    const GroupForecast group = forecastGroup({}, {job}, true, true, {});
    EXPECT_EQ(group.status, ForecastStatus::Saturated);
    EXPECT_EQ(group.saturatedDays, 30);
    EXPECT_TRUE(group.history.empty());
    EXPECT_TRUE(group.flagged(ForecastFlag::SaturatedDays));
    EXPECT_FALSE(group.exhaustion);
}

// What a group's history is to be read with, each in a word: a history from one job, a gap
// of months between jobs, a group missing from the first or the last job, installed
// circuits that changed.
TEST(Forecast, FlagsOfAHistory) {
    const auto jobOf = [](int measIdx, TDateTime first, int days, int trunks) {
        GroupInJob job;
        job.measIdx = measIdx;
        job.trunks = trunks;
        for (int d = 0; d < days; ++d)
            job.days.push_back({first + d, 10.0 + d % 3});
        job.lastDate = first + days - 1;
        return job;
    };
    const TDateTime january = encodeDate(2027, 1, 1);
    const TDateTime april = encodeDate(2027, 4, 1); // 59 days after the 31 of January
    const TDateTime june = encodeDate(2027, 6, 1);
    const auto flagKeys = [](const GroupForecast& group) {
        QStringList keys;
        for (const ForecastFlag flag : group.flags)
            keys << forecastFlagKey(flag);
        return keys.join(u' ');
    };
    const struct {
        const char* name;
        std::vector<GroupInJob> jobs;
        bool inFirst, inLast;
        const char* flags;
    } cases[] = {
        {"one job", {jobOf(1, january, 31, 30)}, true, true, "one_job"},
        {"two jobs two months apart",
         {jobOf(1, january, 31, 30), jobOf(2, april, 30, 30)},
         true,
         true,
         ""},
        {"months apart", {jobOf(1, january, 31, 30), jobOf(2, june, 30, 30)}, true, true, "gap"},
        {"appeared and gone, circuits changed",
         {jobOf(1, january, 31, 30), jobOf(2, april, 30, 40)},
         false,
         false,
         "appeared disappeared trunks_changed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const GroupForecast group = forecastGroup({}, c.jobs, c.inFirst, c.inLast, {});
        EXPECT_EQ(flagKeys(group), QString::fromUtf8(c.flags));
    }
    // The circuits of the latest job, whatever order the jobs come in.
    EXPECT_EQ(
        forecastGroup({}, {jobOf(2, april, 30, 40), jobOf(1, january, 31, 30)}, true, true, {})
            .trunks,
        40);
}

// The overview's default order: the groups that fit today, soonest exhaustion first, then
// those that last the horizon, then those short now, saturated, and without a trend.
TEST(Forecast, RowsInTheOrderOfTheSoonestExhaustion) {
    const auto row = [](const char* name, ForecastStatus status, std::optional<Exhaustion> e) {
        ForecastRow r;
        r.name = QString::fromUtf8(name);
        r.status = status;
        r.exhaustion = e;
        return r;
    };
    const TDateTime may = encodeDate(2028, 5, 1);
    std::vector<ForecastRow> rows = {
        row("few", ForecastStatus::FewData, std::nullopt),
        row("lasts", ForecastStatus::Ok, Exhaustion{ExhaustionKind::None, 0}),
        row("may", ForecastStatus::Ok, Exhaustion{ExhaustionKind::Date, may}),
        row("saturated", ForecastStatus::Saturated, std::nullopt),
        row("now", ForecastStatus::Ok, Exhaustion{ExhaustionKind::Now, 0}),
        row("march", ForecastStatus::Ok, Exhaustion{ExhaustionKind::Date, may - 61}),
    };
    std::stable_sort(rows.begin(), rows.end(), exhaustsSooner);
    QStringList names;
    for (const ForecastRow& r : rows)
        names << r.name;
    EXPECT_EQ(names.join(u' '), QStringLiteral("march may lasts now saturated few"));
}

// A day's 24 hourly periods of one flat load.
void flatDay(test::CounterDatabase& db, int period, int object, double erlangs, int circuits = 30) {
    for (int hour = 0; hour < 24; ++hour) {
        CounterRow row = counters(hour, 0, 60, erlangs);
        row.AVLB = circuits;
        db.og(period, object, row);
    }
}

// Two stored jobs of one exchange that both hold 3 December: the date is taken once, from
// the job stored last; a saturated day is left out and counted; the installed circuits
// come from the latest job; a job of another exchange adds nothing.
TEST(Forecast, TwoJobsHoldingOneDate) {
    test::CounterDatabase db;
    const int first = db.job(1, dec(1));
    const int early = db.namedObject(first, 1001, false, "NORTH", 0);
    for (int day = 1; day <= 3; ++day)
        flatDay(db, db.period(first, dec(day)), early, day == 3 ? 5 : 10);
    const int other = db.job(1, dec(1), QStringLiteral("TVR"));
    flatDay(db, db.period(other, dec(4)), db.object(other, 1001, false), 3);
    const int second = db.job(2, dec(3));
    const int late = db.object(second, 1001, false);
    for (int day = 3; day <= 6; ++day)
        flatDay(db, db.period(second, dec(day)), late, day == 3 ? 8 : day == 6 ? 40 : 12, 40);

    const std::vector<StoredJob> jobs = exchangeJobs(db.dm(), QStringLiteral("MSK"));
    ASSERT_EQ(jobs.size(), 2u);
    const ExchangeForecast forecast =
        forecastExchange(db.dm(), QStringLiteral("MSK"), jobs, ForecastOptions());
    ASSERT_EQ(forecast.groups.size(), 1u);
    EXPECT_TRUE(forecast.bothway.empty());
    const GroupForecast& group = forecast.groups[0];
    EXPECT_EQ(group.key.objId, 1001);
    EXPECT_FALSE(group.key.incoming);
    EXPECT_EQ(group.name, QStringLiteral("NORTH"));
    EXPECT_EQ(group.jobs, 2);
    ASSERT_EQ(group.history.size(), 5u);
    const TDateTime dates[] = {dec(1), dec(2), dec(3), dec(4), dec(5)};
    const double carried[] = {10, 10, 8, 12, 12};
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(group.history[i].date, dates[i]);
        // 30 or 40 circuits lose little of these loads: the offered exceeds the carried a bit.
        EXPECT_GT(group.history[i].offered, carried[i]);
        EXPECT_LT(group.history[i].offered, carried[i] + 0.01);
    }
    EXPECT_EQ(group.saturatedDays, 1); // 6 December carried its 40 circuits full
    EXPECT_EQ(group.trunks, 40);
    EXPECT_EQ(group.status, ForecastStatus::FewData);
    EXPECT_TRUE(group.flagged(ForecastFlag::TrunksChanged));
    EXPECT_TRUE(group.flagged(ForecastFlag::SaturatedDays));
    EXPECT_FALSE(group.flagged(ForecastFlag::OneJob));
}

TEST(Forecast, JobsOfAnExchange) {
    test::CounterDatabase db;
    db.job(5, dec(9));
    db.job(4, dec(2));
    db.job(5, dec(1), QStringLiteral("TVR"));
    const std::vector<StoredJob> all = exchangeJobs(db.dm(), QStringLiteral("MSK"));
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].seqNbr, 4); // by date
    EXPECT_EQ(exchangeJobs(db.dm(), QStringLiteral("MSK"), {5}).size(), 1u);
    const auto message = [&](const QString& mstid, const std::vector<long long>& seqNbrs) {
        try {
            exchangeJobs(db.dm(), mstid, seqNbrs);
        } catch (const AppError& e) {
            return e.message();
        }
        return QString();
    };
    EXPECT_EQ(message(QStringLiteral("SPB"), {}), QStringLiteral("нет заданий станции SPB"));
    EXPECT_EQ(message(QStringLiteral("MSK"), {5, 7}), QStringLiteral("нет задания 7 станции MSK"));
}

// The exchange forecast of the hand-worked linear group, as entry 1001 "NORTH" outgoing.
ExchangeForecast handWorkedExchange() {
    GroupInJob job;
    job.measIdx = 1;
    job.name = QStringLiteral("NORTH");
    job.trunks = 60;
    for (const HistoryDay& day : stepped(encodeDate(2026, 3, 1), 20, 0.1, 0.5))
        job.days.push_back({day.date, day.offered});
    job.lastDate = job.days.back().date;
    ExchangeForecast forecast;
    forecast.MSTID = QStringLiteral("MSK");
    forecast.jobs = {{1, 7, encodeDate(2026, 3, 1), QStringLiteral("MSK")}};
    forecast.groups.push_back(forecastGroup({false, false, 1001, 0}, {job}, true, true, {}));
    return forecast;
}

class ForecastWorkbook : public test::RussianSettingsTest {};

TEST_F(ForecastWorkbook, GroupsAndHistorySheets) {
    using test::expectRow;
    using test::none;
    using test::num;
    using test::txt;
    const Workbook book = forecastWorkbook(handWorkedExchange());
    ASSERT_EQ(book.sheetCount(), 2);
    const Worksheet& groups = book.sheet(1);
    EXPECT_EQ(groups.name(), QStringLiteral("Прогноз"));
    expectRow(groups, 1, 1, {txt("Прогноз нагрузки транкгрупп станции MSK")});
    expectRow(groups, 4, 1,
              {txt("Транкгруппа"), txt("Направление"), txt("ObjID"), txt("Состояние"),
               txt("Модель"), txt("Рост в год"), txt("Ошибка (RSE), Эрл"), txt("Линий"),
               txt("Линий не хватит"), txt("Через 6 мес.: дата"), txt("Через 6 мес.: пик, Эрл"),
               txt("Через 6 мес.: от, Эрл"), txt("Через 6 мес.: до, Эрл"),
               txt("Через 6 мес.: нормальная, Эрл"), txt("Через 6 мес.: высокая, Эрл"),
               txt("Через 6 мес.: нужно линий")});
    const GroupForecast group = handWorkedExchange().groups[0];
    expectRow(groups, 5, 1,
              {txt("NORTH"), txt("Исх."), txt("1001"), txt("в норме"), txt("линейная"),
               txt("36,53 Эрл"), num(group.fit->rse), num(60), txt("16.11.2026")});
    // The 12 months' block: 2027-05-18, the peak, the band, the loads, 80 circuits.
    const HorizonForecast& year = group.horizons[1];
    expectRow(groups, 5, 17,
              {num(encodeDate(2027, 5, 18)), num(year.dailyPeak), num(year.bandLow),
               num(year.bandHigh), num(year.offeredNormal), num(year.offeredHigh), num(80)});
    expectRow(groups, 5, 31, {num(40), txt("история из одного задания")});
    expectRow(groups, 4, 31, {txt("Дней в истории"), txt("Замечания")});

    const Worksheet& history = book.sheet(2);
    EXPECT_EQ(history.name(), QStringLiteral("История"));
    expectRow(history, 4, 1,
              {txt("Транкгруппа"), txt("Направление"), txt("ObjID"), txt("Дата"),
               txt("Поступающая нагрузка, Эрл"), txt("Тренд, Эрл")});
    expectRow(
        history, 5, 1,
        {txt("NORTH"), txt("Исх."), txt("1001"), num(encodeDate(2026, 3, 1)), num(20.5), num(20)});
    expectRow(history, 44, 1,
              {txt("NORTH"), txt("Исх."), txt("1001"), num(encodeDate(2026, 5, 18)), num(28.3),
               num(27.8)});
    EXPECT_TRUE(test::cellIs(history, 45, 1, none));
}

// The history chart: a point a day, one band, the trend, the installed circuits' load and
// the exhaustion marker, with their words.
TEST(ForecastChart, DrawsTheHistoryTrendBandCapacityAndExhaustion) {
    const GroupForecast group = handWorkedExchange().groups[0];
    const ChartScene scene = forecastChartScene(group, ForecastOptions());
    const QString svg = QString::fromUtf8(svgText(scene));
    EXPECT_EQ(svg.count(QStringLiteral("<circle")), 40);
    EXPECT_EQ(svg.count(QStringLiteral("<polygon")), 1);
    EXPECT_TRUE(svg.contains(QStringLiteral(">исчерпание 16.11.2026</text>")));
    EXPECT_TRUE(svg.contains(QStringLiteral(">60 СЛ при потерях 1 %: 46.95 Эрл</text>")));
    EXPECT_TRUE(svg.contains(QStringLiteral(">NORTH(OG): модель линейная, рост в год 36.53 Эрл<")));
    // The points lie inside the picture, the latest one highest.
    double lowestY = scene.height;
    for (const SceneItem& item : scene.items)
        if (const auto* dot = std::get_if<SceneDot>(&item)) {
            EXPECT_GT(dot->at.x, 0);
            EXPECT_LT(dot->at.x, scene.width);
            lowestY = std::min(lowestY, dot->at.y);
        }
    const auto lastDot = std::find_if(scene.items.rbegin(), scene.items.rend(), [](const auto& i) {
        return std::holds_alternative<SceneDot>(i);
    });
    EXPECT_EQ(std::get<SceneDot>(*lastDot).at.y, lowestY);
}

} // namespace
} // namespace traxel
