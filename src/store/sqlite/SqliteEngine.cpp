#include "store/sqlite/SqliteEngine.h"

#include "common/FileNames.h"
#include "store/Database.h"
#include "store/FieldValue.h"
#include "store/SqlBuilder.h"

#include <QDateTime>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace traxel {

namespace {

EngineErrorKind kindOf(int resultCode) {
    switch (resultCode & 0xff) {
    case SQLITE_CANTOPEN:
        return EngineErrorKind::CannotOpen;
    case SQLITE_NOTADB:
        return EngineErrorKind::NotADatabase;
    case SQLITE_FULL:
        return EngineErrorKind::Full;
    case SQLITE_IOERR:
        return EngineErrorKind::IoError;
    case SQLITE_CORRUPT:
        return EngineErrorKind::Corrupt;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return EngineErrorKind::Busy;
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return EngineErrorKind::ReadOnly;
    case SQLITE_NOMEM:
        return EngineErrorKind::NoMemory;
    case SQLITE_CONSTRAINT:
        return resultCode == SQLITE_CONSTRAINT_UNIQUE || resultCode == SQLITE_CONSTRAINT_PRIMARYKEY
                   ? EngineErrorKind::UniqueKey
                   : EngineErrorKind::Constraint;
    default:
        return EngineErrorKind::Other;
    }
}

EngineFailure failureOfCode(sqlite3* db, int resultCode) {
    EngineFailure failure;
    failure.kind = kindOf(resultCode);
    const bool ownWords = db != nullptr && sqlite3_extended_errcode(db) == resultCode;
    failure.detail = QString::fromUtf8(ownWords ? sqlite3_errmsg(db) : sqlite3_errstr(resultCode));
    if (failure.kind == EngineErrorKind::UniqueKey) {
        // "UNIQUE constraint failed: OGData.RecPrdIdx, OGData.ObjIdx, OGData.StrOutTime"
        const qsizetype colon = failure.detail.indexOf(QStringLiteral(": "));
        if (colon >= 0)
            failure.keyColumns = failure.detail.mid(colon + 2).split(QStringLiteral(", "));
    }
    failure.detail = failure.kind == EngineErrorKind::Other
                         ? QString::fromUtf8(sqlite3_errstr(resultCode))
                         : failure.detail;
    return failure;
}

class SqliteStatement final : public EngineStatement {
public:
    SqliteStatement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
    ~SqliteStatement() override { sqlite3_finalize(stmt_); }
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    void bind(int parameter, const StoredValue& value) override {
        switch (value.kind) {
        case StoredValue::Kind::Null:
            sqlite3_bind_null(stmt_, parameter);
            break;
        case StoredValue::Kind::Integer:
            sqlite3_bind_int64(stmt_, parameter, value.integer);
            break;
        case StoredValue::Kind::Real:
            sqlite3_bind_double(stmt_, parameter, value.real);
            break;
        case StoredValue::Kind::Text:
            sqlite3_bind_text(stmt_, parameter, value.text.data(),
                              static_cast<int>(value.text.size()), SQLITE_STATIC);
            break;
        }
    }
    void bindInteger(int parameter, long long value) override {
        sqlite3_bind_int64(stmt_, parameter, value);
    }
    void bindText(int parameter, std::string_view utf8) override {
        sqlite3_bind_text(stmt_, parameter, utf8.data(), static_cast<int>(utf8.size()),
                          SQLITE_TRANSIENT);
    }
    Step step() override {
        lastResult_ = sqlite3_step(stmt_);
        if (lastResult_ == SQLITE_ROW)
            return Step::Row;
        return lastResult_ == SQLITE_DONE ? Step::Done : Step::Failed;
    }
    EngineFailure failure() const override { return failureOfCode(db_, lastResult_); }
    void reset(bool clearBindings) override {
        sqlite3_reset(stmt_);
        if (clearBindings)
            sqlite3_clear_bindings(stmt_);
    }
    int columnCount() const override { return sqlite3_column_count(stmt_); }
    ColumnKind columnKind(int column) const override {
        switch (sqlite3_column_type(stmt_, column)) {
        case SQLITE_INTEGER:
            return ColumnKind::Integer;
        case SQLITE_FLOAT:
            return ColumnKind::Real;
        case SQLITE_NULL:
            return ColumnKind::Null;
        default:
            return ColumnKind::Text;
        }
    }
    StoredValue column(int column) const override {
        switch (sqlite3_column_type(stmt_, column)) {
        case SQLITE_INTEGER:
            return StoredValue::ofInteger(sqlite3_column_int64(stmt_, column));
        case SQLITE_FLOAT: {
            StoredValue v;
            v.kind = StoredValue::Kind::Real;
            v.real = sqlite3_column_double(stmt_, column);
            return v;
        }
        case SQLITE_NULL:
            return {};
        default:
            return StoredValue::ofText(std::string(columnText(column)));
        }
    }
    long long columnInteger(int column) const override {
        return sqlite3_column_int64(stmt_, column);
    }
    double columnReal(int column) const override { return sqlite3_column_double(stmt_, column); }
    std::string_view columnText(int column) const override {
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        if (bytes == nullptr)
            return {};
        return {bytes, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))};
    }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_;
    int lastResult_ = SQLITE_OK;
};

