#include "StoreTestSupport.h"
#include "common/DateTime.h"
#include "common/Errors.h"
#include "store/Schema.h"
#include "store/sqlite/SqliteEngine.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <functional>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <typeinfo>
#include <unistd.h>

namespace traxel::test {
namespace {

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Runs statements on a file with the engine alone.
void rawExecute(const QString& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

QString queryText(sqlite3* db, const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr), SQLITE_OK) << sql;
    QString text;
    if (sqlite3_step(stmt) == SQLITE_ROW)
        text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    return text;
}

void addData(Table& t, int recPrdIdx, int objIdx, int minute) {
    addRow(t, {{"RecPrdIdx", recPrdIdx},
               {"ObjIdx", objIdx},
               {"StrOutTime", encodeTime(minute / 60 % 24, minute % 60)},
               {"AVLB", 30},
               {"OCC", 1.25}});
}

class DatabaseFileTest : public ::testing::Test {
protected:
    QString path(const char* name) const { return dir_.filePath(QString::fromUtf8(name)); }
    QStringList files() const { return QDir(dir_.path()).entryList(QDir::Files, QDir::Name); }
    QTemporaryDir dir_;
};

TEST_F(DatabaseFileTest, AFileOfAnotherKindIsRefusedAndLeftAsItWas) {
    struct Case {
        const char* name;
        std::function<void(const QString&)> make;
        QString missingTable = {}; // the table the message names, for a file with our marks
    };
    const std::vector<Case> cases{
        {"text.sqlite",
         [](const QString& p) { writeFile(p, "MeasIdx;SeqNbr\n1;12\nnot a database at all\n"); }},
        {"binary.sqlite", [](const QString& p) { writeFile(p, QByteArray(5000, '\x07')); }},
        {"other.sqlite",
         [](const QString& p) {
             rawExecute(p, "CREATE TABLE customers(name TEXT); INSERT INTO customers "
                           "VALUES('Иванов');");
         }},
        {"otherwal.sqlite",
         [](const QString& p) {
             rawExecute(p, "PRAGMA journal_mode=WAL; CREATE TABLE Meas(x); INSERT INTO Meas "
                           "VALUES(1);");
         }},
        {"marked.sqlite", [](const QString& p) { rawExecute(p, "PRAGMA user_version=3;"); }},
        // Ours by its marks, checked before anything is changed.
        {"othertables.sqlite",
         [](const QString& p) {
             rawExecute(
                 p, QByteArray("PRAGMA application_id=" + QByteArray::number(traxelApplicationId) +
                               "; CREATE TABLE Meas(x);")
                        .constData());
         },
         QStringLiteral("RecPrd")},
        {"nomarks.sqlite",
         [](const QString& p) {
             { TDataModule1 dm(p); }
             rawExecute(p, "DROP TABLE BothDirections;");
         },
         QStringLiteral("BothDirections")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(c.name);
        c.make(file);
        const QByteArray before = fileBytes(file);
        const QStringList filesBefore = files();
        try {
            TDataModule1 dm(file);
            ADD_FAILURE() << "opened";
        } catch (const std::exception& e) {
            EXPECT_EQ(typeid(e), typeid(EDBEngineError));
            const QString message = static_cast<const AppError&>(e).message();
            EXPECT_TRUE(message.contains(file));
            if (!c.missingTable.isEmpty()) {
                EXPECT_TRUE(message.contains(QStringLiteral("нет таблицы ") + c.missingTable))
                    << message.toStdString();
            }
        }
        EXPECT_EQ(fileBytes(file), before);
        EXPECT_EQ(files(), filesBefore);
    }
}

// Two processes that create the same new database at the same moment: the second waits
// for the first one's schema and opens it.
TEST_F(DatabaseFileTest, TwoProcessesCreatingOneNewDatabaseBothOpenIt) {
    const QString file = path("race.sqlite");
    // Empty when the database opened, else what stopped it.
    const auto openIt = [&]() -> std::string {
        try {
            TDataModule1 dm(file);
            dm.tblMeas.open();
            return {};
        } catch (const std::exception& e) {
            return typeid(e) == typeid(EDBEngineError)
                       ? static_cast<const AppError&>(e).message().toStdString()
                       : std::string(e.what());
        }
    };
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        for (const QString& name : files())
            QFile::remove(dir_.filePath(name));
        int go[2];
        ASSERT_EQ(pipe(go), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(go[1]);
            char start = 0;
            _exit(read(go[0], &start, 1) == 1 && openIt().empty() ? 0 : 1);
        }
        close(go[0]);
        (void)!write(go[1], "g", 1);
        close(go[1]);
        const std::string parentFailure = openIt();
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_EQ(parentFailure, "");
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
}

// A file made before the marks of rows with both directions existed gets them, for every
// job, when it is first opened.
TEST_F(DatabaseFileTest, AFileOfTheFirstVersionGetsTheMarksOfItsRows) {
    const QString file = path("first.sqlite");
    {
        TDataModule1 dm(file);
        for (Table* t : {&dm.tblMeas, &dm.tblRecPrd, &dm.tblObjects, &dm.tblOGData, &dm.tblINCData})
            t->open();
        for (int job = 1; job <= 2; ++job) {
            addRow(dm.tblMeas, {{"SeqNbr", job},
                                {"Date", encodeDate(2003, 1, job)},
                                {"MSTID", QStringLiteral("A")}});
            const int measIdx = dm.tblMeas.asInteger(QStringLiteral("MeasIdx"));
            addRow(dm.tblRecPrd, {{"MeasIdx", measIdx},
                                  {"RecDate", encodeDate(2003, 1, job)},
                                  {"StartRecTime", encodeTime(0, 0)}});
            const int recPrdIdx = dm.tblRecPrd.asInteger(QStringLiteral("RecPrdIdx"));
            for (const auto& [objId, incoming] : {std::pair{10, false}, std::pair{20, true}}) {
                addRow(dm.tblObjects,
                       {{"MeasIdx", measIdx}, {"ObjID", objId}, {"OgOrInc", incoming}});
                const int objIdx = dm.tblObjects.asInteger(QStringLiteral("ObjIdx"));
                // The other direction: trunk group 20 in the first job, 10 in the second.
                if (!incoming || job == 1)
                    addData(dm.tblOGData, recPrdIdx, objIdx, 0);
                if (incoming || job == 2)
                    addData(dm.tblINCData, recPrdIdx, objIdx, 0);
            }
        }
    }
    rawExecute(file, "DROP TABLE BothDirections; PRAGMA user_version=1;");

    TDataModule1 dm(file);

    sqlite3* db = sqliteHandle(dm.database());
    EXPECT_EQ(queryText(db, "PRAGMA user_version"), QString::number(traxelSchemaVersion));
    EXPECT_EQ(queryText(db, "SELECT group_concat(ObjIdx || '@' || MeasIdx, ' ') FROM "
                            "(SELECT * FROM BothDirections ORDER BY ObjIdx)"),
              QStringLiteral("2@1 3@2"));
}

TEST_F(DatabaseFileTest, ADatabaseOfANewerVersionIsRefused) {
    const QString file = path("newer.sqlite");
    { TDataModule1 dm(file); }
    rawExecute(file, "PRAGMA user_version=99;");
    const QByteArray before = fileBytes(file);
    EXPECT_THROW(TDataModule1 dm(file), EDBEngineError);
    EXPECT_EQ(fileBytes(file), before);
}

TEST_F(DatabaseFileTest, AFileThatCannotBeOpenedIsAnEngineError) {
    for (const QString& file : {path("missing/folder/traxel.sqlite"), dir_.path()}) {
        SCOPED_TRACE(file.toStdString());
        try {
            TDataModule1 dm(file);
            ADD_FAILURE() << "opened";
        } catch (const std::exception& e) {
            EXPECT_EQ(typeid(e), typeid(EDBEngineError));
        }
    }
}

TEST_F(DatabaseFileTest, NewAndEmptyFilesGetTheSchema) {
    writeFile(path("zero.sqlite"), QByteArray());
    rawExecute(path("empty.sqlite"), "PRAGMA page_size=4096; VACUUM;");
    for (const char* name : {"new.sqlite", "zero.sqlite", "empty.sqlite"}) {
        SCOPED_TRACE(name);
        {
            TDataModule1 dm(path(name));
            dm.tblMeas.open();
            addRow(
                dm.tblMeas,
                {{"SeqNbr", 1}, {"Date", encodeDate(2003, 1, 1)}, {"MSTID", QStringLiteral("A")}});
            EXPECT_EQ(queryText(sqliteHandle(dm.database()), "PRAGMA journal_mode"),
                      QStringLiteral("wal"));
            EXPECT_EQ(queryText(sqliteHandle(dm.database()), "PRAGMA synchronous"),
                      QStringLiteral("1"));
        }
        // Opened again as it is.
        TDataModule1 dm(path(name));
        dm.tblMeas.open();
        EXPECT_EQ(dm.tblMeas.recordCount(), 1);
    }
}

TEST_F(DatabaseFileTest, NamesWithBlanksAndSignsOpenAgain) {
    for (const char* folder : {"Traxel 2.0", "база #1?x=%20&y"}) {
        SCOPED_TRACE(folder);
        ASSERT_TRUE(QDir(dir_.path()).mkpath(QString::fromUtf8(folder)));
        const QString file =
            dir_.filePath(QString::fromUtf8(folder) + QStringLiteral("/traxel.sqlite"));
        {
            TDataModule1 dm(file);
            dm.tblExchName.open();
            addRow(dm.tblExchName, {{"MSTID", QStringLiteral("AAA")}});
        }
        TDataModule1 dm(file);
        dm.tblExchName.open();
        EXPECT_EQ(dm.tblExchName.recordCount(), 1);
    }
}

TEST_F(DatabaseFileTest, TheDefaultFileLiesInTheFolderOfTheAlias) {
    QStandardPaths::setTestModeEnabled(true);
    const QString file = TDataModule1::defaultDatabasePath();
    QStandardPaths::setTestModeEnabled(false);
    EXPECT_TRUE(file.endsWith(QStringLiteral("/Traxel 2.0/traxel.sqlite")));
    EXPECT_TRUE(QDir(file.section(QChar(u'/'), 0, -2)).exists());
}

// The rule of a write transaction decides what an error leaves: KeepWritten the rows
// written before it, UndoAll nothing; an inner transaction follows the outer one's rule,
// and so does closing the database with the transaction open.
TEST_F(DatabaseFileTest, AnErrorLeavesWhatTheRuleOfTheTransactionSays) {
    const struct {
        OnError outerRule;
        OnError innerRule;
        bool closedOpen; // the database closes with the transaction open instead of an error
        int rowsLeft;
    } cases[] = {
        {OnError::KeepWritten, OnError::UndoAll, false, 3},
        {OnError::UndoAll, OnError::KeepWritten, false, 0},
        {OnError::KeepWritten, OnError::KeepWritten, true, 1},
        {OnError::UndoAll, OnError::UndoAll, true, 0},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(n);
        const QString file = path(("t" + std::to_string(++n) + ".sqlite").c_str());
        {
            TDataModule1 dm(file);
            Table& data = dm.tblOGData;
            data.open();
            if (c.closedOpen) {
                dm.database().beginWrite(c.outerRule);
                addData(data, 1, 1, 0);
            } else {
                try {
                    const WriteTransaction outer(dm.database(), c.outerRule);
                    addData(data, 1, 1, 0);
                    {
                        // Nothing of its own.
                        const WriteTransaction inner(dm.database(), c.innerRule);
                        addData(data, 1, 1, 1);
                    }
                    addData(data, 1, 1, 2);
                    addData(data, 1, 1, 2); // key violation ends the operation
                    ADD_FAILURE() << "a key was stored twice";
                } catch (const EDBEngineError& e) {
                    EXPECT_FALSE(e.message().contains(QStringLiteral("Ничего")));
                }
            }
            data.close();
        }
        TDataModule1 dm(file);
        dm.tblOGData.open();
        EXPECT_EQ(dm.tblOGData.recordCount(), c.rowsLeft);
    }
}

TEST_F(DatabaseFileTest, WhenTheDiskIsFullTheErrorTellsWhatWasKept) {
    const QString file = path("full.sqlite");
    int stored = 0;
    QString message;
    {
        TDataModule1 dm(file);
        Table& data = dm.tblOGData;
        data.open();
        for (int minute = 0; minute < 10; ++minute)
            addData(data, 1, 1, minute);
        const QString pages = queryText(sqliteHandle(dm.database()), "PRAGMA page_count");
        const QByteArray limit = "PRAGMA max_page_count=" + QByteArray::number(pages.toInt() + 3);
        sqlite3_exec(sqliteHandle(dm.database()), limit.constData(), nullptr, nullptr, nullptr);
        try {
            const WriteTransaction transaction(dm.database(), OnError::KeepWritten);
            for (int objIdx = 2;; ++objIdx) {
                for (int minute = 0; minute < 100; ++minute)
                    addData(data, 1, objIdx, minute);
                stored += 100;
            }
        } catch (const EDBEngineError& e) {
            EXPECT_EQ(e.kind(), EngineErrorKind::Full);
            message = e.message();
        }
        data.close();
    }
    TDataModule1 dm(file);
    dm.tblOGData.open();
    const int rows = dm.tblOGData.recordCount();
    if (message.contains(QStringLiteral("Ничего из этой операции не сохранено")))
        EXPECT_EQ(rows, 10);
    else
        EXPECT_GE(rows, 10 + stored);
    EXPECT_EQ(queryText(sqliteHandle(dm.database()), "PRAGMA integrity_check"),
              QStringLiteral("ok"));
}

// A process killed in the middle of a long write leaves a sound file with what it had
// committed.
TEST_F(DatabaseFileTest, AKilledWriterLeavesASoundFileWithWhatItCommitted) {
    const QString file = path("killed.sqlite");
    { TDataModule1 dm(file); }
    constexpr int committedRows = 500;
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipeEnds[0]);
        try {
            TDataModule1 dm(file);
            dm.tblOGData.open();
            {
                const WriteTransaction committed(dm.database(), OnError::KeepWritten);
                for (int minute = 0; minute < committedRows; ++minute)
                    addData(dm.tblOGData, 1, 1, minute);
            }
            const WriteTransaction longOne(dm.database(), OnError::KeepWritten);
            for (int objIdx = 2;; ++objIdx) {
                for (int minute = 0; minute < 1440; ++minute)
                    addData(dm.tblOGData, 1, objIdx, minute);
                if (objIdx == 10)
                    (void)!write(pipeEnds[1], "w", 1); // well into the long transaction
            }
        } catch (...) {
            (void)!write(pipeEnds[1], "e", 1);
        }
        _exit(1);
    }
    close(pipeEnds[1]);
    char signal = 0;
    ASSERT_EQ(read(pipeEnds[0], &signal, 1), 1);
    EXPECT_EQ(signal, 'w');
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    close(pipeEnds[0]);
    EXPECT_TRUE(WIFSIGNALED(status));

