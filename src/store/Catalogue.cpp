#include "store/Catalogue.h"

#include "store/Columns.h"
#include "store/Database.h"
#include "store/FieldValue.h"
#include "store/Filter.h"
#include "store/Schema.h"
#include "store/SqlBuilder.h"

#include <functional>

namespace traxel {

namespace {

// The stored fields of one row, in the order they were selected, each checked as the
// table objects check what they read.
class RowValues {
public:
    RowValues(const TableDef& table, FieldList selected, long long rowid,
              std::vector<StoredValue> values)
        : table_(table), selected_(selected), rowid_(rowid), values_(std::move(values)) {}

    long long rowid() const { return rowid_; }
    int integer(std::size_t i) const {
        return int32Of(table_.name, field(i), integerOf(field(i), checked(i)), rowid_);
    }
    TDateTime dateTime(std::size_t i) const { return floatOf(field(i), checked(i)); }
    QString text(std::size_t i) const { return textOf(field(i), checked(i)); }

private:
    const FieldDef& field(std::size_t i) const {
        return table_.fields[static_cast<std::size_t>(selected_[i])];
    }
    const StoredValue& checked(std::size_t i) const {
        checkReadable(table_.name, field(i), values_[i], rowid_);
        return values_[i];
    }

    const TableDef& table_;
    FieldList selected_;
    long long rowid_;
    std::vector<StoredValue> values_;
};

// The one place the catalogue talks to the engine: every row of `table` whose fields
// `equal` have the values `equalValues`, in the order `order`, as its row id and the fields
// `selected`, until `row` returns false.
void forEachRow(Database& db, const TableDef& table, FieldList selected, FieldList equal,
                const std::vector<StoredValue>& equalValues, FieldList order,
                const std::function<bool(const RowValues&)>& row) {
    EngineStatement& stmt =
        db.statement(SqlBuilder(table, db.dialect()).readRows(selected, equal, order));
    const StatementReset reset(stmt);
    for (std::size_t i = 0; i < equalValues.size(); ++i)
        stmt.bind(static_cast<int>(i) + 1, equalValues[i]);
    EngineStatement::Step step;
    while ((step = stmt.step()) == EngineStatement::Step::Row) {
        std::vector<StoredValue> values;
        values.reserve(selected.size());
        for (std::size_t i = 0; i < selected.size(); ++i)
            values.push_back(stmt.column(static_cast<int>(i) + 1));
        if (!row(RowValues(table, selected, stmt.columnInteger(0), std::move(values))))
            return;
    }
    if (step != EngineStatement::Step::Done)
        db.raise(stmt, QStringLiteral("таблица ") + table.name);
}

const TableDef& tableDef(const QString& name) {
    return *findTableDef(name);
}

// The order a table object of `table` starts with.
const std::vector<int>& defaultOrder(const TableDef& table) {
    if (table.defaultIndexName.isEmpty())
        return table.primaryOrder.keys;
    for (const IndexDef& index : table.indexes)
        if (index.name == table.defaultIndexName)
            return index.keys;
    return table.primaryOrder.keys;
}

std::vector<StoredJob> readJobs(Database& db, FieldList equal,
                                const std::vector<StoredValue>& equalValues) {
    const TableDef& meas = tableDef(tbl::Meas);
    const int selected[] = {meas.fieldPosition(col::MeasIdx), meas.fieldPosition(col::SeqNbr),
                            meas.fieldPosition(col::Date), meas.fieldPosition(col::MSTID)};
    std::vector<StoredJob> jobs;
    forEachRow(db, meas, selected, equal, equalValues, defaultOrder(meas),
               [&](const RowValues& row) {
                   jobs.push_back({row.integer(0), row.integer(1), row.dateTime(2), row.text(3)});
                   return true;
               });
    return jobs;
}

} // namespace

std::vector<StoredJob> Catalogue::jobs() const {
    return readJobs(database_, {}, {});
}

bool Catalogue::hasJobs() const {
    return hasRows(tbl::Meas, FilterCondition());
}

std::optional<StoredJob> Catalogue::job(int measIdx) const {
    const int key[] = {tableDef(tbl::Meas).fieldPosition(col::MeasIdx)};
    std::vector<StoredJob> jobs = readJobs(database_, key, {StoredValue::ofInteger(measIdx)});
    if (jobs.empty())
        return std::nullopt;
    return jobs.front();
}

std::vector<StoredRecordingPeriod> Catalogue::recordingPeriods(int measIdx) const {
    const TableDef& recPrd = tableDef(tbl::RecPrd);
    const int equal[] = {recPrd.fieldPosition(col::MeasIdx)};
    const int selected[] = {
        recPrd.fieldPosition(col::RecPrdIdx), recPrd.fieldPosition(col::RecDate),
        recPrd.fieldPosition(col::StartRecTime), recPrd.fieldPosition(col::EndRecTime)};
    std::vector<StoredRecordingPeriod> periods;
    forEachRow(
        database_, recPrd, selected, equal, {StoredValue::ofInteger(measIdx)}, defaultOrder(recPrd),
        [&](const RowValues& row) {
            periods.push_back({row.integer(0), row.dateTime(1), row.dateTime(2), row.dateTime(3)});
            return true;
        });
    return periods;
}

std::vector<StoredObject> Catalogue::objects(int measIdx) const {
    const TableDef& objects = tableDef(tbl::Objects);
    const int equal[] = {objects.fieldPosition(col::MeasIdx)};
    const int selected[] = {objects.fieldPosition(col::ObjIdx), objects.fieldPosition(col::ObjID)};
    std::vector<StoredObject> found;
    forEachRow(database_, objects, selected, equal, {StoredValue::ofInteger(measIdx)}, {},
               [&](const RowValues& row) {
                   found.push_back({row.integer(0), row.integer(1)});
                   return true;
               });
    return found;
}

std::vector<StoredExchange> Catalogue::exchanges() const {
    const TableDef& exchName = tableDef(tbl::ExchName);
    const int selected[] = {exchName.fieldPosition(col::MSTID),
                            exchName.fieldPosition(col::ExchName)};
    std::vector<StoredExchange> found;
    forEachRow(database_, exchName, selected, {}, {}, defaultOrder(exchName),
               [&](const RowValues& row) {
                   found.push_back({row.text(0), row.text(1)});
                   return true;
               });
    return found;
}

QString Catalogue::exchangeName(const QString& MSTID) const {
    return exchangeNameEntry(MSTID).value_or(QString());
}

std::optional<QString> Catalogue::exchangeNameEntry(const QString& MSTID) const {
    const TableDef& exchName = tableDef(tbl::ExchName);
    const int key[] = {exchName.fieldPosition(col::MSTID)};
    const int selected[] = {exchName.fieldPosition(col::ExchName)};
    std::optional<QString> name;
    forEachRow(database_, exchName, selected, key, {StoredValue::ofText(MSTID.toStdString())},
               exchName.primaryOrder.keys, [&](const RowValues& row) {
                   name = row.text(0);
                   return false;
               });
    return name;
}

bool Catalogue::hasOutputPeriod(int recPrdIdx, TDateTime strOutTime) const {
    const FilterCondition start = FilterCondition::byPeriodAndStartTime(recPrdIdx, strOutTime);
    return hasRows(tbl::OGData, start) || hasRows(tbl::INCData, start);
}

bool Catalogue::hasRows(const QString& table, const FilterCondition& filter) const {
    const TableDef& def = tableDef(table);
    EngineStatement& stmt =
        database_.statement(SqlBuilder(def, database_.dialect())
                                .read(SqlBuilder::Read::Any, termFields(filter, def), {}));
    const StatementReset reset(stmt);
    const std::vector<StoredValue> values = termValues(filter);
    for (std::size_t i = 0; i < values.size(); ++i)
        stmt.bind(static_cast<int>(i) + 1, values[i]);
    const EngineStatement::Step step = stmt.step();
    if (step != EngineStatement::Step::Row && step != EngineStatement::Step::Done)
        database_.raise(stmt, QStringLiteral("таблица ") + def.name);
    return step == EngineStatement::Step::Row;
}

} // namespace traxel
