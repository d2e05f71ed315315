#include "store/Table.h"

#include "common/Errors.h"
#include "store/Database.h"
#include "store/FieldValue.h"
#include "store/Filter.h"
#include "store/Schema.h"

#include <QHash>
#include <QStringList>
#include <QVarLengthArray>
#include <algorithm>
#include <array>
#include <cstdint>
#include <sqlite3.h>

namespace traxel {

namespace {

QString quoted(const QString& identifier) {
    return QChar(u'"') + identifier + QChar(u'"');
}

// What a prepared statement of a table object does; with the filter form and the fields
// it names, this picks the statement.
enum class Purpose {
    First,
    Last,
    Next,
    Prior,
    Forward,
    Backward,
    Count,
    CountBefore,
    CountAfter,
    Locate,
    RowIds,
    PageAt,
    PageAfter,
    Insert,
    Update,
    Delete
};

// Field positions a statement names.
struct FieldSpan {
    const int* first = nullptr;
    const int* last = nullptr;
    const int* begin() const { return first; }
    const int* end() const { return last; }
};

struct StatementShape {
    Purpose purpose;
    Filter::Form form;
    std::vector<int> fields;
    sqlite3_stmt* stmt;
};

// Resets a statement however its step ends, so that no read stays open.
class StepGuard {
public:
    explicit StepGuard(sqlite3_stmt* stmt) : stmt_(stmt) {}
    ~StepGuard() { sqlite3_reset(stmt_); }
    StepGuard(const StepGuard&) = delete;
    StepGuard& operator=(const StepGuard&) = delete;

private:
    sqlite3_stmt* stmt_;
};

bool isValidIndexName(const QString& name) {
    if (name.isEmpty() || name.size() > 64)
        return false;
    return std::all_of(name.begin(), name.end(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
               c == u'_';
    });
}

} // namespace

struct Table::Impl {
    Impl(Table& owner, Database& database, const TableDef& definition)
        : self(owner), db(database), def(definition),
          tableIndex(static_cast<int>(&definition - traxelTables().data())),
          indexName(definition.defaultIndexName), row(definition.fields.size()) {
        for (std::size_t i = 0; i < def.fields.size(); ++i)
            positions.insert(def.fields[i].name, static_cast<int>(i));
        for (const FieldDef& field : def.fields)
            lookupResultFields.push_back(field);
        for (FieldDef& field : lookupResultFields) {
            if (field.type == FieldType::Lookup)
                field.type = field.lookupResultType;
        }
    }

    Table& self;
    Database& db;
    const TableDef& def;
    const int tableIndex;
    QHash<QString, int> positions;
    std::vector<FieldDef> lookupResultFields; // fields as their values read

    State state = State::Inactive;
    QString filterText;
    bool filtered = false;
    Filter filter; // of filterText, kept while filtering is on
    QString indexName;
    std::vector<int> orderKeys; // fields of the read order; the row id follows them
    // The order keys without the fields the filter fixes: within the selection they
    // give the same order, and the engine can then seek on the index by the rest.
    std::vector<int> keys;
    std::vector<StatementShape> shapes;
    const Table* lookupSource = nullptr;

    // The current row.
    bool hasRow = false;
    std::vector<StoredValue> row; // stored fields; lookup slots stay empty
    long long rowid = 0;
    bool bof = true;
    bool eof = true;
    bool modified = false;
    // The row before edit or append, for cancel.
    std::vector<StoredValue> savedRow;
    long long savedRowid = 0;
    bool savedHasRow = false, savedBof = true, savedEof = true;

    // Kept as long as the table and the selection are unchanged.
    mutable int recNoCache = -1;
    mutable std::uint64_t recNoGeneration = 0;
    mutable int countCache = -1;
    mutable std::uint64_t countGeneration = 0;

    const Filter& activeFilter() const {
        static const Filter none;
        return filtered ? filter : none;
    }

    // --- checks -------------------------------------------------------------------------

    void checkActive() const {
        if (state == State::Inactive)
            throw EDatabaseError(QStringLiteral("Таблица ") + def.name +
                                 QStringLiteral(" закрыта"));
    }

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

    // Posts a changed row being edited or appended, drops an unchanged one.
    void leaveEditing() {
        if (state != State::Edit && state != State::Insert)
            return;
        if (modified)
            post();
        else
            cancel();
    }

    // --- statements ---------------------------------------------------------------------

