// A team's server shared by several programs: two imports of one report at once, an import
// killed while it writes.

#include "intake/SaveTestSupport.h"
#include "store/DataModule.h"
#include "support/CliRun.h"
#include "support/TestServer.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <libpq-fe.h>

namespace traxel::test {
namespace {

CliText runCli(const QStringList& args) {
    return runCliText(args);
}

// traxel-cli started and left running.
QProcess* startCli(const QStringList& args, QObject* parent) {
    auto* process = new QProcess(parent);
    process->setProgram(QStringLiteral(TRAXEL_CLI_PATH));
    process->setArguments(args);
    process->start();
    return process;
}

// Every table of the file with the marks, row for row.
TableDump everyRow(const QString& file) {
    TableDump rows = dumpTables(file);
    rows["BothDirections"] = queryRaw(file, "SELECT * FROM BothDirections ORDER BY 1, 2");
    return rows;
}

std::map<std::string, std::size_t> rowCounts(const TableDump& rows) {
    std::map<std::string, std::size_t> counts;
    for (const auto& [table, tableRows] : rows)
        counts[table] = tableRows.size();
    return counts;
}

void expectCheckOk(const QString& db) {
    const CliText check = runCli({QStringLiteral("check"), QStringLiteral("--db"), db});
    EXPECT_EQ(check.exitCode, 0) << check.err.toStdString();
    EXPECT_EQ(check.out, QStringLiteral("ok\n")) << db.toStdString();
}

class ServerSharingCli : public ::testing::Test {
protected:
    ServerSharingCli() : server(TestServerDatabase::nameOfTheCurrentTest()) {}

    QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }

    // A generated report in folder `name` of the test: its report file.
    QString generate(const char* name, const QStringList& options) const {
        const CliText made = runCli(
            QStringList{QStringLiteral("gen"), QStringLiteral("--out"), path(name)} + options);
        EXPECT_EQ(made.exitCode, 0) << made.err.toStdString();
        return path(name) + QStringLiteral("/report.mea");
    }

    // The server database's rows, copied into a new file.
    TableDump serverRows(const char* file) const {
        const CliText copied = runCli({QStringLiteral("copy"), QStringLiteral("--from"),
                                       server.location(), QStringLiteral("--to"), path(file)});
        EXPECT_EQ(copied.exitCode, 0) << copied.err.toStdString();
        return everyRow(path(file));
    }

    QTemporaryDir dir;
    TestServerDatabase server;
};

// Two engineers importing one report into one database at the same time: both succeed and
// the report is stored once.
TEST_F(ServerSharingCli, TwoImportsOfOneReportAtOnceStoreItOnce) {
    const QString report =
        generate("gen", {QStringLiteral("--tkgs"), QStringLiteral("60"), QStringLiteral("--days"),
                         QStringLiteral("3"), QStringLiteral("--paired"), QStringLiteral("3")});
    const QString alone = path("alone.sqlite");
    ASSERT_EQ(runCli({QStringLiteral("import"), QStringLiteral("--db"), alone, report}).exitCode,
              0);

    QObject owner;
    const QStringList args{QStringLiteral("import"), QStringLiteral("--db"), server.location(),
                           report};
    QProcess* first = startCli(args, &owner);
    QProcess* second = startCli(args, &owner);
    for (QProcess* process : {first, second}) {
        ASSERT_TRUE(process->waitForFinished(120000));
        EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process->exitCode(), 0) << process->readAllStandardError().toStdString();
    }
    const QString said = QString::fromUtf8(first->readAllStandardOutput()) +
                         QString::fromUtf8(second->readAllStandardOutput());
    EXPECT_EQ(said.count(QStringLiteral(": added Meas 1, ")), 1) << said.toStdString();
    EXPECT_EQ(said.count(QStringLiteral(": added Meas 0, ")), 1) << said.toStdString();
    EXPECT_EQ(rowCounts(serverRows("server.sqlite")), rowCounts(everyRow(alone)));
    expectCheckOk(server.location());
}

// True once another session holds a lock of the writers (an advisory lock): the import is
// writing.
bool aWriterIsAtWork(const QString& location) {
    PGconn* conn = PQconnectdb(location.toUtf8().constData());
    bool writing = false;
    if (PQstatus(conn) == CONNECTION_OK) {
        PGresult* result = PQexec(conn, "SELECT count(*) FROM pg_locks WHERE locktype = "
                                        "'advisory' AND granted AND pid <> pg_backend_pid()");
        writing =
            PQresultStatus(result) == PGRES_TUPLES_OK && std::atoi(PQgetvalue(result, 0, 0)) > 0;
        PQclear(result);
    }
    PQfinish(conn);
    return writing;
}

// An import killed while it writes leaves the server sound; the next import completes the
// job: stored once and whole, as an import that was never stopped stores it.
TEST_F(ServerSharingCli, AnImportKilledWhileItWritesIsCompletedByTheNext) {
    const QString report = generate("gen", {QStringLiteral("--tkgs"), QStringLiteral("300"),
                                            QStringLiteral("--days"), QStringLiteral("7")});
    const QString alone = path("alone.sqlite");
    ASSERT_EQ(runCli({QStringLiteral("import"), QStringLiteral("--db"), alone, report}).exitCode,
              0);

    QObject owner;
    QProcess* killed = startCli(
        {QStringLiteral("import"), QStringLiteral("--db"), server.location(), report}, &owner);
    QElapsedTimer waited;
    waited.start();
    bool writing = false;
    while (!writing && killed->state() != QProcess::NotRunning && waited.elapsed() < 60000) {
        QThread::msleep(20);
        writing = aWriterIsAtWork(server.location());
    }
    ASSERT_TRUE(writing) << "the import ended before it was seen writing";
    QThread::msleep(300);
    killed->kill(); // SIGKILL
    ASSERT_TRUE(killed->waitForFinished(10000));
    ASSERT_EQ(killed->exitStatus(), QProcess::CrashExit) << "the import ended before the kill";
    expectCheckOk(server.location());

    const CliText next =
        runCli({QStringLiteral("import"), QStringLiteral("--db"), server.location(), report});
    ASSERT_EQ(next.exitCode, 0) << next.err.toStdString();
    const CliText jobs =
        runCli({QStringLiteral("jobs"), QStringLiteral("--db"), server.location()});
    EXPECT_EQ(jobs.out.count(QStringLiteral("\"seq\":")), 1) << jobs.out.toStdString();
    EXPECT_EQ(rowCounts(serverRows("server.sqlite")), rowCounts(everyRow(alone)));
    expectCheckOk(server.location());
}

} // namespace
} // namespace traxel::test
