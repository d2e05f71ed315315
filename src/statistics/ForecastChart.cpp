#include "statistics/ForecastChart.h"

#include "common/TextForms.h"
#include "statistics/ErlangB.h"

#include <algorithm>
#include <cmath>

namespace traxel {

namespace {

constexpr double leftMargin = 64;
constexpr double rightMargin = 24;
constexpr double topMargin = 44;
constexpr double bottomMargin = 48;
constexpr int trendSamples = 120;

constexpr std::uint32_t axisColour = 0x000000;
constexpr std::uint32_t gridColour = 0xDDDDDD;
constexpr std::uint32_t pointColour = 0x1F3A93;      // navy
constexpr std::uint32_t trendColour = 0x0072B2;      // blue
constexpr std::uint32_t bandColour = 0x56B4E9;       // sky blue
constexpr std::uint32_t capacityColour = 0xD55E00;   // vermilion
constexpr std::uint32_t exhaustionColour = 0xCC79A7; // reddish purple

// A step of 1, 2 or 5 times a power of ten giving about `wanted` steps over `span`.
double niceStep(double span, int wanted) {
    const double raw = span / wanted;
    const double power = std::pow(10, std::floor(std::log10(raw)));
    for (const double factor : {1.0, 2.0, 5.0})
        if (raw <= factor * power)
            return factor * power;
    return 10 * power;
}

QString directionMarkOf(const ForecastGroupKey& key) {
    return key.bothway    ? QStringLiteral("(BW)")
           : key.incoming ? QStringLiteral("(INC)")
                          : QStringLiteral("(OG)");
}

QString titleOf(const GroupForecast& group) {
    QString title = group.name + directionMarkOf(group.key);
    if (!group.fit)
        return title + QStringLiteral(": ") + statusText(group.status);
    const double growth = group.fit->growthPerYear();
    title += QStringLiteral(": модель %1, рост в год %2")
                 .arg(modelText(group.fit->model),
                      group.fit->model == TrendModel::Linear
                          ? numberText(growth) + QStringLiteral(" Эрл")
                          : numberText(growth * 100) + QStringLiteral(" %"));
    return title;
}

} // namespace

ChartScene forecastChartScene(const GroupForecast& group, const ForecastOptions& options,
                              SceneSize size) {
    ChartScene scene;
    scene.width = size.width;
    scene.height = size.height;
    const double plotLeft = leftMargin;
    const double plotRight = size.width - rightMargin;
    const double plotTop = topMargin;
    const double plotBottom = size.height - bottomMargin;

    if (group.history.empty()) { // every day saturated, or none measured
        scene.items.push_back(SceneText{
            {size.width / 2, 20}, titleOf(group), 14, axisColour, TextAnchor::Middle, true});
        scene.items.push_back(SceneText{{size.width / 2, size.height / 2},
                                        group.saturatedDays > 0
                                            ? QStringLiteral("все дни перегружены: нагрузку "
                                                             "нельзя оценить")
                                            : QStringLiteral("нет учтённых дней"),
                                        13,
                                        axisColour,
                                        TextAnchor::Middle});
        return scene;
    }
    // The dates shown: the history, the horizons and an exhaustion date beyond them.
    TDateTime first = group.history.front().date;
    TDateTime last = group.history.back().date;
    const TDateTime lastMeasured = last;
    for (const HorizonForecast& h : group.horizons)
        last = std::max(last, h.date);
    const bool exhausts = group.exhaustion && group.exhaustion->kind == ExhaustionKind::Date;
    if (exhausts)
        last = std::max(last, group.exhaustion->date);
    if (last - first < 2) {
        first -= 1;
        last += 1;
    }

    // The loads shown: every point, the band and the installed circuits' load.
    const int trunks = group.trunks.value_or(0);
    const double capacity =
        trunks > 0 ? trafficCapacity(trunks, options.dimensioning.gosNormal) : 0.0;
    double top = capacity;
    for (const HistoryDay& day : group.history)
        top = std::max(top, day.offered);
    std::vector<TDateTime> trendDates;
    if (group.fit)
        for (int k = 0; k <= trendSamples; ++k)
            trendDates.push_back(first + (last - first) * k / trendSamples);
    for (const TDateTime t : trendDates) {
        const double high = group.fit->band(t).second;
        if (std::isfinite(high))
            top = std::max(top, high);
    }
    const double step = niceStep(top > 0 ? top : 1, 5);
    const double yMax = std::ceil((top > 0 ? top * 1.05 : 1) / step) * step;

    const auto x = [&](TDateTime t) {
        return plotLeft + (t - first) / (last - first) * (plotRight - plotLeft);
    };
    const auto y = [&](double erlangs) {
        const double clamped = std::clamp(erlangs, 0.0, yMax);
        return plotBottom - clamped / yMax * (plotBottom - plotTop);
    };
    auto& items = scene.items;

    // The grid and its labels: loads every step, dates on the first of the months.
    for (double v = 0; v <= yMax + step / 2; v += step) {
        items.push_back(ScenePath{{{plotLeft, y(v)}, {plotRight, y(v)}}, gridColour, 1});
        items.push_back(
            SceneText{{plotLeft - 6, y(v) + 4}, numberText(v), 11, axisColour, TextAnchor::End});
    }
    const CalendarDate start = decodeDate(first);
    const int months = static_cast<int>((last - first) / 30.44) + 1;
    const int every = std::max(1, months / 10 + (months % 10 != 0 ? 1 : 0));
    for (int m = 1; m <= months + 1; m += every) {
        const int total = start.year * 12 + start.month - 1 + m;
        const TDateTime day = encodeDate(total / 12, total % 12 + 1, 1);
        if (day < first || day > last)
            continue;
        items.push_back(ScenePath{{{x(day), plotTop}, {x(day), plotBottom}}, gridColour, 1});
        items.push_back(SceneText{
            {x(day), plotBottom + 16},
            QStringLiteral("%1.%2").arg(total % 12 + 1, 2, 10, QChar(u'0')).arg(total / 12),
            11,
            axisColour,
            TextAnchor::Middle});
    }

    if (group.fit) {
        ScenePath band{{}, bandColour, 0.5, false, bandColour, 0.3};
        for (const TDateTime t : trendDates)
            band.points.push_back({x(t), y(group.fit->band(t).second)});
        for (auto t = trendDates.rbegin(); t != trendDates.rend(); ++t)
            band.points.push_back({x(*t), y(group.fit->band(*t).first)});
        items.push_back(std::move(band));
        ScenePath trend{{}, trendColour, 2};
        for (const TDateTime t : trendDates)
            trend.points.push_back({x(t), y(group.fit->at(t))});
        items.push_back(std::move(trend));
    }
    if (trunks > 0) {
        items.push_back(ScenePath{
            {{plotLeft, y(capacity)}, {plotRight, y(capacity)}}, capacityColour, 1.5, true});
        items.push_back(SceneText{
            {plotRight - 4, y(capacity) - 5},
            QStringLiteral("%1 СЛ при потерях %2 %: %3 Эрл")
                .arg(trunks)
                .arg(numberText(options.dimensioning.gosNormal * 100), numberText(capacity)),
            11,
            capacityColour,
            TextAnchor::End});
    }
    for (const HistoryDay& day : group.history)
        items.push_back(SceneDot{{x(day.date), y(day.offered)}, 2.5, pointColour});
    if (group.exhaustion && group.exhaustion->kind != ExhaustionKind::None) {
        const TDateTime at = exhausts ? group.exhaustion->date : lastMeasured;
        const QString text = exhausts ? QStringLiteral("исчерпание %1").arg(shortDateText(at))
                                      : QStringLiteral("линий не хватает уже сейчас");
        items.push_back(
            ScenePath{{{x(at), plotTop}, {x(at), plotBottom}}, exhaustionColour, 2, true});
        const bool rightHalf = x(at) > (plotLeft + plotRight) / 2;
        items.push_back(SceneText{{x(at) + (rightHalf ? -4 : 4), plotTop + 14},
                                  text,
                                  11,
                                  exhaustionColour,
                                  rightHalf ? TextAnchor::End : TextAnchor::Start,
                                  true});
    }
    items.push_back(ScenePath{
        {{plotLeft, plotTop}, {plotLeft, plotBottom}, {plotRight, plotBottom}}, axisColour, 1});
    items.push_back(SceneText{{plotLeft, plotTop - 8}, QStringLiteral("Эрл"), 11, axisColour});
    if (group.saturatedDays > 0)
        items.push_back(
            SceneText{{plotRight, size.height - 8},
                      QStringLiteral("перегруженные дни не показаны: %1").arg(group.saturatedDays),
                      11,
                      axisColour,
                      TextAnchor::End});
    items.push_back(
        SceneText{{size.width / 2, 20}, titleOf(group), 14, axisColour, TextAnchor::Middle, true});
    return scene;
}

} // namespace traxel