    QString selectList() const {
        QStringList columns;
        for (int i = 0; i < def.storedCount; ++i)
            columns << quoted(def.fields[static_cast<std::size_t>(i)].name);
        columns << QStringLiteral("rowid");
        return columns.join(QChar(u','));
    }

    QString keyTuple() const {
        if (keys.empty())
            return QStringLiteral("rowid");
        QStringList columns;
        for (int key : keys)
            columns << quoted(def.fields[static_cast<std::size_t>(key)].name);
        columns << QStringLiteral("rowid");
        return QChar(u'(') + columns.join(QChar(u',')) + QChar(u')');
    }

    QString keyPlaceholders() const {
        if (keys.empty())
            return QStringLiteral("?");
        QStringList marks;
        for (std::size_t i = 0; i <= keys.size(); ++i)
            marks << QStringLiteral("?");
        return QChar(u'(') + marks.join(QChar(u',')) + QChar(u')');
    }

    QString orderBy(bool descending) const {
        QStringList columns;
        const QString direction = descending ? QStringLiteral(" DESC") : QString();
        for (int key : keys)
            columns << quoted(def.fields[static_cast<std::size_t>(key)].name) + direction;
        columns << QStringLiteral("rowid") + direction;
        return QStringLiteral(" ORDER BY ") + columns.join(QChar(u','));
    }

    static QString where(QStringList conditions) {
        conditions.removeAll(QString());
        if (conditions.isEmpty())
            return QString();
        return QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    }

    QString sqlFor(Purpose purpose, const Filter& f, const std::vector<int>& fields) const {
        const QString from = QStringLiteral(" FROM ") + quoted(def.name);
        const QString select = QStringLiteral("SELECT ") + selectList() + from;
        const QString count = QStringLiteral("SELECT count(*)") + from;
        const QString filterCondition = f.condition();
        const QString after = keyTuple() + QStringLiteral(">") + keyPlaceholders();
        const QString before = keyTuple() + QStringLiteral("<") + keyPlaceholders();
        switch (purpose) {
        case Purpose::First:
            return select + where({filterCondition}) + orderBy(false) + QStringLiteral(" LIMIT 1");
        case Purpose::Last:
            return select + where({filterCondition}) + orderBy(true) + QStringLiteral(" LIMIT 1");
        case Purpose::Next:
            return select + where({filterCondition, after}) + orderBy(false) +
                   QStringLiteral(" LIMIT 1");
        case Purpose::Prior:
            return select + where({filterCondition, before}) + orderBy(true) +
                   QStringLiteral(" LIMIT 1");
        case Purpose::Forward:
            return select + where({filterCondition, after}) + orderBy(false) +
                   QStringLiteral(" LIMIT 1 OFFSET ?");
        case Purpose::Backward:
            return select + where({filterCondition, before}) + orderBy(true) +
                   QStringLiteral(" LIMIT 1 OFFSET ?");
        case Purpose::Count:
            return count + where({filterCondition});
        case Purpose::CountBefore:
            return count + where({filterCondition, before});
        case Purpose::CountAfter:
            return count + where({filterCondition, after});
        case Purpose::RowIds:
            return QStringLiteral("SELECT rowid") + from + where({filterCondition});
        case Purpose::PageAt:
            return select + where({filterCondition}) + orderBy(false) +
                   QStringLiteral(" LIMIT ? OFFSET ?");
        case Purpose::PageAfter:
            return select + where({filterCondition, after}) + orderBy(false) +
                   QStringLiteral(" LIMIT ?");
        case Purpose::Locate: {
            QStringList conditions{filterCondition};
            for (int field : fields)
                conditions << quoted(def.fields[static_cast<std::size_t>(field)].name) +
                                  QStringLiteral("=?");
            return select + where(conditions) + orderBy(false) + QStringLiteral(" LIMIT 1");
        }
        case Purpose::Insert: {
            QStringList columns, marks;
            for (int i = 0; i < def.storedCount; ++i) {
                if (i == def.autoIncField)
                    continue;
                columns << quoted(def.fields[static_cast<std::size_t>(i)].name);
                marks << QStringLiteral("?");
            }
            return QStringLiteral("INSERT INTO ") + quoted(def.name) + QStringLiteral(" (") +
                   columns.join(QChar(u',')) + QStringLiteral(") VALUES (") +
                   marks.join(QChar(u',')) + QStringLiteral(")");
        }
        case Purpose::Update: {
            QStringList assignments;
            for (int i = 0; i < def.storedCount; ++i) {
                if (i != def.autoIncField)
                    assignments << quoted(def.fields[static_cast<std::size_t>(i)].name) +
                                       QStringLiteral("=?");
            }
            return QStringLiteral("UPDATE ") + quoted(def.name) + QStringLiteral(" SET ") +
                   assignments.join(QChar(u',')) + QStringLiteral(" WHERE rowid=?");
        }
        case Purpose::Delete:
            return QStringLiteral("DELETE FROM ") + quoted(def.name) +
                   QStringLiteral(" WHERE rowid=?");
        }
        return QString();
    }

