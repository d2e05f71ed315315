#pragma once

#include <QString>
#include <cstdint>
#include <utility>
#include <vector>

namespace traxel {

class Database;
class Progress;

// What a copy wrote.
struct CopyCounts {
    // Rows copied per table, in the order they were copied (the marks of trunk groups
    // with both directions last).
    std::vector<std::pair<QString, std::int64_t>> rows;
    // The source's marks did not hold against its rows: the copy's were made again.
    bool marksRebuilt = false;
};

// Copies every row of every table of `source` into `target`, whatever engine holds each:
// every stored column, the ids the source assigned included, parents before children, and
// the marks of trunk groups with both directions as stored (made again from the rows when
// they do not hold). The source is read in one read transaction; the target is written in
// one write transaction that keeps nothing when an error stops it. A target that holds
// any row is refused (EDatabaseError) and left as it was. `progress` moves with the rows.
CopyCounts copyDatabase(Database& source, Database& target, Progress& progress);

// "База данных ... не пуста: копировать можно только в пустую базу данных"
QString targetNotEmptyText(const QString& targetLocation);

} // namespace traxel
