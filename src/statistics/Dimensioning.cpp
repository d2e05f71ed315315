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
            sums_.insert(sums_.begin() + static_cast<std::ptrdiff_t>(cursor), StartSum{start});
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

// One direction's loads of one recording period, each object's samples together.
class PeriodLoads {
public:
    void read(CounterRowReader& reader, int recPrdIdx) {
        rows_.clear();
        samples_.clear();
        ranges_.clear();
        reader.readLoads(recPrdIdx, rows_);
        samples_.reserve(rows_.size());
        for (std::size_t i = 0; i < rows_.size(); ++i) {
            const LoadRow& row = rows_[i];
            samples_.push_back(sampleOf(row));
            auto [range, added] = ranges_.try_emplace(row.objIdx, i, i + 1);
            if (!added)
                range->second.second = i + 1;
        }
    }
    std::span<const LoadSample> of(int objIdx) const {
        const auto found = ranges_.find(objIdx);
        if (found == ranges_.end())
            return {};
        return std::span<const LoadSample>(samples_).subspan(
            found->second.first, found->second.second - found->second.first);
    }

private:
    std::vector<LoadRow> rows_;
    std::vector<LoadSample> samples_;
    std::unordered_map<int, std::pair<std::size_t, std::size_t>> ranges_; // first, end
};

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

    CounterRowReader outgoingReader(dataModule.database(), false);
    CounterRowReader incomingReader(dataModule.database(), true);
    const ReadSnapshot snapshot(dataModule.database());
    PeriodLoads outgoing;
    PeriodLoads incoming;
    const int days = static_cast<int>(span.size());
    for (int d = 0; d < days; ++d) {
        if (progress)
            progress(loadingStatusText, d, days);
        const StoredRecordingPeriod& day = span[static_cast<std::size_t>(d)];
        outgoing.read(outgoingReader, day.recPrdIdx);
        incoming.read(incomingReader, day.recPrdIdx);
        for (std::size_t i = 0; i < chosen.size(); ++i) {
            const TrunkGroupEntry& entry = entries[static_cast<std::size_t>(chosen[i])];
            loads[i].addDay(day.recDate, (entry.incoming ? incoming : outgoing).of(entry.objIdx));
        }
        for (std::size_t b = 0; b < bothwayPositions.size(); ++b) {
            const MTkg& group = bothwayList[static_cast<std::size_t>(bothwayPositions[b])];
            const std::vector<LoadSample> sums =
                bothwaySamples(outgoing.of(group.ogObjIdx), incoming.of(group.incObjIdx));
            bothwayLoads[b].addDay(day.recDate, sums);
        }
    }
    if (progress)
        progress(loadingStatusText, days, days);

    for (std::size_t i = 0; i < chosen.size(); ++i) {
        const TrunkGroupEntry& entry = entries[static_cast<std::size_t>(chosen[i])];
        DimensionedGroup& group = result.groups.emplace_back();
        group.position = chosen[i];
        group.name = chartEntryText(entry);
        group.incoming = entry.incoming;
        assessLoad(loads[i], request.dimensioning, group);
    }
    for (std::size_t b = 0; b < bothwayPositions.size(); ++b) {
        const MTkg& tkg = bothwayList[static_cast<std::size_t>(bothwayPositions[b])];
        DimensionedGroup& group = result.bothway.emplace_back();
        group.position = bothwayPositions[b];
        group.name = tkg.TkgName;
        assessLoad(bothwayLoads[b], request.dimensioning, group);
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
