#pragma once

#include "common/Errors.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

namespace traxel {

class SqlDialect;
struct StoredValue;

// The narrow interface the store speaks to a database engine through. Nothing above it
// knows which engine holds the file; the SQLite engine lives under store/sqlite/.

// What an engine call ended with when it failed: the kind the program tells apart and the
// engine's own words for the rest.
struct EngineFailure {
    EngineErrorKind kind = EngineErrorKind::Other;
    QString detail;
    // The columns of a unique key the write ran into, "Table.Column" as the engine names
    // them; empty when the engine does not say.
    QStringList keyColumns;
};

// Thrown by the engine where no statement result can carry the failure (opening,
// preparing, running a statement without results).
class EngineException : public std::exception {
public:
    explicit EngineException(EngineFailure failure) : failure_(std::move(failure)) {}
    const EngineFailure& failure() const noexcept { return failure_; }
    const char* what() const noexcept override { return "database engine failure"; }

private:
    EngineFailure failure_;
};

// One prepared statement. Parameters count from 1, columns from 0.
class EngineStatement {
public:
    enum class Step { Row, Done, Failed };
    enum class ColumnKind { Null, Integer, Real, Text };

    virtual ~EngineStatement() = default;

    // The text of a StoredValue stays owned by the value: it must outlive the step.
    virtual void bind(int parameter, const StoredValue& value) = 0;
    virtual void bindInteger(int parameter, long long value) = 0;
    // The text is copied.
    virtual void bindText(int parameter, std::string_view utf8) = 0;

    // Failed leaves the failure in failure().
    virtual Step step() = 0;
    virtual EngineFailure failure() const = 0;
    // Ends the current read; `clearBindings` also forgets the parameters.
    virtual void reset(bool clearBindings = false) = 0;

    virtual int columnCount() const = 0;
    virtual ColumnKind columnKind(int column) const = 0;
    virtual StoredValue column(int column) const = 0;
    virtual long long columnInteger(int column) const = 0;
    virtual double columnReal(int column) const = 0;
    // Valid until the next step or reset.
    virtual std::string_view columnText(int column) const = 0;
};

// Rows of one table written in bulk, the values of each row by position in the order of
// the columns the writer was made for. A row whose unique key is stored already is left
// out. An engine may hold rows back until flush(); a writer destroyed before it is
// flushed drops the rows it holds.
class EngineRowWriter {
public:
    virtual ~EngineRowWriter() = default;

    // The value of column `column` (from 0) of the row being built; text is copied.
    void setValue(int column, const StoredValue& value);
    virtual void setInteger(int column, long long value) = 0;
    virtual void setReal(int column, double value) = 0;
    virtual void setText(int column, std::string_view utf8) = 0;
    virtual void setNull(int column) = 0;
    // Ends the row; throws EngineException.
    virtual void addRow() = 0;
    // Writes the rows held; returns how many rows this writer has stored since it was
    // made (left-out duplicates not counted). Throws EngineException.
    virtual std::int64_t flush() = 0;
};

// How a transaction begins. Write waits (by the program's wait rule) until no other
// program writes and keeps the others from writing until it ends; Exclusive also keeps
// them from reading; Read sees one state of the file throughout.
enum class TransactionKind { Read, Write, Exclusive };

// How a connection is opened: ReadOnly never writes the file; Memory is an empty database
// that no file holds.
enum class EngineAccess { ReadWrite, ReadOnly, Memory };

// One open connection to a database.
class EngineConnection {
public:
    virtual ~EngineConnection() = default;

    // How the engine spells what SQL leaves to each engine.
    virtual const SqlDialect& dialect() const = 0;

    // Prepared statements belong to the connection and live until it closes; throws
    // EngineException.
    virtual EngineStatement& prepare(const QString& sql) = 0;
    // Runs statements without results; throws EngineException.
    virtual void execute(const QString& sql) = 0;
    // A writer of rows of `table` into `columns`, for this connection's transaction;
    // throws EngineException.
    virtual std::unique_ptr<EngineRowWriter> rowWriter(const QString& table,
                                                       const QStringList& columns) = 0;

    // The row identity of the last row this connection inserted.
    virtual long long lastInsertId() const = 0;
    // Rows inserted, changed or deleted through this connection since it was opened.
    virtual std::int64_t totalChanges() const = 0;

    // Throw EngineException; rollback never throws.
    virtual void begin(TransactionKind kind) = 0;
    virtual void commit() = 0;
    virtual void rollback() noexcept = 0;
    virtual bool inTransaction() const = 0;

    // The program's wait rule: a statement that meets another program's lock waits up to
    // `milliseconds` before it fails as Busy; `waiting` is called once each time a wait
    // begins.
    virtual void setBusyWait(int milliseconds, std::function<void()> waiting) = 0;

    // While paused, the schema's triggers do not run for this connection's writes (other
    // connections' writes run them as ever).
    virtual void pauseTriggers(bool paused) = 0;

    // Settings of the session once the file is known to be ours: for writing (which also
    // reads), or for reading alone.
    virtual void tuneForWriting() = 0;
    virtual void tuneForReading() = 0;
};

} // namespace traxel
