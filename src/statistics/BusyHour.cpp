#include "statistics/BusyHour.h"

#include <algorithm>

namespace traxel {

namespace {

// Offers every output period of `days` days to the search.
template <class PositionsOf, class ValueAt>
std::optional<BusyHourPosition> searchBusyHour(BusyHourSearch search, int days,
                                               PositionsOf positionsOf, ValueAt valueAt) {
    for (int d = 0; d < days; ++d) {
        const int positions = positionsOf(d);
        for (int i = 0; i < positions; ++i)
            search.offer(valueAt(d, static_cast<std::size_t>(i)), {d, i});
    }
    return search.candidate();
}

int sizeOf(std::span<const AnalysedValue> values) {
    return static_cast<int>(values.size());
}

} // namespace

double directionValue(double analysed) {
    return static_cast<float>(analysed);
}

double sumValue(double outgoing, double incoming) {
    return static_cast<float>(directionValue(outgoing) + directionValue(incoming));
}

std::span<const AnalysedValue> DayValues::day(int d) const {
    const auto at = static_cast<std::size_t>(d);
    const std::size_t end = at + 1 < starts_.size() ? starts_[at + 1] : values_.size();
    return std::span<const AnalysedValue>(values_).subspan(starts_[at], end - starts_[at]);
}

void PeriodValues::read(CounterRowReader& reader, int recPrdIdx, AnalysedParameter parameter) {
    values_.clear();
    objIdxs_.clear();
    ranges_.clear();
    reader.readAnalysed(recPrdIdx, parameter == AnalysedParameter::ConversationOccupancy, values_,
                        objIdxs_);
    for (std::size_t i = 0; i < objIdxs_.size(); ++i)
        ranges_.add(objIdxs_[i], i);
}

std::span<const AnalysedValue> PeriodValues::of(int objIdx) const {
    const auto [first, end] = ranges_.of(objIdx);
    return std::span<const AnalysedValue>(values_).subspan(first, end - first);
}

std::vector<CounterRow> readChosenRows(CounterRowReader& outgoing, CounterRowReader& incoming,
                                       std::span<const ChosenRow> chosen) {
    std::vector<CounterRow> rows(chosen.size());
    for (const bool direction : {false, true}) {
        std::vector<RowId> ids;
        std::vector<std::size_t> positions;
        for (std::size_t i = 0; i < chosen.size(); ++i)
            if (chosen[i].incoming == direction) {
                ids.push_back(chosen[i].row);
                positions.push_back(i);
            }
        if (ids.empty())
            continue;
        const std::vector<CounterRow> read = (direction ? incoming : outgoing).readRows(ids);
        for (std::size_t k = 0; k < read.size(); ++k)
            rows[positions[k]] = read[k];
    }
    return rows;
}

std::optional<int> busyHourOfDay(std::span<const AnalysedValue> day) {
    if (day.empty())
        return std::nullopt;
    return searchBusyHour(
               BusyHourSearch::ofDayOrPeriod(), 1, [&](int) { return sizeOf(day); },
               [&](int, std::size_t i) { return day[i].value; })
        ->position;
}

BusyHourPosition busyHourOfPeriod(const DayValues& values) {
    return *searchBusyHour(
        BusyHourSearch::ofDayOrPeriod(), values.days(),
        [&](int d) { return sizeOf(values.day(d)); },
        [&](int d, std::size_t i) { return values.day(d)[i].value; });
}

std::optional<BusyHourPosition> busyHourOfDirection(const DayValues& values) {
    return searchBusyHour(
        BusyHourSearch::ofDirection(), values.days(), [&](int d) { return sizeOf(values.day(d)); },
        [&](int d, std::size_t i) { return directionValue(values.day(d)[i].value); });
}

std::optional<BusyHourPosition> busyHourOfSum(const DayValues& outgoing,
                                              const DayValues& incoming) {
    return searchBusyHour(
        BusyHourSearch::ofSum(), std::min(outgoing.days(), incoming.days()),
        [&](int d) { return std::min(sizeOf(outgoing.day(d)), sizeOf(incoming.day(d))); },
        [&](int d, std::size_t i) {
            return sumValue(outgoing.day(d)[i].value, incoming.day(d)[i].value);
        });
}

} // namespace traxel