// The engine writes in-process: each row goes in as it is added, bound by position to one
// prepared statement. Texts are copied into buffers of the writer, one per column, which
// keep their room from row to row, so that binding a text allocates nothing.
class SqliteRowWriter final : public EngineRowWriter {
public:
    SqliteRowWriter(SqliteConnection& connection, sqlite3_stmt* stmt, int columns)
        : connection_(connection), stmt_(stmt), texts_(static_cast<std::size_t>(columns)) {}
    ~SqliteRowWriter() override { sqlite3_finalize(stmt_); }
    SqliteRowWriter(const SqliteRowWriter&) = delete;
    SqliteRowWriter& operator=(const SqliteRowWriter&) = delete;

    void setInteger(int column, long long value) override {
        sqlite3_bind_int64(stmt_, column + 1, value);
    }
    void setReal(int column, double value) override {
        sqlite3_bind_double(stmt_, column + 1, value);
    }
    void setText(int column, std::string_view utf8) override {
        std::string& text = texts_[static_cast<std::size_t>(column)];
        text.assign(utf8);
        sqlite3_bind_text(stmt_, column + 1, text.data(), static_cast<int>(text.size()),
                          SQLITE_STATIC);
    }
    void setNull(int column) override { sqlite3_bind_null(stmt_, column + 1); }
    void addRow() override {
        const int rc = sqlite3_step(stmt_);
        sqlite3_reset(stmt_);
        if (rc != SQLITE_DONE)
            throw EngineException(connection_.failureOf(rc));
        stored_ += sqlite3_changes64(connection_.handle());
    }
    std::int64_t flush() override { return stored_; }

private:
    SqliteConnection& connection_;
    sqlite3_stmt* stmt_;
    std::vector<std::string> texts_; // bound as they are until rebound
    std::int64_t stored_ = 0;
};

// Results of an open or a first read that say the file can be read but not written here.
bool refusedForWriting(int resultCode) {
    return kindOf(resultCode) == EngineErrorKind::CannotOpen ||
           kindOf(resultCode) == EngineErrorKind::ReadOnly;
}

} // namespace

