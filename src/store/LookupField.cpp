#include "store/LookupField.h"

#include "common/Errors.h"
#include "store/Database.h"
#include "store/TableCursor.h"

namespace traxel {

namespace {

const TableDef& sourceTable(const LookupDef& lookup) {
    const TableDef* source = findTableDef(lookup.sourceTable);
    if (source == nullptr)
        throw EDatabaseError(QStringLiteral("Нет таблицы ") + lookup.sourceTable);
    return *source;
}

} // namespace

LookupField::LookupField(Database& database, const LookupDef& lookup)
    : db_(database), lookup_(lookup), sql_(sourceTable(lookup), database.dialect()),
      sourceKey_(sql_.table().fieldPosition(lookup.sourceKey)) {}

EngineStatement& LookupField::statement(const TableCursor* source) const {
    const std::uint64_t shape = source != nullptr ? source->shape() : 0;
    if (stmt_ != nullptr && shape_ == shape)
        return *stmt_;
    const TableDef& table = sql_.table();
    std::vector<int> equal =
        source != nullptr ? termFields(source->filter(), table) : std::vector<int>{};
    equal.push_back(sourceKey_);
    const std::vector<int>& order = source != nullptr && !source->orderKeys().empty()
                                        ? source->orderKeys()
                                        : table.primaryOrder.keys;
    stmt_ = &db_.statement(sql_.readValue(lookup_.resultField, equal, order));
    shape_ = shape;
    return *stmt_;
}

StoredValue LookupField::read(const StoredValue& key, const TableCursor* source) const {
    if (key.isNull())
        return {};
    EngineStatement& stmt = statement(source);
    int next = 1;
    if (source != nullptr) {
        for (const FilterTerm& term : source->filter().terms())
            stmt.bind(next++, term.value);
    }
    stmt.bind(next, key);
    const StatementReset reset(stmt);
    const EngineStatement::Step rc = stmt.step();
    if (rc == EngineStatement::Step::Row)
        return stmt.column(0);
    if (rc != EngineStatement::Step::Done)
        db_.raise(stmt, QStringLiteral("таблица ") + sql_.table().name);
    return {};
}

} // namespace traxel
