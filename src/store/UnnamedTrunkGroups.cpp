#include "store/UnnamedTrunkGroups.h"

#include "store/Columns.h"
#include "store/Database.h"
#include "store/Schema.h"
#include "store/SqlBuilder.h"

#include <QByteArray>

namespace traxel {

int countUnnamedTrunkGroups(Database& database, const QString& MSTID) {
    EngineStatement& stmt = database.statement(
        SqlBuilder(*findTableDef(tbl::Objects), database.dialect()).unnamedObjectsOfExchange());
    const StatementReset reset(stmt);
    stmt.bindText(1, MSTID.toStdString());
    const EngineStatement::Step rc = stmt.step();
    if (rc != EngineStatement::Step::Row)
        database.raise(stmt, QStringLiteral("таблица Objects"));
    return static_cast<int>(stmt.columnInteger(0));
}

} // namespace traxel
