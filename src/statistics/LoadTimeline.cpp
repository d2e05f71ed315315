#include "statistics/LoadTimeline.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace traxel {

namespace {

constexpr int minutesPerHour = 60;

// A stored time in minutes of the day; -1 for a value that is no time of day.
int minuteOfDay(TDateTime time) {
    return time >= 0 && time <= 1 ? static_cast<int>(std::lround(time * minutesPerDay)) : -1;
}

// Empties a vector and gives back its room: a job's many time lines keep none while they
// wait.
template <class T> void release(std::vector<T>& values) {
    std::vector<T>().swap(values);
}

bool byMinute(const TimelineSample& a, const TimelineSample& b) {
    return a.minute < b.minute;
}

// Ascending, one period per start: the first stored of a start is kept.
void sortAndDeduplicate(std::vector<TimelineSample>& samples) {
    if (!std::is_sorted(samples.begin(), samples.end(), byMinute))
        std::stable_sort(samples.begin(), samples.end(), byMinute);
    samples.erase(std::unique(samples.begin(), samples.end(),
                              [](const TimelineSample& a, const TimelineSample& b) {
                                  return a.minute == b.minute;
                              }),
                  samples.end());
}

// The periods both sides hold: the traffic of both, the greater AVLB, the first side's
// attempts.
std::vector<TimelineSample> bothSides(const std::vector<TimelineSample>& first,
                                      const std::vector<TimelineSample>& second) {
    std::vector<TimelineSample> sums;
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < first.size() && j < second.size()) {
        if (first[i].minute < second[j].minute) {
            ++i;
        } else if (second[j].minute < first[i].minute) {
            ++j;
        } else {
            if (first[i].length == second[j].length) {
                TimelineSample sum = first[i];
                sum.usable = first[i].usable && second[j].usable;
                sum.erlangs = first[i].erlangs + second[j].erlangs;
                sum.circuits = std::max(first[i].circuits, second[j].circuits);
                sums.push_back(sum);
            }
            ++i;
            ++j;
        }
    }
    return sums;
}

} // namespace

TimelineSample timelineSample(TDateTime spanStart, TDateTime recDate, TDateTime startRecTime,
                              TDateTime strOutTime, TDateTime endOutTime, double erlangs,
                              std::int64_t circuits, const AttemptCounts& attempts) {
    TimelineSample sample;
    const int start = minuteOfDay(strOutTime);
    int end = minuteOfDay(endOutTime);
    int day = static_cast<int>(std::lround(recDate - spanStart));
    if (start >= 0 && start < minuteOfDay(startRecTime))
        ++day; // after midnight of a recording period that started the evening before
    sample.minute = day * minutesPerDay + std::max(start, 0);
    if (end == minutesPerDay - 1 || end == 0)
        end = minutesPerDay; // 23:59 and 00:00 both end at midnight
    else if (end >= 0 && end <= start)
        end += minutesPerDay;
    sample.length = start >= 0 && end > start ? end - start : 0;
    sample.erlangs = erlangs;
    sample.circuits = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(circuits, -1, std::numeric_limits<std::int32_t>::max()));
    sample.usable = sample.length > 0 && std::isfinite(erlangs) && erlangs >= 0 && circuits >= 0 &&
                    circuits <= std::numeric_limits<std::int32_t>::max();
    sample.attempts = attempts;
    return sample;
}

LoadTimeline::LoadTimeline(TDateTime spanStart, int dayCount, double minCoverage, int sides,
                           bool attempts)
    : spanStart_(spanStart), dayCount_(std::max(dayCount, 0)), minCoverage_(minCoverage),
      sides_(std::clamp(sides, 1, 2)), attempts_(attempts),
      pending_(static_cast<std::size_t>(sides_)), days_(static_cast<std::size_t>(dayCount_)) {}

void LoadTimeline::add(int side, const TimelineSample& sample) {
    const int day = sample.minute >= 0 ? sample.minute / minutesPerDay : -1;
    if (day < nextDay_ || day >= dayCount_ || side < 0 || side >= sides_)
        return; // outside the span, or on a day already complete
    pending_[static_cast<std::size_t>(side)].push_back(sample);
}

void LoadTimeline::completeDaysBefore(int day) {
    for (const int last = std::min(day, dayCount_); nextDay_ < last; ++nextDay_)
        completeDay(nextDay_);
}

