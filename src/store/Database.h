#pragma once

#include "store/BothDirectionMarks.h"
#include "store/Engine.h"

#include <QHash>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace traxel {

struct StoredValue;
struct TableDef;

// What a database file is found to be when it is opened.
enum class FileKind { Empty, Traxel, Newer, Foreign };

// How a database file is opened. ReadWrite creates it (with the schema) when it does not
// exist or is empty, and brings an older one up to date; a file the program may not write
// is then opened for reading only, and every write is refused naming it as read-only.
// ReadOnly never creates, changes or upgrades the file (a missing one is an error) and also
// reads a file on a read-only medium. Scratch ignores the path: an empty database in
// memory, for reading a report where no database is stored.
enum class OpenMode { ReadWrite, ReadOnly, Scratch };

// What a write transaction does with what it wrote when it ends without a commit (an error
// stopped it, or the program or the database closed first).
enum class OnError {
    // Commits what was written before: a long save keeps the rows it stored, and saving
    // the same report again finds them and goes on.
    KeepWritten,
    // Rolls it all back: a deletion and what it takes along is whole or not at all.
    UndoAll,
};

// How long a statement waits for another program's write before it fails as busy;
// `waiting` is called once each time a wait begins.
struct BusyWaitSetting {
    int milliseconds = 2000;
    std::function<void()> waiting;
    // Called again and again while a server is being connected to (a window keeps its
    // events going); false gives the connection up. Empty: the connection is waited for.
    std::function<bool()> connecting;
};

// One open database file of this program, with its prepared statements.
class Database {
public:
    // Opens the database at `path`, a file name or a PostgreSQL server URI
    // (store/DatabaseLocation.h), as `mode` says. Throws EDBEngineError when it cannot be
    // opened or is not a Traxel database (every table with its columns); such a database
    // is left as it was. An empty database on a server is given the schema as an empty
    // file is.
    // `busyWait` as setBusyWait takes it, already while the file is opened.
    explicit Database(const QString& path, OpenMode mode = OpenMode::ReadWrite,
                      const BusyWaitSetting& busyWait = {});
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // The location as given (a server URI may hold a password: name it to the user by
    // locationDisplayName).
    const QString& path() const { return path_; }
    // No write can be made: opened ReadOnly, or a file the program may not write.
    bool readOnly() const { return readOnly_; }
    // The schema version of the file as it is now (an older one when opened for reading).
    long long fileSchemaVersion() const { return fileSchemaVersion_; }
    // The engine beneath; the store's own code and the engine's tests speak to it.
    EngineConnection& connection() const { return *connection_; }
    const SqlDialect& dialect() const { return connection_->dialect(); }

    // Prepared once per text and kept until the database is closed; throws EDBEngineError.
    EngineStatement& statement(const QString& sql);
    // Runs statements without results; throws EDBEngineError.
    void execute(const QString& sql);
    void execute(const char* sql) { execute(QString::fromUtf8(sql)); }
    // A read transaction, so that a series of reads sees one state of the file; endRead
    // never throws (a read has nothing to keep).
    void beginRead();
    void endRead() noexcept;

    bool inTransaction() const;
    // A transaction begun through beginWrite is open.
    bool inWriteTransaction() const { return writeOpen_ && inTransaction(); }
    // Begins a write transaction whose rule `onError` the database also follows when it
    // is closed with the transaction open.
    void beginWrite(OnError onError);
    void commit();
    // Undoes the write transaction begun through beginWrite, if one is open.
    void rollback();
    // Rows inserted, changed or deleted by write transactions (beginWrite) that were
    // committed, since the file was opened.
    std::int64_t storedChanges() const { return storedChanges_; }

    // How long a statement waits for another program's write before it fails as busy
    // (2 s unless set). `waiting` is called once each time a wait begins.
    void setBusyWait(int milliseconds, std::function<void()> waiting);
    void setBusyWait(const BusyWaitSetting& setting) {
        setBusyWait(setting.milliseconds, setting.waiting);
    }

    // Throws the EDBEngineError for an engine failure; `what` names the operation.
    // When the engine rolled back a transaction that was open, the message says that
    // nothing of the operation was stored.
    [[noreturn]] void raise(const EngineFailure& failure, const QString& what);
    // The failure of the last step of `failed`.
    [[noreturn]] void raise(const EngineStatement& failed, const QString& what) {
        raise(failed.failure(), what);
    }

    // Throws the EDBEngineError for a write of `row` (the stored fields of a row of
    // `table`) that the engine refused; a key violation names the key and its values.
    [[noreturn]] void raiseWriteError(const EngineFailure& failure, const TableDef& table,
                                      const std::vector<StoredValue>& row);

    // Column names of the index `sqlIndexName` in order; none when there is no such index.
    std::vector<QString> indexColumns(const QString& sqlIndexName);

    // Bumped on every change of a table, so that counts kept by table objects go stale.
    std::uint64_t tableGeneration(int tableIndex) const;
    void tableChanged(int tableIndex);

    // The marks of rows with counters of both directions, kept by the schema.
    BothDirectionMarks& marks() { return marks_; }

private:
    // Opens the connection; an engine failure becomes EDBEngineError.
    void connect(const QString& file, EngineAccess access);
    void openServer(OpenMode mode);
    void openReadOnly(const QString& file);
    // One integer read by `sql`.
    long long queryInteger(const QString& sql);
    void checkOrCreateSchema();
    void checkForReading();
    FileKind inspectFile();
    FileKind inspect();
    // Throws unless `kind` is a file to go on with (empty or ours).
    void refuseUnless(FileKind kind);
    // Throws, naming the first table of the schema the file lacks; `fileVersion` is the
    // schema version the file was made with.
    void checkTables(long long fileVersion);
    // Throws, naming the table and the column, when a table's columns (names and kinds)
    // are not those of the schema.
    // Refuses a table the session's role may not read, naming the right and the server.
    void checkReadable(const TableDef& table);
    void checkColumns();
    // Brings a file of an older schema version up to this one.
    void upgradeSchema();
    // Makes every index of the schema exist over its fields.
    void settleIndexes();
    // Runs `work` in a transaction of `kind`; rolled back when it throws.
    void inOwnTransaction(TransactionKind kind, const std::function<void()>& work);
    void executeAll(const std::vector<QString>& statements);
    void markSchemaVersion();

    QString path_;
    std::unique_ptr<EngineConnection> connection_;
    bool readOnly_ = false;
    long long fileSchemaVersion_ = 0;
    std::vector<std::uint64_t> generations_;
    bool writeOpen_ = false; // a transaction begun through beginWrite
    OnError writeOnError_ = OnError::KeepWritten;
    std::int64_t changesAtBegin_ = 0;
    std::int64_t storedChanges_ = 0;
    BusyWaitSetting busyWait_;
    BothDirectionMarks marks_{*this};
};

// Resets a statement however its step ends, so that no read stays open.
class StatementReset {
public:
    explicit StatementReset(EngineStatement& stmt, bool clearBindings = false)
        : stmt_(stmt), clearBindings_(clearBindings) {}
    ~StatementReset() { stmt_.reset(clearBindings_); }
    StatementReset(const StatementReset&) = delete;
    StatementReset& operator=(const StatementReset&) = delete;

private:
    EngineStatement& stmt_;
    bool clearBindings_;
};

// The text of an engine failure as this program tells it to the user.
QString engineErrorText(const EngineFailure& failure, const QString& path);

} // namespace traxel
