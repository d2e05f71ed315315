#include "store/StoredOutputPeriods.h"

#include "store/Columns.h"
#include "store/Database.h"
#include "store/FieldValue.h"
#include "store/Schema.h"
#include "store/SqlBuilder.h"

#include <algorithm>
#include <bit>

namespace traxel {

namespace {

// Rows: the row id and StrOutTime of each row of one trunk group and recording period.
QString startsOfGroupAndPeriod(const QString& counterTable, const SqlDialect& dialect) {
    const TableDef& table = *findTableDef(counterTable);
    const int selected[] = {table.fieldPosition(col::StrOutTime)};
    const int equal[] = {table.fieldPosition(col::RecPrdIdx), table.fieldPosition(col::ObjIdx)};
    // In the order of the key, so that the engine walks its index and sorts nothing.
    const int key[] = {equal[0], equal[1], selected[0]};
    return SqlBuilder(table, dialect).readRows(selected, equal, key);
}

} // namespace

StoredOutputPeriods::StoredOutputPeriods(Database& database, const QString& counterTable)
    : database_(database), table_(counterTable),
      sql_(startsOfGroupAndPeriod(counterTable, database.dialect())) {}

static_assert(storedTimeLength == 8, "a stored time text fills one 64-bit word");

namespace {

// The first character in the highest byte, so that the words sort as the texts do.
std::uint64_t packed(const void* text) {
    std::uint64_t word = 0;
    for (int k = 0; k < 8; ++k)
        word = word << 8 | static_cast<const unsigned char*>(text)[k];
    return word;
}

} // namespace

void StoredOutputPeriods::read(int recPrdIdx, int objIdx) {
    stored_.clear();
    taken_ = 0;
    next_ = 0;
    EngineStatement& stmt = database_.statement(sql_);
    const StatementReset reset(stmt);
    stmt.bindInteger(1, recPrdIdx);
    stmt.bindInteger(2, objIdx);
    EngineStatement::Step rc;
    while ((rc = stmt.step()) == EngineStatement::Step::Row) {
        // Only a text of a time's length can equal the text a time is stored as.
        if (stmt.columnKind(1) != EngineStatement::ColumnKind::Text)
            continue;
        const std::string_view text = stmt.columnText(1);
        if (text.size() != storedTimeLength)
            continue;
        stored_.push_back(packed(text.data()));
    }
    if (rc != EngineStatement::Step::Done)
        database_.raise(stmt, QStringLiteral("таблица ") + table_);
    std::sort(stored_.begin(), stored_.end());
}

StoredOutputPeriods::Text StoredOutputPeriods::textOf(TDateTime StrOutTime) {
    const std::size_t at = taken_++;
    if (at < recent_.size() &&
        std::bit_cast<std::uint64_t>(recent_[at].value) == std::bit_cast<std::uint64_t>(StrOutTime))
        return recent_[at].text;
    char text[storedTimeLength];
    writeStoredTime(StrOutTime, text);
    const Text word = packed(text);
    if (at < recent_.size())
        recent_[at] = {StrOutTime, word};
    else if (at == recent_.size())
        recent_.push_back({StrOutTime, word});
    return word;
}

bool StoredOutputPeriods::takeIfMissing(TDateTime StrOutTime) {
    // No row can hold a start the field refuses: appending it then says why.
    if (!storableTime(StrOutTime))
        return true;
    const Text text = textOf(StrOutTime);
    // The blocks mostly come in the order of the stored rows: the one after the last
    // found is tried first.
    if (next_ < stored_.size() && stored_[next_] == text) {
        ++next_;
        return false;
    }
    auto it = std::lower_bound(stored_.begin(), stored_.end(), text);
    const bool missing = it == stored_.end() || *it != text;
    if (missing)
        it = stored_.insert(it, text);
    next_ = static_cast<std::size_t>(it - stored_.begin()) + 1;
    return missing;
}

} // namespace traxel
