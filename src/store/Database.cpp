#include "store/Database.h"

#include "common/Errors.h"
#include "store/FieldValue.h"
#include "store/Schema.h"
#include "store/SqlBuilder.h"

#include <QDateTime>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>
#include <exception>
#include <sqlite3.h>

namespace traxel {

namespace {

// Runs a query of one integer result on `db`; the result code when it fails.
int queryInteger(sqlite3* db, const char* sql, long long& value) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) {
            value = sqlite3_column_int64(stmt, 0);
            rc = SQLITE_OK;
        }
    }
    sqlite3_finalize(stmt);
    return rc;
}

// Looks at a file without changing it.
FileKind inspect(sqlite3* db, int& resultCode) {
    long long applicationId = 0, userVersion = 0, tables = 0;
    resultCode = queryInteger(db, "PRAGMA application_id", applicationId);
    if (resultCode == SQLITE_OK)
        resultCode = queryInteger(db, "PRAGMA user_version", userVersion);
    if (resultCode == SQLITE_OK)
        resultCode = queryInteger(db, "SELECT count(*) FROM sqlite_master", tables);
    if (resultCode != SQLITE_OK)
        return FileKind::Foreign;
    if (applicationId == traxelApplicationId)
        return userVersion > traxelSchemaVersion ? FileKind::Newer : FileKind::Traxel;
    return applicationId == 0 && userVersion == 0 && tables == 0 ? FileKind::Empty
                                                                 : FileKind::Foreign;
}

// Results of an open or a first read that say the file can be read but not written here.
bool refusedForWriting(int resultCode) {
    switch (resultCode & 0xff) {
    case SQLITE_CANTOPEN:
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return true;
    default:
        return false;
    }
}

QString noSuchDatabaseText(const QString& path) {
    return QStringLiteral("нет такой базы данных: ") + path;
}

} // namespace

QString engineErrorText(int resultCode, const QString& path) {
    const QString file = path;
    switch (resultCode & 0xff) {
    case SQLITE_CANTOPEN:
        return QStringLiteral("Не удаётся открыть файл базы данных ") + file;
    case SQLITE_NOTADB:
        return QStringLiteral("Файл ") + file +
               QStringLiteral(" не является базой данных Traxel. Файл оставлен без изменений.");
    case SQLITE_FULL:
        return QStringLiteral("Нет места на диске для базы данных ") + file;
    case SQLITE_IOERR:
        return QStringLiteral("Ошибка чтения или записи файла базы данных ") + file;
    case SQLITE_CORRUPT:
        return QStringLiteral("Файл базы данных ") + file + QStringLiteral(" повреждён");
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("База данных ") + file + QStringLiteral(" занята другой программой");
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return QStringLiteral("Файл базы данных ") + file +
               QStringLiteral(" доступен только для чтения: запись невозможна");
    case SQLITE_NOMEM:
        return QStringLiteral("Не хватает памяти для работы с базой данных ") + file;
    default:
        return QStringLiteral("Ошибка базы данных ") + file + QStringLiteral(": ") +
               QString::fromUtf8(sqlite3_errstr(resultCode));
    }
}