    sqlite3_stmt* statement(Purpose purpose, FieldSpan fields = {}) {
        const Filter::Form form = activeFilter().form;
        for (const StatementShape& shape : shapes) {
            if (shape.purpose == purpose && shape.form == form &&
                std::equal(shape.fields.begin(), shape.fields.end(), fields.begin(), fields.end()))
                return shape.stmt;
        }
        std::vector<int> named(fields.begin(), fields.end());
        sqlite3_stmt* stmt = db.statement(sqlFor(purpose, activeFilter(), named));
        shapes.push_back({purpose, form, std::move(named), stmt});
        return stmt;
    }

    // Binds the filter's values, then the current row's order key; returns the next
    // free placeholder.
    int bindFilter(sqlite3_stmt* stmt) const { return activeFilter().bind(stmt, 1); }

    int bindFilterAndKey(sqlite3_stmt* stmt) const { return bindFilterAndKeyOf(stmt, row, rowid); }

    int bindFilterAndKeyOf(sqlite3_stmt* stmt, const std::vector<StoredValue>& keyRow,
                           long long keyRowid) const {
        int next = bindFilter(stmt);
        for (int key : keys)
            keyRow[static_cast<std::size_t>(key)].bind(stmt, next++);
        sqlite3_bind_int64(stmt, next++, keyRowid);
        return next;
    }

    // Where the last readRows ended, so that reading on seeks by key instead of counting
    // rows from the start.
    struct PageEnd {
        int offset = -1;
        std::uint64_t generation = 0;
        std::vector<StoredValue> row;
        long long rowid = 0;
    };
    mutable PageEnd pageEnd;

    // Steps a bound SELECT of rows once; makes its row current when there is one.
    bool fetch(sqlite3_stmt* stmt) {
        const StepGuard guard(stmt);
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) {
            for (int i = 0; i < def.storedCount; ++i)
                row[static_cast<std::size_t>(i)] = StoredValue::fromColumn(stmt, i);
            rowid = sqlite3_column_int64(stmt, def.storedCount);
            hasRow = true;
            return true;
        }
        if (rc != SQLITE_DONE)
            db.raise(rc, QStringLiteral("таблица ") + def.name);
        return false;
    }

    int countOf(sqlite3_stmt* stmt) const {
        const StepGuard guard(stmt);
        const int rc = sqlite3_step(stmt);
        if (rc != SQLITE_ROW)
            db.raise(rc, QStringLiteral("таблица ") + def.name);
        return static_cast<int>(sqlite3_column_int64(stmt, 0));
    }

    void clearRow() {
        hasRow = false;
        rowid = 0;
        std::fill(row.begin(), row.end(), StoredValue());
    }

    void setRecNo(int value) const {
        recNoCache = value;
        recNoGeneration = db.tableGeneration(tableIndex);
    }

    // --- hooks --------------------------------------------------------------------------

    void scrolled(bool moved) {
        if (moved && self.dataChange)
            self.dataChange(self);
        if (self.afterScroll)
            self.afterScroll(self);
    }

    void changed() {
        if (self.dataChange)
            self.dataChange(self);
    }

    // --- moves --------------------------------------------------------------------------

    void loadFirst() {
        sqlite3_stmt* stmt = statement(Purpose::First);
        bindFilter(stmt);
        if (!fetch(stmt))
            clearRow();
        bof = true;
        eof = !hasRow;
        setRecNo(hasRow ? 1 : 0);
    }

    void loadLast() {
        sqlite3_stmt* stmt = statement(Purpose::Last);
        bindFilter(stmt);
        if (!fetch(stmt))
            clearRow();
        eof = true;
        bof = !hasRow;
        recNoCache = -1;
    }

    // One row forward or back; false at the end of the selection.
    bool step(bool forward) {
        if (!hasRow)
            return false;
        sqlite3_stmt* stmt = statement(forward ? Purpose::Next : Purpose::Prior);
        bindFilterAndKey(stmt);
        return fetch(stmt);
    }

