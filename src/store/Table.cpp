#include "store/Table.h"

#include "common/Errors.h"
#include "store/Database.h"
#include "store/FieldValue.h"
#include "store/LookupField.h"
#include "store/Schema.h"
#include "store/SqlBuilder.h"
#include "store/TableCursor.h"

#include <QHash>
#include <QVarLengthArray>
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

namespace traxel {

namespace {

bool isValidIndexName(const QString& name) {
    if (name.isEmpty() || name.size() > 64)
        return false;
    return std::all_of(name.begin(), name.end(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
               c == u'_';
    });
}

} // namespace

// The table object: field names, the filter text and the index it is read by, around the
// cursor that holds the current row and the lookup fields.
struct Table::Impl {
    Impl(Table& owner, Database& database, const TableDef& definition)
        : def(definition), db(database), indexName(definition.defaultIndexName),
          cursor(owner, database, definition) {
        for (std::size_t i = 0; i < def.fields.size(); ++i)
            positions.insert(def.fields[i].name, static_cast<int>(i));
        for (const FieldDef& field : def.fields)
            readFields.push_back(field);
        for (FieldDef& field : readFields) {
            if (field.type == FieldType::Lookup)
                field.type = field.lookupResultType;
        }
        lookups.reserve(def.lookups.size());
        for (const LookupDef& lookup : def.lookups)
            lookups.emplace_back(database, lookup);
    }

    const TableDef& def;
    Database& db;
    QHash<QString, int> positions;
    std::vector<FieldDef> readFields; // fields as their values read

    QString filterText;
    // The condition of filterText when known: set as one, or parsed when checked.
    std::optional<FilterCondition> condition;
    bool filtered = false;
    QString indexName;

    TableCursor cursor;
    std::vector<LookupField> lookups;
    const Table* lookupSource = nullptr;

    // --- field names --------------------------------------------------------------------

    // Callers name fields by the same string constants row after row: the text a field
    // was last asked for by is remembered by its address, and a match is confirmed by
    // comparing the texts, which is cheaper than hashing them.
    int position(const QString& fieldName) const {
        const QChar* text = fieldName.constData();
        const std::size_t slot = (reinterpret_cast<std::uintptr_t>(text) >> 4) % recentNames.size();
        RecentName& recent = recentNames[slot];
        if (recent.text == text && recent.position >= 0 &&
            QStringView(fieldName) ==
                QStringView(def.fields[static_cast<std::size_t>(recent.position)].name))
            return recent.position;
        const auto found = positions.constFind(fieldName);
        if (found == positions.constEnd())
            throw EDatabaseError(QStringLiteral("В таблице ") + def.name +
                                 QStringLiteral(" нет поля ") + fieldName);
        recent = {text, found.value()};
        return found.value();
    }

    struct RecentName {
        const QChar* text = nullptr;
        int position = -1;
    };
    mutable std::array<RecentName, 32> recentNames{};

    void checkPosition(int fieldPosition) const {
        if (fieldPosition < 0 || fieldPosition >= static_cast<int>(def.fields.size()))
            throw EDatabaseError(QStringLiteral("В таблице ") + def.name +
                                 QStringLiteral(" нет поля номер ") +
                                 QString::number(fieldPosition));
    }

    // --- the filter ---------------------------------------------------------------------

    // A new filter text, with its condition when the caller made one. While filtering is
    // on, the condition is checked and selected now, and the table moves to its first row.
    void setFilter(QString text, std::optional<FilterCondition> known) {
        if (filtered) {
            if (known)
                checkFilterFields(*known, text, def);
            else
                known = parseFilter(text, def);
            cursor.select(*known);
        }
        filterText = std::move(text);
        condition = std::move(known);
        if (filtered)
            cursor.reload();
    }

    void setFiltered(bool on) {
        if (on == filtered)
            return;
        FilterCondition selected;
        if (on) {
            if (condition)
                checkFilterFields(*condition, filterText, def);
            else
                condition = parseFilter(filterText, def);
            selected = *condition;
        }
        cursor.select(std::move(selected));
        filtered = on;
        cursor.reload();
    }

    // --- the read order -----------------------------------------------------------------

    std::vector<int> indexKeys(const QString& name) const { return indexOrder(db, def, name); }

    // --- reading ------------------------------------------------------------------------

    StoredValue lookupValue(int field) const {
        const auto lookup = std::find_if(lookups.begin(), lookups.end(),
                                         [&](const LookupField& l) { return l.field() == field; });
        if (lookup == lookups.end() || !cursor.hasValues())
            return {};
        return lookup->read(cursor.storedValue(lookup->keyField()),
                            lookupSource != nullptr ? &lookupSource->d->cursor : nullptr);
    }

    // The value of a field of the current row as it reads.
    StoredValue valueAt(int field) const {
        cursor.checkActive();
        checkPosition(field);
        if (field >= def.storedCount)
            return lookupValue(field);
        StoredValue value = cursor.storedValue(field);
        // A stored row is read as it is stored: damage is told, not read as 0.
        if (cursor.state() == Table::State::Browse && cursor.hasValues())
            checkReadable(def.name, def.fields[static_cast<std::size_t>(field)], value,
                          cursor.rowid());
        return value;
    }