Database::Database(const QString& path, OpenMode mode, const BusyWaitSetting& busyWait)
    : path_(path), generations_(traxelTables().size(), 0) {
    setBusyWait(busyWait);
    if (mode == OpenMode::Scratch) {
        openFile(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY);
        checkOrCreateSchema();
        return;
    }
    // Made absolute, the name can never be taken for an engine URI ("file:...").
    const QString file = QFileInfo(path).absoluteFilePath();
    const QFileInfo info(file);
    if (mode == OpenMode::ReadOnly && !info.isFile())
        throw EDBEngineError(noSuchDatabaseText(path_), SQLITE_CANTOPEN);
    try {
        if (mode == OpenMode::ReadOnly || (info.isFile() && !info.isWritable())) {
            openReadOnly(file);
            checkForReading();
        } else {
            try {
                openFile(file.toUtf8(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
                checkOrCreateSchema();
            } catch (const EDBEngineError& error) {
                // A file on a read-only medium, or in a folder the program may not write
                // (where the journal cannot be made), can still be read.
                if (!refusedForWriting(error.engineCode()) || !info.isFile() || info.size() == 0)
                    throw;
                closeHandle();
                openReadOnly(file);
                checkForReading();
            }
        }
    } catch (...) {
        closeHandle();
        throw;
    }
}

Database::~Database() {
    if (db_ != nullptr && !sqlite3_get_autocommit(db_)) {
        try {
            marks_.settle();
        } catch (...) {
            // Closing: the rows written are committed all the same.
        }
        sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    }
    closeHandle();
}

void Database::openFile(const QByteArray& name, int flags) {
    const int rc = sqlite3_open_v2(name.constData(), &db_, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        closeHandle();
        throw EDBEngineError(engineErrorText(rc, path_), rc);
    }
    sqlite3_extended_result_codes(db_, 1);
    installBusyWait();
}

void Database::closeHandle() {
    for (sqlite3_stmt* stmt : std::as_const(statements_))
        sqlite3_finalize(stmt);
    statements_.clear();
    if (db_ != nullptr)
        sqlite3_close(db_);
    db_ = nullptr;
}

void Database::openReadOnly(const QString& file) {
    readOnly_ = true;
    openFile(file.toUtf8(), SQLITE_OPEN_READONLY);
    // The first read shows whether the journal can be reached.
    int rc = SQLITE_OK;
    if (sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK) {
        inspect(db_, rc);
        sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    }
    if (!refusedForWriting(rc))
        return;
    // A WAL file where its shared memory cannot be made (a read-only medium or folder):
    // nobody can write it there, so it is read as a file that does not change.
    closeHandle();
    const QByteArray uri = "file:" + QUrl::toPercentEncoding(file, "/") + "?immutable=1";
    openFile(uri, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
}

FileKind Database::inspectFile() {
    // In a read transaction of its own, so that a file another process is creating is
    // seen before or after, never halfway; nothing is written.
    int rc = sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr);
    FileKind kind = FileKind::Foreign;
    if (rc == SQLITE_OK) {
        kind = inspect(db_, rc);
        sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    }
    refuseUnless(kind, rc);
    return kind;
}

void Database::refuseUnless(FileKind kind, int rc) {
    if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED || (rc & 0xff) == SQLITE_IOERR ||
        (rc & 0xff) == SQLITE_NOMEM || (rc & 0xff) == SQLITE_CANTOPEN)
        raise(rc, QString());
    if (kind == FileKind::Foreign)
        throw EDBEngineError(engineErrorText(SQLITE_NOTADB, path_),
                             rc == SQLITE_OK ? SQLITE_NOTADB : rc);
    if (kind == FileKind::Newer)
        throw EDBEngineError(QStringLiteral("База данных ") + path_ +
                                 QStringLiteral(" создана более новой версией программы"),
                             SQLITE_NOTADB);
}

void Database::checkTables(long long fileVersion) {
    std::vector<QString> names;
    for (const TableDef& table : traxelTables())
        names.push_back(table.name);
    // Files of the first version are given the marks when they are opened.
    if (fileVersion >= 2)
        names.push_back(BothDirectionMarks::tableName);
    for (const QString& tableName : names) {
        sqlite3_stmt* stmt = nullptr;
        int rc =
            sqlite3_prepare_v2(db_, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?",
                               -1, &stmt, nullptr);
        const QByteArray name = tableName.toUtf8();
        if (rc == SQLITE_OK)
            rc = sqlite3_bind_text(stmt, 1, name.constData(), static_cast<int>(name.size()),
                                   SQLITE_TRANSIENT);
        if (rc == SQLITE_OK)
            rc = sqlite3_step(stmt);
        sqlite3_finalize(stmt);
        if (rc == SQLITE_DONE)
            throw EDBEngineError(QStringLiteral("В базе данных ") + path_ +
                                     QStringLiteral(" нет таблицы ") + tableName +
                                     QStringLiteral(". Файл оставлен без изменений."),
                                 SQLITE_NOTADB);
        if (rc != SQLITE_ROW)
            raise(rc, QString());
    }
    checkColumns();
}

void Database::switchToWal() {
    // The switch needs the file to itself. When another process that opens it at the same
    // moment waits for a lock this one holds, the engine refuses at once instead of
    // waiting (either would wait for the other for ever): let go and try again.
    constexpr int attempts = 200;
    for (int attempt = 1;; ++attempt) {
        const int rc = sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK)
            return;
        if ((rc & 0xff) != SQLITE_BUSY || attempt == attempts)
            raise(rc, QString());
        sqlite3_sleep(10);
    }
}

