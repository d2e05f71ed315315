#include "store/TableRowWriter.h"

#include "common/Errors.h"
#include "store/Database.h"
#include "store/Schema.h"

#include <algorithm>
#include <bit>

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

bool contains(const std::vector<int>& fields, int field) {
    return std::find(fields.begin(), fields.end(), field) != fields.end();
}

} // namespace

TableRowWriter::TableRowWriter(Database& database, const TableDef& table,
                               const QStringList& fieldNames)
    : TableRowWriter(database, table, positionsOf(table, fieldNames)) {}

TableRowWriter::TableRowWriter(Database& database, const TableDef& table, std::vector<int> fields)
    : database_(database), table_(table), tableIndex_(tableIndexOf(table)),
      keyValues_(static_cast<std::size_t>(table.storedCount)) {
    if (fields.empty() || fields.size() > 64)
        throw EDatabaseError(QStringLiteral("Запись в таблицу ") + table_.name +
                             QStringLiteral(": неверное число полей"));
    QStringList names;
    for (const int field : fields) {
        if (field < 0 || field >= table_.storedCount)
            throw EDatabaseError(QStringLiteral("В таблице ") + table_.name +
                                 QStringLiteral(" нет поля номер ") + QString::number(field));
        const FieldDef& def = table_.fields[static_cast<std::size_t>(field)];
        names << def.name;
        Column column;
        column.field = field;
        column.type = def.type;
        column.wholeNumber = def.type == FieldType::Integer || def.type == FieldType::Smallint ||
                             def.type == FieldType::AutoInc;
        column.range =
            def.type == FieldType::Smallint ? valueRanges::smallint : valueRanges::integer;
        for (const IndexDef& index : table_.indexes)
            column.key = column.key || (index.unique && contains(index.keys, field));
        const int c = static_cast<int>(columns_.size());
        allColumns_ |= bit(c);
        if (contains(table_.required, field))
            requiredColumns_ |= bit(c);
        columns_.push_back(column);
    }
    try {
        writer_ = database_.connection().rowWriter(table_.name, names);
    } catch (const EngineException& failed) {
        database_.raise(failed.failure(), QStringLiteral("таблица ") + table_.name);
    }
}

TableRowWriter::~TableRowWriter() {
    try {
        flush();
    } catch (...) {
        // The error that ended the writing is on its way already.
    }
}

const FieldDef& TableRowWriter::fieldOf(int column) const {
    return table_
        .fields[static_cast<std::size_t>(columns_[static_cast<std::size_t>(column)].field)];
}

void TableRowWriter::setIntegerChecked(int column, long long value) {
    // A Boolean is stored as 1 or 0; any other kind, or a number out of the field's range,
    // goes the table layer's way, which refuses it in the table layer's words.
    if (columns_[static_cast<std::size_t>(column)].type == FieldType::Boolean)
        setStored(column, StoredValue::ofInteger(value != 0 ? 1 : 0));
    else
        setValue(column, QVariant(static_cast<qlonglong>(value)));
}

void TableRowWriter::setTime(int column, TDateTime value) {
    const Column& c = columns_[static_cast<std::size_t>(column)];
    if (c.type != FieldType::Time || !storableTime(value))
        return setValue(column, QVariant(value));
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
    RecentTime& recent = recentTimes_[(bits * 0x9E3779B97F4A7C15ULL) >> 56];
    if (recent.bits != bits) {
        writeStoredTime(value, recent.text);
        recent.bits = bits;
    }
    const std::string_view text(recent.text, storedTimeLength);
    writer_->setText(column, text);
    if (c.key) {
        StoredValue& kept = keyValue(c.field);
        kept.kind = StoredValue::Kind::Text;
        kept.text.assign(text);
    }
    givenNotNull(column);
}

void TableRowWriter::setValue(int column, const QVariant& value) {
    setStored(column, toStoredValue(table_.name, fieldOf(column), value));
}

void TableRowWriter::setStored(int column, const StoredValue& value) {
    writer_->setValue(column, value);
    const Column& c = columns_[static_cast<std::size_t>(column)];
    if (c.key)
        keyValues_[static_cast<std::size_t>(c.field)] = value;
    givenNotNull(column);
    if (value.isNull())
        nullColumns_ |= bit(column);
}

void TableRowWriter::addRow() {
    const std::uint64_t missing =
        (allColumns_ & ~givenColumns_) | (requiredColumns_ & nullColumns_);
    if (missing != 0) {
        int column = 0;
        while ((missing & bit(column)) == 0)
            ++column;
        throw EDatabaseError(QStringLiteral("Не заполнено поле ") + fieldOf(column).name +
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
    if (held_ == 0)
        return stored_;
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
