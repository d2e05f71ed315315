#pragma once

#include "store/SqlDialect.h"

namespace traxel {

// PostgreSQL's spelling. The program's marks live in a table of its own; row identities
// are the key the database assigns or an identity column; the triggers are PL/pgSQL
// functions that a session can pause (PostgresConnection::pauseTriggers).
class PostgresDialect final : public SqlDialect {
public:
    // The table of the program's marks, and the setting a paused session holds.
    static const char* const marksTable;
    static const char* const pauseSetting;

    QString applicationIdQuery() const override;
    QString setApplicationId(long long id) const override;
    QString schemaVersionQuery() const override;
    QString setSchemaVersion(long long version) const override;
    QString objectCountQuery() const override;
    QString tableExistsQuery() const override;
    QString tableColumnsQuery() const override;
    QString tableReadableQuery() const override;
    QString indexColumnsQuery() const override;
    QString integrityCheck() const override;
    QString isTrue(const QString& expression) const override;
    QString differs(const QString& a, const QString& b) const override;
    QString columnType(StoredType type) const override;
    QString columnDeclaration(StoredType type) const override;
    QString assignedKeyDeclaration() const override;
    QString rowIdColumn(const QString& assignedKey) const override;
    QString rowIdDeclaration() const override;
    QStringList rowTrigger(const QString& name, RowEvent event, const QString& table,
                           const QStringList& columns, const QString& when,
                           const QStringList& statements) const override;
    QString triggerNamesQuery() const override;
    QString dropTrigger(const QString& name) const override;
    QString insertLeavingOutDuplicates(const QString& table, const QString& columns,
                                       const QString& select) const override;
    QStringList afterExplicitIdentities(const QString& table, const QString& column) const override;
    bool statementsAreRoundTrips() const override { return true; }
    QString byteLength(const QString& column) const override {
        return QStringLiteral("octet_length(") + column + QChar(u')');
    }
    QString concatenatedTexts(const QString& column) const override {
        return QStringLiteral("string_agg(") + column + QStringLiteral(",'')");
    }
};

} // namespace traxel