void Database::checkOrCreateSchema() {
    FileKind kind = inspectFile();
    if (kind == FileKind::Empty) {
        // One exclusive transaction creates the whole schema; a second process opening
        // the new file at the same moment waits here and then finds it made.
        inOwnTransaction("BEGIN EXCLUSIVE", [this] {
            int rc = SQLITE_OK;
            const FileKind found = inspect(db_, rc);
            refuseUnless(found, rc);
            if (found == FileKind::Empty) {
                executeAll(schemaStatements());
                executeAll(BothDirectionMarks::schemaStatements());
                execute(
                    QByteArray("PRAGMA application_id=" + QByteArray::number(traxelApplicationId))
                        .constData());
                markSchemaVersion();
            }
        });
    }
    // Looked at before anything is changed: a file with our marks but without our tables
    // is left as it was.
    long long fileVersion = 0;
    const int rc = queryInteger(db_, "PRAGMA user_version", fileVersion);
    if (rc != SQLITE_OK)
        raise(rc, QString());
    checkTables(fileVersion);
    switchToWal();
    execute("PRAGMA synchronous=NORMAL");
    readFast();
    if (fileVersion < traxelSchemaVersion)
        upgradeSchema();
}

void Database::checkForReading() {
    const FileKind kind = inspectFile();
    if (kind == FileKind::Empty)
        throw EDBEngineError(noSuchDatabaseText(path_), SQLITE_CANTOPEN);
    long long fileVersion = 0;
    const int rc = queryInteger(db_, "PRAGMA user_version", fileVersion);
    if (rc != SQLITE_OK)
        raise(rc, QString());
    // A file of the second version reads as it is; the first lacks the marks every list
    // of trunk groups is made from.
    if (fileVersion < 2)
        throw EDBEngineError(QStringLiteral("База данных ") + path_ +
                                 QStringLiteral(" создана старой версией программы: откройте её "
                                                "один раз для записи, чтобы обновить"),
                             SQLITE_READONLY);
    checkTables(fileVersion);
    readFast();
}

void Database::readFast() {
    // Large counter tables are walked and searched by key; a bigger page cache and
    // reading through a memory map keep that off the system calls.
    execute("PRAGMA cache_size=-65536");
    execute("PRAGMA mmap_size=1073741824");
}

void Database::checkColumns() {
    for (const TableDef& table : traxelTables()) {
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v2(db_, "SELECT name, type FROM pragma_table_info(?)", -1, &stmt,
                                    nullptr);
        const QByteArray name = table.name.toUtf8();
        if (rc == SQLITE_OK)
            rc = sqlite3_bind_text(stmt, 1, name.constData(), static_cast<int>(name.size()),
                                   SQLITE_TRANSIENT);
        QHash<QString, QString> columns; // name -> declared type
        while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            columns.insert(
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))),
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)))
                    .toUpper());
            rc = SQLITE_OK;
        }
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE)
            raise(rc, QString());
        const QString where =
            QStringLiteral("В базе данных ") + path_ + QStringLiteral(" таблица ") + table.name;
        const QString untouched = QStringLiteral(". Файл оставлен без изменений.");
        for (int i = 0; i < table.storedCount; ++i) {
            const FieldDef& field = table.fields[static_cast<std::size_t>(i)];
            const auto found = columns.constFind(field.name);
            if (found == columns.constEnd())
                throw EDBEngineError(where + QStringLiteral(" не имеет поля ") + field.name +
                                         untouched,
                                     SQLITE_NOTADB);
            if (found.value() != SqlBuilder::columnType(field))
                throw EDBEngineError(where + QStringLiteral(": поле ") + field.name +
                                         QStringLiteral(" имеет тип ") + found.value() +
                                         QStringLiteral(" вместо ") +
                                         SqlBuilder::columnType(field) + untouched,
                                     SQLITE_NOTADB);
            columns.remove(field.name);
        }
        if (!columns.isEmpty()) {
            QStringList extra = columns.keys();
            extra.sort();
            throw EDBEngineError(where + QStringLiteral(" имеет лишние поля: ") +
                                     extra.join(QStringLiteral(", ")) + untouched,
                                 SQLITE_NOTADB);
        }
    }
}

