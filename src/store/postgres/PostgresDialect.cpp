#include "store/postgres/PostgresDialect.h"

#include "store/SqlBuilder.h"

namespace traxel {

namespace {

// The column of a table without an assigned key that holds its row identity.
const QString rowIdName = QStringLiteral("RowId");

QString marks() {
    return SqlBuilder::quoted(QString::fromLatin1(PostgresDialect::marksTable));
}

// One integer mark `name` of the program's table, 0 when there is no such table or mark.
// The table is named inside a text, so that the query is valid while it does not exist.
QString markQuery(const char* name) {
    const QString inner = QStringLiteral("SELECT \"Value\" AS v FROM ") + marks() +
                          QStringLiteral(" WHERE \"Name\" = ''") + QString::fromLatin1(name) +
                          QStringLiteral("''");
    // The catalogue is read as a table, by the statement's snapshot (a name looked up by
    // to_regclass may come from the session's cache of an earlier transaction).
    return QStringLiteral("SELECT CASE WHEN NOT EXISTS (SELECT 1 FROM pg_class c JOIN "
                          "pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = "
                          "current_schema() AND c.relname = '") +
           QString::fromLatin1(PostgresDialect::marksTable) +
           QStringLiteral("') THEN 0 ELSE COALESCE((xpath('/row/v/text()', query_to_xml('") +
           inner + QStringLiteral("', false, true, '')))[1]::text::bigint, 0) END");
}

QString setMark(const char* name, long long value) {
    return QStringLiteral("CREATE TABLE IF NOT EXISTS ") + marks() +
           QStringLiteral(" (\"Name\" text COLLATE \"C\" PRIMARY KEY, \"Value\" bigint NOT NULL);"
                          " INSERT INTO ") +
           marks() + QStringLiteral(" VALUES ('") + QString::fromLatin1(name) +
           QStringLiteral("', ") + QString::number(value) +
           QStringLiteral(") ON CONFLICT (\"Name\") DO UPDATE SET \"Value\" = EXCLUDED.\"Value\"");
}

} // namespace

const char* const PostgresDialect::marksTable = "TraxelDatabase";
const char* const PostgresDialect::pauseSetting = "traxel.pause_triggers";

QString PostgresDialect::applicationIdQuery() const {
    return markQuery("application_id");
}

QString PostgresDialect::setApplicationId(long long id) const {
    return setMark("application_id", id);
}

QString PostgresDialect::schemaVersionQuery() const {
    return markQuery("schema_version");
}

QString PostgresDialect::setSchemaVersion(long long version) const {
    return setMark("schema_version", version);
}

QString PostgresDialect::objectCountQuery() const {
    return QStringLiteral("SELECT count(*) FROM pg_class c JOIN pg_namespace n ON n.oid = "
                          "c.relnamespace WHERE n.nspname = current_schema()");
}

QString PostgresDialect::tableExistsQuery() const {
    return QStringLiteral("SELECT 1 FROM pg_tables WHERE schemaname = current_schema() AND "
                          "tablename = ?1");
}

QString PostgresDialect::tableColumnsQuery() const {
    return QStringLiteral("SELECT column_name::text, upper(data_type::text) FROM "
                          "information_schema.columns WHERE table_schema = current_schema() AND "
                          "table_name = ?1 AND column_name <> '") +
           rowIdName + QStringLiteral("' ORDER BY ordinal_position");
}

QString PostgresDialect::tableReadableQuery() const {
    return QStringLiteral("SELECT has_table_privilege(c.oid, 'SELECT'), current_user::text FROM "
                          "pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace WHERE "
                          "n.nspname = current_schema() AND c.relname = ?1");
}

QString PostgresDialect::indexColumnsQuery() const {
    return QStringLiteral(
        "SELECT a.attname::text FROM pg_index i JOIN pg_class c ON c.oid = i.indexrelid JOIN "
        "pg_namespace n ON n.oid = c.relnamespace CROSS JOIN LATERAL "
        "unnest(i.indkey::int2[]) WITH ORDINALITY AS k(attnum, ord) JOIN pg_attribute a ON "
        "a.attrelid = i.indrelid AND a.attnum = k.attnum WHERE n.nspname = current_schema() AND "
        "c.relname = ?1 ORDER BY k.ord");
}

QString PostgresDialect::integrityCheck() const {
    // The server keeps its own files whole; a connection that can read has nothing to add.
    return QStringLiteral("SELECT 'ok'");
}

QString PostgresDialect::isTrue(const QString& e) const {
    return QStringLiteral("COALESCE(") + e + QStringLiteral(" <> 0, false)");
}

QString PostgresDialect::differs(const QString& a, const QString& b) const {
    return a + QStringLiteral(" IS DISTINCT FROM ") + b;
}

QString PostgresDialect::columnType(StoredType type) const {
    switch (type) {
    case StoredType::Real:
        return QStringLiteral("DOUBLE PRECISION");
    case StoredType::Text:
        return QStringLiteral("TEXT");
    case StoredType::Integer:
        break;
    }
    return QStringLiteral("BIGINT");
}

QString PostgresDialect::columnDeclaration(StoredType type) const {
    // Text ordered byte by byte, as the file orders it.
    if (type == StoredType::Text)
        return QStringLiteral("TEXT COLLATE \"C\"");
    return columnType(type);
}

QString PostgresDialect::assignedKeyDeclaration() const {
    // By default, so that a copy of another database keeps its keys.
    return QStringLiteral("BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
}

QString PostgresDialect::rowIdColumn(const QString& assignedKey) const {
    return SqlBuilder::quoted(assignedKey.isEmpty() ? rowIdName : assignedKey);
}

QString PostgresDialect::rowIdDeclaration() const {
    return SqlBuilder::quoted(rowIdName) +
           QStringLiteral(" BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY");
}

QStringList PostgresDialect::rowTrigger(const QString& name, RowEvent event, const QString& table,
                                        const QStringList& columns, const QString& when,
                                        const QStringList& statements) const {
    QString function = QStringLiteral("CREATE OR REPLACE FUNCTION ") + SqlBuilder::quoted(name) +
                       QStringLiteral("() RETURNS trigger LANGUAGE plpgsql AS $body$ BEGIN ");
    for (const QString& statement : statements)
        function += statement + QStringLiteral("; ");
    function += QStringLiteral("RETURN NULL; END $body$");
    QString trigger = QStringLiteral("CREATE OR REPLACE TRIGGER ") + SqlBuilder::quoted(name) +
                      QStringLiteral(" AFTER ");
    switch (event) {
    case RowEvent::Insert:
        trigger += QStringLiteral("INSERT");
        break;
    case RowEvent::Delete:
        trigger += QStringLiteral("DELETE");
        break;
    case RowEvent::Update: {
        QStringList quoted;
        for (const QString& column : columns)
            quoted << SqlBuilder::quoted(column);
        trigger += QStringLiteral("UPDATE OF ") + quoted.join(QStringLiteral(", "));
        break;
    }
    }
    trigger += QStringLiteral(" ON ") + SqlBuilder::quoted(table) + QStringLiteral(" FOR EACH ROW");
    // A paused session's writes skip the trigger before its function is called (a call
    // per row would cost a third of a save).
    QString condition = QStringLiteral("current_setting('") + QString::fromLatin1(pauseSetting) +
                        QStringLiteral("', true) IS DISTINCT FROM 'on'");
    if (!when.isEmpty())
        condition += QStringLiteral(" AND (") + when + QChar(u')');
    trigger += QStringLiteral(" WHEN (") + condition + QChar(u')');
    trigger +=
        QStringLiteral(" EXECUTE FUNCTION ") + SqlBuilder::quoted(name) + QStringLiteral("()");
    return {function, trigger};
}

QString PostgresDialect::triggerNamesQuery() const {
    return QStringLiteral("SELECT t.tgname::text FROM pg_trigger t JOIN pg_class c ON c.oid = "
                          "t.tgrelid JOIN pg_namespace n ON n.oid = c.relnamespace WHERE NOT "
                          "t.tgisinternal AND n.nspname = current_schema() ORDER BY 1");
}

QString PostgresDialect::dropTrigger(const QString& name) const {
    // The trigger goes with its function.
    return QStringLiteral("DROP FUNCTION IF EXISTS ") + SqlBuilder::quoted(name) +
           QStringLiteral("() CASCADE");
}

QString PostgresDialect::insertLeavingOutDuplicates(const QString& table, const QString& columns,
                                                    const QString& select) const {
    return QStringLiteral("INSERT INTO ") + SqlBuilder::quoted(table) + QStringLiteral(" (") +
           columns + QStringLiteral(") ") + select + QStringLiteral(" ON CONFLICT DO NOTHING");
}

QStringList PostgresDialect::afterExplicitIdentities(const QString& table,
                                                     const QString& column) const {
    // The table's name is read as SQL reads a name, the column's as it is spelt.
    QString name = SqlBuilder::quoted(table);
    name.replace(QChar(u'\''), QStringLiteral("''"));
    QString columnText = column;
    columnText.replace(QChar(u'\''), QStringLiteral("''"));
    return {QStringLiteral("SELECT setval(pg_get_serial_sequence('") + name +
            QStringLiteral("', '") + columnText + QStringLiteral("'), COALESCE((SELECT max(") +
            SqlBuilder::quoted(column) + QStringLiteral(") FROM ") + SqlBuilder::quoted(table) +
            QStringLiteral("), 0) + 1, false)")};
}

} // namespace traxel
