#pragma once

#include <cstdint>
#include <limits>

namespace traxel {

// The ranges of the values the exchange's reports carry and of the integer fields that
// store them, in one table, so that every value the decoder yields can be stored.
struct ValueRange {
    long long low = 0;
    long long high = 0;

    constexpr bool holds(long long value) const { return value >= low && value <= high; }
    constexpr bool holds(const ValueRange& other) const {
        return other.low >= low && other.high <= high;
    }
};

namespace valueRanges {

// A word of a report: trunk group ids, job numbers, AVLB (trunks available).
inline constexpr ValueRange word{0, 65535};
// A counter of a report: two words, held as a signed 32-bit integer (a count of 2^31 or
// more reads as negative, and is stored so).
inline constexpr ValueRange counter{std::numeric_limits<std::int32_t>::min(),
                                    std::numeric_limits<std::int32_t>::max()};

// A Smallint field: 16 bits, read as signed or, for the report's words, unsigned.
inline constexpr ValueRange smallint{-32768, word.high};
// An Integer field: 32 bits, signed.
inline constexpr ValueRange integer = counter;

static_assert(smallint.holds(word) && integer.holds(counter) && integer.holds(word));

} // namespace valueRanges

} // namespace traxel