void Database::upgradeSchema() {
    // Another process may be upgrading the same file: the second one finds it done. The
    // whole upgrade is one transaction: a file is of one version or the next, never between.
    inOwnTransaction("BEGIN IMMEDIATE", [this] {
        long long fileVersion = traxelSchemaVersion;
        const int rc = queryInteger(db_, "PRAGMA user_version", fileVersion);
        if (rc != SQLITE_OK)
            raise(rc, QString());
        if (fileVersion < 2) {
            executeAll(BothDirectionMarks::schemaStatements());
            marks_.rebuild();
        }
        if (fileVersion < 3) {
            // A job's key was its number and date alone; the rows keep their keys.
            execute(SqlBuilder::dropIndex(QStringLiteral("Meas_SeqNbr_Date")));
            settleIndexes();
        }
        if (fileVersion < traxelSchemaVersion)
            markSchemaVersion();
    });
}

void Database::settleIndexes() {
    for (const TableDef& table : traxelTables()) {
        const SqlBuilder sql(table);
        for (const IndexDef& index : table.indexes) {
            std::vector<QString> expected;
            for (int key : index.keys)
                expected.push_back(table.fields[static_cast<std::size_t>(key)].name);
            if (indexColumns(index.sqlName) == expected)
                continue;
            // Missing, or made by an older program over other fields.
            execute(SqlBuilder::dropIndex(index.sqlName));
            execute(sql.createIndex(index));
        }
    }
}