    TDataModule1 dm(file);
    EXPECT_EQ(queryText(sqliteHandle(dm.database()), "PRAGMA integrity_check"),
              QStringLiteral("ok"));
    dm.tblOGData.open();
    EXPECT_EQ(dm.tblOGData.recordCount(), committedRows);
    dm.tblOGData.last();
    EXPECT_EQ(dm.tblOGData.asInteger(QStringLiteral("ObjIdx")), 1);
}

} // namespace
} // namespace traxel::test

namespace traxel::test {
namespace {

// Rows written in bulk by position: a row whose key is there already is left out and not
// counted, and nothing of the row builder leaks from one row into the next.
TEST_F(StoreTest, ARowWriterLeavesOutStoredKeysAndCountsWhatItStored) {
    Database& db = dm().database();
    db.beginWrite(OnError::UndoAll);
    auto writer = db.connection().rowWriter(
        QStringLiteral("TKGMnem"),
        {QStringLiteral("MSTID"), QStringLiteral("TkgID"), QStringLiteral("TkgMnem")});
    const struct {
        const char* mstid;
        long long tkgId;
        const char* mnem;
    } rows[] = {{"EX1", 1, "один"}, {"EX1", 2, "два"}, {"EX1", 1, "снова"}, {"EX2", 1, "x"}};
    for (const auto& row : rows) {
        writer->setText(0, row.mstid);
        writer->setInteger(1, row.tkgId);
        writer->setValue(2, StoredValue::ofText(row.mnem));
        writer->addRow();
    }
    EXPECT_EQ(writer->flush(), 3);
    db.commit();
    EngineStatement& read =
        db.statement(QStringLiteral("SELECT TkgMnem FROM TKGMnem ORDER BY MSTID, TkgID"));
    const StatementReset reset(read);
    std::vector<std::string> names;
    while (read.step() == EngineStatement::Step::Row)
        names.emplace_back(read.columnText(0));
    EXPECT_EQ(names, (std::vector<std::string>{"один", "два", "x"}));
}

} // namespace
} // namespace traxel::test
