#include "statistics/Forecast.h"

#include "common/Errors.h"
#include "statistics/ErlangB.h"
#include "statistics/StatisticsLists.h"
#include "store/DataModule.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <numeric>

namespace traxel {

namespace {

constexpr double daysPerYear = 365.25;
constexpr int latestHistoryDays = 365;

// The continued fraction of the incomplete beta function (modified Lentz).
double betaFraction(double a, double b, double x) {
    constexpr double tiny = 1e-300;
    constexpr double epsilon = 1e-15;
    const auto guarded = [](double v) { return std::fabs(v) < tiny ? tiny : v; };
    double c = 1;
    double d = 1 / guarded(1 - (a + b) * x / (a + 1));
    double h = d;
    for (int m = 1; m <= 500; ++m) {
        const double m2 = 2.0 * m;
        double aa = m * (b - m) * x / ((a - 1 + m2) * (a + m2));
        d = 1 / guarded(1 + aa * d);
        c = guarded(1 + aa / c);
        h *= d * c;
        aa = -(a + m) * (a + b + m) * x / ((a + m2) * (a + 1 + m2));
        d = 1 / guarded(1 + aa * d);
        c = guarded(1 + aa / c);
        const double step = d * c;
        h *= step;
        if (std::fabs(step - 1) < epsilon)
            break;
    }
    return h;
}

// I_x(a, b), the regularized incomplete beta function.
double regularizedBeta(double a, double b, double x) {
    if (x <= 0)
        return 0;
    if (x >= 1)
        return 1;
    const double front = std::exp(std::lgamma(a + b) - std::lgamma(a) - std::lgamma(b) +
                                  a * std::log(x) + b * std::log1p(-x));
    if (x < (a + 1) / (a + b + 2))
        return front * betaFraction(a, b, x) / a;
    return 1 - front * betaFraction(b, a, 1 - x) / b;
}

double studentDistribution(double t, int degrees) {
    const double v = degrees;
    const double tail = 0.5 * regularizedBeta(v / 2, 0.5, v / (v + t * t));
    return t >= 0 ? 1 - tail : tail;
}

// The date `months` calendar months after `date`, on the last day of a shorter month.
TDateTime addMonths(TDateTime date, int months) {
    const CalendarDate day = decodeDate(date);
    const int total = day.year * 12 + (day.month - 1) + months;
    const int year = total / 12;
    const int month = total % 12 + 1;
    int dayOfMonth = day.day;
    while (!isValidDate(year, month, dayOfMonth))
        --dayOfMonth;
    return encodeDate(year, month, dayOfMonth);
}

std::optional<TrendFit> fitPoints(const std::vector<double>& ts, const std::vector<double>& ys,
                                  TrendModel model) {
    const auto n = static_cast<int>(ts.size());
    if (n < 3)
        return std::nullopt;
    TrendFit fit;
    fit.model = model;
    fit.n = n;
    fit.origin = std::accumulate(ts.begin(), ts.end(), 0.0) / n;
    const double meanY = std::accumulate(ys.begin(), ys.end(), 0.0) / n;
    double sxy = 0;
    for (int i = 0; i < n; ++i) {
        const double dt = ts[static_cast<std::size_t>(i)] - fit.origin;
        fit.sxx += dt * dt;
        sxy += dt * (ys[static_cast<std::size_t>(i)] - meanY);
    }
    if (!(fit.sxx > 0))
        return std::nullopt;
    fit.b = sxy / fit.sxx;
    fit.a = meanY;
    double sse = 0;
    for (int i = 0; i < n; ++i) {
        const double r = ys[static_cast<std::size_t>(i)] - fit.a -
                         fit.b * (ts[static_cast<std::size_t>(i)] - fit.origin);
        sse += r * r;
    }
    fit.fitRse = std::sqrt(sse / (n - 2));
    fit.quantile = studentQuantile(0.975, n - 2);
    return fit;
}

} // namespace

QString modelKey(TrendModel model) {
    return model == TrendModel::Linear ? QStringLiteral("linear") : QStringLiteral("exponential");
}

QString modelText(TrendModel model) {
    return model == TrendModel::Linear ? QStringLiteral("линейная")
                                       : QStringLiteral("экспоненциальная");
}

double TrendFit::at(TDateTime t) const {
    const double y = a + b * (t - origin);
    return model == TrendModel::Linear ? y : std::exp(y);
}

std::pair<double, double> TrendFit::band(TDateTime t) const {
    const double dt = t - origin;
    const double y = a + b * dt;
    const double half = quantile * fitRse * std::sqrt(1 + 1.0 / n + dt * dt / sxx);
    if (model == TrendModel::Linear)
        return {y - half, y + half};
    return {std::exp(y - half), std::exp(y + half)};
}

double TrendFit::growthPerYear() const {
    return model == TrendModel::Linear ? b * daysPerYear : std::expm1(b * daysPerYear);
}

double studentQuantile(double p, int degrees) {
    if (p == 0.5)
        return 0;
    double low = -1;
    double high = 1;
    while (studentDistribution(high, degrees) < p)
        high *= 2;
    while (studentDistribution(low, degrees) > p)
        low *= 2;
    for (int step = 0; step < 200 && high - low > 1e-12 * std::max(1.0, std::fabs(high)); ++step) {
        const double middle = (low + high) / 2;
        (studentDistribution(middle, degrees) < p ? low : high) = middle;
    }
    return (low + high) / 2;
}

std::optional<TrendFit> fitTrend(const std::vector<HistoryDay>& days, TrendModel model) {
    std::vector<double> ts;
    std::vector<double> ys;
    ts.reserve(days.size());
    ys.reserve(days.size());
    for (const HistoryDay& day : days) {
        if (model == TrendModel::Exponential && !(day.offered > 0))
            continue;
        ts.push_back(day.date);
        ys.push_back(model == TrendModel::Linear ? day.offered : std::log(day.offered));
    }
    std::optional<TrendFit> fit = fitPoints(ts, ys, model);
    if (!fit)
        return std::nullopt;
    double sse = 0;
    for (const HistoryDay& day : days) {
        const double r = day.offered - fit->at(day.date);
        sse += r * r;
    }
    fit->rse = std::sqrt(sse / static_cast<double>(days.size() - 2));
    return fit;
}

std::optional<TrendFit> chooseTrend(const std::vector<HistoryDay>& days, ModelChoice choice) {
    if (choice == ModelChoice::Linear)
        return fitTrend(days, TrendModel::Linear);
    if (choice == ModelChoice::Exponential)
        return fitTrend(days, TrendModel::Exponential);
    std::optional<TrendFit> linear = fitTrend(days, TrendModel::Linear);
    std::optional<TrendFit> exponential = fitTrend(days, TrendModel::Exponential);
    if (linear && exponential && exponential->rse < linear->rse)
        return exponential;
    return linear ? linear : exponential;
}

QString statusKey(ForecastStatus status) {
    switch (status) {
    case ForecastStatus::Ok:
        return QStringLiteral("ok");
    case ForecastStatus::Saturated:
        return QStringLiteral("saturated");
    case ForecastStatus::FewData:
        break;
    }
    return QStringLiteral("few_data");
}

QString statusText(ForecastStatus status) {
    switch (status) {
    case ForecastStatus::Ok:
        return QStringLiteral("в норме");
    case ForecastStatus::Saturated:
        return QStringLiteral("перегружена");
    case ForecastStatus::FewData:
        break;
    }
    return QStringLiteral("мало данных");
}

QString forecastFlagKey(ForecastFlag flag) {
    switch (flag) {
    case ForecastFlag::SaturatedDays:
        return QStringLiteral("saturated_days");
    case ForecastFlag::OneJob:
        return QStringLiteral("one_job");
    case ForecastFlag::Gap:
        return QStringLiteral("gap");
    case ForecastFlag::Appeared:
        return QStringLiteral("appeared");
    case ForecastFlag::Disappeared:
        return QStringLiteral("disappeared");
    case ForecastFlag::TrunksChanged:
        return QStringLiteral("trunks_changed");
    case ForecastFlag::Falling:
        break;
    }
    return QStringLiteral("falling");
}

QString forecastFlagText(ForecastFlag flag) {
    switch (flag) {
    case ForecastFlag::SaturatedDays:
        return QStringLiteral("перегруженные дни не учтены");
    case ForecastFlag::OneJob:
        return QStringLiteral("история из одного задания");
    case ForecastFlag::Gap:
        return QStringLiteral("перерыв в измерениях больше двух месяцев");
    case ForecastFlag::Appeared:
        return QStringLiteral("нет в первом задании");
    case ForecastFlag::Disappeared:
        return QStringLiteral("нет в последнем задании");
    case ForecastFlag::TrunksChanged:
        return QStringLiteral("число СЛ менялось: взято из последнего задания");
    case ForecastFlag::Falling:
        break;
    }
    return QStringLiteral("нагрузка падает");
}

bool GroupForecast::flagged(ForecastFlag flag) const {
    return std::find(flags.begin(), flags.end(), flag) != flags.end();
}

void forecastFromFit(GroupForecast& group, const ForecastOptions& options) {
    const TrendFit& fit = *group.fit;
    const TDateTime last = group.history.back().date;
    std::vector<double> latest;
    for (const HistoryDay& day : group.history)
        if (day.date > last - latestHistoryDays)
            latest.push_back(day.offered);
    const double mean =
        std::accumulate(latest.begin(), latest.end(), 0.0) / static_cast<double>(latest.size());
    group.offeredNormal = meanOfHighest(latest, normalLoadDays);
    group.offeredHigh = meanOfHighest(latest, highLoadDays);
    // The trend moves the day's peak; the normal and high loads keep their distance to the
    // mean peak, the peakedness the group has shown.
    const double normalAbove = *group.offeredNormal - mean;
    const double highAbove = *group.offeredHigh - mean;
    const DimensioningOptions& targets = options.dimensioning;
    const auto loadsAt = [&](TDateTime t) {
        const double peak = fit.at(t);
        return std::pair{std::max(0.0, peak + normalAbove), std::max(0.0, peak + highAbove)};
    };
    const auto neededAt = [&](TDateTime t) {
        const auto [normal, high] = loadsAt(t);
        return std::max(trunksFor(normal, targets.gosNormal), trunksFor(high, targets.gosHigh));
    };
    for (const int months : options.horizonMonths) {
        HorizonForecast& h = group.horizons.emplace_back();
        h.months = months;
        h.date = addMonths(last, months);
        h.dailyPeak = fit.at(h.date);
        std::tie(h.bandLow, h.bandHigh) = fit.band(h.date);
        std::tie(h.offeredNormal, h.offeredHigh) = loadsAt(h.date);
        h.trunksNeeded = neededAt(h.date);
    }

    // Both models are monotone in time, so the circuits needed are too: the first day they
    // exceed the installed is found by halving the days up to the horizon, as a day-by-day
    // search would find it.
    const int installed = group.trunks.value_or(0);
    Exhaustion& exhaustion = group.exhaustion.emplace();
    if (neededAt(last) > installed) {
        exhaustion.kind = ExhaustionKind::Now;
        return;
    }
    const TDateTime limit = addMonths(last, options.maxMonths);
    if (!(fit.b > 0) || !(limit > last) || neededAt(limit) <= installed)
        return;
    int below = 0; // days after the last: needed <= installed here
    auto above = static_cast<int>(std::lround(limit - last));
    while (above - below > 1) {
        const int middle = below + (above - below) / 2;
        (neededAt(last + middle) > installed ? above : below) = middle;
    }
    exhaustion.kind = ExhaustionKind::Date;
    exhaustion.date = last + above;
}

GroupForecast forecastGroup(const ForecastGroupKey& key, std::vector<GroupInJob> jobs, bool inFirst,
                            bool inLast, const ForecastOptions& options) {
    GroupForecast group;
    group.key = key;
    group.jobs = static_cast<int>(jobs.size());
    const auto flag = [&](ForecastFlag f) { group.flags.push_back(f); };
    // A date two jobs hold is taken from the one stored last.
    std::sort(jobs.begin(), jobs.end(),
              [](const GroupInJob& x, const GroupInJob& y) { return x.measIdx > y.measIdx; });
    std::map<TDateTime, std::optional<double>> days;
    for (const GroupInJob& job : jobs)
        for (const JobDay& day : job.days)
            days.emplace(day.date, day.offered);
    for (const auto& [date, offered] : days) {
        if (offered)
            group.history.push_back({date, *offered});
        else
            ++group.saturatedDays;
    }
    // The installed circuits and the name of the latest job.
    const auto latest =
        std::max_element(jobs.begin(), jobs.end(), [](const GroupInJob& x, const GroupInJob& y) {
            return x.lastDate != y.lastDate ? x.lastDate < y.lastDate : x.measIdx < y.measIdx;
        });
    if (latest != jobs.end()) {
        group.name = latest->name;
        group.trunks = latest->trunks;
    }

    if (group.saturatedDays > 0)
        flag(ForecastFlag::SaturatedDays);
    if (group.jobs == 1)
        flag(ForecastFlag::OneJob);
    for (std::size_t i = 1; i < group.history.size(); ++i)
        if (group.history[i].date - group.history[i - 1].date > longestGap) {
            flag(ForecastFlag::Gap);
            break;
        }
    if (!inFirst)
        flag(ForecastFlag::Appeared);
    if (!inLast)
        flag(ForecastFlag::Disappeared);
    if (std::any_of(jobs.begin(), jobs.end(),
                    [&](const GroupInJob& job) { return job.trunks != group.trunks; }))
        flag(ForecastFlag::TrunksChanged);

    if (group.history.empty() && group.saturatedDays > 0) {
        group.status = ForecastStatus::Saturated;
        return group;
    }
    const auto count = static_cast<int>(group.history.size());
    if (count < fewestForecastDays ||
        group.history.back().date - group.history.front().date < shortestForecastSpan)
        return group;
    group.fit = chooseTrend(group.history, options.model);
    if (!group.fit)
        return group; // the exponential model and no traffic on enough days
    group.status = ForecastStatus::Ok;
    if (group.fit->b < 0)
        flag(ForecastFlag::Falling);
    forecastFromFit(group, options);
    return group;
}

std::vector<StoredJob> exchangeJobs(TDataModule1& dataModule, const QString& MSTID,
                                    const std::vector<long long>& seqNbrs) {
    std::vector<StoredJob> jobs;
    for (const StoredJob& job : dataModule.catalogue().jobs())
        if (job.MSTID == MSTID && (seqNbrs.empty() || std::find(seqNbrs.begin(), seqNbrs.end(),
                                                                job.seqNbr) != seqNbrs.end()))
            jobs.push_back(job);
    if (jobs.empty())
        throw AppError(QStringLiteral("нет заданий станции ") + MSTID);
    for (const long long seqNbr : seqNbrs)
        if (std::none_of(jobs.begin(), jobs.end(),
                         [&](const StoredJob& job) { return job.seqNbr == seqNbr; }))
            throw AppError(QStringLiteral("нет задания %1 станции %2").arg(seqNbr).arg(MSTID));
    std::stable_sort(jobs.begin(), jobs.end(), [](const StoredJob& x, const StoredJob& y) {
        return x.date != y.date ? x.date < y.date : x.measIdx < y.measIdx;
    });
    return jobs;
}

namespace {

GroupInJob groupInJob(int measIdx, TDateTime lastDate, DimensionedGroup& group,
                      const QString& name) {
    GroupInJob in;
    in.measIdx = measIdx;
    in.lastDate = lastDate;
    in.name = name;
    in.trunks = group.trunks;
    in.days.reserve(group.dailyPeaks.size());
    for (const DailyPeak& peak : group.dailyPeaks)
        in.days.push_back({peak.date, peak.offered});
    return in;
}

} // namespace

ExchangeForecast forecastExchange(TDataModule1& dataModule, const QString& MSTID,
                                  const std::vector<StoredJob>& jobs,
                                  const ForecastOptions& options, const ExportProgress& progress,
                                  const Dimensioning* known, int knownMeasIdx) {
    ExportRequest probe; // the options alone: one period, one entry
    probe.dimensioning = options.dimensioning;
    probe.trunkGroups = {0};
    if (const auto fault = checkExportRequest(ExportKind::Dimensioning, probe, 1, 1))
        throw EExportRequestError(fault->text);

    ExchangeForecast result;
    result.MSTID = MSTID;
    result.options = options;
    result.jobs = jobs;
    struct Held {
        std::vector<GroupInJob> jobs;
        bool inFirst = false;
        bool inLast = false;
    };
    std::map<ForecastGroupKey, Held> held;
    // The earliest and latest jobs that hold any group tell where a group appears.
    std::vector<int> measured; // measIdx of the jobs dimensioned, by date
    const auto count = static_cast<int>(jobs.size());
    for (int j = 0; j < count; ++j) {
        const StoredJob& job = jobs[static_cast<std::size_t>(j)];
        const int periods =
            static_cast<int>(dataModule.catalogue().recordingPeriods(job.measIdx).size());
        const std::vector<TrunkGroupEntry> entries = dimensioningEntries(dataModule, job.measIdx);
        if (periods == 0 || entries.empty())
            continue;
        ExportRequest request;
        request.measIdx = job.measIdx;
        request.toPeriod = periods - 1;
        request.dimensioning = options.dimensioning;
        request.trunkGroups.resize(entries.size());
        std::iota(request.trunkGroups.begin(), request.trunkGroups.end(), 0);
        const ExportProgress jobProgress =
            progress ? ExportProgress([&](const QString& status, int position, int maximum) {
                progress(status, j * maximum + position, count * std::max(maximum, 1));
            })
                     : ExportProgress();
        Dimensioning dimensioning = known && job.measIdx == knownMeasIdx
                                        ? *known
                                        : dimensionJob(dataModule, request, jobProgress);
        const TDateTime lastDate = dimensioning.days.empty() ? job.date : dimensioning.days.back();
        measured.push_back(job.measIdx);
        for (DimensionedGroup& group : dimensioning.groups) {
            const TrunkGroupEntry& entry = entries[static_cast<std::size_t>(group.position)];
            const ForecastGroupKey key{false, entry.incoming, entry.objId, 0};
            held[key].jobs.push_back(groupInJob(job.measIdx, lastDate, group, entry.name));
        }
        if (dimensioning.bothway.empty())
            continue;
        const MTkgList bothwayList =
            bothwayTrunkGroups(statisticsTrunkGroups(dataModule, job.measIdx));
        for (DimensionedGroup& group : dimensioning.bothway) {
            const MTkg& tkg = bothwayList[static_cast<std::size_t>(group.position)];
            const ForecastGroupKey key{true, false, tkg.OgObjID, tkg.IncObjID};
            held[key].jobs.push_back(groupInJob(job.measIdx, lastDate, group, tkg.name));
        }
    }
    for (auto& [key, groupJobs] : held) {
        // A lambda may not name a structured binding in every compiler we build with.
        const std::vector<GroupInJob>& jobsOfGroup = groupJobs.jobs;
        const auto holds = [&jobsOfGroup](int measIdx) {
            return std::any_of(jobsOfGroup.begin(), jobsOfGroup.end(),
                               [&](const GroupInJob& in) { return in.measIdx == measIdx; });
        };
        const bool inFirst = holds(measured.front());
        const bool inLast = holds(measured.back());
        GroupForecast group =
            forecastGroup(key, std::move(groupJobs.jobs), inFirst, inLast, options);
        (key.bothway ? result.bothway : result.groups).push_back(std::move(group));
    }
    return result;
}

std::vector<ForecastRow> forecastRows(const ExchangeForecast& forecast) {
    std::vector<ForecastRow> rows;
    for (const auto* list : {&forecast.groups, &forecast.bothway})
        for (const GroupForecast& group : *list) {
            ForecastRow& row = rows.emplace_back();
            row.key = group.key;
            row.name = group.name;
            row.status = group.status;
            row.trunks = group.trunks;
            row.exhaustion = group.exhaustion;
            if (group.fit) {
                row.model = group.fit->model;
                row.growthPerYear = group.fit->growthPerYear();
            }
        }
    return rows;
}

bool exhaustsSooner(const ForecastRow& a, const ForecastRow& b) {
    const auto rank = [](const ForecastRow& row) {
        if (row.status == ForecastStatus::Saturated)
            return 3;
        if (!row.exhaustion)
            return 4;
        switch (row.exhaustion->kind) {
        case ExhaustionKind::Date:
            return 0;
        case ExhaustionKind::None:
            return 1;
        case ExhaustionKind::Now:
            break;
        }
        return 2;
    };
    const int ra = rank(a);
    const int rb = rank(b);
    if (ra != rb)
        return ra < rb;
    return ra == 0 && a.exhaustion->date < b.exhaustion->date;
}

std::vector<ForecastRow> exchangeForecastRows(TDataModule1& dataModule, const QString& MSTID,
                                              const DimensioningOptions& dimensioning) {
    ForecastOptions options;
    options.dimensioning = dimensioning;
    return forecastRows(
        forecastExchange(dataModule, MSTID, exchangeJobs(dataModule, MSTID), options));
}

} // namespace traxel