void Database::inOwnTransaction(const char* begin, const std::function<void()>& work) {
    execute(begin);
    try {
        work();
        execute("COMMIT");
    } catch (...) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void Database::executeAll(const std::vector<QString>& statements) {
    for (const QString& sql : statements)
        execute(sql);
}

void Database::markSchemaVersion() {
    execute(
        QByteArray("PRAGMA user_version=" + QByteArray::number(traxelSchemaVersion)).constData());
}

sqlite3_stmt* Database::statement(const QString& sql) {
    const auto found = statements_.constFind(sql);
    if (found != statements_.constEnd())
        return found.value();
    sqlite3_stmt* stmt = nullptr;
    const QByteArray text = sql.toUtf8();
    const int rc = sqlite3_prepare_v3(db_, text.constData(), static_cast<int>(text.size()),
                                      SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (rc != SQLITE_OK)
        raise(rc, QString());
    statements_.insert(sql, stmt);
    return stmt;
}

void Database::execute(const QString& sql) {
    execute(sql.toUtf8().constData());
}

void Database::execute(const char* sql) {
    const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        raise(rc, QString());
}

bool Database::inTransaction() const {
    return sqlite3_get_autocommit(db_) == 0;
}

void Database::beginWrite() {
    if (readOnly_)
        raise(SQLITE_READONLY, QString());
    marks_.transactionBoundary();
    execute("BEGIN IMMEDIATE");
    writeOpen_ = true;
    changesAtBegin_ = sqlite3_total_changes64(db_);
}

void Database::setBusyWait(int milliseconds, std::function<void()> waiting) {
    busyWait_ = std::make_unique<BusyWait>(BusyWait{milliseconds, std::move(waiting), 0});
    installBusyWait();
}

void Database::installBusyWait() {
    if (db_ == nullptr || !busyWait_)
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

void Database::commit() {
    if (!writeOpen_)
        return;
    marks_.transactionBoundary();
    if (!inTransaction()) {
        writeOpen_ = false;
        return; // the engine rolled back already and said so
    }
    // The rows written are committed even when the marks cannot be settled; that error
    // is told after the commit.
    std::exception_ptr marksError;
    try {
        marks_.settle();
    } catch (...) {
        marksError = std::current_exception();
    }
    writeOpen_ = false;
    const std::int64_t changes = sqlite3_total_changes64(db_) - changesAtBegin_;
    const int rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        storedChanges_ += changes;
    if (rc != SQLITE_OK) {
        if (inTransaction())
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        writeOpen_ = true; // so that raise tells what was lost
        raise(rc, QString());
    }
    if (marksError)
        std::rethrow_exception(marksError);
}

void Database::rollback() {
    if (!writeOpen_)
        return;
    writeOpen_ = false;
    marks_.transactionBoundary();
    if (inTransaction())
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    // Counts kept by the table objects may hold rows that are gone again.
    for (std::uint64_t& generation : generations_)
        ++generation;
}

void Database::raise(int resultCode, const QString& what) {
    QString message = engineErrorText(resultCode, path_);
    if (!what.isEmpty())
        message += QStringLiteral(" (") + what + QStringLiteral(")");
    if (writeOpen_ && !inTransaction()) {
        writeOpen_ = false;
        marks_.transactionBoundary();
        message += QStringLiteral(". Ничего из этой операции не сохранено в базе данных.");
    }
    throw EDBEngineError(message, resultCode);
}

void Database::raiseWriteError(int resultCode, const TableDef& table,
                               const std::vector<StoredValue>& row) {
    if ((resultCode & 0xff) != SQLITE_CONSTRAINT)
        raise(resultCode, QStringLiteral("таблица ") + table.name);
    const QString detail = QString::fromUtf8(sqlite3_errmsg(db_));
    if (resultCode != SQLITE_CONSTRAINT_UNIQUE && resultCode != SQLITE_CONSTRAINT_PRIMARYKEY)
        throw EDBEngineError(QStringLiteral("Запись нарушает ограничение таблицы ") + table.name +
                                 QStringLiteral(": ") + detail,
                             resultCode);
    // "RecPrdIdx=1, ObjIdx=2, StrOutTime=08:00:00" from the engine's
    // "UNIQUE constraint failed: OGData.RecPrdIdx, OGData.ObjIdx, OGData.StrOutTime".
    const qsizetype colon = detail.indexOf(QStringLiteral(": "));
    QStringList parts;
    const QStringList columns =
        colon < 0 ? QStringList() : detail.mid(colon + 2).split(QStringLiteral(", "));
    for (const QString& column : columns) {
        const QString name = column.section(QChar(u'.'), -1);
        const int field = table.fieldPosition(name);
        if (field >= 0 && static_cast<std::size_t>(field) < row.size())
            parts << name + QChar(u'=') + row[static_cast<std::size_t>(field)].display();
    }
    const QString key = parts.isEmpty() ? detail : parts.join(QStringLiteral(", "));
    throw EDBEngineError(QStringLiteral("Запись с таким ключом уже есть в таблице ") + table.name +
                             QStringLiteral(" (") + key + QStringLiteral(")"),
                         resultCode);
}

std::vector<QString> Database::indexColumns(const QString& sqlIndexName) {
    sqlite3_stmt* stmt = statement(SqlBuilder::indexColumns());
    const QByteArray name = sqlIndexName.toUtf8();
    sqlite3_bind_text(stmt, 1, name.constData(), static_cast<int>(name.size()), SQLITE_STATIC);
    const StatementReset reset(stmt);
    std::vector<QString> columns;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        columns.push_back(
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))));
    if (rc != SQLITE_DONE)
        raise(rc, QString());
    return columns;
}

StatementReset::~StatementReset() {
    sqlite3_reset(stmt_);
}

std::uint64_t Database::tableGeneration(int tableIndex) const {
    return generations_[static_cast<std::size_t>(tableIndex)];
}

void Database::tableChanged(int tableIndex) {
    ++generations_[static_cast<std::size_t>(tableIndex)];
}

} // namespace traxel
