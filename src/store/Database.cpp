#include "store/Database.h"

#include "common/Errors.h"
#include "common/FileNames.h"
#include "store/DatabaseLocation.h"
#include "store/FieldValue.h"
#include "store/Schema.h"
#include "store/SqlBuilder.h"
#include "store/SqlDialect.h"
#include "store/postgres/PostgresEngine.h"
#include "store/sqlite/SqliteEngine.h"

#include <QStringList>
#include <exception>
#include <optional>

namespace traxel {

namespace {

// Failures of an open or a first read that say the file can be read but not written here.
bool refusedForWriting(EngineErrorKind kind) {
    return kind == EngineErrorKind::CannotOpen || kind == EngineErrorKind::ReadOnly;
}

QString noSuchDatabaseText(const QString& path) {
    return QStringLiteral("нет такой базы данных: ") + path;
}

// Names that a library would take for something other than a file of that name: SQLite's
// database in memory (":memory:") and Qt's resources (":/...").
bool namesNoFile(const QString& path) {
    return path.startsWith(QChar(u':'));
}

EngineFailure failureOfKind(EngineErrorKind kind) {
    return EngineFailure{kind, {}, {}};
}

} // namespace

QString engineErrorText(const EngineFailure& engineFailure, const QString& path) {
    const QString file = locationDisplayName(path);
    // Whatever the library quotes, a password never reaches a message.
    EngineFailure failure = engineFailure;
    failure.detail = withoutPasswords(failure.detail, path);
    switch (failure.kind) {
    case EngineErrorKind::CannotOpen:
        if (isServerLocation(path))
            return QStringLiteral("Не удаётся подключиться к базе данных ") + file +
                   QStringLiteral(": ") + failure.detail;
        return QStringLiteral("Не удаётся открыть файл базы данных ") + file;
    case EngineErrorKind::NotADatabase:
        if (isServerLocation(path))
            return QStringLiteral("База данных ") + file +
                   QStringLiteral(" не является базой данных Traxel. База данных оставлена без "
                                  "изменений.");
        return QStringLiteral("Файл ") + file +
               QStringLiteral(" не является базой данных Traxel. Файл оставлен без изменений.");
    case EngineErrorKind::Full:
        return QStringLiteral("Нет места на диске для базы данных ") + file;
    case EngineErrorKind::IoError:
        return QStringLiteral("Ошибка чтения или записи файла базы данных ") + file;
    case EngineErrorKind::Corrupt:
        return QStringLiteral("Файл базы данных ") + file + QStringLiteral(" повреждён");
    case EngineErrorKind::Busy:
        return QStringLiteral("База данных ") + file + QStringLiteral(" занята другой программой");
    case EngineErrorKind::ReadOnly:
        if (isServerLocation(path))
            return QStringLiteral("База данных ") + file +
                   QStringLiteral(" доступна только для чтения: запись невозможна");
        return QStringLiteral("Файл базы данных ") + file +
               QStringLiteral(" доступен только для чтения: запись невозможна");
    case EngineErrorKind::NoMemory:
        return QStringLiteral("Не хватает памяти для работы с базой данных ") + file;
    case EngineErrorKind::LoginRefused:
        return QStringLiteral("Сервер базы данных ") + file +
               QStringLiteral(" отказал во входе: ") + failure.detail;
    case EngineErrorKind::ConnectionLost:
        return QStringLiteral("Потеряна связь с сервером базы данных ") + file +
               (failure.detail.startsWith(reconnectFailedText)
                    ? QStringLiteral("; ") + failure.detail
                    : QString());
    default:
        return QStringLiteral("Ошибка базы данных ") + file + QStringLiteral(": ") + failure.detail;
    }
}

Database::Database(const QString& path, OpenMode mode, const BusyWaitSetting& busyWait)
    : path_(path), generations_(traxelTables().size(), 0), busyWait_(busyWait) {
    if (mode == OpenMode::Scratch) {
        connect(QString(), EngineAccess::Memory);
        checkOrCreateSchema();
        return;
    }
    if (isServerLocation(path)) {
        openServer(mode);
        return;
    }
    // Nothing of such a database would be kept anywhere.
    if (namesNoFile(path))
        throw EDBEngineError(QStringLiteral("%1 не является именем файла базы данных: нужен файл "
                                            "или сервер postgresql://...")
                                 .arg(path),
                             EngineErrorKind::CannotOpen);
    // Made absolute, the name can never be taken for an engine URI ("file:...").
    const QString file = absolutePathOf(path);
    // By the bytes of the name, which need not be UTF-8.
    const bool isFile = isRegularFilePath(file);
    if (mode == OpenMode::ReadOnly && !isFile)
        throw EDBEngineError(noSuchDatabaseText(locationDisplayName(path_)),
                             EngineErrorKind::CannotOpen);
    try {
        if (mode == OpenMode::ReadOnly || (isFile && !isWritablePath(file))) {
            openReadOnly(file);
            checkForReading();
        } else {
            try {
                connect(file, EngineAccess::ReadWrite);
                checkOrCreateSchema();
            } catch (const EDBEngineError& error) {
                // A file on a read-only medium, or in a folder the program may not write
                // (where the journal cannot be made), can still be read.
                if (!refusedForWriting(error.kind()) || !isFile || fileSizeAt(file) == 0)
                    throw;
                connection_.reset();
                openReadOnly(file);
                checkForReading();
            }
        }
    } catch (...) {
        connection_.reset();
        throw;
    }
}

Database::~Database() {
    // A write transaction still open ends by its rule; a read has nothing to keep.
    if (!connection_ || !connection_->inTransaction())
        return;
    if (writeOpen_ && writeOnError_ == OnError::UndoAll) {
        connection_->rollback();
        return;
    }
    try {
        connection_->commit();
    } catch (...) {
        // Closing: nobody is left to tell it to.
    }
}

void Database::openServer(OpenMode mode) {
    try {
        if (mode == OpenMode::ReadOnly) {
            readOnly_ = true;
            connect(path_, EngineAccess::ReadOnly);
            checkForReading();
        } else {
            connect(path_, EngineAccess::ReadWrite);
            checkOrCreateSchema();
        }
    } catch (...) {
        connection_.reset();
        throw;
    }
}

void Database::connect(const QString& file, EngineAccess access) {
    try {
        if (access != EngineAccess::Memory && isServerLocation(file))
            connection_ = std::make_unique<PostgresConnection>(file, access, busyWait_.connecting);
        else
            connection_ = std::make_unique<SqliteConnection>(file, access);
    } catch (const EngineException& failed) {
        throw EDBEngineError(engineErrorText(failed.failure(), path_), failed.failure().kind);
    }
    setBusyWait(busyWait_);
}

void Database::openReadOnly(const QString& file) {
    readOnly_ = true;
    connect(file, EngineAccess::ReadOnly);
}

long long Database::queryInteger(const QString& sql) {
    EngineStatement& stmt = statement(sql);
    const StatementReset reset(stmt);
    if (stmt.step() != EngineStatement::Step::Row)
        raise(stmt, QString());
    return stmt.columnInteger(0);
}

FileKind Database::inspect() {
    const long long applicationId = queryInteger(dialect().applicationIdQuery());
    const long long userVersion = queryInteger(dialect().schemaVersionQuery());
    const long long objects = queryInteger(dialect().objectCountQuery());
    if (applicationId == traxelApplicationId)
        return userVersion > traxelSchemaVersion ? FileKind::Newer : FileKind::Traxel;
    return applicationId == 0 && userVersion == 0 && objects == 0 ? FileKind::Empty
                                                                  : FileKind::Foreign;
}

FileKind Database::inspectFile() {
    // In a read transaction of its own, so that a file another process is creating is
    // seen before or after, never halfway; nothing is written.
    FileKind kind = FileKind::Foreign;
    try {
        beginRead();
        kind = inspect();
        endRead();
    } catch (const EDBEngineError& error) {
        endRead();
        switch (error.kind()) {
        case EngineErrorKind::Busy:
        case EngineErrorKind::IoError:
        case EngineErrorKind::NoMemory:
        case EngineErrorKind::CannotOpen:
            throw;
        default:
            throw EDBEngineError(
                engineErrorText(failureOfKind(EngineErrorKind::NotADatabase), path_), error.kind());
        }
    }
    refuseUnless(kind);
    return kind;
}

void Database::refuseUnless(FileKind kind) {
    if (kind == FileKind::Foreign)
        throw EDBEngineError(engineErrorText(failureOfKind(EngineErrorKind::NotADatabase), path_),
                             EngineErrorKind::NotADatabase);
    if (kind == FileKind::Newer)
        throw EDBEngineError(QStringLiteral("База данных ") + locationDisplayName(path_) +
                                 QStringLiteral(" создана более новой версией программы"),
                             EngineErrorKind::NotADatabase);
}

void Database::checkTables(long long fileVersion) {
    std::vector<QString> names;
    for (const TableDef& table : traxelTables())
        names.push_back(table.name);
    // Files of the first version are given the marks when they are opened.
    if (fileVersion >= 2)
        names.push_back(BothDirectionMarks::tableName);
    EngineStatement& stmt = statement(dialect().tableExistsQuery());
    for (const QString& tableName : names) {
        const StatementReset reset(stmt);
        stmt.bindText(1, tableName.toStdString());
        const EngineStatement::Step step = stmt.step();
        if (step == EngineStatement::Step::Done)
            throw EDBEngineError(QStringLiteral("В базе данных ") + locationDisplayName(path_) +
                                     QStringLiteral(" нет таблицы ") + tableName +
                                     QStringLiteral(". Файл оставлен без изменений."),
                                 EngineErrorKind::NotADatabase);
        if (step != EngineStatement::Step::Row)
            raise(stmt, QString());
    }
    checkColumns();
}

void Database::checkOrCreateSchema() {
    FileKind kind = inspectFile();
    if (kind == FileKind::Empty) {
        // One exclusive transaction creates the whole schema; a second process opening
        // the new file at the same moment waits here and then finds it made.
        inOwnTransaction(TransactionKind::Exclusive, [this] {
            const FileKind found = inspect();
            refuseUnless(found);
            if (found == FileKind::Empty) {
                executeAll(schemaStatements(dialect()));
                executeAll(BothDirectionMarks::schemaStatements(dialect()));
                execute(dialect().setApplicationId(traxelApplicationId));
                markSchemaVersion();
            }
        });
    }
    // Looked at before anything is changed: a file with our marks but without our tables
    // is left as it was.
    const long long fileVersion = queryInteger(dialect().schemaVersionQuery());
    checkTables(fileVersion);
    try {
        connection_->tuneForWriting();
    } catch (const EngineException& failed) {
        raise(failed.failure(), QString());
    }
    if (fileVersion < traxelSchemaVersion)
        upgradeSchema();
    fileSchemaVersion_ = traxelSchemaVersion;
}

void Database::checkForReading() {
    const FileKind kind = inspectFile();
    if (kind == FileKind::Empty)
        throw EDBEngineError(noSuchDatabaseText(locationDisplayName(path_)),
                             EngineErrorKind::CannotOpen);
    const long long fileVersion = queryInteger(dialect().schemaVersionQuery());
    // A file of the second version reads as it is; the first lacks the marks every list
    // of trunk groups is made from.
    if (fileVersion < 2)
        throw EDBEngineError(QStringLiteral("База данных ") + locationDisplayName(path_) +
                                 QStringLiteral(" создана старой версией программы: откройте её "
                                                "один раз для записи, чтобы обновить"),
                             EngineErrorKind::ReadOnly);
    checkTables(fileVersion);
    fileSchemaVersion_ = fileVersion;
    try {
        connection_->tuneForReading();
    } catch (const EngineException& failed) {
        raise(failed.failure(), QString());
    }
}

void Database::checkReadable(const TableDef& table) {
    if (dialect().tableReadableQuery().isEmpty())
        return;
    EngineStatement& stmt = statement(dialect().tableReadableQuery());
    const StatementReset reset(stmt);
    stmt.bindText(1, table.name.toStdString());
    const EngineStatement::Step step = stmt.step();
    if (step == EngineStatement::Step::Failed)
        raise(stmt, QString());
    if (step != EngineStatement::Step::Row || stmt.columnText(0) == "t")
        return;
    // The columns of a table one may not read are hidden from the role too: not damage.
    const std::string_view role = stmt.columnText(1);
    throw EDBEngineError(
        QStringLiteral("У роли %1 нет права SELECT на таблицу %2 на сервере %3: попросите "
                       "администратора сервера выдать его. База данных оставлена без изменений.")
            .arg(QString::fromUtf8(role.data(), static_cast<qsizetype>(role.size())), table.name,
                 locationDisplayName(path_)),
        EngineErrorKind::LoginRefused);
}

void Database::checkColumns() {
    for (const TableDef& table : traxelTables())
        checkReadable(table);
    EngineStatement& stmt = statement(dialect().tableColumnsQuery());
    for (const TableDef& table : traxelTables()) {
        QHash<QString, QString> columns; // name -> declared type
        {
            const StatementReset reset(stmt);
            stmt.bindText(1, table.name.toStdString());
            EngineStatement::Step step;
            while ((step = stmt.step()) == EngineStatement::Step::Row) {
                const std::string_view name = stmt.columnText(0), type = stmt.columnText(1);
                columns.insert(
                    QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())),
                    QString::fromUtf8(type.data(), static_cast<qsizetype>(type.size())).toUpper());
            }
            if (step != EngineStatement::Step::Done)
                raise(stmt, QString());
        }
        const QString where = QStringLiteral("В базе данных ") + locationDisplayName(path_) +
                              QStringLiteral(" таблица ") + table.name;
        const QString untouched = QStringLiteral(". Файл оставлен без изменений.");
        for (int i = 0; i < table.storedCount; ++i) {
            const FieldDef& field = table.fields[static_cast<std::size_t>(i)];
            const auto found = columns.constFind(field.name);
            if (found == columns.constEnd())
                throw EDBEngineError(where + QStringLiteral(" не имеет поля ") + field.name +
                                         untouched,
                                     EngineErrorKind::NotADatabase);
            const QString expectedType = dialect().columnType(SqlBuilder::storedType(field));
            if (found.value() != expectedType)
                throw EDBEngineError(where + QStringLiteral(": поле ") + field.name +
                                         QStringLiteral(" имеет тип ") + found.value() +
                                         QStringLiteral(" вместо ") + expectedType + untouched,
                                     EngineErrorKind::NotADatabase);
            columns.remove(field.name);
        }
        if (!columns.isEmpty()) {
            QStringList extra = columns.keys();
            extra.sort();
            throw EDBEngineError(where + QStringLiteral(" имеет лишние поля: ") +
                                     extra.join(QStringLiteral(", ")) + untouched,
                                 EngineErrorKind::NotADatabase);
        }
    }
}

