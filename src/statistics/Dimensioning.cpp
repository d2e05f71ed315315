#include "statistics/Dimensioning.h"

#include "statistics/BusyHourExport.h"
#include "statistics/ErlangB.h"
#include "statistics/StatisticsLists.h"
#include "store/Columns.h"
#include "store/CounterRows.h"
#include "store/DataModule.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>
#include <unordered_map>

namespace traxel {

namespace {

constexpr int normalLoadDays = 30;
constexpr int highLoadDays = 5;

// The mean of the `count` greatest values (all of them when fewer).
double meanOfHighest(std::vector<double> values, int count) {
    const auto taken = std::min(values.size(), static_cast<std::size_t>(count));
    std::partial_sort(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(taken),
                      values.end(), std::greater<>());
    return std::accumulate(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(taken),
                           0.0) /
           static_cast<double>(taken);
}

// A stored time in minutes; -1 for a value that is no time of day.
int minuteOfDay(TDateTime time) {
    return time >= 0 && time <= 1 ? static_cast<int>(std::lround(time * 24 * 60)) : -1;
}

} // namespace

void HourlyLoad::addDay(TDateTime date, std::span<const LoadSample> samples) {
    if (samples.empty())
        return;
    for (const LoadSample& sample : samples)
        trunks_ = std::max(trunks_, sample.AVLB);
    if (!periodMinutes_)
        periodMinutes_ = samples.front().end - samples.front().start;
    const int length = *periodMinutes_;
    if (length <= 0 || 60 % length != 0)
        return; // no hourly values
    const std::size_t perHour = static_cast<std::size_t>(60 / length);
    if (sums_.empty()) // room for the starts of a day like the first
        sums_.reserve(samples.size());
    std::optional<HourLoad> peak;
    std::size_t cursor = 0; // into sums_, which the ascending starts walk in order
    for (std::size_t i = 0; i + perHour <= samples.size(); ++i) {
        const int start = samples[i].start;
        double sum = 0;
        bool whole = true;
        for (std::size_t k = 0; k < perHour && whole; ++k) {
            // A value that cannot be traffic counts as a period not stored.
            const double erlangs = samples[i + k].erlangs;
            whole = samples[i + k].start == start + static_cast<int>(k) * length &&
                    std::isfinite(erlangs) && erlangs >= 0;
            sum += erlangs;
        }
        if (!whole)
            continue;
        const double erlangs = sum / static_cast<double>(perHour);
        if (!peak || erlangs > peak->erlangs)
            peak = HourLoad{start, erlangs};
        while (cursor < sums_.size() && sums_[cursor].start < start)
            ++cursor;
        if (cursor == sums_.size() || sums_[cursor].start != start)
            sums_.insert(sums_.begin() + static_cast<std::ptrdiff_t>(cursor),
                         StartSum{0, start, 0});
        sums_[cursor].sum += erlangs;
        ++sums_[cursor].days;
    }
    if (peak)
        peaks_.push_back({date, *peak});
}

std::optional<HourLoad> HourlyLoad::timeConsistentBusyHour() const {
    std::optional<HourLoad> busiest;
    for (const StartSum& s : sums_) {
        const double mean = s.sum / s.days;
        if (!busiest || mean > busiest->erlangs)
            busiest = HourLoad{s.start, mean};
    }
    return busiest;
}

QString verdictKey(Verdict verdict) {
    switch (verdict) {
    case Verdict::Fits:
        return QStringLiteral("fits");
    case Verdict::Under:
        return QStringLiteral("under");
    case Verdict::Over:
        return QStringLiteral("over");
    case Verdict::Saturated:
        return QStringLiteral("saturated");
    case Verdict::NoData:
        break;
    }
    return QStringLiteral("no data");
}

QString verdictText(Verdict verdict) {
    switch (verdict) {
    case Verdict::Fits:
        return QStringLiteral("в норме");
    case Verdict::Under:
        return QStringLiteral("не хватает");
    case Verdict::Over:
        return QStringLiteral("избыток");
    case Verdict::Saturated:
        return QStringLiteral("перегружена");
    case Verdict::NoData:
        break;
    }
    return QStringLiteral("нет данных");
}

void assessLoad(const HourlyLoad& load, const DimensioningOptions& options,
                DimensionedGroup& group) {
    group.periodMinutes = load.periodMinutes();
    if (load.hasRows())
        group.trunks = load.trunks();
    group.dailyPeaks = load.dailyPeaks();
    group.verdict = Verdict::NoData;
    if (group.dailyPeaks.empty())
        return;
    std::vector<double> peaks;
    peaks.reserve(group.dailyPeaks.size());
    for (const DailyPeak& peak : group.dailyPeaks)
        peaks.push_back(peak.hour.erlangs);
    group.tcbh = load.timeConsistentBusyHour();
    group.adph =
        std::accumulate(peaks.begin(), peaks.end(), 0.0) / static_cast<double>(peaks.size());
    group.normal = meanOfHighest(peaks, normalLoadDays);
    group.high = meanOfHighest(peaks, highLoadDays);
    const int trunks = load.trunks();
    group.offeredNormal = offeredTraffic(*group.normal, trunks);
    group.offeredHigh = offeredTraffic(*group.high, trunks);
    if (!group.offeredNormal || !group.offeredHigh) {
        group.verdict = Verdict::Saturated;
        return;
    }
    const int needed = std::max(trunksFor(*group.offeredNormal, options.gosNormal),
                                trunksFor(*group.offeredHigh, options.gosHigh));
    group.trunksNeeded = needed;
    if (needed > trunks)
        group.verdict = Verdict::Under;
    else if (needed < (1 - options.spare) * trunks)
        group.verdict = Verdict::Over;
    else
        group.verdict = Verdict::Fits;
}

std::vector<LoadSample> bothwaySamples(std::span<const LoadSample> outgoing,
                                       std::span<const LoadSample> incoming) {
    std::vector<LoadSample> sums;
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < outgoing.size() && j < incoming.size()) {
        if (outgoing[i].start < incoming[j].start) {
            ++i;
        } else if (incoming[j].start < outgoing[i].start) {
            ++j;
        } else {
            sums.push_back({outgoing[i].start, outgoing[i].end,
                            outgoing[i].erlangs + incoming[j].erlangs,
                            std::max(outgoing[i].AVLB, incoming[j].AVLB)});
            ++i;
            ++j;
        }
    }
    return sums;
}