    int move(int rows) {
        if (rows == 0 || !hasRow)
            return 0;
        const bool forward = rows > 0;
        if ((forward && eof) || (!forward && bof))
            return 0;
        const int knownRecNo = currentRecNoIfKnown();
        const long long distance = forward ? rows : -static_cast<long long>(rows);
        int moved = 0;
        if (distance == 1) {
            if (step(forward))
                moved = 1;
        } else {
            sqlite3_stmt* stmt = statement(forward ? Purpose::Forward : Purpose::Backward);
            const int next = bindFilterAndKey(stmt);
            sqlite3_bind_int64(stmt, next, distance - 1);
            if (fetch(stmt)) {
                moved = static_cast<int>(distance);
            } else {
                sqlite3_stmt* counter =
                    statement(forward ? Purpose::CountAfter : Purpose::CountBefore);
                bindFilterAndKey(counter);
                moved = countOf(counter);
                if (moved > 0) {
                    if (forward)
                        loadLast();
                    else
                        loadFirst();
                }
            }
        }
        const bool reachedEnd = moved < distance;
        if (forward) {
            bof = bof && moved == 0;
            eof = reachedEnd;
        } else {
            eof = eof && moved == 0;
            bof = reachedEnd;
        }
        if (knownRecNo >= 0)
            setRecNo(knownRecNo + (forward ? moved : -moved));
        return forward ? moved : -moved;
    }

    int currentRecNoIfKnown() const {
        if (recNoCache >= 0 && recNoGeneration == db.tableGeneration(tableIndex))
            return recNoCache;
        return -1;
    }

    // --- the read order -----------------------------------------------------------------

