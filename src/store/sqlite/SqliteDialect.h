#pragma once

#include "store/SqlDialect.h"

namespace traxel {

class SqliteDialect final : public SqlDialect {
public:
    QString applicationIdQuery() const override;
    QString setApplicationId(long long id) const override;
    QString schemaVersionQuery() const override;
    QString setSchemaVersion(long long version) const override;
    QString objectCountQuery() const override;
    QString tableExistsQuery() const override;
    QString tableColumnsQuery() const override;
    QString indexColumnsQuery() const override;
    QString integrityCheck() const override;
    QString isTrue(const QString& expression) const override;
};

} // namespace traxel
