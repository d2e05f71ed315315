#include "store/TableRowWriter.h"

#include "common/Errors.h"
#include "common/ValueRanges.h"
#include "store/Database.h"
#include "store/Engine.h"
#include "store/Schema.h"

#include <algorithm>
#include <cmath>

namespace traxel {

namespace {

std::vector<int> positionsOf(const TableDef& table, const QStringList& names) {
    std::vector<int> fields;
    for (const QString& name : names) {
        const int field = table.fieldPosition(name);
        if (field < 0 || field >= table.storedCount)
            throw EDatabaseError(QStringLiteral("В таблице ") + table.name +
                                 QStringLiteral(" нет поля ") + name);
        fields.push_back(field);
    }
    return fields;
}

constexpr std::uint64_t bit(int column) {
    return std::uint64_t{1} << column;
}

} // namespace

TableRowWriter::TableRowWriter(Database& database, const TableDef& table,
                               const QStringList& fieldNames)
    : TableRowWriter(database, table, positionsOf(table, fieldNames)) {}

TableRowWriter::TableRowWriter(Database& database, const TableDef& table, std::vector<int> fields)
    : database_(database), table_(table), fields_(std::move(fields)),
      keyValues_(static_cast<std::size_t>(table.storedCount)), isKeyColumn_(fields_.size()) {
    const std::vector<TableDef>& tables = traxelTables();
    for (std::size_t i = 0; i < tables.size(); ++i)
        if (&tables[i] == &table_)
            tableIndex_ = static_cast<int>(i);
    if (fields_.empty() || fields_.size() > 64)
        throw EDatabaseError(QStringLiteral("Запись в таблицу ") + table_.name +
                             QStringLiteral(": неверное число полей"));
    QStringList names;
    for (std::size_t column = 0; column < fields_.size(); ++column) {
        const int field = fields_[column];
        if (field < 0 || field >= table_.storedCount)
            throw EDatabaseError(QStringLiteral("В таблице ") + table_.name +
                                 QStringLiteral(" нет поля номер ") + QString::number(field));
        names << table_.fields[static_cast<std::size_t>(field)].name;
        const int c = static_cast<int>(column);
        allColumns_ |= bit(c);
        if (std::find(table_.required.begin(), table_.required.end(), field) !=
            table_.required.end())
            requiredColumns_ |= bit(c);
        for (const IndexDef& index : table_.indexes)
            if (index.unique &&
                std::find(index.keys.begin(), index.keys.end(), field) != index.keys.end())
                isKeyColumn_[column] = true;
    }
    try {
        writer_ = database_.connection().rowWriter(table_.name, names);
    } catch (const EngineException& failed) {
        database_.raise(failed.failure(), QStringLiteral("таблица ") + table_.name);
    }
}

TableRowWriter::~TableRowWriter() {
    if (held_ == 0)
        return;
    try {
        flush();
    } catch (...) {
        // The error that ended the writing is on its way already.
    }
}

const FieldDef& TableRowWriter::field(int column) const {
    return table_.fields[static_cast<std::size_t>(fields_[static_cast<std::size_t>(column)])];
}

void TableRowWriter::givenNotNull(int column) {
    givenColumns_ |= bit(column);
    nullColumns_ &= ~bit(column);
}

void TableRowWriter::given(int column, const StoredValue& stored) {
    givenColumns_ |= bit(column);
    if (stored.isNull())
        nullColumns_ |= bit(column);
    else
        nullColumns_ &= ~bit(column);
    if (isKeyColumn_[static_cast<std::size_t>(column)])
        keyValues_[static_cast<std::size_t>(fields_[static_cast<std::size_t>(column)])] = stored;
}

void TableRowWriter::setInteger(int column, long long value) {
    const FieldDef& def = field(column);
    switch (def.type) {
    case FieldType::AutoInc:
    case FieldType::Integer:
    case FieldType::Smallint: {
        const ValueRange range =
            def.type == FieldType::Smallint ? valueRanges::smallint : valueRanges::integer;
        if (!range.holds(value))
            break; // refused below with the table layer's words
        writer_->setInteger(column, value);
        if (isKeyColumn_[static_cast<std::size_t>(column)])
            given(column, StoredValue::ofInteger(value));
        else
            givenNotNull(column);
        return;
    }
    case FieldType::Boolean:
        setStored(column, StoredValue::ofInteger(value != 0 ? 1 : 0));
        return;
    default:
        break;
    }
    setValue(column, QVariant(static_cast<qlonglong>(value)));
}

void TableRowWriter::setReal(int column, double value) {
    if (field(column).type == FieldType::Float && std::isfinite(value)) {
        writer_->setReal(column, value);
        givenNotNull(column);
        return;
    }
    setValue(column, QVariant(value));
}

void TableRowWriter::setTime(int column, TDateTime value) {
    if (field(column).type == FieldType::Time && storableTime(value)) {
        char text[storedTimeLength];
        writeStoredTime(value, text);
        const std::string_view stored(text, storedTimeLength);
        writer_->setText(column, stored);
        if (isKeyColumn_[static_cast<std::size_t>(column)])
            given(column, StoredValue::ofText(std::string(stored)));
        else
            givenNotNull(column);
        return;
    }
    setValue(column, QVariant(value));
}

void TableRowWriter::setValue(int column, const QVariant& value) {
    setStored(column, toStoredValue(table_.name, field(column), value));
}

void TableRowWriter::setStored(int column, const StoredValue& value) {
    writer_->setValue(column, value);
    given(column, value);
}

void TableRowWriter::addRow() {
    const std::uint64_t missing =
        (allColumns_ & ~givenColumns_) | (requiredColumns_ & nullColumns_);
    if (missing != 0) {
        int column = 0;
        while ((missing & bit(column)) == 0)
            ++column;
        throw EDatabaseError(QStringLiteral("Не заполнено поле ") + field(column).name +
                             QStringLiteral(" в таблице ") + table_.name);
    }
    try {
        writer_->addRow();
    } catch (const EngineException& failed) {
        database_.raiseWriteError(failed.failure(), table_, keyValues_);
    }
    givenColumns_ = 0;
    ++held_;
}

std::int64_t TableRowWriter::flush() {
    std::int64_t stored = 0;
    try {
        stored = writer_->flush();
    } catch (const EngineException& failed) {
        held_ = 0;
        // Which row the engine refused is not known here: the key is told as it says it.
        database_.raiseWriteError(failed.failure(), table_, {});
    }
    held_ = 0;
    if (stored != stored_ && tableIndex_ >= 0)
        database_.tableChanged(tableIndex_);
    stored_ = stored;
    return stored;
}

} // namespace traxel
