#include "statistics/Dimensioning.h"

#include "statistics/BusyHourExport.h"
#include "statistics/ErlangB.h"
#include "statistics/StatisticsLists.h"
#include "store/Columns.h"
#include "store/CounterRows.h"
#include "store/DataModule.h"

#include <algorithm>
#include <functional>
#include <numeric>
#include <set>
#include <unordered_map>

namespace traxel {

namespace {

// Beyond this share of lost calls the repeated attempts make the carried traffic no
// measure of the offered: the day is saturated.
constexpr double greatestEstimableLoss = 0.3;

std::optional<double> shareOf(std::int64_t part, std::int64_t whole) {
    if (whole <= 0)
        return std::nullopt;
    return static_cast<double>(part) / static_cast<double>(whole);
}

// A counted day's peak with the traffic offered to its circuits: no traffic offers none; a
// day is saturated when it carried as much as its circuits or lost more than the share
// that can still be estimated.
DailyPeak offeredPeak(const DayPeak& peak) {
    DailyPeak day{peak.date, peak.hour, std::nullopt, false};
    const double carried = peak.hour.erlangs;
    if (carried == 0) {
        day.offered = 0.0;
        return day;
    }
    const std::optional<double> offered = offeredTraffic(carried, peak.hour.circuits);
    if (!offered || erlangB(*offered, peak.hour.circuits) > greatestEstimableLoss)
        day.saturated = true;
    else
        day.offered = offered;
    return day;
}

} // namespace

namespace {

// What a verdict and a flag are called: a key for scripts, words for the workbook.
struct Naming {
    const char* key;
    const char16_t* words;
};
constexpr std::pair<Verdict, Naming> verdictNames[] = {
    {Verdict::NoData, {"no data", u"нет данных"}},       {Verdict::Fits, {"fits", u"в норме"}},
    {Verdict::Under, {"under", u"не хватает"}},          {Verdict::Over, {"over", u"избыток"}},
    {Verdict::Saturated, {"saturated", u"перегружена"}},
};
constexpr std::pair<DimensioningFlag, Naming> flagNames[] = {
    {DimensioningFlag::CarriedAboveAvailable,
     {"carried_above_available", u"занятость выше числа доступных СЛ: проверьте данные"}},
    {DimensioningFlag::Outage, {"outage", u"в час пика работали не все СЛ"}},
    {DimensioningFlag::FewDays, {"few_days", u"меньше 30 учтённых дней: оценка"}},
    {DimensioningFlag::ExcludedDays, {"excluded_days", u"есть неучтённые дни"}},
    {DimensioningFlag::UnusableValues,
     {"unusable_values", u"пропущены периоды с недопустимыми OCC или AVLB"}},
    {DimensioningFlag::NoCircuits, {"no_circuits", u"нет ни одной СЛ"}},
};

template <class Value, std::size_t N>
const Naming& namingOf(const std::pair<Value, Naming> (&names)[N], Value value) {
    for (const auto& [named, naming] : names)
        if (named == value)
            return naming;
    return names[0].second;
}

} // namespace

QString verdictKey(Verdict verdict) {
    return QString::fromLatin1(namingOf(verdictNames, verdict).key);
}

QString verdictText(Verdict verdict) {
    return QString::fromUtf16(namingOf(verdictNames, verdict).words);
}

// The mean of the `count` greatest values (all of them when fewer).
double meanOfHighest(std::vector<double> values, int count) {
    const auto taken = std::min(values.size(), static_cast<std::size_t>(count));
    std::partial_sort(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(taken),
                      values.end(), std::greater<>());
    return std::accumulate(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(taken),
                           0.0) /
           static_cast<double>(taken);
}

std::uint32_t verdictColour(Verdict verdict) {
    switch (verdict) {
    case Verdict::Under:
    case Verdict::Saturated:
        return 0xFFC7CE;
    case Verdict::Over:
        return 0xFFF2AB;
    case Verdict::Fits:
    case Verdict::NoData:
        break;
    }
    return 0xFFFFFF;
}

QString flagKey(DimensioningFlag flag) {
    return QString::fromLatin1(namingOf(flagNames, flag).key);
}

QString flagText(DimensioningFlag flag) {
    return QString::fromUtf16(namingOf(flagNames, flag).words);
}

bool DimensionedGroup::flagged(DimensioningFlag flag) const {
    return std::find(flags.begin(), flags.end(), flag) != flags.end();
}

void assessGroup(TimelineMeasures measures, int configuredTrunks, bool measuresService,
                 const DimensioningOptions& options, DimensionedGroup& group) {
    group.periodMinutes = measures.periodMinutes;
    group.days = std::move(measures.days);
    group.verdict = Verdict::NoData;
    const auto flag = [&](DimensioningFlag f) { group.flags.push_back(f); };
    if (measures.carriedAboveAvailable)
        flag(DimensioningFlag::CarriedAboveAvailable);
    if (measures.unusablePeriods > 0)
        flag(DimensioningFlag::UnusableValues);
    if (configuredTrunks > 0) {
        group.trunks = configuredTrunks;
        group.trunksSource = TrunksSource::Configured;
    } else if (measures.anyPeriod) {
        group.trunks = measures.greatestCircuits;
        group.trunksSource = TrunksSource::Available;
    }
    const int installed = group.trunks.value_or(0);

    group.dailyPeaks.reserve(measures.peaks.size());
    bool saturated = false;
    bool outage = false;
    std::vector<double> carried;
    std::vector<double> offered;
    for (const DayPeak& peak : measures.peaks) {
        const DailyPeak& day = group.dailyPeaks.emplace_back(offeredPeak(peak));
        saturated |= day.saturated;
        outage |= day.hour.circuits < installed;
        carried.push_back(day.hour.erlangs);
        if (day.offered)
            offered.push_back(*day.offered);
    }
    if (outage)
        flag(DimensioningFlag::Outage);
    if (group.countedDays() < normalLoadDays)
        flag(DimensioningFlag::FewDays);
    if (std::any_of(group.days.begin(), group.days.end(),
                    [](const MeasuredDay& day) { return !day.counted; }))
        flag(DimensioningFlag::ExcludedDays);
    if (measures.tcbh)
        group.tcbh = HourLoad{measures.tcbh->start, measures.tcbh->erlangs};
    if (carried.empty())
        return;

    group.adph =
        std::accumulate(carried.begin(), carried.end(), 0.0) / static_cast<double>(carried.size());
    group.normal = meanOfHighest(carried, normalLoadDays);
    group.high = meanOfHighest(carried, highLoadDays);
    if (measuresService) {
        MeasuredService& service = group.measured.emplace();
        if (measures.tcbh) {
            const AttemptCounts& attempts = measures.tcbh->attempts;
            service.congestion = shareOf(attempts.congestion, attempts.callAttempts);
            service.overflow = shareOf(attempts.overflow, attempts.callAttempts);
        }
    }
    if (saturated) {
        group.verdict = Verdict::Saturated;
        return;
    }
    group.offeredNormal = meanOfHighest(offered, normalLoadDays);
    group.offeredHigh = meanOfHighest(offered, highLoadDays);
    if (installed == 0 && *group.offeredHigh == 0) {
        flag(DimensioningFlag::NoCircuits);
        return; // nothing to dimension
    }
    if (group.measured)
        group.measured->predictedLoss = erlangB(*group.offeredNormal, installed);
    const int needed = std::max(trunksFor(*group.offeredNormal, options.gosNormal),
                                trunksFor(*group.offeredHigh, options.gosHigh));
    group.trunksNeeded = needed;
    if (needed > installed)
        group.verdict = Verdict::Under;
    else if (installed > needed * (1 + options.spare))
        group.verdict = Verdict::Over;
    else
        group.verdict = Verdict::Fits;
}

std::vector<TrunkGroupEntry> dimensioningEntries(TDataModule1& dataModule, int measIdx) {
    return jobTrunkGroupEntries(dataModule, measIdx, idx::ObjectId,
                                TrunkGroupEntryOrder::DirectionsApart);
}

namespace {

// The span's recording periods in the order of time: by date, then start.
std::vector<SpanDay> chronological(std::vector<SpanDay> days) {
    std::stable_sort(days.begin(), days.end(), [](const SpanDay& a, const SpanDay& b) {
        return a.date != b.date ? a.date < b.date : a.startRecTime < b.startRecTime;
    });
    return days;
}

// The dates the span's periods may lie on: from the first recording date to the day after
// the last (a recording period may run past midnight).
int spanDayCount(const std::vector<SpanDay>& days) {
    if (days.empty())
        return 0;
    return static_cast<int>(std::lround(days.back().date - days.front().date)) + 2;
}

// The time lines that take an object's rows of one direction: which one and which side.
struct Taker {
    std::size_t timeline = 0;
    int side = 0;
};
using TakersOfObject = std::unordered_map<int, std::vector<Taker>>;

// Reads the rows of the span's recording periods in the order of time, both directions,
// and hands each row to the time lines that take its object; each time line learns when
// its days are complete.
void readTimelines(TDataModule1& dataModule, const std::vector<SpanDay>& days,
                   const TakersOfObject (&takers)[2], std::vector<LoadTimeline>& timelines,
                   const ExportProgress& progress) {
    CounterRowReader readers[2] = {CounterRowReader(dataModule.database(), false),
                                   CounterRowReader(dataModule.database(), true)};
    const ReadSnapshot snapshot(dataModule.database());
    const TDateTime spanStart = days.front().date;
    const int count = static_cast<int>(days.size());
    // A date that one recording period alone can put periods on is complete for an object
    // once that period's rows of it are read: the object's time line need not hold them.
    const auto dayOf = [&](const SpanDay& day) {
        return static_cast<int>(std::lround(day.date - spanStart));
    };
    std::vector<int> feeders(static_cast<std::size_t>(dayOf(days.back()) + 2), 0);
    for (const SpanDay& day : days) {
        ++feeders[static_cast<std::size_t>(dayOf(day))];
        if (day.startRecTime > 0) // its periods after midnight lie on the next date
            ++feeders[static_cast<std::size_t>(dayOf(day) + 1)];
    }
    for (int d = 0; d < count; ++d) {
        if (progress)
            progress(loadingStatusText, d, count);
        const SpanDay& day = days[static_cast<std::size_t>(d)];
        const int dayIndex = dayOf(day);
        for (LoadTimeline& timeline : timelines)
            timeline.completeDaysBefore(dayIndex);
        const bool soleFeeder = feeders[static_cast<std::size_t>(dayIndex)] == 1;
        for (int direction = 0; direction < 2; ++direction) {
            const TakersOfObject& ofDirection = takers[direction];
            if (ofDirection.empty())
                continue;
            int objIdx = -1;
            const std::vector<Taker>* current = nullptr;
            // A bothway group's day is whole once its incoming side has been read too.
            const auto objectRead = [&] {
                if (!soleFeeder || !current)
                    return;
                for (const Taker& taker : *current)
                    if (timelines[taker.timeline].sides() == taker.side + 1)
                        timelines[taker.timeline].completeDaysBefore(dayIndex + 1);
            };
            const auto take = [&](const LoadRow& row) {
                if (row.objIdx != objIdx) {
                    objectRead();
                    objIdx = row.objIdx;
                    const auto found = ofDirection.find(objIdx);
                    current = found == ofDirection.end() ? nullptr : &found->second;
                }
                if (!current)
                    return;
                const TimelineSample sample = timelineSample(
                    spanStart, day.date, day.startRecTime, row.StrOutTime, row.EndOutTime, row.OCC,
                    row.AVLB, {row.CALLATT, row.CONG, row.OFFDATG});
                for (const Taker& taker : *current)
                    timelines[taker.timeline].add(taker.side, sample);
            };
            // One object alone is read by its key, not among all of the period's.
            const std::optional<int> only = ofDirection.size() == 1
                                                ? std::optional<int>(ofDirection.begin()->first)
                                                : std::nullopt;
            readers[direction].readLoads(day.recPrdIdx, only, take);
            objectRead();
        }
    }
    if (progress)
        progress(loadingStatusText, count, count);
}

std::vector<SpanDay> spanDays(const std::vector<StoredRecordingPeriod>& periods) {
    std::vector<SpanDay> days;
    days.reserve(periods.size());
    for (const StoredRecordingPeriod& period : periods)
        days.push_back({period.recPrdIdx, period.recDate, period.startRecTime});
    return chronological(std::move(days));
}

} // namespace

int datesInSpan(const std::vector<StoredRecordingPeriod>& periods, int from, int to) {
    const int size = static_cast<int>(periods.size());
    if (from < 0 || to >= size || to < from)
        return 0;
    TDateTime first = periods[static_cast<std::size_t>(from)].recDate;
    TDateTime last = first;
    for (int p = from; p <= to; ++p) {
        const StoredRecordingPeriod& period = periods[static_cast<std::size_t>(p)];
        // An end of 23:59 or 00:00 is midnight; one before the start is the next morning.
        const double end = period.endRecTime;
        const bool pastMidnight = end > 0 && end < encodeTime(23, 59) && end <= period.startRecTime;
        first = std::min(first, period.recDate);
        last = std::max(last, period.recDate + (pastMidnight ? 1 : 0));
    }
    return static_cast<int>(std::lround(last - first)) + 1;
}

Dimensioning dimensionJob(TDataModule1& dataModule, const ExportRequest& request,
                          const ExportProgress& progress) {
    const std::vector<StoredRecordingPeriod> periods =
        dataModule.catalogue().recordingPeriods(request.measIdx);
    const std::vector<TrunkGroupEntry> entries = dimensioningEntries(dataModule, request.measIdx);
    if (const auto fault =
            checkExportRequest(ExportKind::Dimensioning, request, static_cast<int>(periods.size()),
                               static_cast<int>(entries.size())))
        throw EExportRequestError(fault->text);
    const MTkgList bothwayList =
        bothwayTrunkGroups(statisticsTrunkGroups(dataModule, request.measIdx));
    const std::vector<SpanDay> days = spanDays(std::vector<StoredRecordingPeriod>(
        periods.begin() + request.fromPeriod, periods.begin() + request.toPeriod + 1));
    const DimensioningOptions& options = request.dimensioning;

    Dimensioning result;
    result.options = options;
    result.fromPeriod = request.fromPeriod;
    result.toPeriod = request.toPeriod;
    const int dayCount = spanDayCount(days);
    const TDateTime spanStart = days.front().date;

    const std::vector<int> chosen = inListOrder(request.trunkGroups);
    // The bothway groups whose two directions are both chosen.
    std::set<std::pair<int, bool>> chosenEntries;
    for (const int position : chosen) {
        const TrunkGroupEntry& entry = entries[static_cast<std::size_t>(position)];
        chosenEntries.insert({entry.objIdx, entry.incoming});
    }
    std::vector<int> bothwayPositions;
    for (std::size_t k = 0; k < bothwayList.size(); ++k)
        if (const MTkg& group = bothwayList[k]; group.ogObjIdx && group.incObjIdx &&
                                                chosenEntries.count({group.ogObjIdx, false}) &&
                                                chosenEntries.count({group.incObjIdx, true}))
            bothwayPositions.push_back(static_cast<int>(k));

    // The chosen entries' time lines, then the bothway groups' of two sides each.
    std::vector<LoadTimeline> timelines;
    timelines.reserve(chosen.size() + bothwayPositions.size());
    TakersOfObject takers[2]; // outgoing, incoming
    for (const int position : chosen) {
        const TrunkGroupEntry& entry = entries[static_cast<std::size_t>(position)];
        takers[entry.incoming ? 1 : 0][entry.objIdx].push_back({timelines.size(), 0});
        timelines.emplace_back(spanStart, dayCount, options.minCoverage, 1, !entry.incoming);
    }
    for (const int position : bothwayPositions) {
        const MTkg& group = bothwayList[static_cast<std::size_t>(position)];
        takers[0][group.ogObjIdx].push_back({timelines.size(), 0});
        takers[1][group.incObjIdx].push_back({timelines.size(), 1});
        timelines.emplace_back(spanStart, dayCount, options.minCoverage, 2, true);
    }
    readTimelines(dataModule, days, takers, timelines, progress);

    // The time lines reach the day after the last recording date, for a recording period
    // that runs past midnight; that day is listed only when a period lies on it.
    for (LoadTimeline& timeline : timelines)
        timeline.completeDaysBefore(dayCount);
    const bool lastDayHeld =
        std::any_of(timelines.begin(), timelines.end(),
                    [&](const LoadTimeline& t) { return t.holds(dayCount - 1); });
    const int listed = lastDayHeld ? dayCount : dayCount - 1;
    for (int d = 0; d < listed; ++d)
        result.days.push_back(spanStart + d);
    // Each time line gives up its room as it is assessed.
    const auto measuresOf = [&](std::size_t timeline) {
        TimelineMeasures m = timelines[timeline].finish();
        m.days.resize(static_cast<std::size_t>(listed));
        return m;
    };

    std::size_t next = 0;
    result.groups.reserve(chosen.size());
    for (const int position : chosen) {
        const TrunkGroupEntry& entry = entries[static_cast<std::size_t>(position)];
        DimensionedGroup& group = result.groups.emplace_back();
        group.position = position;
        group.name = chartEntryText(entry);
        group.incoming = entry.incoming;
        assessGroup(measuresOf(next++), entry.trunksCfgd, !entry.incoming, options, group);
    }
    // A bothway group's configured circuits: the greater of its two names rows.
    std::unordered_map<int, int> configuredOf;
    for (const TrunkGroupEntry& entry : entries)
        configuredOf[entry.objIdx] = entry.trunksCfgd;
    result.bothway.reserve(bothwayPositions.size());
    for (const int position : bothwayPositions) {
        const MTkg& tkg = bothwayList[static_cast<std::size_t>(position)];
        DimensionedGroup& group = result.bothway.emplace_back();
        group.position = position;
        group.name = tkg.TkgName;
        group.bothway = true;
        assessGroup(measuresOf(next++),
                    std::max(configuredOf[tkg.ogObjIdx], configuredOf[tkg.incObjIdx]), true,
                    options, group);
    }
    return result;
}

std::optional<HourLoad> entryTimeConsistentBusyHour(TDataModule1& dataModule,
                                                    const TrunkGroupEntry& entry,
                                                    const std::vector<SpanDay>& spanOfDays) {
    if (spanOfDays.empty())
        return std::nullopt;
    const std::vector<SpanDay> days = chronological(spanOfDays);
    TakersOfObject takers[2];
    takers[entry.incoming ? 1 : 0][entry.objIdx].push_back({0, 0});
    std::vector<LoadTimeline> timelines;
    timelines.emplace_back(days.front().date, spanDayCount(days),
                           DimensioningOptions().minCoverage);
    readTimelines(dataModule, days, takers, timelines, {});
    const std::optional<ConsistentHour> busy = timelines.front().finish().tcbh;
    if (!busy)
        return std::nullopt;
    return HourLoad{busy->start, busy->erlangs};
}

} // namespace traxel
