#include "statistics/ErlangB.h"

#include <algorithm>

namespace traxel {

namespace {

constexpr double relativeError = 1e-10;
// Beyond this an offered traffic stands for no real load: a group that would need it is
// saturated, and the trunks it would need are not worth counting one by one.
constexpr double greatestOfferedTraffic = 1e7;

// The root of an increasing `f` between `low` and `high`, where f(low) <= target <=
// f(high), halved until the two ends agree to the relative error.
template <class F> double bisect(F f, double target, double low, double high) {
    while (high - low > relativeError * high) {
        const double middle = low + (high - low) / 2;
        if (middle <= low || middle >= high)
            break;
        (f(middle) < target ? low : high) = middle;
    }
    return low + (high - low) / 2;
}

} // namespace

double erlangB(double erlangs, int trunks) {
    double b = 1;
    // Once B has reached 0 it stays there: a group far larger than its traffic ends early.
    for (int k = 1; k <= trunks && b > 0; ++k)
        b = erlangs * b / (k + erlangs * b);
    return b;
}

double carriedTraffic(double erlangs, int trunks) {
    return erlangs * (1 - erlangB(erlangs, trunks));
}

std::optional<double> offeredTraffic(double carried, int trunks) {
    if (!(carried > 0))
        return carried == 0 ? std::optional<double>(0) : std::nullopt;
    if (!(carried < trunks) || carried > greatestOfferedTraffic)
        return std::nullopt;
    const auto carriedOf = [trunks](double a) { return carriedTraffic(a, trunks); };
    // Newton's method from the carried traffic up: the carried traffic grows with the
    // offered and bends down, so each step lands at or below the root and the steps climb
    // to it. dB/dA = B (N / A - 1 + B) gives the slope 1 - B (1 + N - A + A B).
    double offered = carried;
    for (int step = 0; step < 64; ++step) {
        const double b = erlangB(offered, trunks);
        const double missing = carried - offered * (1 - b);
        if (missing <= 0)
            return offered;
        const double slope = 1 - b * (1 + trunks - offered + offered * b);
        if (!(slope > 0))
            break;
        const double next = offered + missing / slope;
        if (!(next > offered) || next > greatestOfferedTraffic)
            break;
        if (next - offered <= 1e-3 * relativeError * next)
            return next;
        offered = next;
    }
    // Where the steps stall, halve the way from the last point reached, which lies below
    // the root.
    double high = 2 * offered;
    while (carriedOf(high) < carried) {
        if (high > greatestOfferedTraffic)
            return std::nullopt;
        high *= 2;
    }
    return bisect(carriedOf, carried, offered, high);
}

int trunksFor(double erlangs, double grade) {
    if (!(erlangs > 0))
        return 0;
    erlangs = std::min(erlangs, greatestOfferedTraffic);
    double b = 1;
    int k = 0;
    while (b > grade && b > 0) {
        ++k;
        b = erlangs * b / (k + erlangs * b);
    }
    return k;
}

double trafficCapacity(int trunks, double grade) {
    if (trunks <= 0)
        return 0;
    // B grows with the offered traffic, which never exceeds trunks / (1 - grade) at that
    // loss (the carried traffic is below the trunks).
    return bisect([trunks](double a) { return erlangB(a, trunks); }, grade, 0,
                  trunks / (1 - grade) + 1);
}

} // namespace traxel
