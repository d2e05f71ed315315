#include "store/TrunkGroupEntries.h"

#include "store/Columns.h"
#include "store/DataModule.h"
#include "store/Database.h"
#include "store/FieldValue.h"
#include "store/Schema.h"
#include "store/SqlBuilder.h"
#include "store/Table.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace traxel {

namespace {

const TableDef& tableDef(const QString& name) {
    return *findTableDef(name);
}

// The exchange id of the job; empty when the job has none or does not exist.
QString jobExchange(Database& db, int measIdx) {
    const TableDef& meas = tableDef(tbl::Meas);
    const int key[] = {meas.fieldPosition(col::MeasIdx)};
    // The key is unique: no order needed.
    EngineStatement& stmt = db.statement(SqlBuilder(meas).readValue(col::MSTID, key, {}));
    const StatementReset reset(stmt);
    stmt.bindInteger(1, measIdx);
    const EngineStatement::Step rc = stmt.step();
    if (rc == EngineStatement::Step::Done)
        return QString();
    if (rc != EngineStatement::Step::Row)
        db.raise(stmt, QStringLiteral("таблица ") + tbl::Meas);
    const std::string_view text = stmt.columnText(0);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A field of Objects as it reads: a lookup field as its result type.
FieldDef readAs(const TableDef& objects, const QString& name) {
    FieldDef field = objects.fields[static_cast<std::size_t>(objects.fieldPosition(name))];
    if (field.type == FieldType::Lookup)
        field.type = field.lookupResultType;
    return field;
}

// The integer an id column holds; nullopt for a value no integer id equals.
std::optional<long long> idOf(EngineStatement& stmt, int column) {
    switch (stmt.columnKind(column)) {
    case EngineStatement::ColumnKind::Integer:
        return stmt.columnInteger(column);
    case EngineStatement::ColumnKind::Real: {
        const double value = stmt.columnReal(column);
        const auto integer = static_cast<long long>(value);
        if (static_cast<double>(integer) == value)
            return integer;
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

struct StoredName {
    QString name;
    int trunksCfgd = 0;
};

// The names of `exchange` by trunk group id, read as the lookup fields of Objects give
// them. The key (MSTID, TkgID) is unique: one row per id.
std::unordered_map<long long, StoredName> exchangeNames(Database& db, const StoredValue& exchange) {
    const TableDef& objects = tableDef(tbl::Objects);
    const FieldDef name = readAs(objects, col::TKGMnem);
    const FieldDef trunksCfgd = readAs(objects, col::TrunksCfgd);
    const TableDef& names = tableDef(tbl::TKGMNEM);
    const int equal[] = {names.fieldPosition(col::MSTID)};
    const int selected[] = {names.fieldPosition(col::TkgID), names.fieldPosition(col::TkgMnem),
                            names.fieldPosition(col::TrunksCfgd)};
    EngineStatement& stmt =
        db.statement(SqlBuilder(names).readRows(selected, equal, names.primaryOrder.keys));
    const StatementReset reset(stmt);
    stmt.bind(1, exchange);
    std::unordered_map<long long, StoredName> byId;
    EngineStatement::Step rc;
    while ((rc = stmt.step()) == EngineStatement::Step::Row) {
        const std::optional<long long> id = idOf(stmt, 1);
        if (!id)
            continue;
        const long long rowid = stmt.columnInteger(0);
        const StoredValue trunks = stmt.column(3);
        checkReadable(tbl::TKGMNEM, names.fields[static_cast<std::size_t>(selected[2])], trunks,
                      rowid);
        byId.try_emplace(*id, StoredName{textOf(name, stmt.column(2)),
                                         int32Of(tbl::TKGMNEM, trunksCfgd,
                                                 integerOf(trunksCfgd, trunks), rowid)});
    }
    if (rc != EngineStatement::Step::Done)
        db.raise(stmt, QStringLiteral("таблица ") + tbl::TKGMNEM);
    return byId;
}

// The job's Objects rows in the order `order`, each with the name of its id among
// `names`. Two range reads and a merge in memory cost a fraction of a join that
// seeks the names index once per row.
std::vector<TrunkGroupEntry> jobRows(Database& db, int measIdx,
                                     const std::unordered_map<long long, StoredName>& names,
                                     const std::vector<int>& order) {
    const TableDef& def = tableDef(tbl::Objects);
    const FieldDef objId = readAs(def, col::ObjID);
    const int equal[] = {def.fieldPosition(col::MeasIdx)};
    const int selected[] = {def.fieldPosition(col::ObjID), def.fieldPosition(col::OgOrInc)};
    EngineStatement& stmt = db.statement(SqlBuilder(def).readRows(selected, equal, order));
    const StatementReset reset(stmt);
    stmt.bindInteger(1, measIdx);
    std::vector<TrunkGroupEntry> rows;
    EngineStatement::Step rc;
    while ((rc = stmt.step()) == EngineStatement::Step::Row) {
        TrunkGroupEntry row;
        row.objIdx = static_cast<int>(stmt.columnInteger(0));
        const StoredValue storedId = stmt.column(1);
        const StoredValue incoming = stmt.column(2);
        checkReadable(tbl::Objects, objId, storedId, row.objIdx);
        checkReadable(tbl::Objects, def.fields[static_cast<std::size_t>(selected[1])], incoming,
                      row.objIdx);
        row.objId = int32Of(tbl::Objects, objId, integerOf(objId, storedId), row.objIdx);
        row.rowIncoming = booleanOf(incoming);
        if (const std::optional<long long> id = idOf(stmt, 1)) {
            const auto named = names.find(*id);
            if (named != names.end()) {
                row.name = named->second.name;
                row.trunksCfgd = named->second.trunksCfgd;
            }
        }
        row.rowPosition = static_cast<int>(rows.size());
        rows.push_back(std::move(row));
    }
    if (rc != EngineStatement::Step::Done)
        db.raise(stmt, QStringLiteral("таблица ") + tbl::Objects);
    return rows;
}

} // namespace

std::vector<TrunkGroupEntry> jobTrunkGroupEntries(TDataModule1& dataModule, int measIdx,
                                                  const QString& objectsIndexName,
                                                  TrunkGroupEntryOrder order) {
    Database& db = dataModule.database();
    const std::vector<TrunkGroupEntry> rows = jobRows(
        db, measIdx, exchangeNames(db, StoredValue::ofText(jobExchange(db, measIdx).toStdString())),
        indexOrder(db, tableDef(tbl::Objects), objectsIndexName));
    if (rows.empty())
        return {};
    const std::unordered_set<int> bothDirections = db.marks().ofJob(measIdx);

    // Rows together first: a row's outgoing entry, then its incoming one.
    std::vector<TrunkGroupEntry> entries;
    entries.reserve(rows.size() + bothDirections.size());
    for (TrunkGroupEntry entry : rows) {
        const bool hasOtherDirection = bothDirections.contains(entry.objIdx);
        if (!entry.rowIncoming || hasOtherDirection) {
            entry.incoming = false;
            entries.push_back(entry);
        }
        if (entry.rowIncoming || hasOtherDirection) {
            entry.incoming = true;
            entries.push_back(entry);
        }
    }
    if (order == TrunkGroupEntryOrder::DirectionsApart)
        std::stable_partition(entries.begin(), entries.end(),
                              [](const TrunkGroupEntry& e) { return !e.incoming; });
    return entries;
}

QString directionMark(bool incoming) {
    return incoming ? QStringLiteral("(INC)") : QStringLiteral("(OG)");
}

QString trunkGroupLabel(const TrunkGroupEntry& entry, UnnamedLabel unnamed,
                        const QString& separator) {
    const QString name = entry.name.isEmpty() && unnamed == UnnamedLabel::Id
                             ? QString::number(entry.objId)
                             : entry.name;
    return name + separator + directionMark(entry.incoming);
}

QString chartEntryText(const TrunkGroupEntry& entry) {
    return trunkGroupLabel(entry, UnnamedLabel::Id);
}

} // namespace traxel