    const FieldDef& readAs(int field) const { return readFields[static_cast<std::size_t>(field)]; }
};

Table::Table(Database& database, QString tableName) {
    const TableDef* def = findTableDef(tableName);
    if (def == nullptr)
        throw EDatabaseError(QStringLiteral("Нет таблицы ") + tableName);
    d = std::make_unique<Impl>(*this, database, *def);
}

Table::~Table() = default;

const QString& Table::tableName() const {
    return d->def.name;
}
const std::vector<FieldDef>& Table::fields() const {
    return d->def.fields;
}
int Table::fieldIndex(const QString& fieldName) const {
    return d->position(fieldName);
}
const FieldDef& Table::field(const QString& fieldName) const {
    return d->def.fields[static_cast<std::size_t>(d->position(fieldName))];
}

void Table::open() {
    if (d->cursor.active())
        return;
    d->cursor.open(d->indexKeys(d->indexName));
}

std::vector<int> indexOrder(Database& database, const TableDef& table, const QString& indexName) {
    if (indexName.isEmpty())
        return table.primaryOrder.keys;
    // An index of the schema reads in its order even in a file opened for reading only
    // that an older program made without it.
    for (const IndexDef& index : table.indexes)
        if (index.name == indexName)
            return index.keys;
    std::vector<int> indexed;
    for (const QString& column : database.indexColumns(sqlIndexName(table.name, indexName)))
        indexed.push_back(table.fieldPosition(column));
    if (indexed.empty() || std::find(indexed.begin(), indexed.end(), -1) != indexed.end())
        throw EDatabaseError(QStringLiteral("В таблице ") + table.name +
                             QStringLiteral(" нет индекса ") + indexName);
    return indexed;
}

void Table::close() {
    d->cursor.close();
}

bool Table::active() const {
    return d->cursor.active();
}
Table::State Table::state() const {
    return d->cursor.state();
}

void Table::first() {
    d->cursor.first();
}

void Table::last() {
    d->cursor.last();
}

void Table::next() {
    moveBy(1);
}
void Table::prior() {
    moveBy(-1);
}

int Table::moveBy(int rows) {
    return d->cursor.moveBy(rows);
}

bool Table::eof() const {
    d->cursor.checkActive();
    return d->cursor.eof();
}

bool Table::bof() const {
    d->cursor.checkActive();
    return d->cursor.bof();
}

int Table::recordCount() const {
    return d->cursor.recordCount();
}

int Table::recNo() const {
    return d->cursor.recNo();
}

bool Table::locate(const QStringList& keyFields, const QVariantList& values) {
    d->cursor.checkActive();
    if (keyFields.size() != values.size() || keyFields.isEmpty())
        throw EDatabaseError(QStringLiteral("Поиск в таблице ") + d->def.name +
                             QStringLiteral(": число полей не равно числу значений"));
    QVarLengthArray<int, 8> fields;
    for (const QString& name : keyFields) {
        const int field = d->position(name);
        if (field >= d->def.storedCount)
            throw EDatabaseError(QStringLiteral("Поиск в таблице ") + d->def.name +
                                 QStringLiteral(" по вычисляемому полю ") + name +
                                 QStringLiteral(" невозможен"));
        fields.push_back(field);
    }
    QVarLengthArray<StoredValue, 8> keys;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        try {
            keys.push_back(toStoredValue(
                d->def.name, d->def.fields[static_cast<std::size_t>(fields[i])], values[i]));
        } catch (const EDatabaseError&) {
            return false; // no row can hold such a value
        }
        if (keys.back().isNull())
            return false;
    }
    return d->cursor.locate({fields.data(), static_cast<std::size_t>(fields.size())},
                            {keys.data(), static_cast<std::size_t>(keys.size())});
}

void Table::append() {
    d->cursor.append();
}

void Table::edit() {
    d->cursor.edit();
}

void Table::setFieldValue(const QString& fieldName, const QVariant& value) {
    d->cursor.checkActive();
    const int field = d->position(fieldName);
    const FieldDef& def = d->def.fields[static_cast<std::size_t>(field)];
    if (d->cursor.state() != State::Edit && d->cursor.state() != State::Insert)
        throw EDatabaseError(QStringLiteral("Таблица ") + d->def.name +
                             QStringLiteral(" не в режиме правки или добавления записи"));
    if (def.type == FieldType::AutoInc || def.type == FieldType::Lookup)
        throw EDatabaseError(QStringLiteral("Поле ") + def.name + QStringLiteral(" таблицы ") +
                             d->def.name + QStringLiteral(" нельзя изменить"));
    d->cursor.setValue(field, toStoredValue(d->def.name, def, value));
}

void Table::post() {
    d->cursor.post();
}

