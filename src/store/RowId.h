#pragma once

#include <cstdint>

namespace traxel {

// The identity of a stored row as the store hands it out: it finds the same row again
// while the file is open and says nothing else (no order, no count). Which value stands
// behind it is the engine's business.
class RowId {
public:
    constexpr RowId() = default;
    constexpr explicit RowId(std::int64_t engineValue) : value_(engineValue) {}
    constexpr std::int64_t engineValue() const { return value_; }
    friend constexpr bool operator==(RowId, RowId) = default;

private:
    std::int64_t value_ = 0;
};

} // namespace traxel
