#include "store/StoredOutputPeriods.h"

#include "store/Columns.h"
#include "store/Database.h"
#include "store/FieldValue.h"
#include "store/Schema.h"
#include "store/SqlBuilder.h"

#include <sqlite3.h>

namespace traxel {

namespace {

// Rows: the row id and StrOutTime of each row of one trunk group and recording period.
QString startsOfGroupAndPeriod(const QString& counterTable) {
    const TableDef& table = *findTableDef(counterTable);
    const int selected[] = {table.fieldPosition(col::StrOutTime)};
    const int equal[] = {table.fieldPosition(col::RecPrdIdx), table.fieldPosition(col::ObjIdx)};
    // In the order of the key, so that the engine walks its index and sorts nothing.
    const int key[] = {equal[0], equal[1], selected[0]};
    return SqlBuilder(table).readRows(selected, equal, key);
}

} // namespace

StoredOutputPeriods::StoredOutputPeriods(Database& database, const QString& counterTable)
    : database_(database), table_(counterTable), sql_(startsOfGroupAndPeriod(counterTable)) {}

void StoredOutputPeriods::read(int recPrdIdx, int objIdx) {
    stored_.clear();
    sqlite3_stmt* stmt = database_.statement(sql_);
    const StatementReset reset(stmt);
    sqlite3_bind_int64(stmt, 1, recPrdIdx);
    sqlite3_bind_int64(stmt, 2, objIdx);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        // Only a text can equal the text a time is stored as.
        if (sqlite3_column_type(stmt, 1) != SQLITE_TEXT)
            continue;
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
        stored_.emplace(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, 1)));
    }
    if (rc != SQLITE_DONE)
        database_.raise(rc, QStringLiteral("таблица ") + table_);
}

bool StoredOutputPeriods::takeIfMissing(TDateTime StrOutTime) {
    // No row can hold a start the field refuses: appending it then says why.
    return !storableTime(StrOutTime) || stored_.insert(storedTimeText(StrOutTime)).second;
}

} // namespace traxel
