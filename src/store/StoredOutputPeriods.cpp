#include "store/StoredOutputPeriods.h"

#include "common/Errors.h"
#include "store/Columns.h"
#include "store/Database.h"
#include "store/FieldValue.h"
#include "store/Schema.h"
#include "store/SqlBuilder.h"

#include <QVariant>
#include <sqlite3.h>

namespace traxel {

StoredOutputPeriods::StoredOutputPeriods(Database& database, const QString& counterTable)
    : database_(database), table_(counterTable) {
    const TableDef* def = findTableDef(counterTable);
    const int start = def ? def->fieldPosition(col::StrOutTime) : -1;
    if (start < 0)
        throw EDatabaseError(QStringLiteral("Таблица ") + counterTable +
                             QStringLiteral(" не хранит периодов вывода"));
    startField_ = &def->fields[static_cast<std::size_t>(start)];
    sql_ = QStringLiteral("SELECT ") + SqlBuilder::quoted(col::StrOutTime) +
           QStringLiteral(" FROM ") + SqlBuilder::quoted(counterTable) + QStringLiteral(" WHERE ") +
           SqlBuilder::quoted(col::RecPrdIdx) + QStringLiteral("=?1 AND ") +
           SqlBuilder::quoted(col::ObjIdx) + QStringLiteral("=?2");
}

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
    StoredValue key;
    try {
        key = toStoredValue(table_, *startField_, QVariant(StrOutTime));
    } catch (const EDatabaseError&) {
        return true; // no row can hold it; appending it says why
    }
    if (key.kind != StoredValue::Kind::Text)
        return true;
    return stored_.insert(std::move(key.text)).second;
}

} // namespace traxel
