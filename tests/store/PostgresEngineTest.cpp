// The server engine beneath the store: what a team's server adds to the file's rules
// (sessions that wait for each other, log in, break off) and the bulk writer.
#include "store/postgres/PostgresEngine.h"

#include "StoreTestSupport.h"
#include "common/Errors.h"
#include "store/Database.h"
#include "store/FieldValue.h"
#include "store/Schema.h"

#include <QCoreApplication>
#include <atomic>
#include <thread>

namespace traxel::test {
namespace {

TEST(ServerPlaceholders, AreNumberedAsTheStoreNumbersThem) {
    struct Case {
        const char* sql;
        const char* expected;
        int parameters;
    };
    const Case cases[] = {
        {"SELECT 1", "SELECT 1", 0},
        {"a=? AND b=?", "a=$1 AND b=$2", 2},
        {"m=?1 AND t=?1 AND o=?2", "m=$1 AND t=$1 AND o=$2", 2},
        {"x=?3 AND y=?", "x=$3 AND y=$4", 4},
        {"t='?' AND \"q?\"=? -- ?\n AND u=?", "t='?' AND \"q?\"=$1 -- ?\n AND u=$2", 2},
        {"s='it''s ?' AND v=?", "s='it''s ?' AND v=$1", 1},
        {"f($b$ ? $b$) AND w=? /* ? */", "f($b$ ? $b$) AND w=$1 /* ? */", 1},
    };
    for (const Case& c : cases) {
        int parameters = -1;
        EXPECT_EQ(serverPlaceholders(QString::fromUtf8(c.sql), parameters), c.expected) << c.sql;
        EXPECT_EQ(parameters, c.parameters) << c.sql;
    }
}

// A refused login has no SQLSTATE: the messages of PostgreSQL 15 as its servers write them
// in English and in Russian (lc_messages), each after libpq's own opening.
TEST(ConnectFailure, ARefusedLoginIsToldInEitherLanguageOfTheServer) {
    const QString opening =
        QStringLiteral("connection to server on socket \"/tmp/s/.s.PGSQL.5432\" failed: ");
    struct Case {
        const char* message;
        bool passwordMissing;
        EngineErrorKind kind;
    };
    const Case cases[] = {
        {"FATAL:  password authentication failed for user \"ivanov\"", false,
         EngineErrorKind::LoginRefused},
        {"ВАЖНО:  пользователь \"ivanov\" не прошёл проверку подлинности (по паролю)", false,
         EngineErrorKind::LoginRefused},
        {"FATAL:  role \"ivanov\" does not exist", false, EngineErrorKind::LoginRefused},
        {"ВАЖНО:  роль \"ivanov\" не существует", false, EngineErrorKind::LoginRefused},
        {"ВАЖНО:  в pg_hba.conf нет записи для компьютера \"10.0.0.5\", пользователя "
         "\"ivanov\", базы \"net\", SSL выкл.",
         false, EngineErrorKind::LoginRefused},
        {"ВАЖНО:  пользователь \"ivanov\" не прошёл проверку подлинности (Peer)", false,
         EngineErrorKind::LoginRefused},
        // libpq's own words where no password is to be found, whatever their language
        {"fe_sendauth: no password supplied", true, EngineErrorKind::LoginRefused},
        {"пароль не указан", true, EngineErrorKind::LoginRefused},
        // no refused login
        {"FATAL:  database \"net\" does not exist", false, EngineErrorKind::CannotOpen},
        {"ВАЖНО:  база данных \"net\" не существует", false, EngineErrorKind::CannotOpen},
        {"Connection refused\n\tIs the server running locally and accepting connections on "
         "that socket?",
         false, EngineErrorKind::CannotOpen},
        {"ВАЖНО:  извините, уже слишком много клиентов", false, EngineErrorKind::CannotOpen},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kindOfConnectFailure(opening + QString::fromUtf8(c.message), c.passwordMissing),
                  c.kind)
            << c.message;
}

const QStringList counterColumns{QStringLiteral("RecPrdIdx"),  QStringLiteral("ObjIdx"),
                                 QStringLiteral("StrOutTime"), QStringLiteral("EndOutTime"),
                                 QStringLiteral("AVLB"),       QStringLiteral("OCC")};

// The row of OGData for object `obj` at 08:00 of recording period 1.
void addCounterRow(EngineRowWriter& writer, int obj) {
    writer.setInteger(0, 1);
    writer.setInteger(1, obj);
    writer.setText(2, "08:00:00");
    writer.setText(3, "08:15:00");
    writer.setInteger(4, 30);
    writer.setReal(5, 0.1 * obj);
    writer.addRow();
}

// Rows of OGData for objects `first`..`last` of recording period 1.
std::int64_t writeCounterRows(Database& db, int first, int last) {
    const std::unique_ptr<EngineRowWriter> writer =
        db.connection().rowWriter(QStringLiteral("OGData"), counterColumns);
    for (int obj = first; obj <= last; ++obj)
        addCounterRow(*writer, obj);
    return writer->flush();
}

long long countRows(Database& db, const char* table) {
    EngineStatement& stmt = db.statement(QStringLiteral("SELECT count(*) FROM \"") +
                                         QString::fromUtf8(table) + QStringLiteral("\""));
    const StatementReset reset(stmt);
    EXPECT_EQ(stmt.step(), EngineStatement::Step::Row);
    return stmt.columnInteger(0);
}

// The error a piece of work ends with; Other when it ends without one.
EngineErrorKind errorKindOf(const std::function<void()>& work, QString* message = nullptr) {
    try {
        work();
    } catch (const EDBEngineError& error) {
        if (message != nullptr)
            *message = error.message();
        return error.kind();
    }
    return EngineErrorKind::Other;
}

class PostgresEngineTest : public StoreTest {
protected:
    PostgresEngineTest() : StoreTest(TestEngine::Postgres) {}
    Database& db() { return dm().database(); }
};

TEST_F(PostgresEngineTest, RowsWrittenInBulkAreStoredOnceWhateverTheBatches) {
    db().beginWrite(OnError::UndoAll);
    EXPECT_EQ(writeCounterRows(db(), 1, 3), 3);
    // Stored ones are recognised by their key; only the new one counts.
    EXPECT_EQ(writeCounterRows(db(), 1, 4), 1);
    db().commit();
    EXPECT_EQ(countRows(db(), "OGData"), 4);

    // Texts keep what COPY's own format escapes; reals come back exactly.
    const std::string awkward = "a\tb\\c\nd\re \xd0\x96";
    {
        const std::unique_ptr<EngineRowWriter> writer = db().connection().rowWriter(
            QStringLiteral("TKGMNEM"),
            {QStringLiteral("MSTID"), QStringLiteral("TkgID"), QStringLiteral("TkgMnem")});
        writer->setText(0, "MSK");
        writer->setInteger(1, 7);
        writer->setText(2, awkward);
        writer->addRow();
        EXPECT_EQ(writer->flush(), 1);
    }
    EngineStatement& names = db().statement(QStringLiteral("SELECT \"TkgMnem\" FROM \"TKGMNEM\""));
    ASSERT_EQ(names.step(), EngineStatement::Step::Row);
    EXPECT_EQ(names.columnText(0), awkward);
    names.reset();
    EngineStatement& occ =
        db().statement(QStringLiteral("SELECT \"OCC\" FROM \"OGData\" WHERE \"ObjIdx\"=?1"));
    occ.bindInteger(1, 3);
    ASSERT_EQ(occ.step(), EngineStatement::Step::Row);
    EXPECT_EQ(occ.columnReal(0), 0.1 * 3);
    occ.reset();
}

// Batches of one writer go in straight or, when one runs into a stored key, merged; either
// way every batch written before a refused one stays.
TEST_F(PostgresEngineTest, OneWritersBatchesStoreEachRowOnceAndKeepWhatWentBeforeAnError) {
    db().beginWrite(OnError::KeepWritten);
    const std::unique_ptr<EngineRowWriter> writer =
        db().connection().rowWriter(QStringLiteral("OGData"), counterColumns);
    const auto batch = [&](std::initializer_list<int> objects) {
        for (const int obj : objects)
            addCounterRow(*writer, obj);
        return writer->flush();
    };
    EXPECT_EQ(batch({1, 2}), 2);
    EXPECT_EQ(batch({2, 3}), 3);    // 2 is stored: merged
    EXPECT_EQ(batch({4}), 4);       // straight again
    EXPECT_EQ(batch({5, 5, 1}), 5); // twice in the batch, and stored: merged again
    writer->setNull(0);             // refused by the table, not a stored key
    writer->addRow();
    try {
        writer->flush();
        ADD_FAILURE() << "a row without its recording period was stored";
    } catch (const EngineException& e) {
        EXPECT_EQ(e.failure().kind, EngineErrorKind::Constraint);
    }
    EXPECT_EQ(batch({6}), 6);
    db().commit();
    EXPECT_EQ(countRows(db(), "OGData"), 6);
}

// A PostgreSQL error aborts the whole transaction; the engine keeps what was written before
// it, as the file does, and the write goes on.
TEST_F(PostgresEngineTest, WhatWasWrittenBeforeAnErrorIsKept) {
    db().beginWrite(OnError::KeepWritten);
    writeCounterRows(db(), 1, 5);
    const QString duplicate = QStringLiteral(
        "INSERT INTO \"OGData\" (\"RecPrdIdx\", \"ObjIdx\", \"StrOutTime\") VALUES (1, 2, "
        "'08:00:00')");
    EXPECT_EQ(errorKindOf([&] { db().execute(duplicate); }), EngineErrorKind::UniqueKey);
    EXPECT_TRUE(db().inWriteTransaction());
    writeCounterRows(db(), 6, 6);
    db().commit();
    EXPECT_EQ(countRows(db(), "OGData"), 6);

    // A deletion is whole or nothing.
    db().beginWrite(OnError::UndoAll);
    db().execute(QStringLiteral("DELETE FROM \"OGData\" WHERE \"ObjIdx\" > 3"));
    EXPECT_EQ(errorKindOf([&] { db().execute(duplicate); }), EngineErrorKind::UniqueKey);
    db().rollback();
    EXPECT_EQ(countRows(db(), "OGData"), 6);
}

// A commit the server refuses (here a check it makes only at the commit) loses the whole
// write, and the message says so in as many words.
TEST_F(PostgresEngineTest, ARefusedCommitSaysThatNothingWasStored) {
    server().execute(
        QStringLiteral("CREATE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS "
                       "$$ BEGIN RAISE EXCEPTION 'refused at the commit'; END $$; "
                       "CREATE CONSTRAINT TRIGGER refuse_at_commit AFTER INSERT ON \"OGData\" "
                       "DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION refuse()"));
    QString message;
    db().beginWrite(OnError::UndoAll);
    writeCounterRows(db(), 1, 3);
    try {
        db().commit();
        ADD_FAILURE() << "the refused commit went through";
    } catch (const EDBEngineError& error) {
        message = error.message();
    }
    EXPECT_TRUE(message.contains(QStringLiteral("refused at the commit"))) << message.toStdString();
    EXPECT_TRUE(
        message.endsWith(QStringLiteral(". Ничего из этой операции не сохранено в базе данных.")))
        << message.toStdString();
    EXPECT_FALSE(db().inWriteTransaction());
    EXPECT_EQ(countRows(db(), "OGData"), 0);
}

TEST_F(PostgresEngineTest, ASecondWriterWaitsAndThenIsBusy) {
    Database other(location());
    int waits = 0;
    other.setBusyWait(300, [&] { ++waits; });
    db().beginWrite(OnError::KeepWritten);
    QString message;
    EXPECT_EQ(errorKindOf([&] { other.beginWrite(OnError::KeepWritten); }, &message),
              EngineErrorKind::Busy);
    EXPECT_TRUE(message.contains(QStringLiteral("занята другой программой")))
        << message.toStdString();
    EXPECT_EQ(waits, 1);
    // Readers never wait for a writer.
    other.beginRead();
    EXPECT_EQ(countRows(other, "OGData"), 0);
    other.endRead();

    // Once the first writer ends, the one waiting goes on.
    std::thread first([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        db().commit();
    });
    other.setBusyWait(10000, [&] { ++waits; });
    EXPECT_NO_THROW(other.beginWrite(OnError::KeepWritten));
    first.join();
    EXPECT_LE(waits, 2); // (a loaded machine may end the first writer before the second asks)
    other.commit();
}

// Two engineers import the same report at once: its rows are stored once.
TEST_F(PostgresEngineTest, TwoWritersOfTheSameRowsStoreThemOnce) {
    std::atomic<std::int64_t> stored = 0;
    std::atomic<int> failures = 0;
    const auto import = [&] {
        try {
            Database session(location(), OpenMode::ReadWrite, BusyWaitSetting{20000, {}, {}});
            session.beginWrite(OnError::KeepWritten);
            stored += writeCounterRows(session, 1, 3000);
            session.commit();
        } catch (const std::exception&) {
            ++failures;
        }
    };
    std::thread a(import), b(import);
    a.join();
    b.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(stored, 3000);
    EXPECT_EQ(countRows(db(), "OGData"), 3000);
}

// Two programs opening a new server database at once: one makes the schema, the other
// finds it made.
TEST_F(PostgresEngineTest, TwoProgramsOpeningAnEmptyDatabaseMakeOneSchema) {
    const TestServerDatabase empty(QStringLiteral("empty_") +
                                   QString::number(QCoreApplication::applicationPid()));
    std::atomic<int> failures = 0;
    const auto open = [&] {
        try {
            const Database opened(empty.location(), OpenMode::ReadWrite,
                                  BusyWaitSetting{20000, {}, {}});
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
            ++failures;
        }
    };
    std::thread a(open), b(open);
    a.join();
    b.join();
    EXPECT_EQ(failures, 0);
    Database opened(empty.location(), OpenMode::ReadOnly);
    EXPECT_EQ(opened.fileSchemaVersion(), traxelSchemaVersion);
    EXPECT_EQ(countRows(opened, "TraxelDatabase"), 2);
}

// Reading alone never writes: a session opened for reading is refused every write.
TEST_F(PostgresEngineTest, AReaderNeverWrites) {
    Database reader(location(), OpenMode::ReadOnly);
    EXPECT_TRUE(reader.readOnly());
    QString message;
    EXPECT_EQ(
        errorKindOf([&] { reader.execute(QStringLiteral("DELETE FROM \"Meas\"")); }, &message),
        EngineErrorKind::ReadOnly);
    EXPECT_TRUE(message.contains(QStringLiteral("доступна только для чтения")))
        << message.toStdString();
}

TEST_F(PostgresEngineTest, ARefusedLoginIsToldAsSuch) {
    QString message;
    EXPECT_EQ(errorKindOf(
                  [&] { const Database opened(server().location(QStringLiteral("nobody_here"))); },
                  &message),
              EngineErrorKind::LoginRefused);
    EXPECT_TRUE(message.contains(QStringLiteral("отказал во входе"))) << message.toStdString();
    // The location is named without what the URI may hide.
    EXPECT_TRUE(message.contains(QStringLiteral("postgresql://nobody_here@")))
        << message.toStdString();
}

TEST_F(PostgresEngineTest, ALostConnectionIsToldAsSuch) {
    const int pid = postgresConnection(db()).serverProcessId();
    server().execute(QStringLiteral("SELECT pg_terminate_backend(") + QString::number(pid) +
                     QStringLiteral(")"));
    QString message;
    EXPECT_EQ(errorKindOf([&] { countRows(db(), "Meas"); }, &message),
              EngineErrorKind::ConnectionLost);
    EXPECT_TRUE(message.contains(QStringLiteral("Потеряна связь с сервером")))
        << message.toStdString();
    // The next action opens the session again, its statements prepared anew.
    EXPECT_EQ(errorKindOf([&] { countRows(db(), "Meas"); }, &message), EngineErrorKind::Other)
        << message.toStdString(); // no error
    EXPECT_NE(postgresConnection(db()).serverProcessId(), pid);
}

TEST_F(PostgresEngineTest, ADatabaseOfAnotherProgramOrANewerVersionIsRefusedUnchanged) {
    dm();
    server().execute(QStringLiteral("UPDATE \"TraxelDatabase\" SET \"Value\" = 999 WHERE "
                                    "\"Name\" = 'schema_version'"));
    QString message;
    EXPECT_EQ(errorKindOf([&] { const Database opened(location()); }, &message),
              EngineErrorKind::NotADatabase);
    EXPECT_TRUE(message.contains(QStringLiteral("более новой версией"))) << message.toStdString();

    TestServerDatabase foreign(QStringLiteral("foreign_") +
                               QString::number(QCoreApplication::applicationPid()));
    foreign.execute(QStringLiteral("CREATE TABLE other (x integer)"));
    EXPECT_EQ(errorKindOf([&] { const Database opened(foreign.location()); }),
              EngineErrorKind::NotADatabase);
    EXPECT_NO_THROW(foreign.execute(QStringLiteral("SELECT x FROM other")));
    EXPECT_ANY_THROW(foreign.execute(QStringLiteral("SELECT 1 FROM \"TraxelDatabase\"")));
}

} // namespace
} // namespace traxel::test
