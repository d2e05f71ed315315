#include "store/StoredOutputPeriods.h"

#include "store/Columns.h"
#include "store/Database.h"
#include "store/FieldValue.h"
#include "store/SqlBuilder.h"

#include <sqlite3.h>

namespace traxel {

StoredOutputPeriods::StoredOutputPeriods(Database& database, const QString& counterTable)
    : database_(database), table_(counterTable),
      sql_(QStringLiteral("SELECT ") + SqlBuilder::quoted(col::StrOutTime) +
           QStringLiteral(" FROM ") + SqlBuilder::quoted(counterTable) + QStringLiteral(" WHERE ") +
           SqlBuilder::quoted(col::RecPrdIdx) + QStringLiteral("=?1 AND ") +
           SqlBuilder::quoted(col::ObjIdx) + QStringLiteral("=?2")) {}

void StoredOutputPeriods::read(int recPrdIdx, int objIdx) {
    stored_.clear();
    sqlite3_stmt* stmt = database_.statement(sql_);
    const StatementReset reset(stmt);
    sqlite3_bind_int64(stmt, 1, recPrdIdx);
    sqlite3_bind_int64(stmt, 2, objIdx);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        // Only a text can equal the text a time is stored as.
        if (sqlite3_column_type(stmt, 0) != SQLITE_TEXT)
            continue;
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        stored_.emplace(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, 0)));
    }
    if (rc != SQLITE_DONE)
        database_.raise(rc, QStringLiteral("таблица ") + table_);
}

bool StoredOutputPeriods::takeIfMissing(TDateTime StrOutTime) {
    // No row can hold a start the field refuses: appending it then says why.
    return !storableTime(StrOutTime) || stored_.insert(storedTimeText(StrOutTime)).second;
}

} // namespace traxel