std::vector<TrunkGroupEntry> dimensioningEntries(TDataModule1& dataModule, int measIdx) {
    return jobTrunkGroupEntries(dataModule, measIdx, idx::ObjectId,
                                TrunkGroupEntryOrder::DirectionsApart);
}

namespace {

LoadSample sampleOf(const LoadRow& row) {
    return {minuteOfDay(row.StrOutTime), minuteOfDay(row.EndOutTime), row.OCC, row.AVLB};
}

// Reads one direction's rows of a recording period in one ordered pass and hands each
// object's samples to `object` once its last row is read: one object's samples are held
// at a time.
void readObjectLoads(CounterRowReader& reader, int recPrdIdx, std::vector<LoadSample>& samples,
                     const std::function<void(int objIdx, std::span<const LoadSample>)>& object) {
    samples.clear();
    int objIdx = 0;
    reader.readLoads(recPrdIdx, [&](const LoadRow& row) {
        if (!samples.empty() && row.objIdx != objIdx) {
            object(objIdx, samples);
            samples.clear();
        }
        objIdx = row.objIdx;
        samples.push_back(sampleOf(row));
    });
    if (!samples.empty())
        object(objIdx, samples);
}

// The positions that take the samples of each object.
using TakersOfObject = std::unordered_map<int, std::vector<std::size_t>>;

template <class Take>
void handToTakers(const TakersOfObject& takers, int objIdx, const Take& take) {
    const auto found = takers.find(objIdx);
    if (found != takers.end())
        for (const std::size_t position : found->second)
            take(position);
}

} // namespace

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
    const std::vector<StoredRecordingPeriod> span(periods.begin() + request.fromPeriod,
                                                  periods.begin() + request.toPeriod + 1);

    Dimensioning result;
    for (const StoredRecordingPeriod& period : span)
        result.days.push_back(period.recDate);
    const std::vector<int> chosen = inListOrder(request.trunkGroups);
    std::vector<HourlyLoad> loads(chosen.size());
    std::vector<int> bothwayPositions;
    for (std::size_t k = 0; k < bothwayList.size(); ++k)
        if (bothwayList[k].ogObjIdx && bothwayList[k].incObjIdx)
            bothwayPositions.push_back(static_cast<int>(k));
    std::vector<HourlyLoad> bothwayLoads(bothwayPositions.size());
    for (std::vector<HourlyLoad>* gathered : {&loads, &bothwayLoads})
        for (HourlyLoad& load : *gathered)
            load.reserveDays(span.size());

    // Each object's samples go to the chosen entries of its direction; a bothway group's
    // outgoing samples are kept until its incoming ones are read, and their sums go to it.
    TakersOfObject entriesOf[2]; // outgoing, incoming
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        const TrunkGroupEntry& entry = entries[static_cast<std::size_t>(chosen[i])];
        entriesOf[entry.incoming ? 1 : 0][entry.objIdx].push_back(i);
    }
    TakersOfObject bothwayOfIncoming;
    std::unordered_map<int, std::vector<LoadSample>> keptOutgoing;
    for (std::size_t b = 0; b < bothwayPositions.size(); ++b) {
        const MTkg& group = bothwayList[static_cast<std::size_t>(bothwayPositions[b])];
        bothwayOfIncoming[group.incObjIdx].push_back(b);
        keptOutgoing[group.ogObjIdx];
    }

    CounterRowReader outgoingReader(dataModule.database(), false);
    CounterRowReader incomingReader(dataModule.database(), true);
    const ReadSnapshot snapshot(dataModule.database());
    std::vector<LoadSample> samples;
    const int days = static_cast<int>(span.size());
    for (int d = 0; d < days; ++d) {
        if (progress)
            progress(loadingStatusText, d, days);
        const StoredRecordingPeriod& day = span[static_cast<std::size_t>(d)];
        for (auto& [objIdx, kept] : keptOutgoing)
            kept.clear();
        readObjectLoads(outgoingReader, day.recPrdIdx, samples,
                        [&](int objIdx, std::span<const LoadSample> loadsOfObject) {
                            handToTakers(entriesOf[0], objIdx, [&](std::size_t i) {
                                loads[i].addDay(day.recDate, loadsOfObject);
                            });
                            const auto kept = keptOutgoing.find(objIdx);
                            if (kept != keptOutgoing.end())
                                kept->second.assign(loadsOfObject.begin(), loadsOfObject.end());
                        });
        readObjectLoads(
            incomingReader, day.recPrdIdx, samples,
            [&](int objIdx, std::span<const LoadSample> loadsOfObject) {
                handToTakers(entriesOf[1], objIdx,
                             [&](std::size_t i) { loads[i].addDay(day.recDate, loadsOfObject); });
                handToTakers(bothwayOfIncoming, objIdx, [&](std::size_t b) {
                    const MTkg& group = bothwayList[static_cast<std::size_t>(bothwayPositions[b])];
                    bothwayLoads[b].addDay(
                        day.recDate, bothwaySamples(keptOutgoing[group.ogObjIdx], loadsOfObject));
                });
            });
    }
    if (progress)
        progress(loadingStatusText, days, days);

    result.groups.reserve(chosen.size());
    result.bothway.reserve(bothwayPositions.size());
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        const TrunkGroupEntry& entry = entries[static_cast<std::size_t>(chosen[i])];
        DimensionedGroup& group = result.groups.emplace_back();
        group.position = chosen[i];
        group.name = chartEntryText(entry);
        group.incoming = entry.incoming;
        assessLoad(loads[i], request.dimensioning, group);
        loads[i] = HourlyLoad(); // its peaks are the group's now
    }
    for (std::size_t b = 0; b < bothwayPositions.size(); ++b) {
        const MTkg& tkg = bothwayList[static_cast<std::size_t>(bothwayPositions[b])];
        DimensionedGroup& group = result.bothway.emplace_back();
        group.position = bothwayPositions[b];
        group.name = tkg.TkgName;
        assessLoad(bothwayLoads[b], request.dimensioning, group);
        bothwayLoads[b] = HourlyLoad();
    }
    return result;
}

std::optional<HourLoad> entryTimeConsistentBusyHour(TDataModule1& dataModule,
                                                    const TrunkGroupEntry& entry,
                                                    const std::vector<SpanDay>& days) {
    CounterRowReader reader(dataModule.database(), entry.incoming);
    const ReadSnapshot snapshot(dataModule.database());
    HourlyLoad load;
    std::vector<LoadRow> rows;
    std::vector<LoadSample> samples;
    for (const SpanDay& day : days) {
        rows.clear();
        samples.clear();
        reader.readLoads(day.recPrdIdx, entry.objIdx, rows);
        for (const LoadRow& row : rows)
            samples.push_back(sampleOf(row));
        load.addDay(day.date, samples);
    }
    return load.timeConsistentBusyHour();
}

} // namespace traxel
