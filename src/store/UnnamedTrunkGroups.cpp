#include "store/UnnamedTrunkGroups.h"

#include "store/Database.h"

#include <QByteArray>
#include <sqlite3.h>

namespace traxel {

int countUnnamedTrunkGroups(Database& database, const QString& MSTID) {
    sqlite3_stmt* stmt = database.statement(
        QStringLiteral("SELECT COUNT(DISTINCT o.\"ObjID\") FROM \"Objects\" o "
                       "JOIN \"Meas\" m ON m.\"MeasIdx\" = o.\"MeasIdx\" WHERE m.\"MSTID\" = ?1 "
                       "AND NOT EXISTS (SELECT 1 FROM \"TKGMNEM\" t WHERE t.\"MSTID\" = ?1 "
                       "AND t.\"TkgID\" = o.\"ObjID\" AND t.\"TkgMnem\" <> '')"));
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