SqliteConnection::SqliteConnection(const QString& file, EngineAccess access) {
    switch (access) {
    case EngineAccess::Memory:
        open(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY);
        return;
    case EngineAccess::ReadWrite:
        open(bytesOfPath(file), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        return;
    case EngineAccess::ReadOnly:
        break;
    }
    open(bytesOfPath(file), SQLITE_OPEN_READONLY);
    // The first read shows whether the journal can be reached.
    int rc = SQLITE_OK;
    if (sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK) {
        rc = sqlite3_exec(db_, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
        sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    }
    if (!refusedForWriting(rc))
        return;
    // A WAL file where its shared memory cannot be made (a read-only medium or folder):
    // nobody can write it there, so it is read as a file that does not change.
    close();
    const QByteArray uri = "file:" + bytesOfPath(file).toPercentEncoding("/") + "?immutable=1";
    open(uri, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
}

SqliteConnection::~SqliteConnection() {
    close();
}

void SqliteConnection::open(const QByteArray& name, int flags) {
    const int rc = sqlite3_open_v2(name.constData(), &db_, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        close();
        throw EngineException(failureOfCode(nullptr, rc));
    }
    sqlite3_extended_result_codes(db_, 1);
    installBusyWait();
}

void SqliteConnection::close() noexcept {
    for (EngineStatement* stmt : std::as_const(statements_))
        delete stmt;
    statements_.clear();
    if (db_ != nullptr)
        sqlite3_close(db_);
    db_ = nullptr;
}

EngineFailure SqliteConnection::failureOf(int resultCode) const {
    return failureOfCode(db_, resultCode);
}

EngineStatement& SqliteConnection::prepare(const QString& sql) {
    const auto found = statements_.constFind(sql);
    if (found != statements_.constEnd())
        return *found.value();
    sqlite3_stmt* stmt = nullptr;
    const QByteArray text = sql.toUtf8();
    const int rc = sqlite3_prepare_v3(db_, text.constData(), static_cast<int>(text.size()),
                                      SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (rc != SQLITE_OK)
        throw EngineException(failureOf(rc));
    auto* prepared = new SqliteStatement(db_, stmt);
    statements_.insert(sql, prepared);
    return *prepared;
}

void SqliteConnection::execute(const QString& sql) {
    const int rc = sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throw EngineException(failureOf(rc));
}

std::unique_ptr<EngineRowWriter> SqliteConnection::rowWriter(const QString& table,
                                                             const QStringList& columns) {
    QStringList quotedColumns;
    QStringList parameters;
    for (const QString& column : columns) {
        quotedColumns << SqlBuilder::quoted(column);
        parameters << QStringLiteral("?") + QString::number(parameters.size() + 1);
    }
    const QByteArray text =
        (QStringLiteral("INSERT INTO ") + SqlBuilder::quoted(table) + QStringLiteral(" (") +
         quotedColumns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
         parameters.join(QStringLiteral(", ")) + QStringLiteral(") ON CONFLICT DO NOTHING"))
            .toUtf8();
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v3(db_, text.constData(), static_cast<int>(text.size()),
                                      SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (rc != SQLITE_OK)
        throw EngineException(failureOf(rc));
    return std::make_unique<SqliteRowWriter>(*this, stmt, static_cast<int>(columns.size()));
}

long long SqliteConnection::lastInsertId() const {
    return sqlite3_last_insert_rowid(db_);
}

std::int64_t SqliteConnection::totalChanges() const {
    return sqlite3_total_changes64(db_);
}

void SqliteConnection::begin(TransactionKind kind) {
    switch (kind) {
    case TransactionKind::Read:
        execute(QStringLiteral("BEGIN"));
        return;
    case TransactionKind::Write:
        execute(QStringLiteral("BEGIN IMMEDIATE"));
        return;
    case TransactionKind::Exclusive:
        execute(QStringLiteral("BEGIN EXCLUSIVE"));
        return;
    }
}

void SqliteConnection::commit() {
    execute(QStringLiteral("COMMIT"));
}

void SqliteConnection::rollback() noexcept {
    if (inTransaction())
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

bool SqliteConnection::inTransaction() const {
    return db_ != nullptr && sqlite3_get_autocommit(db_) == 0;
}

void SqliteConnection::setBusyWait(int milliseconds, std::function<void()> waiting) {
    busyWait_ = std::make_unique<BusyWait>(BusyWait{milliseconds, std::move(waiting), 0});
    installBusyWait();
}

void SqliteConnection::installBusyWait() {
    if (db_ == nullptr)
        return;
    sqlite3_busy_handler(
        db_,
        [](void* context, int attempt) -> int {
            BusyWait& wait = *static_cast<BusyWait*>(context);
            const std::int64_t now = QDateTime::currentMSecsSinceEpoch();
            if (attempt == 0) {
                wait.startedAt = now;
                if (wait.waiting)
                    wait.waiting();
            }
            if (now - wait.startedAt >= wait.milliseconds)
                return 0;
            sqlite3_sleep(attempt < 10 ? 10 : 100);
            return 1;
        },
        busyWait_.get());
}

void SqliteConnection::pauseTriggers(bool paused) {
    // The engine prepares its statements again with or without the triggers.
    const int rc = sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_TRIGGER, paused ? 0 : 1, nullptr);
    if (rc != SQLITE_OK)
        throw EngineException(failureOf(rc));
}

void SqliteConnection::tuneForWriting() {
    // The switch needs the file to itself. When another process that opens it at the same
    // moment waits for a lock this one holds, the engine refuses at once instead of
    // waiting (either would wait for the other for ever): let go and try again.
    constexpr int attempts = 200;
    for (int attempt = 1;; ++attempt) {
        const int rc = sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK)
            break;
        if ((rc & 0xff) != SQLITE_BUSY || attempt == attempts)
            throw EngineException(failureOf(rc));
        sqlite3_sleep(10);
    }
    execute(QStringLiteral("PRAGMA synchronous=NORMAL"));
    tuneForReading();
}

void SqliteConnection::tuneForReading() {
    execute(QStringLiteral("PRAGMA cache_size=-65536"));
    // The file is read through the page cache alone, never mapped: every page read by a map
    // stays resident while the file is open (a year's export showed more than a gigabyte),
    // and the exports and the re-import read hardly slower without one.
    execute(QStringLiteral("PRAGMA mmap_size=0"));
}

sqlite3* sqliteHandle(const Database& database) {
    return static_cast<SqliteConnection&>(database.connection()).handle();
}

} // namespace traxel
