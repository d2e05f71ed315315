#include "store/StoredOutputPeriods.h"

#include "store/Columns.h"
#include "store/Database.h"
#include "store/FieldValue.h"
#include "store/Schema.h"
#include "store/SqlBuilder.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace traxel {

namespace {

// Rows: ObjIdx and StrOutTime of each row of one recording period or, with `oneGroup`,
// StrOutTime alone of each row of one trunk group in it. In no particular order: each group's
// starts are sorted here when they do not come sorted, and a server that was asked for an order
// would sort a whole period's rows (the row id breaking ties is in no index) before sending any.
QString startsOf(const QString& counterTable, const SqlDialect& dialect, bool oneGroup) {
    const TableDef& table = *findTableDef(counterTable);
    const int selected[] = {table.fieldPosition(col::ObjIdx), table.fieldPosition(col::StrOutTime)};
    const int equal[] = {table.fieldPosition(col::RecPrdIdx), selected[0]};
    return SqlBuilder(table, dialect)
        .readFieldsUnordered(oneGroup ? FieldList(selected + 1, 1) : FieldList(selected, 2),
                             FieldList(equal, oneGroup ? 2 : 1));
}

// Rows: ObjIdx, the StrOutTime texts of its rows joined, and their least and greatest
// length, for each group of one recording period.
QString joinedStartsOf(const QString& counterTable, const SqlDialect& dialect) {
    const TableDef& table = *findTableDef(counterTable);
    const int equal[] = {table.fieldPosition(col::RecPrdIdx)};
    return SqlBuilder(table, dialect)
        .readJoinedTexts(table.fieldPosition(col::ObjIdx), equal,
                         table.fieldPosition(col::StrOutTime));
}

} // namespace

StoredOutputPeriods::StoredOutputPeriods(Database& database, const QString& counterTable)
    : database_(database), table_(counterTable),
      wholePeriods_(database.dialect().statementsAreRoundTrips()),
      sql_(startsOf(counterTable, database.dialect(), !wholePeriods_)),
      joinedSql_(joinedStartsOf(counterTable, database.dialect())) {}

static_assert(storedTimeLength == 8, "a stored time text fills one 64-bit word");

namespace {

// The first character in the highest byte, so that the words sort as the texts do.
std::uint64_t packed(const void* text) {
    std::uint64_t word = 0;
    std::memcpy(&word, text, sizeof word);
    return std::endian::native == std::endian::little ? __builtin_bswap64(word) : word;
}

} // namespace

bool StoredOutputPeriods::readJoined(int recPrdIdx) {
    EngineStatement& stmt = database_.statement(joinedSql_);
    const StatementReset reset(stmt);
    stmt.bindInteger(1, recPrdIdx);
    EngineStatement::Step rc;
    bool whole = true;
    // Columns: ObjIdx, its starts joined, their least and greatest length.
    while ((rc = stmt.step()) == EngineStatement::Step::Row) {
        if (stmt.columnKind(0) != EngineStatement::ColumnKind::Integer ||
            stmt.columnKind(1) != EngineStatement::ColumnKind::Text)
            continue;
        // A start of another length cannot be told apart from its neighbours in the joined
        // text: the rows are read one by one then.
        if (stmt.columnInteger(2) != storedTimeLength ||
            stmt.columnInteger(3) != storedTimeLength) {
            whole = false;
            continue;
        }
        const long long group = stmt.columnInteger(0);
        const std::string_view texts = stmt.columnText(1);
        if (group != static_cast<int>(group) || texts.size() % storedTimeLength != 0) {
            whole = false;
            continue;
        }
        std::vector<Text>& starts = groups_[static_cast<int>(group)];
        for (std::size_t at = 0; at < texts.size(); at += storedTimeLength)
            starts.push_back(packed(texts.data() + at));
    }
    if (rc != EngineStatement::Step::Done)
        database_.raise(stmt, QStringLiteral("таблица ") + table_);
    return whole;
}

void StoredOutputPeriods::readRows(int recPrdIdx, int objIdx) {
    EngineStatement& stmt = database_.statement(sql_);
    const StatementReset reset(stmt);
    stmt.bindInteger(1, recPrdIdx);
    if (!wholePeriods_)
        stmt.bindInteger(2, objIdx);
    EngineStatement::Step rc;
    std::vector<Text>* starts = wholePeriods_ ? nullptr : &groups_[objIdx];
    long long startsGroup = 0;
    const int textColumn = wholePeriods_ ? 1 : 0;
    while ((rc = stmt.step()) == EngineStatement::Step::Row) {
        // Only a text of a time's length can equal the text a time is stored as.
        if (stmt.columnKind(textColumn) != EngineStatement::ColumnKind::Text)
            continue;
        if (wholePeriods_) {
            if (stmt.columnKind(0) != EngineStatement::ColumnKind::Integer)
                continue;
            const long long group = stmt.columnInteger(0);
            if (group != static_cast<int>(group))
                continue;
            // The rows mostly come a group at a time.
            if (starts == nullptr || group != startsGroup) {
                startsGroup = group;
                starts = &groups_[static_cast<int>(group)];
            }
        }
        const std::string_view text = stmt.columnText(textColumn);
        if (text.size() == storedTimeLength)
            starts->push_back(packed(text.data()));
    }
    if (rc != EngineStatement::Step::Done)
        database_.raise(stmt, QStringLiteral("таблица ") + table_);
}

void StoredOutputPeriods::read(int recPrdIdx, int objIdx) {
    taken_ = 0;
    next_ = 0;
    if (!wholePeriods_ || !periodRead_ || period_ != recPrdIdx) {
        const auto clearGroups = [&] {
            // The groups of a job come again in its next period: their vectors are kept.
            for (auto& [group, texts] : groups_)
                texts.clear();
        };
        clearGroups();
        // Not read should the query fail.
        periodRead_ = false;
        // A whole period comes as a row of joined starts for each group, unless a start
        // is not of a time's length.
        if (!wholePeriods_ || !readJoined(recPrdIdx)) {
            clearGroups();
            readRows(recPrdIdx, objIdx);
        }
        for (auto it = groups_.begin(); it != groups_.end();) {
            std::vector<Text>& texts = it->second;
            if (texts.empty() && it->first != objIdx) {
                it = groups_.erase(it);
                continue;
            }
            if (!std::is_sorted(texts.begin(), texts.end()))
                std::sort(texts.begin(), texts.end());
            ++it;
        }
        period_ = recPrdIdx;
        periodRead_ = true;
    }
    stored_ = &groups_[objIdx];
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
    std::vector<Text>& stored = *stored_;
    if (next_ < stored.size() && stored[next_] == text) {
        ++next_;
        return false;
    }
    auto it = std::lower_bound(stored.begin(), stored.end(), text);
    const bool missing = it == stored.end() || *it != text;
    if (missing)
        it = stored.insert(it, text);
    next_ = static_cast<std::size_t>(it - stored.begin()) + 1;
    return missing;
}

} // namespace traxel
