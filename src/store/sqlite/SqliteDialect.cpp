#include "store/sqlite/SqliteDialect.h"

#include "store/SqlBuilder.h"

namespace traxel {

QString SqliteDialect::applicationIdQuery() const {
    return QStringLiteral("PRAGMA application_id");
}

QString SqliteDialect::setApplicationId(long long id) const {
    return QStringLiteral("PRAGMA application_id=") + QString::number(id);
}

QString SqliteDialect::schemaVersionQuery() const {
    return QStringLiteral("PRAGMA user_version");
}

QString SqliteDialect::setSchemaVersion(long long version) const {
    return QStringLiteral("PRAGMA user_version=") + QString::number(version);
}

QString SqliteDialect::objectCountQuery() const {
    return QStringLiteral("SELECT count(*) FROM sqlite_master");
}

QString SqliteDialect::tableExistsQuery() const {
    return QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1");
}

QString SqliteDialect::tableColumnsQuery() const {
    return QStringLiteral("SELECT name, type FROM pragma_table_info(?1)");
}

QString SqliteDialect::indexColumnsQuery() const {
    return QStringLiteral("SELECT name FROM pragma_index_info(?1) ORDER BY seqno");
}

QString SqliteDialect::integrityCheck() const {
    return QStringLiteral("PRAGMA integrity_check");
}

QString SqliteDialect::isTrue(const QString& e) const {
    return QStringLiteral("(CASE typeof(") + e + QStringLiteral(") WHEN 'integer' THEN ") + e +
           QStringLiteral("<>0 WHEN 'real' THEN ") + e + QStringLiteral("<>0 WHEN 'text' THEN ") +
           e + QStringLiteral("='1' OR lower(") + e + QStringLiteral(")='true' ELSE 0 END)");
}

QString SqliteDialect::differs(const QString& a, const QString& b) const {
    return a + QStringLiteral(" IS NOT ") + b;
}

QString SqliteDialect::columnType(StoredType type) const {
    switch (type) {
    case StoredType::Real:
        return QStringLiteral("REAL");
    case StoredType::Text:
        return QStringLiteral("TEXT");
    case StoredType::Integer:
        break;
    }
    return QStringLiteral("INTEGER");
}

QString SqliteDialect::columnDeclaration(StoredType type) const {
    return columnType(type);
}

QString SqliteDialect::assignedKeyDeclaration() const {
    return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
}

QString SqliteDialect::rowIdColumn(const QString&) const {
    // The engine's own key of every row (an assigned key is another name of it).
    return QStringLiteral("rowid");
}

QString SqliteDialect::rowIdDeclaration() const {
    return QString();
}

QStringList SqliteDialect::rowTrigger(const QString& name, RowEvent event, const QString& table,
                                      const QStringList& columns, const QString& when,
                                      const QStringList& statements) const {
    QString sql = QStringLiteral("CREATE TRIGGER IF NOT EXISTS ") + SqlBuilder::quoted(name) +
                  QStringLiteral(" AFTER ");
    switch (event) {
    case RowEvent::Insert:
        sql += QStringLiteral("INSERT");
        break;
    case RowEvent::Delete:
        sql += QStringLiteral("DELETE");
        break;
    case RowEvent::Update: {
        QStringList quoted;
        for (const QString& column : columns)
            quoted << SqlBuilder::quoted(column);
        sql += QStringLiteral("UPDATE OF ") + quoted.join(QStringLiteral(", "));
        break;
    }
    }
    sql += QStringLiteral(" ON ") + SqlBuilder::quoted(table) + QStringLiteral(" FOR EACH ROW");
    if (!when.isEmpty())
        sql += QStringLiteral(" WHEN ") + when;
    sql += QStringLiteral(" BEGIN ");
    for (const QString& statement : statements)
        sql += statement + QStringLiteral("; ");
    return {sql + QStringLiteral("END")};
}

QString SqliteDialect::triggerNamesQuery() const {
    return QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'trigger' ORDER BY name");
}

QString SqliteDialect::dropTrigger(const QString& name) const {
    return QStringLiteral("DROP TRIGGER IF EXISTS ") + SqlBuilder::quoted(name);
}

QString SqliteDialect::insertLeavingOutDuplicates(const QString& table, const QString& columns,
                                                  const QString& select) const {
    return QStringLiteral("INSERT OR IGNORE INTO ") + SqlBuilder::quoted(table) +
           QStringLiteral(" (") + columns + QStringLiteral(") ") + select;
}

} // namespace traxel