    std::vector<int> indexKeys(const QString& name) const {
        if (name.isEmpty())
            return def.primaryOrder.keys;
        sqlite3_stmt* stmt =
            db.statement(QStringLiteral("SELECT name FROM pragma_index_info(?) ORDER BY seqno"));
        const QByteArray sqlName = sqlIndexName(def.name, name).toUtf8();
        sqlite3_bind_text(stmt, 1, sqlName.constData(), static_cast<int>(sqlName.size()),
                          SQLITE_STATIC);
        const StepGuard guard(stmt);
        std::vector<int> indexed;
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            const QString column =
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
            indexed.push_back(def.fieldPosition(column));
        }
        if (rc != SQLITE_DONE)
            db.raise(rc, QStringLiteral("таблица ") + def.name);
        if (indexed.empty() || std::find(indexed.begin(), indexed.end(), -1) != indexed.end())
            throw EDatabaseError(QStringLiteral("В таблице ") + def.name +
                                 QStringLiteral(" нет индекса ") + name);
        return indexed;
    }

    void useOrder(std::vector<int> order) {
        orderKeys = std::move(order);
        recNoCache = -1;
        refreshKeys();
    }

    void refreshKeys() {
        const std::vector<QString> fixed = activeFilter().fixedFields();
        keys.clear();
        pageEnd.offset = -1;
        for (int key : orderKeys) {
            if (std::find(fixed.begin(), fixed.end(),
                          def.fields[static_cast<std::size_t>(key)].name) == fixed.end())
                keys.push_back(key);
        }
        shapes.clear();
    }

    // --- writing ------------------------------------------------------------------------

    void post() {
        checkActive();
        if (state != State::Edit && state != State::Insert)
            throw EDatabaseError(QStringLiteral("Таблица ") + def.name +
                                 QStringLiteral(" не в режиме правки или добавления записи"));
        for (int field : def.required) {
            if (row[static_cast<std::size_t>(field)].isNull())
                throw EDatabaseError(QStringLiteral("Не заполнено поле ") +
                                     def.fields[static_cast<std::size_t>(field)].name +
                                     QStringLiteral(" в таблице ") + def.name);
        }
        const bool inserting = state == State::Insert;
        if (inserting || modified) {
            sqlite3_stmt* stmt = statement(inserting ? Purpose::Insert : Purpose::Update);
            int parameter = 1;
            for (int i = 0; i < def.storedCount; ++i) {
                if (i != def.autoIncField)
                    row[static_cast<std::size_t>(i)].bind(stmt, parameter++);
            }
            if (!inserting)
                sqlite3_bind_int64(stmt, parameter, rowid);
            int rc;
            {
                const StepGuard guard(stmt);
                rc = sqlite3_step(stmt);
            }
            if (rc != SQLITE_DONE)
                raiseWriteError(rc);
            if (inserting) {
                rowid = sqlite3_last_insert_rowid(db.handle());
                if (def.autoIncField >= 0)
                    row[static_cast<std::size_t>(def.autoIncField)] = StoredValue::ofInteger(rowid);
            }
            db.tableChanged(tableIndex);
        }
        hasRow = true;
        bof = eof = false;
        state = State::Browse;
        modified = false;
        savedRow.clear();
        if (self.afterPost)
            self.afterPost(self);
        changed();
    }

    [[noreturn]] void raiseWriteError(int rc) {
        const int primary = rc & 0xff;
        if (primary == SQLITE_CONSTRAINT) {
            const QString detail = QString::fromUtf8(sqlite3_errmsg(db.handle()));
            if (rc == SQLITE_CONSTRAINT_UNIQUE || rc == SQLITE_CONSTRAINT_PRIMARYKEY)
                throw EDBEngineError(QStringLiteral("Запись с таким ключом уже есть в таблице ") +
                                         def.name + QStringLiteral(" (") + keyText(detail) +
                                         QStringLiteral(")"),
                                     rc);
            throw EDBEngineError(QStringLiteral("Запись нарушает ограничение таблицы ") + def.name +
                                     QStringLiteral(": ") + detail,
                                 rc);
        }
        db.raise(rc, QStringLiteral("таблица ") + def.name);
    }

    // "RecPrdIdx=1, ObjIdx=2, StrOutTime=08:00:00" from the engine's
    // "UNIQUE constraint failed: OGData.RecPrdIdx, OGData.ObjIdx, OGData.StrOutTime".
    QString keyText(const QString& detail) const {
        const qsizetype colon = detail.indexOf(QStringLiteral(": "));
        QStringList parts;
        const QStringList columns =
            colon < 0 ? QStringList() : detail.mid(colon + 2).split(QStringLiteral(", "));
        for (const QString& column : columns) {
            const QString name = column.section(QChar(u'.'), -1);
            const int field = def.fieldPosition(name);
            if (field >= 0)
                parts << name + QChar(u'=') + row[static_cast<std::size_t>(field)].display();
        }
        return parts.isEmpty() ? detail : parts.join(QStringLiteral(", "));
    }

    void cancel() {
        if (state != State::Edit && state != State::Insert)
            return;
        const bool wasInsert = state == State::Insert;
        row = savedRow;
        rowid = savedRowid;
        hasRow = savedHasRow;
        bof = savedBof;
        eof = savedEof;
        savedRow.clear();
        state = State::Browse;
        modified = false;
        if (wasInsert)
            scrolled(true);
        else
            changed();
    }

    void saveRow() {
        savedRow = row;
        savedRowid = rowid;
        savedHasRow = hasRow;
        savedBof = bof;
        savedEof = eof;
    }

    // --- lookup fields ------------------------------------------------------------------

    // A lookup's statement for the source's filter form and order, prepared once: grids
    // and lists read the lookup fields row after row.
    struct LookupStatement {
        int field;
        Filter::Form form;
        std::vector<int> order;
        sqlite3_stmt* stmt;
    };
    mutable std::vector<LookupStatement> lookupStatements;

    StoredValue lookupValue(int field) const {
        const auto lookup = std::find_if(def.lookups.begin(), def.lookups.end(),
                                         [&](const LookupDef& l) { return l.field == field; });
        if (lookup == def.lookups.end())
            return {};
        const StoredValue& key = row[static_cast<std::size_t>(lookup->keyField)];
        if (key.isNull() || (!hasRow && state != State::Insert))
            return {};
        const TableDef* source = findTableDef(lookup->sourceTable);
        const Impl* sourceImpl = lookupSource != nullptr ? lookupSource->d.get() : nullptr;
        static const Filter none;
        const Filter& sourceFilter = sourceImpl != nullptr ? sourceImpl->activeFilter() : none;
        const std::vector<int>& orderKeys = sourceImpl != nullptr && !sourceImpl->orderKeys.empty()
                                                ? sourceImpl->orderKeys
                                                : source->primaryOrder.keys;
        sqlite3_stmt* stmt = nullptr;
        for (const LookupStatement& known : lookupStatements) {
            if (known.field == field && known.form == sourceFilter.form && known.order == orderKeys)
                stmt = known.stmt;
        }
        if (stmt == nullptr) {
            QString order = QStringLiteral(" ORDER BY ");
            for (int k : orderKeys)
                order += quoted(source->fields[static_cast<std::size_t>(k)].name) + QChar(u',');
            order += QStringLiteral("rowid");
            const QString sql = QStringLiteral("SELECT ") + quoted(lookup->resultField) +
                                QStringLiteral(" FROM ") + quoted(source->name) +
                                where({sourceFilter.condition(),
                                       quoted(lookup->sourceKey) + QStringLiteral("=?")}) +
                                order + QStringLiteral(" LIMIT 1");
            stmt = db.statement(sql);
            lookupStatements.push_back({field, sourceFilter.form, orderKeys, stmt});
        }
        key.bind(stmt, sourceFilter.bind(stmt, 1));
        const StepGuard guard(stmt);
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW)
            return StoredValue::fromColumn(stmt, 0);
        if (rc != SQLITE_DONE)
            db.raise(rc, QStringLiteral("таблица ") + source->name);
        return {};
    }

    // The value of a field of the current row as it reads.
    StoredValue valueAt(int field) const {
        checkActive();
        checkPosition(field);
        if (field >= def.storedCount)
            return lookupValue(field);
        return row[static_cast<std::size_t>(field)];
    }

    const FieldDef& readAs(int field) const {
        return lookupResultFields[static_cast<std::size_t>(field)];
    }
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
    if (d->state != State::Inactive)
        return;
    d->useOrder(d->indexKeys(d->indexName));
    d->state = State::Browse;
    d->modified = false;
    d->countCache = -1;
    try {
        d->loadFirst();
    } catch (...) {
        d->state = State::Inactive;
        throw;
    }
    d->scrolled(true);
}

