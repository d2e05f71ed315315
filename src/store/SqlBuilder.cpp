#include "store/SqlBuilder.h"

#include "store/Columns.h"
#include "store/Filter.h"
#include "store/SqlDialect.h"
#include "store/sqlite/SqliteDialect.h"

#include <QStringList>
#include <algorithm>

namespace traxel {

namespace {

const SqliteDialect sqliteDialect;

QString equalTo(const QString& column) {
    return SqlBuilder::quoted(column) + QStringLiteral("=?");
}

} // namespace

SqlDialect::StoredType SqlBuilder::storedType(const FieldDef& field) {
    switch (field.type) {
    case FieldType::Float:
        return SqlDialect::StoredType::Real;
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::String:
        return SqlDialect::StoredType::Text;
    default:
        return SqlDialect::StoredType::Integer;
    }
}

QString SqlBuilder::columnType(const FieldDef& field) {
    return sqliteDialect.columnType(storedType(field));
}

SqlBuilder::SqlBuilder(const TableDef& table, const SqlDialect& dialect)
    : table_(table), dialect_(dialect),
      // The key of every row; it orders rows of equal read keys.
      rowId_(dialect.rowIdColumn(
          table.autoIncField >= 0 ? table.fields[static_cast<std::size_t>(table.autoIncField)].name
                                  : QString())) {}

SqlBuilder::SqlBuilder(const TableDef& table) : SqlBuilder(table, sqliteDialect) {}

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
        return rowId_ + comparison + QChar(u'?');
    QStringList marks;
    for (std::size_t i = 0; i <= order.size(); ++i)
        marks << QStringLiteral("?");
    return QChar(u'(') + columns(order) + QChar(u',') + rowId_ + QChar(u')') + comparison +
           QChar(u'(') + marks.join(QChar(u',')) + QChar(u')');
}

QString SqlBuilder::orderBy(FieldList order, bool descending, bool rowIdBreaksTies) const {
    QStringList keys;
    const QString direction = descending ? QStringLiteral(" DESC") : QString();
    for (int field : order)
        keys << quoted(table_.fields[static_cast<std::size_t>(field)].name) + direction;
    if (rowIdBreaksTies || keys.isEmpty())
        keys << rowId_ + direction;
    return QStringLiteral(" ORDER BY ") + keys.join(QChar(u','));
}

bool SqlBuilder::tiesPossible(FieldList equal, FieldList order) const {
    const auto named = [&](int field) {
        return std::find(equal.begin(), equal.end(), field) != equal.end() ||
               std::find(order.begin(), order.end(), field) != order.end();
    };
    // A unique key's fields are required, so no two rows have the same values in them.
    for (const IndexDef& index : table_.indexes)
        if (index.unique && std::all_of(index.keys.begin(), index.keys.end(), named))
            return false;
    return true;
}

QString SqlBuilder::read(Read read, FieldList equal, FieldList order) const {
    const QString from = QStringLiteral(" FROM ") + quoted(table_.name);
    QStringList stored;
    for (int i = 0; i < table_.storedCount; ++i)
        stored << quoted(table_.fields[static_cast<std::size_t>(i)].name);
    stored << rowId_;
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
        return QStringLiteral("SELECT ") + rowId_ + from + conditions(equal, QString());
    case Read::Any:
        return QStringLiteral("SELECT ") + rowId_ + from + conditions(equal, QString()) + one;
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
    return readRowsUnordered(selected, equal) + orderBy(order, false, tiesPossible(equal, order));
}

QString SqlBuilder::readRowsUnordered(FieldList selected, FieldList equal) const {
    return QStringLiteral("SELECT ") + rowId_ + QChar(u',') + columns(selected) +
           QStringLiteral(" FROM ") + quoted(table_.name) + conditions(equal, QString());
}

QString SqlBuilder::readFieldsUnordered(FieldList selected, FieldList equal) const {
    return QStringLiteral("SELECT ") + columns(selected) + QStringLiteral(" FROM ") +
           quoted(table_.name) + conditions(equal, QString());
}

QString SqlBuilder::readJoinedTexts(int group, FieldList equal, int joined) const {
    const QString groupColumn = quoted(table_.fields[static_cast<std::size_t>(group)].name);
    const QString texts = quoted(table_.fields[static_cast<std::size_t>(joined)].name);
    const QString bytes = dialect_.byteLength(texts);
    return QStringLiteral("SELECT ") + groupColumn + QChar(u',') +
           dialect_.concatenatedTexts(texts) + QStringLiteral(",MIN(") + bytes +
           QStringLiteral("),MAX(") + bytes + QStringLiteral(") FROM ") + quoted(table_.name) +
           conditions(equal, QString()) + QStringLiteral(" GROUP BY ") + groupColumn;
}

