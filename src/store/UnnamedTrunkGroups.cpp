#include "store/UnnamedTrunkGroups.h"

#include "store/Columns.h"
#include "store/Database.h"
#include "store/Schema.h"
#include "store/SqlBuilder.h"

#include <QByteArray>
#include <sqlite3.h>

namespace traxel {

int countUnnamedTrunkGroups(Database& database, const QString& MSTID) {
    sqlite3_stmt* stmt =
        database.statement(SqlBuilder(*findTableDef(tbl::Objects)).unnamedObjectsOfExchange());
    const StatementReset reset(stmt);
    const QByteArray exchange = MSTID.toUtf8();
    sqlite3_bind_text(stmt, 1, exchange.constData(), static_cast<int>(exchange.size()),
                      SQLITE_TRANSIENT);
    const int rc = sqlite3_step(stmt);
    if (rc != SQLITE_ROW)
        database.raise(rc, QStringLiteral("таблица Objects"));
    return sqlite3_column_int(stmt, 0);
}

} // namespace traxel