bool LoadTimeline::holds(int day) const {
    return day >= 0 && day < nextDay_ && days_[static_cast<std::size_t>(day)].held > 0;
}

std::vector<TimelineSample> LoadTimeline::takeDay(int day) {
    const int end = (day + 1) * minutesPerDay;
    std::vector<std::vector<TimelineSample>> sides(pending_.size());
    for (std::size_t s = 0; s < pending_.size(); ++s) {
        std::vector<TimelineSample>& pending = pending_[s];
        const auto later =
            std::stable_partition(pending.begin(), pending.end(),
                                  [end](const TimelineSample& t) { return t.minute < end; });
        sides[s].assign(pending.begin(), later);
        pending.erase(pending.begin(), later);
        if (pending.empty())
            release(pending);
        sortAndDeduplicate(sides[s]);
    }
    return sides.size() == 2 ? bothSides(sides[0], sides[1]) : std::move(sides[0]);
}

LoadTimeline::LengthTally& LoadTimeline::tallyOf(int length) {
    for (LengthTally& tally : tallies_)
        if (tally.length == length)
            return tally;
    tallies_.push_back({length, 0, {}, {}, {}});
    return tallies_.back();
}

void LoadTimeline::addWindows(const std::vector<TimelineSample>& periods, int day, bool crossing,
                              LengthTally& tally, std::optional<HourWindow>& peak) {
    const int length = tally.length;
    const auto perHour = static_cast<std::size_t>(minutesPerHour / length);
    const int dayStart = day * minutesPerDay;
    const int midnight = dayStart + minutesPerDay;
    for (std::size_t i = 0; i + perHour <= periods.size(); ++i) {
        const int start = periods[i].minute;
        if (start < dayStart || start >= midnight ||
            (start + minutesPerHour > midnight) != crossing)
            continue;
        double sum = 0;
        std::int32_t circuits = periods[i].circuits;
        AttemptCounts attempts;
        bool whole = true;
        for (std::size_t k = 0; k < perHour && whole; ++k) {
            const TimelineSample& period = periods[i + k];
            whole = period.minute == start + static_cast<int>(k) * length;
            sum += period.erlangs;
            circuits = std::min(circuits, period.circuits);
            attempts += period.attempts;
        }
        if (!whole)
            continue;
        const HourWindow window{start - dayStart, sum / static_cast<double>(perHour), circuits};
        if (!peak || window.erlangs > peak->erlangs)
            peak = window;
        const auto at =
            std::lower_bound(tally.starts.begin(), tally.starts.end(), window.start,
                             [](const StartSum& s, int minute) { return s.start < minute; });
        const auto index = at - tally.starts.begin();
        if (at == tally.starts.end() || at->start != window.start) {
            if (tally.starts.empty())
                tally.starts.reserve(static_cast<std::size_t>(minutesPerDay / length));
            tally.starts.insert(tally.starts.begin() + index, StartSum{0, window.start, 0});
            if (attempts_)
                tally.startAttempts.insert(tally.startAttempts.begin() + index, AttemptCounts());
        }
        StartSum& startSum = tally.starts[static_cast<std::size_t>(index)];
        startSum.sum += window.erlangs;
        ++startSum.days;
        if (attempts_)
            tally.startAttempts[static_cast<std::size_t>(index)] += attempts;
    }
}

void LoadTimeline::closeOpenDay(const std::vector<TimelineSample>& nextDay) {
    if (open_.day < 0)
        return;
    LengthTally& tally = tallies_[open_.tally];
    if (!open_.tail.empty()) {
        std::vector<TimelineSample> across = std::move(open_.tail);
        const int reach = (open_.day + 1) * minutesPerDay + minutesPerHour;
        for (const TimelineSample& sample : nextDay) {
            if (sample.minute >= reach)
                break;
            if (sample.usable && sample.length == tally.length)
                across.push_back(sample);
        }
        addWindows(across, open_.day, true, tally, open_.peak);
    }
    if (open_.peak) {
        tally.peaks.push_back({spanStart_ + open_.day, *open_.peak});
        days_[static_cast<std::size_t>(open_.day)].peaked = true;
    }
    open_ = OpenDay();
}

