#include "store/postgres/PostgresEngine.h"

#include "store/Database.h"
#include "store/FieldValue.h"
#include "store/SqlBuilder.h"

#include <QElapsedTimer>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <libpq-fe.h>
#include <poll.h>
#include <vector>

namespace traxel {

namespace {

// The key of the advisory lock every writer of a database takes ("TRXL").
constexpr long long writerLockKey = 0x5452584C;
const char* const savepoint = "traxel_kept";

// Type identities of the server's built-in types (pg_type.oid).
constexpr Oid boolType = 16, int8Type = 20, int2Type = 21, int4Type = 23, oidType = 26,
              float4Type = 700, float8Type = 701, numericType = 1700;

EngineErrorKind kindOfState(const QString& state) {
    if (state == QLatin1String("23505"))
        return EngineErrorKind::UniqueKey;
    if (state.startsWith(QLatin1String("23")))
        return EngineErrorKind::Constraint;
    // Another writer's lock beyond the wait; a deadlock or a conflict of snapshots ends
    // one of two writers, who may try again.
    if (state == QLatin1String("55P03") || state == QLatin1String("40P01") ||
        state == QLatin1String("40001"))
        return EngineErrorKind::Busy;
    if (state == QLatin1String("53200"))
        return EngineErrorKind::NoMemory;
    if (state.startsWith(QLatin1String("53")))
        return EngineErrorKind::Full;
    if (state == QLatin1String("28P01") || state == QLatin1String("28000"))
        return EngineErrorKind::LoginRefused;
    // The connection broke, or the server ended the session.
    if (state.startsWith(QLatin1String("08")) || state == QLatin1String("57P01") ||
        state == QLatin1String("57P02") || state == QLatin1String("57P03"))
        return EngineErrorKind::ConnectionLost;
    if (state == QLatin1String("25006") || state == QLatin1String("42501"))
        return EngineErrorKind::ReadOnly;
    if (state == QLatin1String("58030"))
        return EngineErrorKind::IoError;
    if (state == QLatin1String("XX001") || state == QLatin1String("XX002"))
        return EngineErrorKind::Corrupt;
    if (state == QLatin1String("3D000"))
        return EngineErrorKind::CannotOpen;
    return EngineErrorKind::Other;
}

// "Key (a, "B")=(1, 2) already exists." -> a, B
QStringList keyColumnsOf(const QString& detail, const QString& table) {
    const qsizetype open = detail.indexOf(QChar(u'('));
    const qsizetype close = detail.indexOf(QStringLiteral(")=("));
    if (open < 0 || close < open)
        return {};
    QStringList columns;
    for (QString column : detail.mid(open + 1, close - open - 1).split(QStringLiteral(", "))) {
        if (column.startsWith(QChar(u'"')) && column.endsWith(QChar(u'"')))
            column = column.mid(1, column.size() - 2)
                         .replace(QStringLiteral("\"\""), QStringLiteral("\""));
        columns << (table.isEmpty() ? column : table + QChar(u'.') + column);
    }
    return columns;
}

bool succeeded(const PGresult* result) {
    const ExecStatusType status = PQresultStatus(result);
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_COPY_IN;
}

// A result freed when it goes out of scope.
struct ResultHolder {
    PGresult* result;
    ~ResultHolder() { PQclear(result); }
};

std::string textOfDouble(double value) {
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

std::string textOfInteger(long long value) {
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

class PostgresStatement final : public EngineStatement {
public:
    PostgresStatement(PostgresConnection& connection, std::string name, std::string text,
                      int parameters)
        : connection_(connection), name_(std::move(name)), text_(std::move(text)),
          session_(connection.session()), values_(static_cast<std::size_t>(parameters)),
          isNull_(static_cast<std::size_t>(parameters), true) {}
    ~PostgresStatement() override { PQclear(result_); }
    PostgresStatement(const PostgresStatement&) = delete;
    PostgresStatement& operator=(const PostgresStatement&) = delete;

    void bind(int parameter, const StoredValue& value) override {
        switch (value.kind) {
        case StoredValue::Kind::Null:
            setNull(parameter);
            break;
        case StoredValue::Kind::Integer:
            bindInteger(parameter, value.integer);
            break;
        case StoredValue::Kind::Real:
            set(parameter, textOfDouble(value.real));
            break;
        case StoredValue::Kind::Text:
            bindText(parameter, value.text);
            break;
        }
    }
    void bindInteger(int parameter, long long value) override {
        set(parameter, textOfInteger(value));
    }
    void bindText(int parameter, std::string_view utf8) override {
        set(parameter, std::string(utf8));
    }

    Step step() override {
        if (result_ == nullptr) {
            std::vector<const char*> values(values_.size());
            for (std::size_t i = 0; i < values_.size(); ++i)
                values[i] = isNull_[i] ? nullptr : values_[i].c_str();
            try {
                connection_.reconnectIfLost();
                if (session_ != connection_.session()) {
                    // Prepared in a session the server ended: again in this one.
                    PQclear(connection_.run([&](PGconn* conn) {
                        return PQprepare(conn, name_.c_str(), text_.c_str(), 0, nullptr);
                    }));
                    session_ = connection_.session();
                }
                result_ = connection_.run([&](PGconn* conn) {
                    return PQexecPrepared(conn, name_.c_str(), static_cast<int>(values.size()),
                                          values.data(), nullptr, nullptr, 0);
                });
            } catch (const EngineException& failed) {
                failure_ = failed.failure();
                return Step::Failed;
            }
            row_ = -1;
        }
        if (++row_ < PQntuples(result_))
            return Step::Row;
        return Step::Done;
    }
    EngineFailure failure() const override { return failure_; }
    void reset(bool clearBindings) override {
        PQclear(result_);
        result_ = nullptr;
        if (clearBindings)
            std::fill(isNull_.begin(), isNull_.end(), true);
    }

    int columnCount() const override { return result_ == nullptr ? 0 : PQnfields(result_); }
    ColumnKind columnKind(int column) const override {
        if (PQgetisnull(result_, row_, column))
            return ColumnKind::Null;
        switch (PQftype(result_, column)) {
        case boolType:
        case int2Type:
        case int4Type:
        case int8Type:
        case oidType:
            return ColumnKind::Integer;
        case float4Type:
        case float8Type:
        case numericType:
            return ColumnKind::Real;
        default:
            return ColumnKind::Text;
        }
    }
    StoredValue column(int column) const override {
        switch (columnKind(column)) {
        case ColumnKind::Null:
            return {};
        case ColumnKind::Integer:
            return StoredValue::ofInteger(columnInteger(column));
        case ColumnKind::Real: {
            StoredValue v;
            v.kind = StoredValue::Kind::Real;
            v.real = columnReal(column);
            return v;
        }
        case ColumnKind::Text:
            break;
        }
        return StoredValue::ofText(std::string(columnText(column)));
    }
    // The results come as text: read by from_chars, which neither looks at the locale nor
    // copies, with strtod for what it leaves (a text such as "Infinity").
    long long columnInteger(int column) const override {
        const char* text = PQgetvalue(result_, row_, column);
        if (PQftype(result_, column) == boolType)
            return text[0] == 't' ? 1 : 0;
        long long value = 0;
        if (std::from_chars(text, text + PQgetlength(result_, row_, column), value).ec !=
            std::errc())
            return std::strtoll(text, nullptr, 10);
        return value;
    }
    double columnReal(int column) const override {
        const char* text = PQgetvalue(result_, row_, column);
        double value = 0;
        if (std::from_chars(text, text + PQgetlength(result_, row_, column), value).ec !=
            std::errc())
            return std::strtod(text, nullptr);
        return value;
    }
    std::string_view columnText(int column) const override {
        if (PQgetisnull(result_, row_, column))
            return {};
        return {PQgetvalue(result_, row_, column),
                static_cast<std::size_t>(PQgetlength(result_, row_, column))};
    }

private:
    void set(int parameter, std::string text) {
        const auto at = static_cast<std::size_t>(parameter - 1);
        if (at >= values_.size())
            return; // a parameter the statement does not have, as the file ignores it
        values_[at] = std::move(text);
        isNull_[at] = false;
    }
    void setNull(int parameter) {
        const auto at = static_cast<std::size_t>(parameter - 1);
        if (at < isNull_.size())
            isNull_[at] = true;
    }

    PostgresConnection& connection_;
    std::string name_;
    std::string text_; // as the server reads it
    int session_;      // the session it is prepared in
    std::vector<std::string> values_;
    std::vector<bool> isNull_;
    PGresult* result_ = nullptr;
    int row_ = -1;
    EngineFailure failure_;
};

} // namespace

namespace {

// Sends `rows` in COPY's text format by the COPY statement `copy`; returns the COPY's
// result (the failure of the first step that failed).
PGresult* copyRows(PGconn* conn, const std::string& copy, const std::string& rows) {
    PGresult* started = PQexec(conn, copy.c_str());
    if (PQresultStatus(started) != PGRES_COPY_IN)
        return started;
    PQclear(started);
    if (PQputCopyData(conn, rows.data(), static_cast<int>(rows.size())) != 1 ||
        PQputCopyEnd(conn, nullptr) != 1)
        return PQgetResult(conn);
    PGresult* copied = PQgetResult(conn);
    for (PGresult* more = PQgetResult(conn); more != nullptr; more = PQgetResult(conn))
        PQclear(more);
    return copied;
}

long long tuplesOf(PGresult* result) {
    const char* tuples = PQcmdTuples(result);
    return tuples[0] == '\0' ? 0 : std::strtoll(tuples, nullptr, 10);
}

} // namespace

// Rows go in a batch at a time (at each flush, and whenever the rows held reach a batch)
// by COPY straight into the table, inside the session's savepoint. A batch that runs into
// a unique key (a row stored already, or one the batch holds twice) is rolled back and
// merged instead: COPY into a temporary table of the session, then INSERT ... SELECT ...
// ON CONFLICT DO NOTHING, so that a stored row is recognised by the table's unique keys.
// A few statements per batch over the network, never one per row.
class PostgresRowWriter final : public EngineRowWriter {
public:
    static constexpr int batchRows = 50000;

    PostgresRowWriter(PostgresConnection& connection, const QString& table,
                      const QStringList& columns)
        : connection_(connection), values_(static_cast<std::size_t>(columns.size())),
          isNull_(static_cast<std::size_t>(columns.size()), true) {
        QStringList quoted;
        for (const QString& column : columns)
            quoted << SqlBuilder::quoted(column);
        const QString list = quoted.join(QStringLiteral(", "));
        const QString target = SqlBuilder::quoted(table);
        stage_ = "traxel_stage_" + std::to_string(++connection.stagingTables_);
        const QString stage = QString::fromStdString(stage_);
        copy_ = QString(QStringLiteral("COPY ") + target + QStringLiteral(" (") + list +
                        QStringLiteral(") FROM STDIN"))
                    .toStdString();
        // A rollback to the savepoint takes away a temporary table made after it: the
        // staging table is made whenever it is missing.
        makeStage_ = QString(QStringLiteral("CREATE TEMPORARY TABLE IF NOT EXISTS ") + stage +
                             QStringLiteral(" AS SELECT ") + list + QStringLiteral(" FROM ") +
                             target + QStringLiteral(" WITH NO DATA"))
                         .toStdString();
        copyToStage_ = QString(QStringLiteral("COPY ") + stage + QStringLiteral(" (") + list +
                               QStringLiteral(") FROM STDIN"))
                           .toStdString();
        merge_ = QString(QStringLiteral("INSERT INTO ") + target + QStringLiteral(" (") + list +
                         QStringLiteral(") SELECT ") + list + QStringLiteral(" FROM ") + stage +
                         QStringLiteral(" ON CONFLICT DO NOTHING; TRUNCATE ") + stage)
                     .toStdString();
    }
    ~PostgresRowWriter() override {
        if (!staged_)
            return;
        try {
            connection_.runCommand("DROP TABLE IF EXISTS " + stage_);
        } catch (...) {
            // A session that broke off has lost its temporary tables already.
        }
    }
    PostgresRowWriter(const PostgresRowWriter&) = delete;
    PostgresRowWriter& operator=(const PostgresRowWriter&) = delete;

    void setInteger(int column, long long value) override { set(column, textOfInteger(value)); }
    void setReal(int column, double value) override { set(column, textOfDouble(value)); }
    void setText(int column, std::string_view utf8) override {
        // COPY's text format: a backslash, a tab and line ends are escaped.
        std::string escaped;
        escaped.reserve(utf8.size());
        for (const char c : utf8) {
            switch (c) {
            case '\\':
                escaped += "\\\\";
                break;
            case '\t':
                escaped += "\\t";
                break;
            case '\n':
                escaped += "\\n";
                break;
            case '\r':
                escaped += "\\r";
                break;
            default:
                escaped += c;
            }
        }
        set(column, std::move(escaped));
    }
    void setNull(int column) override {
        const auto at = static_cast<std::size_t>(column);
        if (at < isNull_.size())
            isNull_[at] = true;
    }
    void addRow() override {
        for (std::size_t i = 0; i < values_.size(); ++i) {
            if (i > 0)
                buffer_ += '\t';
            buffer_ += isNull_[i] ? std::string_view("\\N") : std::string_view(values_[i]);
            isNull_[i] = true;
        }
        buffer_ += '\n';
        if (++held_ >= batchRows)
            writeHeld();
    }
    std::int64_t flush() override {
        writeHeld();
        return stored_;
    }

private:
    void set(int column, std::string text) {
        const auto at = static_cast<std::size_t>(column);
        if (at >= values_.size())
            return;
        values_[at] = std::move(text);
        isNull_[at] = false;
    }

    // The rows held go in as one batch: all of them or, on a failure, none.
    void writeHeld() {
        if (held_ == 0)
            return;
        std::string rows;
        rows.swap(buffer_);
        held_ = 0;
        try {
            const ResultHolder copied{
                connection_.run([&](PGconn* conn) { return copyRows(conn, copy_, rows); })};
            // COPY's count is not one the connection counts itself.
            const long long written = tuplesOf(copied.result);
            connection_.changes_ += written;
            if (written > 0)
                connection_.unprotected_ = true;
            stored_ += written;
            return;
        } catch (const EngineException& e) {
            // The batch is rolled back already; only a row stored before is merged past.
            if (e.failure().kind != EngineErrorKind::UniqueKey)
                throw;
        }
        merge(rows);
    }

    void merge(const std::string& rows) {
        staged_ = true;
        PGresult* merged = connection_.run([&](PGconn* conn) -> PGresult* {
            PGresult* made = PQexec(conn, makeStage_.c_str());
            if (!succeeded(made))
                return made;
            PQclear(made);
            PGresult* copied = copyRows(conn, copyToStage_, rows);
            if (PQresultStatus(copied) != PGRES_COMMAND_OK)
                return copied;
            PQclear(copied);
            // The INSERT's result comes first; the TRUNCATE's follows.
            if (PQsendQuery(conn, merge_.c_str()) != 1)
                return PQgetResult(conn);
            PGresult* inserted = nullptr;
            for (PGresult* next = PQgetResult(conn); next != nullptr; next = PQgetResult(conn)) {
                if (inserted == nullptr || !succeeded(next)) {
                    PQclear(inserted);
                    inserted = next;
                } else {
                    PQclear(next);
                }
            }
            return inserted;
        });
        const ResultHolder holder{merged};
        stored_ += tuplesOf(merged);
    }

    PostgresConnection& connection_;
    std::string stage_, copy_, makeStage_, copyToStage_, merge_;
    bool staged_ = false;
    std::vector<std::string> values_;
    std::vector<bool> isNull_;
    std::string buffer_;
    int held_ = 0;
    std::int64_t stored_ = 0;
};

EngineErrorKind kindOfConnectFailure(const QString& message, bool passwordMissing) {
    if (passwordMissing)
        return EngineErrorKind::LoginRefused;
    // The server's words, in English or as a server set to Russian writes them.
    for (const char* refused :
         {"authentication failed", "pg_hba.conf", "role \"", "no password supplied",
          "password authentication", "не прошёл проверку подлинности", "роль \""})
        if (message.contains(QString::fromUtf8(refused)))
            return EngineErrorKind::LoginRefused;
    return EngineErrorKind::CannotOpen;
}

std::string serverPlaceholders(const QString& sql, int& parameters) {
    const std::string text = sql.toStdString();
    std::string out;
    out.reserve(text.size() + 8);
    parameters = 0;
    std::size_t i = 0;
    const auto copyUntil = [&](const std::string& end) {
        const std::size_t found = text.find(end, i);
        const std::size_t stop = found == std::string::npos ? text.size() : found + end.size();
        out.append(text, i, stop - i);
        i = stop;
    };
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\'' || c == '"') {
            out += c;
            ++i;
            copyUntil(std::string(1, c)); // a doubled quote reads as two quoted parts
        } else if (c == '-' && i + 1 < text.size() && text[i + 1] == '-') {
            copyUntil("\n");
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            copyUntil("*/");
        } else if (c == '$' && i + 1 < text.size() &&
                   (text[i + 1] == '$' || std::isalpha(static_cast<unsigned char>(text[i + 1])))) {
            // A dollar-quoted text: $tag$ ... $tag$
            const std::size_t tagEnd = text.find('$', i + 1);
            if (tagEnd == std::string::npos) {
                out.append(text, i, std::string::npos);
                break;
            }
            const std::string tag = text.substr(i, tagEnd - i + 1);
            out += tag;
            i = tagEnd + 1;
            copyUntil(tag);
        } else if (c == '?') {
            std::size_t digits = i + 1;
            while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits])))
                ++digits;
            const int number = digits > i + 1
                                   ? std::atoi(text.substr(i + 1, digits - i - 1).c_str())
                                   : parameters + 1;
            parameters = std::max(parameters, number);
            out += '$' + std::to_string(number);
            i = digits;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