void Table::close() {
    if (d->state == State::Inactive)
        return;
    d->state = State::Inactive;
    d->modified = false;
    d->savedRow.clear();
    d->clearRow();
    d->bof = d->eof = true;
    d->recNoCache = -1;
    d->countCache = -1;
}

bool Table::active() const {
    return d->state != State::Inactive;
}
Table::State Table::state() const {
    return d->state;
}

void Table::first() {
    d->checkActive();
    d->leaveEditing();
    d->loadFirst();
    d->scrolled(true);
}

void Table::last() {
    d->checkActive();
    d->leaveEditing();
    d->loadLast();
    d->scrolled(true);
}

void Table::next() {
    moveBy(1);
}
void Table::prior() {
    moveBy(-1);
}

int Table::moveBy(int rows) {
    d->checkActive();
    d->leaveEditing();
    const int moved = d->move(rows);
    d->scrolled(moved != 0);
    return moved;
}

bool Table::eof() const {
    d->checkActive();
    return d->eof;
}

bool Table::bof() const {
    d->checkActive();
    return d->bof;
}

int Table::recordCount() const {
    d->checkActive();
    const std::uint64_t generation = d->db.tableGeneration(d->tableIndex);
    if (d->countCache < 0 || d->countGeneration != generation) {
        sqlite3_stmt* stmt = d->statement(Purpose::Count);
        d->bindFilter(stmt);
        d->countCache = d->countOf(stmt);
        d->countGeneration = generation;
    }
    return d->countCache;
}

int Table::recNo() const {
    d->checkActive();
    if (!d->hasRow || d->state == State::Insert)
        return 0;
    const int known = d->currentRecNoIfKnown();
    if (known >= 0)
        return known;
    sqlite3_stmt* stmt = d->statement(Purpose::CountBefore);
    d->bindFilterAndKey(stmt);
    const int recNo = d->countOf(stmt) + 1;
    d->setRecNo(recNo);
    return recNo;
}

bool Table::locate(const QStringList& keyFields, const QVariantList& values) {
    d->checkActive();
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
    d->leaveEditing();
    sqlite3_stmt* stmt =
        d->statement(Purpose::Locate, {fields.data(), fields.data() + fields.size()});
    int parameter = d->bindFilter(stmt);
    for (const StoredValue& key : keys)
        key.bind(stmt, parameter++);
    if (!d->fetch(stmt))
        return false;
    d->bof = d->eof = false;
    d->recNoCache = -1;
    d->scrolled(true);
    return true;
}

void Table::append() {
    d->checkActive();
    d->leaveEditing();
    d->savedRowid = d->rowid;
    d->savedHasRow = d->hasRow;
    d->savedBof = d->bof;
    d->savedEof = d->eof;
    d->savedRow.swap(d->row); // the new row starts empty
    d->row.assign(d->def.fields.size(), StoredValue());
    d->rowid = 0;
    d->state = State::Insert;
    d->modified = false;
    d->changed();
}

