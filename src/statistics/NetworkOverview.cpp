#include "statistics/NetworkOverview.h"

#include "common/TextForms.h"
#include "statistics/ForecastExport.h"
#include "statistics/StatisticsLists.h"
#include "store/DataModule.h"

#include <QStringList>
#include <algorithm>
#include <climits>
#include <map>

namespace traxel {

const QString noPeriodsNote =
    QStringLiteral("У задания нет ни одного периода записи: показывать нечего.");
const QString noTrunkGroupsNote =
    QStringLiteral("У задания нет ни одной транкгруппы: показывать нечего.");
const QString noCountedDayNote = QStringLiteral(
    "Ни у одной транкгруппы нет ни одних учтённых суток за этот период: оценок нет.");

int verdictRank(Verdict verdict) {
    const auto found = std::find(overviewVerdicts.begin(), overviewVerdicts.end(), verdict);
    return static_cast<int>(found - overviewVerdicts.begin());
}

namespace {

OverviewRow rowOf(const DimensionedGroup& group, bool bothway, std::size_t index) {
    OverviewRow row{bothway, index, std::nullopt, std::nullopt, std::nullopt};
    if (group.tcbh && group.trunks && *group.trunks > 0)
        row.utilisation = group.tcbh->erlangs / *group.trunks;
    if (group.trunksNeeded && group.trunks)
        row.shortfall = *group.trunksNeeded - *group.trunks;
    return row;
}

// The forecast of every group over the jobs of the job's exchange, each row pointed to its
// group's forecast by the group's ids.
void addForecast(TDataModule1& dataModule, const ExportRequest& request,
                 const ExportProgress& progress, NetworkOverview& overview) {
    const std::optional<StoredJob> job = dataModule.catalogue().job(request.measIdx);
    if (!job)
        return;
    const std::vector<StoredJob> jobs = exchangeJobs(dataModule, job->MSTID);
    const auto periods =
        static_cast<int>(dataModule.catalogue().recordingPeriods(request.measIdx).size());
    // Over the whole job the overview's own dimensioning is the one the forecast needs.
    const bool whole = request.fromPeriod == 0 && request.toPeriod == periods - 1;
    ForecastOptions options;
    options.dimensioning = request.dimensioning;
    overview.forecast = forecastExchange(dataModule, job->MSTID, jobs, options, progress,
                                         whole ? &overview.dimensioning : nullptr, request.measIdx);
    overview.forecastRows = forecastRows(overview.forecast);
    std::map<ForecastGroupKey, std::size_t> positions;
    for (std::size_t k = 0; k < overview.forecastRows.size(); ++k)
        positions.emplace(overview.forecastRows[k].key, k);

    const std::vector<TrunkGroupEntry> entries = dimensioningEntries(dataModule, request.measIdx);
    MTkgList bothwayList;
    if (!overview.dimensioning.bothway.empty())
        bothwayList = bothwayTrunkGroups(statisticsTrunkGroups(dataModule, request.measIdx));
    for (OverviewRow& row : overview.rows) {
        const DimensionedGroup& group = overview.group(row);
        const auto at = static_cast<std::size_t>(group.position);
        ForecastGroupKey key;
        if (row.bothway) {
            if (at >= bothwayList.size())
                continue;
            key = {true, false, bothwayList[at].OgObjID, bothwayList[at].IncObjID};
        } else {
            if (at >= entries.size())
                continue;
            key = {false, entries[at].incoming, entries[at].objId, 0};
        }
        if (const auto found = positions.find(key); found != positions.end())
            row.forecast = found->second;
    }
}

} // namespace

const GroupForecast* NetworkOverview::groupForecast(const OverviewRow& row) const {
    if (!row.forecast)
        return nullptr;
    const std::size_t k = *row.forecast;
    return k < forecast.groups.size() ? &forecast.groups[k]
                                      : &forecast.bothway[k - forecast.groups.size()];
}

NetworkOverview networkOverview(TDataModule1& dataModule, const ExportRequest& request,
                                const ExportProgress& progress) {
    NetworkOverview overview;
    const auto periods = dataModule.catalogue().recordingPeriods(request.measIdx).size();
    const auto entries = dimensioningEntries(dataModule, request.measIdx).size();
    overview.dimensioning.options = request.dimensioning;
    overview.dimensioning.fromPeriod = request.fromPeriod;
    overview.dimensioning.toPeriod = request.toPeriod;
    if (periods == 0 || entries == 0) {
        overview.note = periods == 0 ? noPeriodsNote : noTrunkGroupsNote;
        return overview;
    }
    ExportRequest every = request;
    every.trunkGroups.resize(entries);
    for (std::size_t k = 0; k < entries; ++k)
        every.trunkGroups[k] = static_cast<int>(k);
    overview.dimensioning = dimensionJob(dataModule, every, progress);

    const Dimensioning& d = overview.dimensioning;
    overview.rows.reserve(d.groups.size() + d.bothway.size());
    for (std::size_t k = 0; k < d.groups.size(); ++k)
        overview.rows.push_back(rowOf(d.groups[k], false, k));
    for (std::size_t k = 0; k < d.bothway.size(); ++k)
        overview.rows.push_back(rowOf(d.bothway[k], true, k));
    addForecast(dataModule, request, progress, overview);
    // By verdict; those short by what they lack, the most first; those that fit, the soonest
    // to run out first (those without a forecast last); else in list order.
    std::stable_sort(overview.rows.begin(), overview.rows.end(),
                     [&](const OverviewRow& a, const OverviewRow& b) {
                         const Verdict va = overview.group(a).verdict;
                         const int ra = verdictRank(va);
                         const int rb = verdictRank(overview.group(b).verdict);
                         if (ra != rb)
                             return ra < rb;
                         if (va == Verdict::Fits) {
                             const ForecastRow* fa = overview.forecastRow(a);
                             const ForecastRow* fb = overview.forecastRow(b);
                             if (!fa || !fb)
                                 return fa && !fb;
                             return exhaustsSooner(*fa, *fb);
                         }
                         return a.shortfall.value_or(INT_MIN) > b.shortfall.value_or(INT_MIN);
                     });
    bool anyCounted = false;
    for (const OverviewRow& row : overview.rows) {
        const DimensionedGroup& group = overview.group(row);
        ++overview.counts[static_cast<std::size_t>(verdictRank(group.verdict))];
        anyCounted |= group.countedDays() > 0;
    }
    if (!anyCounted)
        overview.note = noCountedDayNote;
    return overview;
}

QString overviewHeading(OverviewColumn column) {
    switch (column) {
    case OverviewColumn::Name:
        return QStringLiteral("Транкгруппа");
    case OverviewColumn::Direction:
        return QStringLiteral("Направление");
    case OverviewColumn::Trunks:
        return QStringLiteral("Линий");
    case OverviewColumn::TrunksSource:
        return QStringLiteral("Линий по");
    case OverviewColumn::TcbhLoad:
        return QStringLiteral("Нагрузка в ЧНН, Эрл");
    case OverviewColumn::Utilisation:
        return QStringLiteral("Использование в ЧНН, %");
    case OverviewColumn::OfferedNormal:
        return QStringLiteral("Поступающая нормальная, Эрл");
    case OverviewColumn::OfferedHigh:
        return QStringLiteral("Поступающая высокая, Эрл");
    case OverviewColumn::TrunksNeeded:
        return QStringLiteral("Нужно линий");
    case OverviewColumn::Shortfall:
        return QStringLiteral("Не хватает");
    case OverviewColumn::Verdict:
        return QStringLiteral("Оценка");
    case OverviewColumn::Congestion:
        return QStringLiteral("Потери в ЧНН (CONG/CALLATT), %");
    case OverviewColumn::Flags:
        return QStringLiteral("Замечания");
    case OverviewColumn::CountedDays:
        return QStringLiteral("Учтено дней");
    case OverviewColumn::GrowthPerYear:
        return QStringLiteral("Рост в год");
    case OverviewColumn::Exhaustion:
        break;
    }
    return QStringLiteral("Линий не хватит");
}

QString overviewDirectionText(const DimensionedGroup& group) {
    return group.bothway    ? QStringLiteral("Двунапр.")
           : group.incoming ? QStringLiteral("Вх.")
                            : QStringLiteral("Исх.");
}

QString overviewRemarks(const DimensionedGroup& group) {
    QStringList remarks;
    for (const DimensioningFlag flag : group.flags)
        remarks << flagText(flag);
    return remarks.join(QStringLiteral("; "));
}

QString overviewOptionsText(const DimensioningOptions& o) {
    const auto percent = [](double share) -> QString {
        return numberText(share * 100) + QStringLiteral(" %");
    };
    return QStringLiteral("Потери при нормальной нагрузке %1, при высокой %2; запас %3; "
                          "наименьший охват суток %4")
        .arg(percent(o.gosNormal), percent(o.gosHigh), percent(o.spare), percent(o.minCoverage));
}

namespace {

OverviewCell numberCell(const std::optional<double>& value, double shownTimes = 1) {
    if (!value)
        return {};
    return {numberText(*value * shownTimes), *value};
}

// The growth in the model's words, sorting by its share of the trend's load on the last day
// of the history, so that the two models' figures compare.
OverviewCell growthCell(const GroupForecast* forecast) {
    if (!forecast || !forecast->fit)
        return {};
    const TrendFit& fit = *forecast->fit;
    double share = fit.growthPerYear();
    if (fit.model == TrendModel::Linear) {
        const double load = forecast->history.empty() ? 0 : fit.at(forecast->history.back().date);
        share = load > 0 ? share / load : (share > 0 ? 1e9 : share < 0 ? -1e9 : 0);
    }
    return {growthText(fit), share};
}

// Past any date of the calendar: the groups that do not run out, then those without a trend.
constexpr double notRunningOut = 1e7;

OverviewCell exhaustionCell(const GroupForecast* forecast) {
    if (!forecast)
        return {};
    if (!forecast->exhaustion) // no trend: the forecast says why
        return {statusText(forecast->status),
                notRunningOut + 1 + (forecast->status == ForecastStatus::Saturated ? 0 : 1)};
    const Exhaustion& e = *forecast->exhaustion;
    const double key = e.kind == ExhaustionKind::Now    ? -1
                       : e.kind == ExhaustionKind::Date ? e.date
                                                        : notRunningOut;
    return {exhaustionText(e), key};
}

} // namespace

OverviewCell overviewCell(const NetworkOverview& overview, const OverviewRow& row,
                          OverviewColumn column) {
    const DimensionedGroup& g = overview.group(row);
    const auto whole = [](const std::optional<int>& value) {
        return value ? std::optional<double>(*value) : std::nullopt;
    };
    switch (column) {
    case OverviewColumn::Name:
        return {g.name, std::nullopt};
    case OverviewColumn::Direction:
        return {overviewDirectionText(g), std::nullopt};
    case OverviewColumn::Trunks:
        return numberCell(whole(g.trunks));
    case OverviewColumn::TrunksSource:
        if (!g.trunks)
            return {};
        return {g.trunksSource == TrunksSource::Configured ? QStringLiteral("конфиг")
                                                           : QStringLiteral("AVLB"),
                std::nullopt};
    case OverviewColumn::TcbhLoad:
        return numberCell(g.tcbh ? std::optional<double>(g.tcbh->erlangs) : std::nullopt);
    case OverviewColumn::Utilisation:
        return numberCell(row.utilisation, 100);
    case OverviewColumn::OfferedNormal:
        return numberCell(g.offeredNormal);
    case OverviewColumn::OfferedHigh:
        return numberCell(g.offeredHigh);
    case OverviewColumn::TrunksNeeded:
        return numberCell(whole(g.trunksNeeded));
    case OverviewColumn::Shortfall:
        return numberCell(whole(row.shortfall));
    case OverviewColumn::Verdict:
        return {verdictText(g.verdict), static_cast<double>(verdictRank(g.verdict))};
    case OverviewColumn::Congestion:
        return numberCell(g.measured ? g.measured->congestion : std::nullopt, 100);
    case OverviewColumn::Flags:
        return {overviewRemarks(g), std::nullopt};
    case OverviewColumn::CountedDays:
        return {QString::number(g.countedDays()), static_cast<double>(g.countedDays())};
    case OverviewColumn::GrowthPerYear:
        return growthCell(overview.groupForecast(row));
    case OverviewColumn::Exhaustion:
        break;
    }
    return exhaustionCell(overview.groupForecast(row));
}

QString overviewTableText(const NetworkOverview& overview, const std::vector<int>& rows) {
    // A tab or line break inside a name would break the columns.
    const auto cleaned = [](QString text) {
        return text.replace(QChar(u'\t'), QChar(u' '))
            .replace(QChar(u'\n'), QChar(u' '))
            .replace(QChar(u'\r'), QChar(u' '));
    };
    QStringList lines;
    QStringList cells;
    for (int c = 0; c < overviewColumnCount; ++c)
        cells << overviewHeading(static_cast<OverviewColumn>(c));
    lines << cells.join(QChar(u'\t'));
    for (const int r : rows) {
        cells.clear();
        for (int c = 0; c < overviewColumnCount; ++c)
            cells << cleaned(overviewCell(overview, overview.rows[static_cast<std::size_t>(r)],
                                          static_cast<OverviewColumn>(c))
                                 .text);
        lines << cells.join(QChar(u'\t'));
    }
    return lines.join(QChar(u'\n')) + QChar(u'\n');
}

} // namespace traxel