void Table::cancel() {
    d->cursor.checkActive();
    d->cursor.cancel();
}

void Table::deleteRecord() {
    d->cursor.deleteRecord();
}

int Table::deleteAll(const std::function<void()>& afterEach) {
    return d->cursor.deleteAll(afterEach);
}

std::vector<QVariantList> Table::readRows(int offset, int count) const {
    std::vector<QVariantList> rows;
    if (count > 0)
        rows.reserve(static_cast<std::size_t>(std::min(count, 4096))); // a grid's page
    const int stored = d->def.storedCount;
    d->cursor.readRows(offset, count, [&](const std::vector<StoredValue>& values, long long rowid) {
        QVariantList row;
        row.reserve(static_cast<qsizetype>(values.size()));
        for (int i = 0; i < stored; ++i) {
            const StoredValue& value = values[static_cast<std::size_t>(i)];
            checkReadable(d->def.name, d->def.fields[static_cast<std::size_t>(i)], value, rowid);
            row.push_back(variantOf(d->readAs(i), value));
        }
        for (std::size_t i = static_cast<std::size_t>(stored); i < values.size(); ++i)
            row.push_back(QVariant()); // lookup fields are not read here
        rows.push_back(std::move(row));
    });
    return rows;
}

QVariant Table::value(const QString& fieldName) const {
    return value(d->position(fieldName));
}

QString Table::asString(const QString& fieldName) const {
    return asString(d->position(fieldName));
}

int Table::asInteger(const QString& fieldName) const {
    const int field = d->position(fieldName);
    const FieldDef& readAs = d->readAs(field);
    return int32Of(d->def.name, readAs, integerOf(readAs, d->valueAt(field)), d->cursor.rowid());
}

long long Table::asLargeInteger(const QString& fieldName) const {
    const int field = d->position(fieldName);
    return integerOf(d->readAs(field), d->valueAt(field));
}

double Table::asFloat(const QString& fieldName) const {
    const int field = d->position(fieldName);
    return floatOf(d->readAs(field), d->valueAt(field));
}

TDateTime Table::asDateTime(const QString& fieldName) const {
    return asFloat(fieldName);
}

bool Table::asBoolean(const QString& fieldName) const {
    return booleanOf(d->valueAt(d->position(fieldName)));
}

QVariant Table::value(int fieldPosition) const {
    // valueAt checks the position before readAs may index by it.
    const StoredValue value = d->valueAt(fieldPosition);
    return variantOf(d->readAs(fieldPosition), value);
}

QString Table::asString(int fieldPosition) const {
    const StoredValue value = d->valueAt(fieldPosition);
    return textOf(d->readAs(fieldPosition), value);
}

void Table::setFilter(const QString& filterText) {
    d->setFilter(filterText, std::nullopt);
}

void Table::setFilter(const FilterCondition& filter) {
    d->setFilter(filter.text(), filter);
}

const QString& Table::filter() const {
    return d->filterText;
}

void Table::setFiltered(bool on) {
    d->setFiltered(on);
}

bool Table::filtered() const {
    return d->filtered;
}

void Table::setIndexName(const QString& indexName) {
    if (active()) {
        d->cursor.leaveEditing();
        d->cursor.order(d->indexKeys(indexName));
    }
    d->indexName = indexName;
}

const QString& Table::indexName() const {
    return d->indexName;
}

std::vector<int> Table::readOrder() const {
    return active() ? d->cursor.orderKeys() : d->indexKeys(d->indexName);
}

void Table::addIndex(const QString& indexName, const QStringList& fields) {
    if (!isValidIndexName(indexName) || fields.isEmpty())
        throw EDatabaseError(QStringLiteral("Неверное имя или поля индекса ") + indexName +
                             QStringLiteral(" таблицы ") + d->def.name);
    std::vector<int> keys;
    for (const QString& name : fields) {
        const int field = d->position(name);
        // The cursor moves by comparing keys, which an empty value cannot take part in:
        // only fields every row has can order the table.
        const auto& required = d->def.required;
        if (std::find(required.begin(), required.end(), field) == required.end())
            throw EDatabaseError(QStringLiteral("Индекс таблицы ") + d->def.name +
                                 QStringLiteral(" по полю ") + name +
                                 QStringLiteral(" невозможен: поле может быть пустым"));
        keys.push_back(field);
    }
    try {
        if (d->indexKeys(indexName) == keys)
            return;
    } catch (const EDBEngineError&) {
        throw;
    } catch (const EDatabaseError&) {
        // Not there yet.
    }
    // An index of that name over other fields is built anew over the fields asked for.
    const QString sqlName = sqlIndexName(d->def.name, indexName);
    const SqlBuilder sql(d->def);
    d->db.execute(SqlBuilder::dropIndex(sqlName));
    d->db.execute(sql.createIndex(sqlName, keys));
    if (active() && d->indexName == indexName)
        d->cursor.order(keys);
}

void Table::setLookupTable(const Table* source) {
    d->lookupSource = source;
}

} // namespace traxel
