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

void PeriodValues::keepOnly(std::vector<int> objIdxs) {
    std::sort(objIdxs.begin(), objIdxs.end());
    kept_ = std::move(objIdxs);
    filtered_ = true;
}

void PeriodValues::read(CounterRowReader& reader, int recPrdIdx, AnalysedParameter parameter) {
    piece_ = 0;
    used_ = 0;
    objectStart_ = 0;
    inObject_ = false;
    ranges_.clear();
    // Whether the rows' object is kept, found again only where the object changes.
    int lastObjIdx = 0;
    bool known = false;
    bool kept = true;
    reader.readAnalysed(recPrdIdx, parameter == AnalysedParameter::ConversationOccupancy,
                        [&](int objIdx, const AnalysedValue& value) {
                            if (filtered_ && (!known || objIdx != lastObjIdx)) {
                                known = true;
                                lastObjIdx = objIdx;
                                kept = std::binary_search(kept_.begin(), kept_.end(), objIdx);
                            }
                            if (kept)
                                add(objIdx, value);
                        });
    endObject();
}

namespace {
constexpr std::size_t valuesPerPiece = 4096;
} // namespace

void PeriodValues::add(int objIdx, const AnalysedValue& value) {
    if (!inObject_ || objIdx != objIdx_) {
        endObject();
        inObject_ = true;
        objIdx_ = objIdx;
        objectStart_ = used_;
    }
    if (pieces_.empty() || used_ == pieces_[piece_].capacity) {
        // The next piece, the object's values so far moved along so that they stay in one.
        const std::size_t moved = pieces_.empty() ? 0 : used_ - objectStart_;
        const std::size_t next = pieces_.empty() ? 0 : piece_ + 1;
        const std::size_t needed = std::max(valuesPerPiece, 2 * (moved + 1));
        if (next == pieces_.size() || pieces_[next].capacity < needed) {
            Piece piece{std::make_unique<AnalysedValue[]>(needed), needed};
            if (next == pieces_.size())
                pieces_.push_back(std::move(piece));
            else
                pieces_[next] = std::move(piece);
        }
        if (moved > 0)
            std::copy_n(pieces_[piece_].values.get() + objectStart_, moved,
                        pieces_[next].values.get());
        piece_ = next;
        used_ = moved;
        objectStart_ = 0;
    }
    pieces_[piece_].values[used_++] = value;
}

void PeriodValues::endObject() {
    if (inObject_)
        ranges_.try_emplace(objIdx_, pieces_[piece_].values.get() + objectStart_,
                            used_ - objectStart_);
    inObject_ = false;
}

std::span<const AnalysedValue> PeriodValues::of(int objIdx) const {
    const auto found = ranges_.find(objIdx);
    return found == ranges_.end() ? std::span<const AnalysedValue>() : found->second;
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
