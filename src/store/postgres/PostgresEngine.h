#pragma once

#include "store/Engine.h"
#include "store/postgres/PostgresDialect.h"

#include <QHash>
#include <memory>
#include <string>

struct pg_conn;
struct pg_result;

namespace traxel {

class Database;

// The PostgreSQL engine behind the store's engine interface: one session of a server.
//
// Writers run at READ COMMITTED and take one transaction-level advisory lock, so that a
// second writer waits (lock_timeout: the program's wait) as on the file; reading work
// runs at REPEATABLE READ READ ONLY. A failed statement would abort the whole
// transaction: inside a write, a savepoint is renewed before each statement that follows
// a write, and a failure rolls back to it, so that what was written before the failure
// stays, as on the file.
// How the detail of a lost connection begins when opening it again failed as well.
extern const QString reconnectFailedText;

class PostgresConnection final : public EngineConnection {
public:
    // Connects to `location`, a libpq connection URI; ReadOnly sessions never write.
    // `connecting`, when given, is called while the connection is made (every tenth of a
    // second at most); false gives it up. Throws EngineException.
    PostgresConnection(const QString& location, EngineAccess access,
                       const std::function<bool()>& connecting = {});
    ~PostgresConnection() override;
    PostgresConnection(const PostgresConnection&) = delete;
    PostgresConnection& operator=(const PostgresConnection&) = delete;

    const SqlDialect& dialect() const override { return dialect_; }
    EngineStatement& prepare(const QString& sql) override;
    void execute(const QString& sql) override;
    std::unique_ptr<EngineRowWriter> rowWriter(const QString& table,
                                               const QStringList& columns) override;
    long long lastInsertId() const override;
    std::int64_t totalChanges() const override { return changes_; }
    void begin(TransactionKind kind) override;
    void commit() override;
    void rollback() noexcept override;
    bool inTransaction() const override;
    void setBusyWait(int milliseconds, std::function<void()> waiting) override;
    void pauseTriggers(bool paused) override;
    void tuneForWriting() override {}
    void tuneForReading() override {}

    // The server's process of this session, for tests that end it from elsewhere.
    int serverProcessId() const;

    // Runs a statement of the engine's own, guarded as every statement is; `run` sends it
    // and returns its result. Throws EngineException; the result is owned by the caller.
    pg_result* run(const std::function<pg_result*(pg_conn*)>& send);
    // As run(), then frees the result.
    void runCommand(const std::string& sql);
    // The failure of a result (null: of the connection).
    EngineFailure failureOf(const pg_result* result) const;
    // Counts rows a result changed towards totalChanges and the savepoint rule.
    void counted(const pg_result* result);
    pg_conn* handle() const { return conn_; }

    // The session the statements are prepared in: a new one after a reconnection.
    int session() const { return session_; }

    // A session the server ended is opened again, once, by the next action outside a
    // transaction (never inside one: what it did would be lost unseen). Throws
    // EngineException (ConnectionLost) when that fails too.
    void reconnectIfLost();

private:
    void close() noexcept;
    // What every session is set to after its connection (encoding, read-only, waits).
    void setUpSession();

    PostgresDialect dialect_;
    pg_conn* conn_ = nullptr;
    EngineAccess access_;
    int session_ = 0;
    QHash<QString, EngineStatement*> statements_;
    int statementNames_ = 0;
    int stagingTables_ = 0;
    std::int64_t changes_ = 0;
    bool open_ = false;        // a transaction began and did not end yet
    bool guarded_ = false;     // a write transaction with its savepoint
    bool unprotected_ = false; // rows written since the savepoint
    int busyWaitMilliseconds_ = 2000;
    std::function<void()> waiting_;

    friend class PostgresRowWriter;
};

// The PostgreSQL session of an open database, for tests only.
PostgresConnection& postgresConnection(const Database& database);

} // namespace traxel

namespace traxel {

// `sql` with the store's placeholders ("?1", "?2"... and "?", which takes the number after
// the highest one so far) spelt as the server's ("$1"...); texts, quoted names and comments
// are left as they are. `parameters` is set to the highest number.
std::string serverPlaceholders(const QString& sql, int& parameters);

// What a connection that never opened says of itself: there is no SQLSTATE before a session
// exists. A server that asked for a password where none was to be found refused the login;
// otherwise the server's message tells, in English or in Russian (a database that does not
// exist, or a server that is full, is no refused login).
EngineErrorKind kindOfConnectFailure(const QString& message, bool passwordMissing);

} // namespace traxel
