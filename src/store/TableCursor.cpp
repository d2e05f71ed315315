#include "store/TableCursor.h"

#include "common/Errors.h"
#include "store/Database.h"

#include <algorithm>

namespace traxel {

namespace {

// Shapes of all table objects count from here, so that two never share one.
std::uint64_t newShape() {
    static std::uint64_t last = 0;
    return ++last;
}

} // namespace

TableCursor::TableCursor(Table& owner, Database& database, const TableDef& table)
    : owner_(owner), db_(database), table_(table), sql_(table, database.dialect()),
      tableIndex_(tableIndexOf(table)), shape_(newShape()), row_(table.fields.size()) {}

void TableCursor::checkActive() const {
    if (state_ == State::Inactive)
        throw EDatabaseError(QStringLiteral("Таблица ") + table_.name + QStringLiteral(" закрыта"));
}

// --- the selection ----------------------------------------------------------------------

void TableCursor::select(FilterCondition filter) {
    if (active())
        leaveEditing();
    filter_ = std::move(filter);
    refreshKeys();
}

void TableCursor::reload() {
    countCache_ = -1;
    if (active()) {
        loadFirst();
        scrolled(true);
    }
}

void TableCursor::order(std::vector<int> orderKeys) {
    orderKeys_ = std::move(orderKeys);
    recNoCache_ = -1;
    refreshKeys();
}

void TableCursor::refreshKeys() {
    pageEnd_.offset = -1; // other values or another order give other pages
    const std::vector<int> fields = termFields(filter_, table_);
    std::vector<int> keys;
    for (int key : orderKeys_) {
        if (std::find(fields.begin(), fields.end(), key) == fields.end())
            keys.push_back(key);
    }
    if (fields == filterFields_ && keys == keys_ && shapeOrder_ == orderKeys_)
        return;
    filterFields_ = std::move(fields);
    keys_ = std::move(keys);
    shapeOrder_ = orderKeys_;
    prepared_.clear();
    shape_ = newShape();
}

// --- statements -------------------------------------------------------------------------

EngineStatement& TableCursor::readStatement(SqlBuilder::Read read) const {
    for (const Prepared& prepared : prepared_) {
        if (prepared.read == read && prepared.fields.empty())
            return *prepared.stmt;
    }
    EngineStatement& stmt = db_.statement(sql_.read(read, filterFields_, keys_));
    prepared_.push_back({read, {}, &stmt});
    return stmt;
}

// A locate is a read of the first row with more fields to match.
EngineStatement& TableCursor::locateStatement(std::span<const int> fields) {
    for (const Prepared& prepared : prepared_) {
        if (!prepared.fields.empty() && std::equal(prepared.fields.begin(), prepared.fields.end(),
                                                   fields.begin(), fields.end()))
            return *prepared.stmt;
    }
    std::vector<int> equal = filterFields_;
    equal.insert(equal.end(), fields.begin(), fields.end());
    EngineStatement& stmt = db_.statement(sql_.read(SqlBuilder::Read::First, equal, keys_));
    prepared_.push_back({SqlBuilder::Read::First, {fields.begin(), fields.end()}, &stmt});
    return stmt;
}

EngineStatement& TableCursor::writeStatement(Write write) {
    switch (write) {
    case Write::Insert:
        if (insert_ == nullptr)
            insert_ = &db_.statement(sql_.insertRow());
        return *insert_;
    case Write::Update:
        if (update_ == nullptr)
            update_ = &db_.statement(sql_.updateRow());
        return *update_;
    case Write::Delete:
        if (delete_ == nullptr)
            delete_ = &db_.statement(sql_.deleteRow());
        return *delete_;
    }
    return *insert_;
}

// Binds the filter's values; returns the next free placeholder.
int TableCursor::bindFilter(EngineStatement& stmt) const {
    int next = 1;
    for (const FilterTerm& term : filter_.terms())
        stmt.bind(next++, term.value);
    return next;
}

// Binds the filter's values, then the current row's order key.
int TableCursor::bindFilterAndKey(EngineStatement& stmt) const {
    return bindFilterAndKeyOf(stmt, row_, rowid_);
}

// Binds the filter's values, then the order key of `keyRow`.
int TableCursor::bindFilterAndKeyOf(EngineStatement& stmt, const std::vector<StoredValue>& keyRow,
                                    long long keyRowid) const {
    int next = bindFilter(stmt);
    for (int key : keys_)
        stmt.bind(next++, keyRow[static_cast<std::size_t>(key)]);
    stmt.bindInteger(next++, keyRowid);
    return next;
}

// The stored fields of the row a read stands on go into `into`; returns its row id.
long long TableCursor::readRow(EngineStatement& stmt, std::vector<StoredValue>& into) const {
    for (int i = 0; i < table_.storedCount; ++i)
        into[static_cast<std::size_t>(i)] = stmt.column(i);
    return stmt.columnInteger(table_.storedCount);
}

// Steps a bound read of rows once; makes its row current when there is one.
bool TableCursor::fetch(EngineStatement& stmt) {
    const StatementReset reset(stmt);
    const EngineStatement::Step rc = stmt.step();
    if (rc == EngineStatement::Step::Row) {
        rowid_ = readRow(stmt, row_);
        hasRow_ = true;
        return true;
    }
    if (rc != EngineStatement::Step::Done)
        db_.raise(stmt, QStringLiteral("таблица ") + table_.name);
    return false;
}

int TableCursor::countOf(EngineStatement& stmt) const {
    const StatementReset reset(stmt);
    const EngineStatement::Step rc = stmt.step();
    if (rc != EngineStatement::Step::Row)
        db_.raise(stmt, QStringLiteral("таблица ") + table_.name);
    return static_cast<int>(stmt.columnInteger(0));
}

// --- hooks ------------------------------------------------------------------------------

void TableCursor::scrolled(bool moved) {
    if (moved && owner_.dataChange)
        owner_.dataChange(owner_);
    if (owner_.afterScroll)
        owner_.afterScroll(owner_);
}

void TableCursor::changed() {
    if (owner_.dataChange)
        owner_.dataChange(owner_);
}

// --- moves ------------------------------------------------------------------------------

void TableCursor::open(std::vector<int> orderKeys) {
    if (active())
        return;
    order(std::move(orderKeys));
    state_ = State::Browse;
    modified_ = false;
    countCache_ = -1;
    try {
        loadFirst();
    } catch (...) {
        state_ = State::Inactive;
        throw;
    }
    scrolled(true);
}

void TableCursor::close() {
    if (!active())
        return;
    state_ = State::Inactive;
    modified_ = false;
    savedRow_.clear();
    clearRow();
    bof_ = eof_ = true;
    recNoCache_ = -1;
    countCache_ = -1;
}

void TableCursor::first() {
    checkActive();
    leaveEditing();
    loadFirst();
    scrolled(true);
}

void TableCursor::last() {
    checkActive();
    leaveEditing();
    loadLast();
    scrolled(true);
}

int TableCursor::moveBy(int rows) {
    checkActive();
    leaveEditing();
    const int moved = move(rows);
    scrolled(moved != 0);
    return moved;
}

void TableCursor::clearRow() {
    hasRow_ = false;
    rowid_ = 0;
    std::fill(row_.begin(), row_.end(), StoredValue());
}

void TableCursor::setRecNo(int value) const {
    recNoCache_ = value;
    recNoGeneration_ = db_.tableGeneration(tableIndex_);
}

int TableCursor::currentRecNoIfKnown() const {
    if (recNoCache_ >= 0 && recNoGeneration_ == db_.tableGeneration(tableIndex_))
        return recNoCache_;
    return -1;
}

void TableCursor::loadFirst() {
    EngineStatement& stmt = readStatement(SqlBuilder::Read::First);
    bindFilter(stmt);
    if (!fetch(stmt))
        clearRow();
    bof_ = true;
    eof_ = !hasRow_;
    setRecNo(hasRow_ ? 1 : 0);
}

void TableCursor::loadLast() {
    EngineStatement& stmt = readStatement(SqlBuilder::Read::Last);
    bindFilter(stmt);
    if (!fetch(stmt))
        clearRow();
    eof_ = true;
    bof_ = !hasRow_;
    recNoCache_ = -1;
}

// One row forward or back; false at the end of the selection.
bool TableCursor::step(bool forward) {
    if (!hasRow_)
        return false;
    EngineStatement& stmt =
        readStatement(forward ? SqlBuilder::Read::Next : SqlBuilder::Read::Prior);
    bindFilterAndKey(stmt);
    return fetch(stmt);
}

int TableCursor::move(int rows) {
    using Read = SqlBuilder::Read;
    if (rows == 0 || !hasRow_)
        return 0;
    const bool forward = rows > 0;
    if ((forward && eof_) || (!forward && bof_))
        return 0;
    const int knownRecNo = currentRecNoIfKnown();
    const long long distance = forward ? rows : -static_cast<long long>(rows);
    int moved = 0;
    if (distance == 1) {
        if (step(forward))
            moved = 1;
    } else {
        EngineStatement& stmt = readStatement(forward ? Read::Forward : Read::Backward);
        const int next = bindFilterAndKey(stmt);
        stmt.bindInteger(next, distance - 1);
        if (fetch(stmt)) {
            moved = static_cast<int>(distance);
        } else {
            EngineStatement& counter =
                readStatement(forward ? Read::CountAfter : Read::CountBefore);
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
        bof_ = bof_ && moved == 0;
        eof_ = reachedEnd;
    } else {
        eof_ = eof_ && moved == 0;
        bof_ = reachedEnd;
    }
    if (knownRecNo >= 0)
        setRecNo(knownRecNo + (forward ? moved : -moved));
    return forward ? moved : -moved;
}

int TableCursor::recordCount() const {
    checkActive();
    const std::uint64_t generation = db_.tableGeneration(tableIndex_);
    if (countCache_ < 0 || countGeneration_ != generation) {
        EngineStatement& stmt = readStatement(SqlBuilder::Read::Count);
        bindFilter(stmt);
        countCache_ = countOf(stmt);
        countGeneration_ = generation;
    }
    return countCache_;
}

int TableCursor::recNo() const {
    checkActive();
    if (!hasRow_ || state_ == State::Insert)
        return 0;
    const int known = currentRecNoIfKnown();
    if (known >= 0)
        return known;
    EngineStatement& stmt = readStatement(SqlBuilder::Read::CountBefore);
    bindFilterAndKey(stmt);
    const int recNo = countOf(stmt) + 1;
    setRecNo(recNo);
    return recNo;
}

bool TableCursor::locate(std::span<const int> fields, std::span<const StoredValue> keys) {
    leaveEditing();
    EngineStatement& stmt = locateStatement(fields);
    int parameter = bindFilter(stmt);
    for (const StoredValue& key : keys)
        stmt.bind(parameter++, key);
    if (!fetch(stmt))
        return false;
    bof_ = eof_ = false;
    recNoCache_ = -1;
    scrolled(true);
    return true;
}

// --- the edit buffer --------------------------------------------------------------------

void TableCursor::leaveEditing() {
    if (state_ != State::Edit && state_ != State::Insert)
        return;
    if (modified_)
        post();
    else
        cancel();
}

void TableCursor::saveRow() {
    savedRow_ = row_;
    savedRowid_ = rowid_;
    savedHasRow_ = hasRow_;
    savedBof_ = bof_;
    savedEof_ = eof_;
}

void TableCursor::append() {
    checkActive();
    leaveEditing();
    savedRowid_ = rowid_;
    savedHasRow_ = hasRow_;
    savedBof_ = bof_;
    savedEof_ = eof_;
    savedRow_.swap(row_); // the new row starts empty
    row_.assign(table_.fields.size(), StoredValue());
    rowid_ = 0;
    state_ = State::Insert;
    modified_ = false;
    changed();
}

void TableCursor::edit() {
    checkActive();
    if (state_ == State::Edit || state_ == State::Insert)
        return;
    if (!hasRow_) {
        append();
        return;
    }
    saveRow();
    state_ = State::Edit;
    modified_ = false;
    changed();
}

void TableCursor::setValue(int field, StoredValue value) {
    row_[static_cast<std::size_t>(field)] = std::move(value);
    modified_ = true;
    changed();
}

void TableCursor::post() {
    checkActive();
    if (state_ != State::Edit && state_ != State::Insert)
        throw EDatabaseError(QStringLiteral("Таблица ") + table_.name +
                             QStringLiteral(" не в режиме правки или добавления записи"));
    for (int field : table_.required) {
        if (row_[static_cast<std::size_t>(field)].isNull())
            throw EDatabaseError(QStringLiteral("Не заполнено поле ") +
                                 table_.fields[static_cast<std::size_t>(field)].name +
                                 QStringLiteral(" в таблице ") + table_.name);
    }
    const bool inserting = state_ == State::Insert;
    if (inserting || modified_) {
        EngineStatement& stmt = writeStatement(inserting ? Write::Insert : Write::Update);
        int parameter = 1;
        for (int i = 0; i < table_.storedCount; ++i) {
            if (i != table_.autoIncField)
                stmt.bind(parameter++, row_[static_cast<std::size_t>(i)]);
        }
        if (!inserting)
            stmt.bindInteger(parameter, rowid_);
        EngineStatement::Step rc;
        {
            const StatementReset reset(stmt);
            rc = stmt.step();
        }
        if (rc != EngineStatement::Step::Done)
            db_.raiseWriteError(stmt.failure(), table_, row_);
        if (inserting) {
            rowid_ = db_.connection().lastInsertId();
            if (table_.autoIncField >= 0)
                row_[static_cast<std::size_t>(table_.autoIncField)] =
                    StoredValue::ofInteger(rowid_);
        }
        db_.tableChanged(tableIndex_);
    }
    hasRow_ = true;
    bof_ = eof_ = false;
    state_ = State::Browse;
    modified_ = false;
    savedRow_.clear();
    if (owner_.afterPost)
        owner_.afterPost(owner_);
    changed();
}

void TableCursor::cancel() {
    if (state_ != State::Edit && state_ != State::Insert)
        return;
    const bool wasInsert = state_ == State::Insert;
    row_ = savedRow_;
    rowid_ = savedRowid_;
    hasRow_ = savedHasRow_;
    bof_ = savedBof_;
    eof_ = savedEof_;
    savedRow_.clear();
    state_ = State::Browse;
    modified_ = false;
    if (wasInsert)
        scrolled(true);
    else
        changed();
}

// Deletes the stored row `rowid`; the caller tells the database the table changed.
void TableCursor::deleteStored(long long rowid) {
    EngineStatement& stmt = writeStatement(Write::Delete);
    stmt.bindInteger(1, rowid);
    EngineStatement::Step rc;
    {
        const StatementReset reset(stmt);
        rc = stmt.step();
    }
    if (rc != EngineStatement::Step::Done)
        db_.raiseWriteError(stmt.failure(), table_, row_);
}

void TableCursor::deleteRecord() {
    checkActive();
    if (state_ == State::Insert) {
        cancel();
        return;
    }
    if (state_ == State::Edit)
        cancel();
    if (!hasRow_)
        throw EDatabaseError(QStringLiteral("В таблице ") + table_.name +
                             QStringLiteral(" нет записи для удаления"));
    const int knownRecNo = currentRecNoIfKnown();
    deleteStored(rowid_);
    db_.tableChanged(tableIndex_);
    // The following row becomes current, or the one before when the last row went; the
    // deleted row's key stays in the buffer until then.
    if (step(true)) {
        bof_ = eof_ = false;
        if (knownRecNo >= 0)
            setRecNo(knownRecNo);
    } else if (step(false)) {
        bof_ = eof_ = false;
        if (knownRecNo >= 0)
            setRecNo(knownRecNo - 1);
    } else {
        clearRow();
        bof_ = eof_ = true;
        setRecNo(0);
    }
    scrolled(true);
}

// --- many rows --------------------------------------------------------------------------

int TableCursor::deleteAll(const std::function<void()>& afterEach) {
    checkActive();
    leaveEditing();
    // The row ids first: no read stays open while the rows go.
    std::vector<long long> rowids;
    {
        EngineStatement& stmt = readStatement(SqlBuilder::Read::RowIds);
        bindFilter(stmt);
        const StatementReset reset(stmt);
        EngineStatement::Step rc;
        while ((rc = stmt.step()) == EngineStatement::Step::Row)
            rowids.push_back(stmt.columnInteger(0));
        if (rc != EngineStatement::Step::Done)
            db_.raise(stmt, QStringLiteral("таблица ") + table_.name);
    }
    std::size_t deleted = 0;
    try {
        for (long long id : rowids) {
            deleteStored(id);
            ++deleted;
            if (afterEach)
                afterEach();
        }
    } catch (...) {
        // The rows deleted so far are gone: the selection is read again as it is now.
        if (deleted > 0) {
            db_.tableChanged(tableIndex_);
            countCache_ = -1;
            try {
                loadFirst();
            } catch (...) {
                clearRow();
                bof_ = eof_ = true;
                recNoCache_ = -1;
            }
        }
        throw;
    }
    db_.tableChanged(tableIndex_);
    countCache_ = -1;
    loadFirst();
    scrolled(true);
    return static_cast<int>(rowids.size());
}

void TableCursor::readRows(int offset, int count, const RowReader& row) const {
    checkActive();
    if (offset < 0 || count <= 0)
        return;
    using Read = SqlBuilder::Read;
    const std::uint64_t generation = db_.tableGeneration(tableIndex_);
    const bool seek = offset > 0 && pageEnd_.offset == offset && pageEnd_.generation == generation;
    EngineStatement& stmt = readStatement(seek ? Read::PageAfter : Read::PageAt);
    int next = seek ? bindFilterAndKeyOf(stmt, pageEnd_.row, pageEnd_.rowid) : bindFilter(stmt);
    stmt.bindInteger(next++, count);
    if (!seek)
        stmt.bindInteger(next, offset);
    std::vector<StoredValue> values(table_.fields.size());
    long long rowid = 0;
    int read = 0;
    {
        const StatementReset reset(stmt);
        EngineStatement::Step rc;
        while ((rc = stmt.step()) == EngineStatement::Step::Row) {
            rowid = readRow(stmt, values);
            ++read;
            row(values, rowid);
        }
        if (rc != EngineStatement::Step::Done)
            db_.raise(stmt, QStringLiteral("таблица ") + table_.name);
    }
    if (read == 0) {
        pageEnd_.offset = -1;
        return;
    }
    pageEnd_.offset = offset + read;
    pageEnd_.generation = generation;
    pageEnd_.row = std::move(values);
    pageEnd_.rowid = rowid;
}

} // namespace traxel
