#pragma once

#include <QString>
#include <vector>

namespace traxel {

class Database;

// What is wrong with an open database, one text a fault; none when it is sound: the
// engine's check of the file's structure, the unique keys of every table (the index
// there over its fields, no two rows with one key), and the marks of rows with both
// directions against a recomputation from the stored rows (with the schema's triggers
// that keep them). Reads only; throws EDBEngineError when the file cannot be read.
// Every stored value is checked as the reading commands read it. A file of an older
// version lacks what its first write adds (indexes, triggers): that is no fault.
std::vector<QString> checkDatabase(Database& database);

// Whether the file is of an older version that the next write upgrades.
bool upgradePending(Database& database);

} // namespace traxel
