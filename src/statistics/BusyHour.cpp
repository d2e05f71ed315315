#include "statistics/BusyHour.h"

#include <algorithm>

namespace traxel {

namespace {

// The one search every busy-hour rule makes: days in order, within a day positions in
// order, a value strictly greater than the running maximum (a 32-bit float, compared at
// full precision) makes its output period the candidate. Ties keep the earliest.
template <class PositionsOf, class ValueAt>
std::optional<BusyHourPosition> searchBusyHour(float maximum,
                                               std::optional<BusyHourPosition> candidate, int days,
                                               PositionsOf positionsOf, ValueAt valueAt) {
    for (int d = 0; d < days; ++d) {
        const int positions = positionsOf(d);
        for (int i = 0; i < positions; ++i) {
            const double value = valueAt(d, i);
            if (value > static_cast<double>(maximum)) {
                maximum = static_cast<float>(value);
                candidate = BusyHourPosition{d, i};
            }
        }
    }
    return candidate;
}

int sizeOf(std::span<const CounterRow> rows) {
    return static_cast<int>(rows.size());
}

} // namespace

std::span<const CounterRow> DayRows::day(int d) const {
    const std::size_t first = starts_[static_cast<std::size_t>(d)];
    const std::size_t end = static_cast<std::size_t>(d) + 1 < starts_.size()
                                ? starts_[static_cast<std::size_t>(d) + 1]
                                : rows_.size();
    return std::span<const CounterRow>(rows_).subspan(first, end - first);
}

DayRows readDayRows(CounterRowReader& reader, int objIdx, std::span<const int> recPrdIdxs) {
    DayRows rows;
    for (const int recPrdIdx : recPrdIdxs) {
        rows.beginDay();
        reader.read(recPrdIdx, objIdx, rows.rowsToFill());
    }
    rows.shrink();
    return rows;
}

std::optional<int> busyHourOfDay(std::span<const CounterRow> day, AnalysedParameter parameter) {
    if (day.empty())
        return std::nullopt;
    const auto found = searchBusyHour(
        0.0f, BusyHourPosition{}, 1, [&](int) { return sizeOf(day); },
        [&](int, int i) { return analysedValue(day[static_cast<std::size_t>(i)], parameter); });
    return found->position;
}

BusyHourPosition busyHourOfPeriod(const DayRows& rows, AnalysedParameter parameter) {
    return *searchBusyHour(
        0.0f, BusyHourPosition{}, rows.days(), [&](int d) { return sizeOf(rows.day(d)); },
        [&](int d, int i) {
            return analysedValue(rows.day(d)[static_cast<std::size_t>(i)], parameter);
        });
}

std::optional<BusyHourPosition> busyHourOfDirection(const DayRows& rows,
                                                    AnalysedParameter parameter) {
    return searchBusyHour(
        -1.0f, std::nullopt, rows.days(), [&](int d) { return sizeOf(rows.day(d)); },
        [&](int d, int i) {
            return static_cast<double>(static_cast<float>(
                analysedValue(rows.day(d)[static_cast<std::size_t>(i)], parameter)));
        });
}

std::optional<BusyHourPosition> busyHourOfSum(const DayRows& outgoing, const DayRows& incoming,
                                              AnalysedParameter parameter) {
    const int days = std::min(outgoing.days(), incoming.days());
    return searchBusyHour(
        0.0f, std::nullopt, days,
        [&](int d) { return std::min(sizeOf(outgoing.day(d)), sizeOf(incoming.day(d))); },
        [&](int d, int i) {
            const auto at = static_cast<std::size_t>(i);
            const double og = static_cast<float>(analysedValue(outgoing.day(d)[at], parameter));
            const double inc = static_cast<float>(analysedValue(incoming.day(d)[at], parameter));
            return static_cast<double>(static_cast<float>(og + inc));
        });
}

} // namespace traxel
