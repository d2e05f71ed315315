#include "store/SqlBuilder.h"

#include "store/Columns.h"
#include "store/Filter.h"

#include <QStringList>
#include <algorithm>

namespace traxel {

namespace {

// The engine's own key of every row; it orders rows of equal read keys.
const QString rowId = QStringLiteral("rowid");

QString sqlType(const FieldDef& field) {
    return SqlBuilder::columnType(field);
}

QString equalTo(const QString& column) {
    return SqlBuilder::quoted(column) + QStringLiteral("=?");
}

} // namespace

QString SqlBuilder::columnType(const FieldDef& field) {
    switch (field.type) {
    case FieldType::Float:
        return QStringLiteral("REAL");
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::String:
        return QStringLiteral("TEXT");
    default:
        return QStringLiteral("INTEGER");
    }
}

SqlBuilder::SqlBuilder(const TableDef& table) : table_(table) {}

QString SqlBuilder::quoted(const QString& identifier) {
    QString inner = identifier;
    inner.replace(QChar(u'"'), QStringLiteral("\"\""));
    return QChar(u'"') + inner + QChar(u'"');
}

QString SqlBuilder::columns(FieldList fields) const {
    QStringList names;
    for (int field : fields)
        names << quoted(table_.fields[static_cast<std::size_t>(field)].name);
    return names.join(QChar(u','));
}

// " WHERE " and the conditions, or nothing when there are none.
QString SqlBuilder::conditions(FieldList equal, const QString& seek) const {
    QStringList all;
    for (int field : equal)
        all << equalTo(table_.fields[static_cast<std::size_t>(field)].name);
    if (!seek.isEmpty())
        all << seek;
    if (all.isEmpty())
        return QString();
    return QStringLiteral(" WHERE ") + all.join(QStringLiteral(" AND "));
}

// The rows after (or before) the current one in `order`: its keys and row id compared as
// one value.
QString SqlBuilder::seek(FieldList order, bool after) const {
    const QChar comparison = after ? QChar(u'>') : QChar(u'<');
    if (order.empty())
        return rowId + comparison + QChar(u'?');
    QStringList marks;
    for (std::size_t i = 0; i <= order.size(); ++i)
        marks << QStringLiteral("?");
    return QChar(u'(') + columns(order) + QChar(u',') + rowId + QChar(u')') + comparison +
           QChar(u'(') + marks.join(QChar(u',')) + QChar(u')');
}

QString SqlBuilder::orderBy(FieldList order, bool descending) const {
    QStringList keys;
    const QString direction = descending ? QStringLiteral(" DESC") : QString();
    for (int field : order)
        keys << quoted(table_.fields[static_cast<std::size_t>(field)].name) + direction;
    keys << rowId + direction;
    return QStringLiteral(" ORDER BY ") + keys.join(QChar(u','));
}

QString SqlBuilder::read(Read read, FieldList equal, FieldList order) const {
    const QString from = QStringLiteral(" FROM ") + quoted(table_.name);
    QStringList stored;
    for (int i = 0; i < table_.storedCount; ++i)
        stored << quoted(table_.fields[static_cast<std::size_t>(i)].name);
    stored << rowId;
    const QString select = QStringLiteral("SELECT ") + stored.join(QChar(u',')) + from;
    const QString count = QStringLiteral("SELECT count(*)") + from;
    const QString one = QStringLiteral(" LIMIT 1");
    const QString skip = QStringLiteral(" LIMIT 1 OFFSET ?");
    const QString page = QStringLiteral(" LIMIT ?");
    switch (read) {
    case Read::First:
        return select + conditions(equal, QString()) + orderBy(order, false) + one;
    case Read::Last:
        return select + conditions(equal, QString()) + orderBy(order, true) + one;
    case Read::Next:
        return select + conditions(equal, seek(order, true)) + orderBy(order, false) + one;
    case Read::Prior:
        return select + conditions(equal, seek(order, false)) + orderBy(order, true) + one;
    case Read::Forward:
        return select + conditions(equal, seek(order, true)) + orderBy(order, false) + skip;
    case Read::Backward:
        return select + conditions(equal, seek(order, false)) + orderBy(order, true) + skip;
    case Read::Count:
        return count + conditions(equal, QString());
    case Read::CountBefore:
        return count + conditions(equal, seek(order, false));
    case Read::CountAfter:
        return count + conditions(equal, seek(order, true));
    case Read::RowIds:
        return QStringLiteral("SELECT ") + rowId + from + conditions(equal, QString());
    case Read::PageAt:
        return select + conditions(equal, QString()) + orderBy(order, false) + page +
               QStringLiteral(" OFFSET ?");
    case Read::PageAfter:
        return select + conditions(equal, seek(order, true)) + orderBy(order, false) + page;
    }
    return QString();
}

QString SqlBuilder::readValue(const QString& column, FieldList equal, FieldList order) const {
    return QStringLiteral("SELECT ") + quoted(column) + QStringLiteral(" FROM ") +
           quoted(table_.name) + conditions(equal, QString()) + orderBy(order, false) +
           QStringLiteral(" LIMIT 1");
}

QString SqlBuilder::unnamedObjectsOfExchange() const {
    const QString objID = quoted(col::ObjID);
    const QString measIdx = quoted(col::MeasIdx);
    const QString mstid = quoted(col::MSTID);
    return QStringLiteral("SELECT COUNT(DISTINCT o.") + objID + QStringLiteral(") FROM ") +
           quoted(table_.name) + QStringLiteral(" o JOIN ") + quoted(tbl::Meas) +
           QStringLiteral(" m ON m.") + measIdx + QStringLiteral("=o.") + measIdx +
           QStringLiteral(" WHERE m.") + mstid +
           QStringLiteral("=?1 AND NOT EXISTS (SELECT 1 FROM ") + quoted(tbl::TKGMNEM) +
           QStringLiteral(" t WHERE t.") + mstid + QStringLiteral("=?1 AND t.") +
           quoted(col::TkgID) + QStringLiteral("=o.") + objID + QStringLiteral(" AND t.") +
           quoted(col::TkgMnem) + QStringLiteral("<>'')");
}

QString SqlBuilder::readRows(FieldList selected, FieldList equal, FieldList order) const {
    return QStringLiteral("SELECT ") + rowId + QChar(u',') + columns(selected) +
           QStringLiteral(" FROM ") + quoted(table_.name) + conditions(equal, QString()) +
           orderBy(order, false);
}

QString SqlBuilder::readRow(FieldList selected) const {
    return QStringLiteral("SELECT ") + columns(selected) + QStringLiteral(" FROM ") +
           quoted(table_.name) + QStringLiteral(" WHERE ") + rowId + QStringLiteral("=?");
}

QString SqlBuilder::insertRow() const {
    QStringList names, marks;
    for (int i = 0; i < table_.storedCount; ++i) {
        if (i == table_.autoIncField)
            continue;
        names << quoted(table_.fields[static_cast<std::size_t>(i)].name);
        marks << QStringLiteral("?");
    }
    return QStringLiteral("INSERT INTO ") + quoted(table_.name) + QStringLiteral(" (") +
           names.join(QChar(u',')) + QStringLiteral(") VALUES (") + marks.join(QChar(u',')) +
           QStringLiteral(")");
}

QString SqlBuilder::updateRow() const {
    QStringList assignments;
    for (int i = 0; i < table_.storedCount; ++i) {
        if (i != table_.autoIncField)
            assignments << equalTo(table_.fields[static_cast<std::size_t>(i)].name);
    }
    return QStringLiteral("UPDATE ") + quoted(table_.name) + QStringLiteral(" SET ") +
           assignments.join(QChar(u',')) + QStringLiteral(" WHERE ") + rowId + QStringLiteral("=?");
}

QString SqlBuilder::deleteRow() const {
    return QStringLiteral("DELETE FROM ") + quoted(table_.name) + QStringLiteral(" WHERE ") +
           rowId + QStringLiteral("=?");
}

BoundClause SqlBuilder::where(const FilterCondition& filter) const {
    std::vector<int> fields;
    BoundClause clause;
    for (const FilterTerm& term : filter.terms()) {
        fields.push_back(table_.fieldPosition(term.field));
        clause.values.push_back(term.value);
    }
    clause.sql = conditions(fields, QString());
    return clause;
}

QString SqlBuilder::createTable() const {
    QStringList definitions;
    for (int i = 0; i < table_.storedCount; ++i) {
        const FieldDef& field = table_.fields[static_cast<std::size_t>(i)];
        QString definition = quoted(field.name) + QChar(u' ');
        if (i == table_.autoIncField)
            definition += QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
        else
            definition += sqlType(field);
        if (i != table_.autoIncField &&
            std::find(table_.required.begin(), table_.required.end(), i) != table_.required.end())
            definition += QStringLiteral(" NOT NULL");
        definitions << definition;
    }
    return QStringLiteral("CREATE TABLE ") + quoted(table_.name) + QStringLiteral(" (") +
           definitions.join(QStringLiteral(", ")) + QStringLiteral(")");
}

QString SqlBuilder::createIndex(const IndexDef& index) const {
    return QStringLiteral("CREATE ") + (index.unique ? QStringLiteral("UNIQUE ") : QString()) +
           QStringLiteral("INDEX ") + quoted(index.sqlName) + QStringLiteral(" ON ") +
           quoted(table_.name) + QStringLiteral(" (") + columns(index.keys) + QStringLiteral(")");
}

QString SqlBuilder::createIndex(const QString& sqlName, FieldList fields) const {
    IndexDef index;
    index.sqlName = sqlName;
    index.keys.assign(fields.begin(), fields.end());
    return createIndex(index);
}

QString SqlBuilder::dropIndex(const QString& sqlName) {
    return QStringLiteral("DROP INDEX IF EXISTS ") + quoted(sqlName);
}

std::vector<QString> schemaStatements() {
    std::vector<QString> statements;
    for (const TableDef& table : traxelTables()) {
        const SqlBuilder sql(table);
        statements.push_back(sql.createTable());
        for (const IndexDef& index : table.indexes)
            statements.push_back(sql.createIndex(index));
    }
    return statements;
}

} // namespace traxel
