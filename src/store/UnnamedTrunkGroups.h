#pragma once

#include <QString>

namespace traxel {

class Database;

// How many trunk groups stored for jobs of exchange `MSTID` have no name of that
// exchange (no TKGMNEM row, or an empty name).
int countUnnamedTrunkGroups(Database& database, const QString& MSTID);

} // namespace traxel
