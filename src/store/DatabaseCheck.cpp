#include "store/DatabaseCheck.h"

#include "common/Errors.h"
#include "store/BothDirectionMarks.h"
#include "store/Database.h"
#include "store/FieldValue.h"
#include "store/Schema.h"
#include "store/SqlBuilder.h"
#include "store/SqlDialect.h"

#include <QStringList>
#include <algorithm>

namespace traxel {

bool upgradePending(Database& database) {
    return database.fileSchemaVersion() < traxelSchemaVersion;
}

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
            // A file of an older version gets the indexes of this one on its first write.
            if (!upgradePending(db) && db.indexColumns(index.sqlName) != expected)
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

// Every stored value read as the commands read it: of its field's kind and form (a date
// that is one, a whole number where one belongs, a value where every row has one).
void checkValues(Database& db, std::vector<QString>& faults) {
    for (const TableDef& table : traxelTables()) {
        QStringList columns{db.dialect().rowIdColumn(
            table.autoIncField >= 0
                ? table.fields[static_cast<std::size_t>(table.autoIncField)].name
                : QString())};
        for (int i = 0; i < table.storedCount; ++i)
            columns << SqlBuilder::quoted(table.fields[static_cast<std::size_t>(i)].name);
        EngineStatement& stmt =
            db.statement(QStringLiteral("SELECT ") + columns.join(QChar(u',')) +
                         QStringLiteral(" FROM ") + SqlBuilder::quoted(table.name));
        const StatementReset reset(stmt);
        EngineStatement::Step step;
        while ((step = stmt.step()) == EngineStatement::Step::Row) {
            const long long rowid = stmt.columnInteger(0);
            for (int i = 0; i < table.storedCount; ++i) {
                try {
                    checkReadable(table.name, table.fields[static_cast<std::size_t>(i)],
                                  stmt.column(i + 1), rowid);
                } catch (const EDatabaseError& fault) {
                    faults.push_back(QStringLiteral("value: ") + fault.message());
                }
            }
        }
        if (step != EngineStatement::Step::Done)
            db.raise(stmt, QString());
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
    // Older files have their marks made again on the first write.
    if (upgradePending(db))
        return;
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
        checkValues(database, faults);
        checkMarks(database, faults);
    } catch (...) {
        database.endRead();
        throw;
    }
    database.endRead();
    return faults;
}

} // namespace traxel
