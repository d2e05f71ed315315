#pragma once

#include <optional>

namespace traxel {

// The loss formula of a full-availability group: the blocking probability of `trunks`
// circuits offered `erlangs`, by the stable recursion B0 = 1, Bk = A Bk-1 / (k + A Bk-1).
double erlangB(double erlangs, int trunks);

// The traffic `trunks` circuits carry when offered `erlangs`: A (1 - B(A, N)).
double carriedTraffic(double erlangs, int trunks);

// The offered traffic whose carried part on `trunks` circuits is `carried` (the
// equivalent offered traffic of a loss system), to a relative error below 1e-9. 0 for no
// traffic; nothing when the group is saturated: the carried traffic is not below the
// trunks, or only an offered traffic beyond any real group's would leave that much.
std::optional<double> offeredTraffic(double carried, int trunks);

// The fewest circuits that lose at most `grade` (a probability in (0, 1)) of `erlangs`;
// 0 for no traffic.
int trunksFor(double erlangs, double grade);

// The greatest traffic `trunks` circuits take at a loss of `grade`, to a relative error
// below 1e-9 (the figure of an Erlang table).
double trafficCapacity(int trunks, double grade);

} // namespace traxel