void Database::upgradeSchema() {
    // Another process may be upgrading the same file: the second one finds it done. The
    // whole upgrade is one transaction: a file is of one version or the next, never between.
    inOwnTransaction(TransactionKind::Write, [this] {
        const long long fileVersion = queryInteger(dialect().schemaVersionQuery());
        if (fileVersion < 3) {
            // A job's key was its number and date alone; the rows keep their keys.
            execute(SqlBuilder::dropIndex(QStringLiteral("Meas_SeqNbr_Date")));
            settleIndexes();
        }
        if (fileVersion < 4) {
            // The marks were kept by the program's own writes alone (and are missing
            // before the second version): the schema keeps them from now on.
            executeAll(BothDirectionMarks::schemaStatements(dialect()));
            marks_.rebuild();
        }
        if (fileVersion < traxelSchemaVersion)
            markSchemaVersion();
    });
}

void Database::settleIndexes() {
    for (const TableDef& table : traxelTables()) {
        const SqlBuilder sql(table, dialect());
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

void Database::inOwnTransaction(TransactionKind kind, const std::function<void()>& work) {
    try {
        connection_->begin(kind);
    } catch (const EngineException& failed) {
        raise(failed.failure(), QString());
    }
    try {
        work();
        connection_->commit();
    } catch (const EngineException& failed) {
        connection_->rollback();
        raise(failed.failure(), QString());
    } catch (...) {
        connection_->rollback();
        throw;
    }
}

void Database::executeAll(const std::vector<QString>& statements) {
    for (const QString& sql : statements)
        execute(sql);
}

void Database::markSchemaVersion() {
    execute(dialect().setSchemaVersion(traxelSchemaVersion));
}

EngineStatement& Database::statement(const QString& sql) {
    try {
        return connection_->prepare(sql);
    } catch (const EngineException& failed) {
        raise(failed.failure(), QString());
    }
}

void Database::execute(const QString& sql) {
    try {
        connection_->execute(sql);
    } catch (const EngineException& failed) {
        raise(failed.failure(), QString());
    }
}

void Database::beginRead() {
    try {
        connection_->begin(TransactionKind::Read);
    } catch (const EngineException& failed) {
        raise(failed.failure(), QString());
    }
}

void Database::endRead() noexcept {
    // A read transaction has nothing to keep: ending it cannot lose anything.
    connection_->rollback();
}

bool Database::inTransaction() const {
    return connection_->inTransaction();
}

void Database::beginWrite(OnError onError) {
    if (readOnly_)
        raise(failureOfKind(EngineErrorKind::ReadOnly), QString());
    try {
        connection_->begin(TransactionKind::Write);
    } catch (const EngineException& failed) {
        raise(failed.failure(), QString());
    }
    writeOpen_ = true;
    writeOnError_ = onError;
    changesAtBegin_ = connection_->totalChanges();
}

void Database::setBusyWait(int milliseconds, std::function<void()> waiting) {
    busyWait_.milliseconds = milliseconds;
    busyWait_.waiting = std::move(waiting);
    if (connection_)
        connection_->setBusyWait(busyWait_.milliseconds, busyWait_.waiting);
}

void Database::commit() {
    if (!writeOpen_)
        return;
    if (!inTransaction()) {
        writeOpen_ = false;
        return; // the engine rolled back already and said so
    }
    writeOpen_ = false;
    const std::int64_t changes = connection_->totalChanges() - changesAtBegin_;
    try {
        connection_->commit();
    } catch (const EngineException& failed) {
        connection_->rollback();
        writeOpen_ = true; // so that raise tells what was lost
        raise(failed.failure(), QString());
    }
    storedChanges_ += changes;
}

void Database::rollback() {
    if (!writeOpen_)
        return;
    writeOpen_ = false;
    connection_->rollback();
    // Counts kept by the table objects may hold rows that are gone again.
    for (std::uint64_t& generation : generations_)
        ++generation;
}

void Database::raise(const EngineFailure& failure, const QString& what) {
    QString message = engineErrorText(failure, path_);
    if (!what.isEmpty())
        message += QStringLiteral(" (") + what + QStringLiteral(")");
    if (writeOpen_ && !inTransaction()) {
        writeOpen_ = false;
        message += QStringLiteral(". Ничего из этой операции не сохранено в базе данных.");
    }
    throw EDBEngineError(message, failure.kind);
}

void Database::raiseWriteError(const EngineFailure& failure, const TableDef& table,
                               const std::vector<StoredValue>& row) {
    if (failure.kind == EngineErrorKind::Constraint)
        throw EDBEngineError(QStringLiteral("Запись нарушает ограничение таблицы ") + table.name +
                                 QStringLiteral(": ") + failure.detail,
                             failure.kind);
    if (failure.kind != EngineErrorKind::UniqueKey)
        raise(failure, QStringLiteral("таблица ") + table.name);
    // "RecPrdIdx=1, ObjIdx=2, StrOutTime=08:00:00"
    QStringList parts;
    for (const QString& column : failure.keyColumns) {
        const QString name = column.section(QChar(u'.'), -1);
        const int field = table.fieldPosition(name);
        if (field >= 0 && static_cast<std::size_t>(field) < row.size())
            parts << name + QChar(u'=') + row[static_cast<std::size_t>(field)].display();
    }
    const QString key = parts.isEmpty() ? failure.detail : parts.join(QStringLiteral(", "));
    throw EDBEngineError(QStringLiteral("Запись с таким ключом уже есть в таблице ") + table.name +
                             QStringLiteral(" (") + key + QStringLiteral(")"),
                         failure.kind);
}

std::vector<QString> Database::indexColumns(const QString& sqlIndexName) {
    EngineStatement& stmt = statement(dialect().indexColumnsQuery());
    const StatementReset reset(stmt);
    stmt.bindText(1, sqlIndexName.toStdString());
    std::vector<QString> columns;
    EngineStatement::Step step;
    while ((step = stmt.step()) == EngineStatement::Step::Row) {
        const std::string_view name = stmt.columnText(0);
        columns.push_back(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    }
    if (step != EngineStatement::Step::Done)
        raise(stmt, QString());
    return columns;
}

std::uint64_t Database::tableGeneration(int tableIndex) const {
    return generations_[static_cast<std::size_t>(tableIndex)];
}

void Database::tableChanged(int tableIndex) {
    ++generations_[static_cast<std::size_t>(tableIndex)];
}

} // namespace traxel
