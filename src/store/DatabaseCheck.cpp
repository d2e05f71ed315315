#include "store/DatabaseCheck.h"

#include "store/BothDirectionMarks.h"
#include "store/Database.h"
#include "store/Schema.h"
#include "store/SqlBuilder.h"
#include "store/SqlDialect.h"

#include <QStringList>
#include <algorithm>

namespace traxel {

namespace {

// Each row of `sql` as its columns' texts joined by ", ".
std::vector<QString> rowTexts(Database& db, const QString& sql) {
    EngineStatement& stmt = db.statement(sql);
    const StatementReset reset(stmt);
    std::vector<QString> rows;
    EngineStatement::Step step;
    while ((step = stmt.step()) == EngineStatement::Step::Row) {
        QStringList columns;
        for (int i = 0; i < stmt.columnCount(); ++i) {
            const std::string_view text = stmt.columnText(i);
            columns << QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
        }
        rows.push_back(columns.join(QStringLiteral(", ")));
    }
    if (step != EngineStatement::Step::Done)
        db.raise(stmt, QString());
    return rows;
}

void checkStructure(Database& db, std::vector<QString>& faults) {
    const std::vector<QString> rows = rowTexts(db, db.dialect().integrityCheck());
    if (rows.size() == 1 && rows.front() == QStringLiteral("ok"))
        return;
    for (const QString& row : rows)
        faults.push_back(QStringLiteral("structure: ") + row);
}

void checkUniqueKeys(Database& db, std::vector<QString>& faults) {
    for (const TableDef& table : traxelTables()) {
        const SqlBuilder sql(table, db.dialect());
        for (const IndexDef& index : table.indexes) {
            if (!index.unique)
                continue;
            std::vector<QString> expected;
            for (int key : index.keys)
                expected.push_back(table.fields[static_cast<std::size_t>(key)].name);
            const QString key =
                table.name + QStringLiteral(" (") +
                QStringList(expected.begin(), expected.end()).join(QStringLiteral(", ")) +
                QChar(u')');
            if (db.indexColumns(index.sqlName) != expected)
                faults.push_back(QStringLiteral("unique key ") + key + QStringLiteral(": index ") +
                                 index.sqlName + QStringLiteral(" is missing"));
            for (const QString& row : rowTexts(db, sql.duplicateKeys(index))) {
                const qsizetype count = row.lastIndexOf(QStringLiteral(", "));
                faults.push_back(QStringLiteral("unique key ") + key + QStringLiteral(": ") +
                                 row.mid(count + 2) + QStringLiteral(" rows hold ") +
                                 row.left(count));
            }
        }
    }
}

void checkMarks(Database& db, std::vector<QString>& faults) {
    // Files of older versions get the triggers when they are first opened for writing.
    if (db.fileSchemaVersion() >= traxelSchemaVersion) {
        const std::vector<QString> present = rowTexts(db, db.dialect().triggerNamesQuery());
        for (const QString& trigger : SqlBuilder::bothDirectionsTriggers()) {
            if (std::find(present.begin(), present.end(), trigger) == present.end())
                faults.push_back(QStringLiteral("marks: trigger ") + trigger +
                                 QStringLiteral(" is missing"));
        }
    }
    const BothDirectionMarks::Difference difference = db.marks().compareWithStoredRows();
    for (long long objIdx : difference.missing)
        faults.push_back(QStringLiteral("marks: Objects row ObjIdx=") + QString::number(objIdx) +
                         QStringLiteral(" has counters of both directions but no mark"));
    for (long long objIdx : difference.wrong)
        faults.push_back(QStringLiteral("marks: the mark of ObjIdx=") + QString::number(objIdx) +
                         QStringLiteral(" does not hold"));
}

} // namespace

std::vector<QString> checkDatabase(Database& database) {
    std::vector<QString> faults;
    // One state of the file throughout, even while another program writes.
    database.beginRead();
    try {
        checkStructure(database, faults);
        checkUniqueKeys(database, faults);
        checkMarks(database, faults);
    } catch (...) {
        database.endRead();
        throw;
    }
    database.endRead();
    return faults;
}

} // namespace traxel