const QString reconnectFailedText = QStringLiteral("повторное подключение не удалось: ");

namespace {

// How long a connection may take before it is given up, in seconds, unless the location
// (connect_timeout=...) or PGCONNECT_TIMEOUT says otherwise: a host that takes the
// connection and never answers must not hold the program.
constexpr const char* defaultConnectTimeout = "10";

} // namespace

namespace {

// The connect timeout the session was given, in seconds (0: none).
int connectTimeoutOf(PGconn* conn) {
    int seconds = 0;
    if (PQconninfoOption* options = PQconninfo(conn)) {
        for (const PQconninfoOption* o = options; o->keyword != nullptr; ++o)
            if (std::strcmp(o->keyword, "connect_timeout") == 0 && o->val != nullptr)
                seconds = std::atoi(o->val);
        PQconninfoFree(options);
    }
    return seconds;
}

// Drives a connection begun by PQconnectStartParams to its end, as PQconnectdbParams
// would, with `connecting` called between the waits; false when that gave it up or the
// time ran out (the connection's status then says so).
bool connectPolling(PGconn* conn, const std::function<bool()>& connecting, QString& givenUp) {
    const int timeout = connectTimeoutOf(conn);
    QElapsedTimer clock;
    clock.start();
    PostgresPollingStatusType state = PGRES_POLLING_WRITING;
    while (state != PGRES_POLLING_OK && state != PGRES_POLLING_FAILED) {
        pollfd wait{PQsocket(conn),
                    static_cast<short>(state == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
        const int ready = ::poll(&wait, 1, 100);
        if (ready > 0) {
            state = PQconnectPoll(conn);
            continue;
        }
        if (ready < 0 && errno != EINTR)
            return false;
        if (!connecting()) {
            givenUp = QStringLiteral("подключение отменено");
            return false;
        }
        if (timeout > 0 && clock.elapsed() >= timeout * 1000LL) {
            givenUp = QStringLiteral("сервер не ответил за %1 с").arg(timeout);
            return false;
        }
    }
    return state == PGRES_POLLING_OK;
}

} // namespace

PostgresConnection::PostgresConnection(const QString& location, EngineAccess access,
                                       const std::function<bool()>& connecting)
    : access_(access) {
    const QByteArray uri = location.toUtf8();
    // The settings first: what the location itself names comes after them and wins.
    std::vector<const char*> keys;
    std::vector<const char*> values;
    if (qEnvironmentVariableIsEmpty("PGCONNECT_TIMEOUT")) {
        keys.push_back("connect_timeout");
        values.push_back(defaultConnectTimeout);
    }
    // A server that goes away while a statement waits is noticed within about a minute,
    // not after the system's two hours.
    for (const auto& [key, value] :
         {std::pair{"keepalives", "1"}, std::pair{"keepalives_idle", "30"},
          std::pair{"keepalives_interval", "10"}, std::pair{"keepalives_count", "3"}}) {
        keys.push_back(key);
        values.push_back(value);
    }
    keys.push_back("dbname");
    values.push_back(uri.constData());
    keys.push_back(nullptr);
    values.push_back(nullptr);
    // A window's connection keeps its events going and can be given up; others wait.
    QString givenUp;
    if (connecting) {
        conn_ = PQconnectStartParams(keys.data(), values.data(), 1);
        if (conn_ != nullptr && PQstatus(conn_) != CONNECTION_BAD &&
            !connectPolling(conn_, connecting, givenUp) && givenUp.isEmpty() &&
            PQstatus(conn_) == CONNECTION_OK)
            givenUp = QStringLiteral("подключение не удалось");
    } else {
        conn_ = PQconnectdbParams(keys.data(), values.data(), 1);
    }
    if (conn_ == nullptr)
        throw EngineException(EngineFailure{EngineErrorKind::NoMemory, {}, {}});
    if (!givenUp.isEmpty() || PQstatus(conn_) != CONNECTION_OK) {
        EngineFailure failure;
        failure.detail =
            givenUp.isEmpty() ? QString::fromUtf8(PQerrorMessage(conn_)).trimmed() : givenUp;
        failure.kind = kindOfConnectFailure(failure.detail, PQconnectionNeedsPassword(conn_) != 0);
        close();
        throw EngineException(failure);
    }
    // Notices ("... already exists, skipping") are no news to the user.
    PQsetNoticeProcessor(
        conn_, [](void*, const char*) {}, nullptr);
    try {
        setUpSession();
    } catch (...) {
        close();
        throw;
    }
}

void PostgresConnection::setUpSession() {
    if (PQsetClientEncoding(conn_, "UTF8") != 0)
        throw EngineException(failureOf(nullptr));
    if (access_ == EngineAccess::ReadOnly)
        runCommand("SET default_transaction_read_only = on");
    setBusyWait(busyWaitMilliseconds_, waiting_);
}

void PostgresConnection::reconnectIfLost() {
    if (PQstatus(conn_) == CONNECTION_OK || open_)
        return;
    PQreset(conn_);
    ++session_;
    guarded_ = false;
    unprotected_ = false;
    if (PQstatus(conn_) == CONNECTION_OK) {
        setUpSession();
        return;
    }
    EngineFailure failure;
    failure.kind = EngineErrorKind::ConnectionLost;
    failure.detail = reconnectFailedText + QString::fromUtf8(PQerrorMessage(conn_)).trimmed();
    throw EngineException(failure);
}

PostgresConnection::~PostgresConnection() {
    close();
}

void PostgresConnection::close() noexcept {
    for (EngineStatement* stmt : std::as_const(statements_))
        delete stmt;
    statements_.clear();
    if (conn_ != nullptr)
        PQfinish(conn_);
    conn_ = nullptr;
}

int PostgresConnection::serverProcessId() const {
    return PQbackendPID(conn_);
}

EngineFailure PostgresConnection::failureOf(const PGresult* result) const {
    EngineFailure failure;
    const char* state = result == nullptr ? nullptr : PQresultErrorField(result, PG_DIAG_SQLSTATE);
    if (state != nullptr) {
        failure.kind = kindOfState(QString::fromLatin1(state));
        failure.detail = QString::fromUtf8(PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY));
        if (failure.kind == EngineErrorKind::UniqueKey) {
            const char* detail = PQresultErrorField(result, PG_DIAG_MESSAGE_DETAIL);
            const char* table = PQresultErrorField(result, PG_DIAG_TABLE_NAME);
            failure.keyColumns = keyColumnsOf(QString::fromUtf8(detail == nullptr ? "" : detail),
                                              QString::fromUtf8(table == nullptr ? "" : table));
        }
    } else {
        failure.detail = QString::fromUtf8(PQerrorMessage(conn_)).trimmed();
        failure.kind = PQstatus(conn_) == CONNECTION_OK ? EngineErrorKind::Other
                                                        : EngineErrorKind::ConnectionLost;
    }
    // A session the server ended says so first as a failure of its statement.
    if (PQstatus(conn_) != CONNECTION_OK)
        failure.kind = EngineErrorKind::ConnectionLost;
    return failure;
}

void PostgresConnection::counted(const PGresult* result) {
    const char* status = PQcmdStatus(const_cast<PGresult*>(result));
    if (std::strncmp(status, "INSERT", 6) != 0 && std::strncmp(status, "UPDATE", 6) != 0 &&
        std::strncmp(status, "DELETE", 6) != 0)
        return;
    const char* tuples = PQcmdTuples(const_cast<PGresult*>(result));
    const long long rows = tuples[0] == '\0' ? 0 : std::strtoll(tuples, nullptr, 10);
    changes_ += rows;
    if (rows > 0)
        unprotected_ = true;
}

PGresult* PostgresConnection::run(const std::function<PGresult*(PGconn*)>& send) {
    if (guarded_ && unprotected_) {
        // What was written so far is kept whatever this statement ends with.
        const std::string renew =
            std::string("RELEASE SAVEPOINT ") + savepoint + "; SAVEPOINT " + savepoint;
        const ResultHolder renewed{PQexec(conn_, renew.c_str())};
        if (!succeeded(renewed.result))
            throw EngineException(failureOf(renewed.result));
        unprotected_ = false;
    }
    PGresult* result = send(conn_);
    if (result != nullptr && succeeded(result)) {
        counted(result);
        return result;
    }
    const EngineFailure failure = failureOf(result);
    PQclear(result);
    if (guarded_ && PQtransactionStatus(conn_) == PQTRANS_INERROR) {
        const std::string back = std::string("ROLLBACK TO SAVEPOINT ") + savepoint;
        PQclear(PQexec(conn_, back.c_str()));
    }
    throw EngineException(failure);
}

void PostgresConnection::runCommand(const std::string& sql) {
    PQclear(run([&](PGconn* conn) { return PQexec(conn, sql.c_str()); }));
}

EngineStatement& PostgresConnection::prepare(const QString& sql) {
    reconnectIfLost();
    const auto found = statements_.constFind(sql);
    if (found != statements_.constEnd())
        return *found.value();
    int parameters = 0;
    const std::string text = serverPlaceholders(sql, parameters);
    const std::string name = "traxel_" + std::to_string(++statementNames_);
    PQclear(
        run([&](PGconn* conn) { return PQprepare(conn, name.c_str(), text.c_str(), 0, nullptr); }));
    auto* prepared = new PostgresStatement(*this, name, text, parameters);
    statements_.insert(sql, prepared);
    return *prepared;
}

void PostgresConnection::execute(const QString& sql) {
    reconnectIfLost();
    runCommand(sql.toStdString());
}

std::unique_ptr<EngineRowWriter> PostgresConnection::rowWriter(const QString& table,
                                                               const QStringList& columns) {
    return std::make_unique<PostgresRowWriter>(*this, table, columns);
}

long long PostgresConnection::lastInsertId() const {
    // Every table has an identity column, whose sequence the insert has just used.
    try {
        const ResultHolder holder{const_cast<PostgresConnection*>(this)->run(
            [](PGconn* conn) { return PQexec(conn, "SELECT lastval()"); })};
        if (PQntuples(holder.result) != 1)
            return 0;
        return std::strtoll(PQgetvalue(holder.result, 0, 0), nullptr, 10);
    } catch (const EngineException&) {
        return 0;
    }
}

void PostgresConnection::begin(TransactionKind kind) {
    reconnectIfLost();
    if (kind == TransactionKind::Read) {
        runCommand("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
        open_ = true;
        return;
    }
    runCommand("BEGIN ISOLATION LEVEL READ COMMITTED");
    open_ = true;
    try {
        // Writers of one database take turns, as on the file; the wait is lock_timeout.
        const std::string key = std::to_string(writerLockKey);
        const ResultHolder tried{run([&](PGconn* conn) {
            return PQexec(conn, ("SELECT pg_try_advisory_xact_lock(" + key + ")").c_str());
        })};
        if (PQgetvalue(tried.result, 0, 0)[0] != 't') {
            if (waiting_)
                waiting_();
            runCommand("SELECT pg_advisory_xact_lock(" + key + ")");
        }
        // What others committed while this one waited is seen from here on: a statement
        // that opens a table makes the session take in the catalogue's changes.
        runCommand(std::string("SAVEPOINT ") + savepoint +
                   "; SELECT 1 FROM pg_catalog.pg_class LIMIT 0");
    } catch (...) {
        rollback();
        throw;
    }
    guarded_ = true;
    unprotected_ = false;
}

void PostgresConnection::commit() {
    guarded_ = false;
    open_ = false;
    runCommand("COMMIT");
}

void PostgresConnection::rollback() noexcept {
    guarded_ = false;
    open_ = false;
    if (inTransaction())
        PQclear(PQexec(conn_, "ROLLBACK"));
}

bool PostgresConnection::inTransaction() const {
    if (conn_ == nullptr || PQstatus(conn_) != CONNECTION_OK)
        return false;
    const PGTransactionStatusType status = PQtransactionStatus(conn_);
    return status == PQTRANS_INTRANS || status == PQTRANS_INERROR || status == PQTRANS_ACTIVE;
}

void PostgresConnection::setBusyWait(int milliseconds, std::function<void()> waiting) {
    busyWaitMilliseconds_ = milliseconds;
    waiting_ = std::move(waiting);
    // 0 would wait for ever on the server.
    runCommand("SET lock_timeout = " + std::to_string(std::max(milliseconds, 1)));
}

void PostgresConnection::pauseTriggers(bool paused) {
    runCommand(std::string("SELECT set_config('") + PostgresDialect::pauseSetting + "', '" +
               (paused ? "on" : "off") + "', false)");
}

PostgresConnection& postgresConnection(const Database& database) {
    return static_cast<PostgresConnection&>(database.connection());
}

} // namespace traxel
