#pragma once

#include "store/Engine.h"
#include "store/sqlite/SqliteDialect.h"

#include <QByteArray>
#include <QHash>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace traxel {

class Database;

// The SQLite engine behind the store's engine interface.
class SqliteConnection final : public EngineConnection {
public:
    // Opens (ReadWrite: creating) the file `file`, an absolute file name. A ReadOnly file
    // whose WAL cannot be reached (a read-only medium or folder) is read as a file that
    // does not change. Throws EngineException.
    SqliteConnection(const QString& file, EngineAccess access);
    ~SqliteConnection() override;
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    const SqlDialect& dialect() const override { return dialect_; }
    EngineStatement& prepare(const QString& sql) override;
    void execute(const QString& sql) override;
    std::unique_ptr<EngineRowWriter> rowWriter(const QString& table,
                                               const QStringList& columns) override;
    long long lastInsertId() const override;
    std::int64_t totalChanges() const override;
    void begin(TransactionKind kind) override;
    void commit() override;
    void rollback() noexcept override;
    bool inTransaction() const override;
    void setBusyWait(int milliseconds, std::function<void()> waiting) override;

    void pauseTriggers(bool paused) override;
    // Written through a write-ahead log, then as readers.
    void tuneForWriting() override;
    // Large counter tables are walked and searched by key: a bigger page cache and reads
    // through a memory map.
    void tuneForReading() override;

    // The engine's own handle, for tests and measurements that look beneath the store.
    sqlite3* handle() const { return db_; }

    // The failure of a result code of this connection.
    EngineFailure failureOf(int resultCode) const;

private:
    void open(const QByteArray& name, int flags);
    void close() noexcept;
    void installBusyWait();

    SqliteDialect dialect_;
    sqlite3* db_ = nullptr;
    QHash<QString, EngineStatement*> statements_;
    struct BusyWait {
        int milliseconds = 2000;
        std::function<void()> waiting;
        std::int64_t startedAt = 0; // ms of the clock when the current wait began
    };
    std::unique_ptr<BusyWait> busyWait_ = std::make_unique<BusyWait>();
};

// The SQLite handle of an open database, for tests and measurements only.
sqlite3* sqliteHandle(const Database& database);

} // namespace traxel