void LoadTimeline::completeDay(int day) {
    const std::vector<TimelineSample> samples = takeDay(day);
    DayTally& dayTally = days_[static_cast<std::size_t>(day)];
    for (const TimelineSample& sample : samples) {
        measures_.anyPeriod = true;
        if (!sample.usable) {
            ++measures_.unusablePeriods;
        } else {
            measures_.greatestCircuits = std::max(measures_.greatestCircuits, sample.circuits);
            if (sample.erlangs > sample.circuits)
                measures_.carriedAboveAvailable = true;
        }
        if (sample.length <= 0)
            continue;
        ++tallyOf(sample.length).periods;
        const int kept = std::min<int>(dayTally.held, 2);
        int at = 0;
        while (at < kept && dayTally.lengths[static_cast<std::size_t>(at)].length != sample.length)
            ++at;
        if (at == kept) {
            dayTally.held = static_cast<std::uint8_t>(std::min(dayTally.held + 1, 3));
            if (at == 2)
                continue;
            dayTally.lengths[static_cast<std::size_t>(at)].length =
                static_cast<std::int16_t>(sample.length);
        }
        if (sample.usable)
            ++dayTally.lengths[static_cast<std::size_t>(at)].periods;
    }
    closeOpenDay(samples);

    if (dayTally.held != 1)
        return;
    const int length = dayTally.lengths.front().length;
    const double coverage =
        dayTally.lengths.front().periods / (static_cast<double>(minutesPerDay) / length);
    if (length > minutesPerHour || minutesPerHour % length != 0 || coverage < minCoverage_)
        return;
    std::vector<TimelineSample> usable;
    usable.reserve(samples.size());
    for (const TimelineSample& sample : samples)
        if (sample.usable)
            usable.push_back(sample);
    open_.day = day;
    LengthTally& tally = tallyOf(length);
    open_.tally = static_cast<std::size_t>(&tally - tallies_.data());
    addWindows(usable, day, false, tally, open_.peak);
    const int tailFrom = (day + 1) * minutesPerDay - minutesPerHour;
    for (const TimelineSample& sample : usable)
        if (sample.minute > tailFrom)
            open_.tail.push_back(sample);
}

TimelineMeasures LoadTimeline::finish() {
    completeDaysBefore(dayCount_);
    closeOpenDay({});
    for (std::vector<TimelineSample>& pending : pending_)
        release(pending);
    const LengthTally* chosen = nullptr;
    for (const LengthTally& tally : tallies_)
        if (tally.periods > 0 &&
            (!chosen || tally.periods > chosen->periods ||
             (tally.periods == chosen->periods && tally.length < chosen->length)))
            chosen = &tally;

    TimelineMeasures measures = std::move(measures_);
    measures.days.reserve(days_.size());
    for (std::size_t d = 0; d < days_.size(); ++d) {
        const DayTally& tally = days_[d];
        MeasuredDay day;
        day.date = spanStart_ + static_cast<double>(d);
        if (chosen) {
            const bool otherLength =
                tally.held > 1 || (tally.held == 1 && tally.lengths[0].length != chosen->length);
            int periods = 0;
            for (int k = 0; k < std::min<int>(tally.held, 2); ++k)
                if (tally.lengths[static_cast<std::size_t>(k)].length == chosen->length)
                    periods = tally.lengths[static_cast<std::size_t>(k)].periods;
            day.coverage =
                std::min(1.0, periods / (static_cast<double>(minutesPerDay) / chosen->length));
            day.counted = !otherLength && tally.peaked;
            day.reason = day.counted   ? DayExclusion::None
                         : otherLength ? DayExclusion::PeriodLength
                                       : DayExclusion::Coverage;
        }
        measures.days.push_back(day);
    }
    release(days_);
    if (!chosen)
        return measures;
    measures.periodMinutes = chosen->length;
    measures.peaks = chosen->peaks;
    const StartSum* busiest = nullptr;
    for (const StartSum& s : chosen->starts)
        if (!busiest || s.days > busiest->days ||
            (s.days == busiest->days && s.sum / s.days > busiest->sum / busiest->days))
            busiest = &s;
    if (busiest)
        measures.tcbh = ConsistentHour{
            busiest->start, busiest->sum / busiest->days, busiest->days,
            attempts_
                ? chosen->startAttempts[static_cast<std::size_t>(busiest - chosen->starts.data())]
                : AttemptCounts()};
    release(tallies_);
    return measures;
}

} // namespace traxel