void Table::edit() {
    d->checkActive();
    if (d->state == State::Edit || d->state == State::Insert)
        return;
    if (!d->hasRow) {
        append();
        return;
    }
    d->saveRow();
    d->state = State::Edit;
    d->modified = false;
    d->changed();
}

void Table::setFieldValue(const QString& fieldName, const QVariant& value) {
    d->checkActive();
    const int field = d->position(fieldName);
    const FieldDef& def = d->def.fields[static_cast<std::size_t>(field)];
    if (d->state != State::Edit && d->state != State::Insert)
        throw EDatabaseError(QStringLiteral("Таблица ") + d->def.name +
                             QStringLiteral(" не в режиме правки или добавления записи"));
    if (def.type == FieldType::AutoInc || def.type == FieldType::Lookup)
        throw EDatabaseError(QStringLiteral("Поле ") + def.name + QStringLiteral(" таблицы ") +
                             d->def.name + QStringLiteral(" нельзя изменить"));
    d->row[static_cast<std::size_t>(field)] = toStoredValue(d->def.name, def, value);
    d->modified = true;
    d->changed();
}

void Table::post() {
    d->post();
}

void Table::cancel() {
    d->checkActive();
    d->cancel();
}

void Table::deleteRecord() {
    d->checkActive();
    if (d->state == State::Insert) {
        d->cancel();
        return;
    }
    if (d->state == State::Edit)
        d->cancel();
    if (!d->hasRow)
        throw EDatabaseError(QStringLiteral("В таблице ") + d->def.name +
                             QStringLiteral(" нет записи для удаления"));
    const int knownRecNo = d->currentRecNoIfKnown();
    sqlite3_stmt* stmt = d->statement(Purpose::Delete);
    sqlite3_bind_int64(stmt, 1, d->rowid);
    int rc;
    {
        const StepGuard guard(stmt);
        rc = sqlite3_step(stmt);
    }
    if (rc != SQLITE_DONE)
        d->raiseWriteError(rc);
    d->db.tableChanged(d->tableIndex);
    // The following row becomes current, or the one before when the last row went; the
    // deleted row's key stays in the buffer until then.
    if (d->step(true)) {
        d->bof = d->eof = false;
        if (knownRecNo >= 0)
            d->setRecNo(knownRecNo);
    } else {
        if (d->step(false)) {
            d->bof = false;
            d->eof = false;
            if (knownRecNo >= 0)
                d->setRecNo(knownRecNo - 1);
        } else {
            d->clearRow();
            d->bof = d->eof = true;
            d->setRecNo(0);
        }
    }
    d->scrolled(true);
}

int Table::deleteAll(const std::function<void()>& afterEach) {
    d->checkActive();
    d->leaveEditing();
    std::vector<long long> rowids;
    {
        sqlite3_stmt* stmt = d->statement(Purpose::RowIds);
        d->bindFilter(stmt);
        const StepGuard guard(stmt);
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
            rowids.push_back(sqlite3_column_int64(stmt, 0));
        if (rc != SQLITE_DONE)
            d->db.raise(rc, QStringLiteral("таблица ") + d->def.name);
    }
    int deleted = 0;
    // The selection is read again however the loop ends.
    struct Reload {
        Impl& impl;
        int& deleted;
        ~Reload() {
            if (deleted == 0)
                return;
            impl.db.tableChanged(impl.tableIndex);
            impl.countCache = -1;
            try {
                impl.loadFirst();
            } catch (...) {
                impl.clearRow();
                impl.bof = impl.eof = true;
            }
        }
    } reload{*d, deleted};
    sqlite3_stmt* stmt = d->statement(Purpose::Delete);
    for (long long id : rowids) {
        sqlite3_bind_int64(stmt, 1, id);
        int rc;
        {
            const StepGuard guard(stmt);
            rc = sqlite3_step(stmt);
        }
        if (rc != SQLITE_DONE)
            d->raiseWriteError(rc);
        ++deleted;
        if (afterEach)
            afterEach();
    }
    d->db.tableChanged(d->tableIndex);
    d->countCache = -1;
    d->loadFirst();
    deleted = 0; // reloaded already
    d->scrolled(true);
    return static_cast<int>(rowids.size());
}

