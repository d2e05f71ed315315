#include "store/sqlite/SqliteDialect.h"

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

} // namespace traxel