QString SqlBuilder::readRow(FieldList selected) const {
    return QStringLiteral("SELECT ") + columns(selected) + QStringLiteral(" FROM ") +
           quoted(table_.name) + QStringLiteral(" WHERE ") + rowId_ + QStringLiteral("=?");
}

QString SqlBuilder::readFirstFrom(FieldList selected, FieldList equal, int from,
                                  FieldList order) const {
    const QString least =
        quoted(table_.fields[static_cast<std::size_t>(from)].name) + QStringLiteral(">=?");
    return QStringLiteral("SELECT ") + rowId_ + QChar(u',') + columns(selected) +
           QStringLiteral(" FROM ") + quoted(table_.name) + conditions(equal, least) +
           orderBy(order, false, tiesPossible(equal, order)) + QStringLiteral(" LIMIT 1");
}

QString SqlBuilder::readRowsOf(FieldList selected, int count) const {
    QStringList marks;
    for (int i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return QStringLiteral("SELECT ") + rowId_ + QChar(u',') + columns(selected) +
           QStringLiteral(" FROM ") + quoted(table_.name) + QStringLiteral(" WHERE ") + rowId_ +
           QStringLiteral(" IN (") + marks.join(QChar(u',')) + QChar(u')');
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
           assignments.join(QChar(u',')) + QStringLiteral(" WHERE ") + rowId_ +
           QStringLiteral("=?");
}

QString SqlBuilder::deleteRow() const {
    return QStringLiteral("DELETE FROM ") + quoted(table_.name) + QStringLiteral(" WHERE ") +
           rowId_ + QStringLiteral("=?");
}

QString SqlBuilder::deleteRowsOf(int count) const {
    QStringList marks;
    for (int i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return QStringLiteral("DELETE FROM ") + quoted(table_.name) + QStringLiteral(" WHERE ") +
           rowId_ + QStringLiteral(" IN (") + marks.join(QChar(u',')) + QChar(u')');
}

BoundClause SqlBuilder::where(const FilterCondition& filter) const {
    return {conditions(termFields(filter, table_), QString()), termValues(filter)};
}

QString SqlBuilder::createTable() const {
    QStringList definitions;
    for (int i = 0; i < table_.storedCount; ++i) {
        const FieldDef& field = table_.fields[static_cast<std::size_t>(i)];
        QString definition = quoted(field.name) + QChar(u' ');
        if (i == table_.autoIncField)
            definition += dialect_.assignedKeyDeclaration();
        else
            definition += dialect_.columnDeclaration(storedType(field));
        if (i != table_.autoIncField &&
            std::find(table_.required.begin(), table_.required.end(), i) != table_.required.end())
            definition += QStringLiteral(" NOT NULL");
        definitions << definition;
    }
    if (table_.autoIncField < 0 && !dialect_.rowIdDeclaration().isEmpty())
        definitions << dialect_.rowIdDeclaration();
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

QString SqlBuilder::duplicateKeys(const IndexDef& index) const {
    const QString keys = columns(index.keys);
    return QStringLiteral("SELECT ") + keys + QStringLiteral(", count(*) FROM ") +
           quoted(table_.name) + QStringLiteral(" GROUP BY ") + keys +
           QStringLiteral(" HAVING count(*) > 1");
}

namespace {

QString q(const QString& identifier) {
    return SqlBuilder::quoted(identifier);
}

// `alias`.`column`
QString of(const char* alias, const QString& column) {
    return QString::fromLatin1(alias) + QChar(u'.') + q(column);
}

// Whether the Objects row `o` is incoming, read as its field reads (NULL is outgoing).
QString incoming(const SqlDialect& dialect) {
    return dialect.isTrue(of("o", col::OgOrInc));
}

// Whether `o` has rows in the counter table `counters` in a recording period of its job.
QString hasCounters(const QString& counters) {
    return QStringLiteral("EXISTS (SELECT 1 FROM ") + q(tbl::RecPrd) + QStringLiteral(" r JOIN ") +
           q(counters) + QStringLiteral(" d ON ") + of("d", col::RecPrdIdx) + QChar(u'=') +
           of("r", col::RecPrdIdx) + QStringLiteral(" AND ") + of("d", col::ObjIdx) + QChar(u'=') +
           of("o", col::ObjIdx) + QStringLiteral(" WHERE ") + of("r", col::MeasIdx) + QChar(u'=') +
           of("o", col::MeasIdx) + QChar(u')');
}

// Whether the Objects row `o` deserves its mark.
QString deservesMark(const SqlDialect& dialect) {
    const QString in = incoming(dialect);
    return QStringLiteral("((") + in + QStringLiteral(" AND ") + hasCounters(tbl::OGData) +
           QStringLiteral(") OR (NOT ") + in + QStringLiteral(" AND ") + hasCounters(tbl::INCData) +
           QStringLiteral("))");
}

QString markColumns() {
    return q(col::ObjIdx) + QStringLiteral(", ") + q(col::MeasIdx);
}

QString objectsMarked() {
    return QStringLiteral("SELECT ") + of("o", col::ObjIdx) + QStringLiteral(", ") +
           of("o", col::MeasIdx) + QStringLiteral(" FROM ") + q(tbl::Objects) +
           QStringLiteral(" o");
}

// Marks the Objects rows `where` names that deserve it.
QString markWhereDeserved(const SqlDialect& dialect, const QString& where) {
    return dialect.insertLeavingOutDuplicates(tbl::BothDirections, markColumns(),
                                              objectsMarked() + QStringLiteral(" WHERE ") + where +
                                                  QStringLiteral(" AND ") + deservesMark(dialect));
}

// Drops the marks `where` names that no longer hold.
QString dropStaleMarks(const SqlDialect& dialect, const QString& where) {
    return QStringLiteral("DELETE FROM ") + q(tbl::BothDirections) + QStringLiteral(" WHERE ") +
           where + QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM ") + q(tbl::Objects) +
           QStringLiteral(" o WHERE ") + of("o", col::ObjIdx) + QChar(u'=') +
           q(tbl::BothDirections) + QChar(u'.') + q(col::ObjIdx) + QStringLiteral(" AND ") +
           deservesMark(dialect) + QChar(u')');
}

// Marks the Objects row of the counter row NEW of `counters` when the counters are of
// the row's other direction and of a recording period of its job.
QString markOfNewCounters(const SqlDialect& dialect, const QString& counters) {
    const QString otherDirection =
        counters == tbl::OGData ? incoming(dialect) : QStringLiteral("NOT ") + incoming(dialect);
    return dialect.insertLeavingOutDuplicates(
        tbl::BothDirections, markColumns(),
        objectsMarked() + QStringLiteral(" JOIN ") + q(tbl::RecPrd) + QStringLiteral(" r ON ") +
            of("r", col::RecPrdIdx) + QStringLiteral("=NEW.") + q(col::RecPrdIdx) +
            QStringLiteral(" AND ") + of("r", col::MeasIdx) + QChar(u'=') + of("o", col::MeasIdx) +
            QStringLiteral(" WHERE ") + of("o", col::ObjIdx) + QStringLiteral("=NEW.") +
            q(col::ObjIdx) + QStringLiteral(" AND ") + otherDirection);
}

QString markOfRow(const char* row) {
    return q(col::ObjIdx) + QChar(u'=') + QString::fromLatin1(row) + QChar(u'.') + q(col::ObjIdx);
}

// Whether OLD and NEW differ in any of `columns`.
QString anyChanged(const SqlDialect& dialect, const QStringList& columns) {
    QStringList changed;
    for (const QString& column : columns)
        changed << dialect.differs(QStringLiteral("OLD.") + q(column),
                                   QStringLiteral("NEW.") + q(column));
    return changed.join(QStringLiteral(" OR "));
}

QString triggerName(const QString& table, const char* event) {
    return tbl::BothDirections + QChar(u'_') + table + QChar(u'_') + QString::fromLatin1(event);
}

} // namespace

QStringList SqlBuilder::bothDirectionsTriggers() {
    QStringList names;
    for (const QString& table : {tbl::OGData, tbl::INCData, tbl::Objects, tbl::RecPrd})
        for (const char* event : {"insert", "delete", "update"})
            names << triggerName(table, event);
    names.sort();
    return names;
}

std::vector<QString> SqlBuilder::bothDirectionsSchema(const SqlDialect& dialect) {
    using Event = SqlDialect::RowEvent;
    const QString table = q(tbl::BothDirections);
    const QString integer = dialect.columnType(SqlDialect::StoredType::Integer);
    std::vector<QString> statements = {
        QStringLiteral("CREATE TABLE IF NOT EXISTS ") + table + QStringLiteral(" (") +
            q(col::ObjIdx) + QChar(u' ') + integer + QStringLiteral(" PRIMARY KEY, ") +
            q(col::MeasIdx) + QChar(u' ') + integer + QStringLiteral(" NOT NULL)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS ") +
            q(tbl::BothDirections + QStringLiteral("_") + col::MeasIdx) + QStringLiteral(" ON ") +
            table + QStringLiteral(" (") + q(col::MeasIdx) + QStringLiteral(")")};
    const auto add = [&](const QString& on, const char* name, Event event,
                         const QStringList& columns, const QStringList& body) {
        const QString when = columns.isEmpty() ? QString() : anyChanged(dialect, columns);
        for (const QString& sql :
             dialect.rowTrigger(triggerName(on, name), event, on, columns, when, body))
            statements.push_back(sql);
    };
    for (const QString& counters : {tbl::OGData, tbl::INCData}) {
        const QString markNew = markOfNewCounters(dialect, counters);
        const QString dropOld = dropStaleMarks(dialect, markOfRow("OLD"));
        add(counters, "insert", Event::Insert, {}, {markNew});
        add(counters, "delete", Event::Delete, {}, {dropOld});
        add(counters, "update", Event::Update, {col::RecPrdIdx, col::ObjIdx}, {dropOld, markNew});
    }
    const QString dropOldObject =
        QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE ") + markOfRow("OLD");
    const QString markNewObject =
        markWhereDeserved(dialect, of("o", col::ObjIdx) + QStringLiteral("=NEW.") + q(col::ObjIdx));
    add(tbl::Objects, "insert", Event::Insert, {}, {markNewObject});
    add(tbl::Objects, "delete", Event::Delete, {}, {dropOldObject});
    add(tbl::Objects, "update", Event::Update, {col::ObjIdx, col::MeasIdx, col::OgOrInc},
        {dropOldObject, markNewObject});
    // Counters stored before their recording period count once it comes.
    const QString in = incoming(dialect);
    const auto ofNewPeriod = [](const QString& counters) -> QString {
        return of("o", col::ObjIdx) + QStringLiteral(" IN (SELECT ") + q(col::ObjIdx) +
               QStringLiteral(" FROM ") + q(counters) + QStringLiteral(" WHERE ") +
               q(col::RecPrdIdx) + QStringLiteral("=NEW.") + q(col::RecPrdIdx) + QChar(u')');
    };
    const QString markNewPeriod = dialect.insertLeavingOutDuplicates(
        tbl::BothDirections, markColumns(),
        objectsMarked() + QStringLiteral(" WHERE ") + of("o", col::MeasIdx) +
            QStringLiteral("=NEW.") + q(col::MeasIdx) + QStringLiteral(" AND ((") + in +
            QStringLiteral(" AND ") + ofNewPeriod(tbl::OGData) + QStringLiteral(") OR (NOT ") + in +
            QStringLiteral(" AND ") + ofNewPeriod(tbl::INCData) + QStringLiteral("))"));
    const QString dropOldPeriod =
        dropStaleMarks(dialect, q(col::MeasIdx) + QStringLiteral("=OLD.") + q(col::MeasIdx));
    add(tbl::RecPrd, "insert", Event::Insert, {}, {markNewPeriod});
    add(tbl::RecPrd, "delete", Event::Delete, {}, {dropOldPeriod});
    add(tbl::RecPrd, "update", Event::Update, {col::RecPrdIdx, col::MeasIdx},
        {dropOldPeriod, markWhereDeserved(dialect, of("o", col::MeasIdx) + QStringLiteral("=NEW.") +
                                                       q(col::MeasIdx))});
    return statements;
}

QString SqlBuilder::marksOfJob() {
    return QStringLiteral("SELECT ") + q(col::ObjIdx) + QStringLiteral(" FROM ") +
           q(tbl::BothDirections) + QStringLiteral(" WHERE ") + q(col::MeasIdx) +
           QStringLiteral("=?1");
}

QString SqlBuilder::storedMarks() {
    return QStringLiteral("SELECT ") + markColumns() + QStringLiteral(" FROM ") +
           q(tbl::BothDirections) + QStringLiteral(" ORDER BY ") + q(col::ObjIdx);
}

QString SqlBuilder::deservedMarks(const SqlDialect& dialect) {
    return objectsMarked() + QStringLiteral(" WHERE ") + deservesMark(dialect) +
           QStringLiteral(" ORDER BY ") + of("o", col::ObjIdx);
}

std::vector<QString> SqlBuilder::rebuildMarksOfJob(const SqlDialect& dialect) {
    return {QStringLiteral("DELETE FROM ") + q(tbl::BothDirections) + QStringLiteral(" WHERE ") +
                q(col::MeasIdx) + QStringLiteral("=?1"),
            markWhereDeserved(dialect, of("o", col::MeasIdx) + QStringLiteral("=?1"))};
}

std::vector<QString> SqlBuilder::rebuildMarks(const SqlDialect& dialect) {
    return {QStringLiteral("DELETE FROM ") + q(tbl::BothDirections),
            dialect.insertLeavingOutDuplicates(tbl::BothDirections, markColumns(),
                                               objectsMarked() + QStringLiteral(" WHERE ") +
                                                   deservesMark(dialect))};
}

std::vector<QString> schemaStatements() {
    return schemaStatements(sqliteDialect);
}

std::vector<QString> schemaStatements(const SqlDialect& dialect) {
    std::vector<QString> statements;
    for (const TableDef& table : traxelTables()) {
        const SqlBuilder sql(table, dialect);
        statements.push_back(sql.createTable());
        for (const IndexDef& index : table.indexes)
            statements.push_back(sql.createIndex(index));
    }
    return statements;
}

} // namespace traxel