std::vector<QVariantList> Table::readRows(int offset, int count) const {
    d->checkActive();
    std::vector<QVariantList> rows;
    if (offset < 0 || count <= 0)
        return rows;
    Impl& impl = *d;
    const std::uint64_t generation = impl.db.tableGeneration(impl.tableIndex);
    const bool seek = impl.pageEnd.offset == offset && impl.pageEnd.generation == generation &&
                      offset > 0;
    sqlite3_stmt* stmt = impl.statement(seek ? Purpose::PageAfter : Purpose::PageAt);
    int next = seek ? impl.bindFilterAndKeyOf(stmt, impl.pageEnd.row, impl.pageEnd.rowid)
                    : impl.bindFilter(stmt);
    sqlite3_bind_int(stmt, next++, count);
    if (!seek)
        sqlite3_bind_int(stmt, next, offset);
    std::vector<StoredValue> last(impl.def.fields.size());
    long long lastRowid = 0;
    {
        const StepGuard guard(stmt);
        int rc;
        rows.reserve(static_cast<std::size_t>(count));
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            QVariantList values;
            values.reserve(static_cast<qsizetype>(impl.def.fields.size()));
            for (int i = 0; i < impl.def.storedCount; ++i) {
                last[static_cast<std::size_t>(i)] = StoredValue::fromColumn(stmt, i);
                values.push_back(variantOf(impl.readAs(i), last[static_cast<std::size_t>(i)]));
            }
            for (std::size_t i = static_cast<std::size_t>(impl.def.storedCount);
                 i < impl.def.fields.size(); ++i)
                values.push_back(QVariant());
            lastRowid = sqlite3_column_int64(stmt, impl.def.storedCount);
            rows.push_back(std::move(values));
        }
        if (rc != SQLITE_DONE)
            impl.db.raise(rc, QStringLiteral("таблица ") + impl.def.name);
    }
    if (rows.empty()) {
        impl.pageEnd.offset = -1;
    } else {
        impl.pageEnd.offset = offset + static_cast<int>(rows.size());
        impl.pageEnd.generation = generation;
        impl.pageEnd.row = std::move(last);
        impl.pageEnd.rowid = lastRowid;
    }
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
    return static_cast<int>(integerOf(d->readAs(field), d->valueAt(field)));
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
    if (d->filtered) {
        Filter parsed = parseFilter(filterText, d->def);
        if (active())
            d->leaveEditing();
        d->filter = std::move(parsed);
        d->refreshKeys();
    }
    d->filterText = filterText;
    if (d->filtered && active()) {
        d->countCache = -1;
        d->loadFirst();
        d->scrolled(true);
    }
}

const QString& Table::filter() const {
    return d->filterText;
}

void Table::setFiltered(bool on) {
    if (on == d->filtered)
        return;
    Filter parsed = on ? parseFilter(d->filterText, d->def) : Filter();
    if (active())
        d->leaveEditing();
    d->filter = std::move(parsed);
    d->filtered = on;
    d->refreshKeys();
    d->countCache = -1;
    if (active()) {
        d->loadFirst();
        d->scrolled(true);
    }
}

bool Table::filtered() const {
    return d->filtered;
}

void Table::setIndexName(const QString& indexName) {
    if (active()) {
        d->leaveEditing();
        d->useOrder(d->indexKeys(indexName));
    }
    d->indexName = indexName;
}

const QString& Table::indexName() const {
    return d->indexName;
}

void Table::addIndex(const QString& indexName, const QStringList& fields) {
    if (!isValidIndexName(indexName) || fields.isEmpty())
        throw EDatabaseError(QStringLiteral("Неверное имя или поля индекса ") + indexName +
                             QStringLiteral(" таблицы ") + d->def.name);
    std::vector<int> keys;
    QStringList columns;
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
        columns << quoted(name);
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
    const QString sqlName = quoted(sqlIndexName(d->def.name, indexName));
    d->db.execute((QStringLiteral("DROP INDEX IF EXISTS ") + sqlName).toUtf8().constData());
    d->db.execute((QStringLiteral("CREATE INDEX ") + sqlName + QStringLiteral(" ON ") +
                   quoted(d->def.name) + QStringLiteral(" (") + columns.join(QChar(u',')) +
                   QStringLiteral(")"))
                      .toUtf8()
                      .constData());
    if (active() && d->indexName == indexName)
        d->useOrder(keys);
}

void Table::setLookupTable(const Table* source) {
    d->lookupSource = source;
}

} // namespace traxel
