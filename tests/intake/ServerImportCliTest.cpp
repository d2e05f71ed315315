// The command-line tools on a team's server: the same commands with a server URI for --db.

#include "intake/SaveTestSupport.h"
#include "support/CliRun.h"
#include "support/ReportFixture.h"
#include "support/TestServer.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace traxel::test {
namespace {

CliText runCli(const QStringList& args) {
    return runCliText(args);
}

class ServerImportCli : public ::testing::Test {
protected:
    ServerImportCli() : server(TestServerDatabase::nameOfTheCurrentTest()) {
        writeReport(report, sampleReportPlan());
        writeMnemonicFile(dir.filePath(QStringLiteral("160.s12")), sampleMnemonics());
    }

    QTemporaryDir dir;
    TestServerDatabase server;
    QString report = dir.filePath(QStringLiteral("day.mea"));
};

TEST_F(ServerImportCli, ImportsOnceListsChecksAndDeletes) {
    const QString db = server.location();
    const CliText first = runCli({QStringLiteral("import"), QStringLiteral("--db"), db, report});
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    EXPECT_TRUE(first.out.contains(QStringLiteral(": added Meas 1, ExchName 1, RecPrd 2, "
                                                  "Objects 4, OGData 24, INCData 16, TKGMNEM 4")))
        << first.out.toStdString();

    const CliText again = runCli({QStringLiteral("import"), QStringLiteral("--db"), db, report});
    EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_TRUE(again.out.contains(QStringLiteral(": added Meas 0, ExchName 0, RecPrd 0, "
                                                  "Objects 0, OGData 0, INCData 0, TKGMNEM 0")))
        << again.out.toStdString();

    const CliText jobs = runCli({QStringLiteral("jobs"), QStringLiteral("--db"), db});
    EXPECT_EQ(jobs.exitCode, 0) << jobs.err.toStdString();
    EXPECT_TRUE(jobs.out.contains(QStringLiteral("MSK"))) << jobs.out.toStdString();

    const CliText check = runCli({QStringLiteral("check"), QStringLiteral("--db"), db});
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString() << check.err.toStdString();
    EXPECT_EQ(check.out, QStringLiteral("ok\n"));

    const CliText deleted = runCli({QStringLiteral("delete"), QStringLiteral("--db"), db,
                                    QStringLiteral("--job"), QStringLiteral("12")});
    EXPECT_EQ(deleted.exitCode, 0) << deleted.out.toStdString() << deleted.err.toStdString();
    const CliText afterDeletion = runCli({QStringLiteral("check"), QStringLiteral("--db"), db});
    EXPECT_EQ(afterDeletion.out, QStringLiteral("ok\n")) << afterDeletion.err.toStdString();
    const CliText none = runCli({QStringLiteral("jobs"), QStringLiteral("--db"), db});
    EXPECT_FALSE(none.out.contains(QStringLiteral("MSK"))) << none.out.toStdString();
}

// Each level of deletion on the server removes what it removes from a file, and leaves
// the same rows: an output period, then a recording period whose last day that leaves the
// other, then the job with its exchange's names.
TEST_F(ServerImportCli, DeletesEveryLevelAsAFileDoes) {
    const QString file = dir.filePath(QStringLiteral("own.sqlite"));
    const QString fromServer = dir.filePath(QStringLiteral("server.sqlite"));
    const QString db = server.location();
    for (const QString& target : {file, db})
        ASSERT_EQ(
            runCli({QStringLiteral("import"), QStringLiteral("--db"), target, report}).exitCode, 0);
    const QStringList steps[] = {
        {QStringLiteral("--job"), QStringLiteral("12"), QStringLiteral("--date"),
         QStringLiteral("2026-12-01"), QStringLiteral("--start"), QStringLiteral("08:15:00")},
        {QStringLiteral("--job"), QStringLiteral("12"), QStringLiteral("--date"),
         QStringLiteral("2026-12-02")},
        {QStringLiteral("--job"), QStringLiteral("12")},
    };
    for (const QStringList& step : steps) {
        const CliText onFile =
            runCli(QStringList{QStringLiteral("delete"), QStringLiteral("--db"), file} + step);
        const CliText onServer =
            runCli(QStringList{QStringLiteral("delete"), QStringLiteral("--db"), db} + step);
        ASSERT_EQ(onFile.exitCode, 0) << onFile.err.toStdString();
        ASSERT_EQ(onServer.exitCode, 0) << onServer.err.toStdString();
        EXPECT_EQ(onServer.out, onFile.out) << step.join(u' ').toStdString();
        QFile::remove(fromServer);
        ASSERT_EQ(runCli({QStringLiteral("copy"), QStringLiteral("--from"), db,
                          QStringLiteral("--to"), fromServer})
                      .exitCode,
                  0);
        EXPECT_EQ(dumpTables(fromServer), dumpTables(file)) << step.join(u' ').toStdString();
        EXPECT_EQ(runCli({QStringLiteral("check"), QStringLiteral("--db"), db}).out,
                  QStringLiteral("ok\n"));
    }
}

// A user's file into the team's server and back: equal row for row, key for key, and the
// server numbers new rows beyond the copied ones.
TEST_F(ServerImportCli, CopyMovesADatabaseBothWays) {
    const QString file = dir.filePath(QStringLiteral("own.sqlite"));
    const QString back = dir.filePath(QStringLiteral("back.sqlite"));
    const QString db = server.location();
    ASSERT_EQ(runCli({QStringLiteral("import"), QStringLiteral("--db"), file, report}).exitCode, 0);

    const CliText in = runCli(
        {QStringLiteral("copy"), QStringLiteral("--from"), file, QStringLiteral("--to"), db});
    ASSERT_EQ(in.exitCode, 0) << in.err.toStdString();
    const CliText out = runCli(
        {QStringLiteral("copy"), QStringLiteral("--from"), db, QStringLiteral("--to"), back});
    ASSERT_EQ(out.exitCode, 0) << out.err.toStdString();
    EXPECT_EQ(dumpTables(back), dumpTables(file));
    EXPECT_EQ(in.out, out.out);

    ReportPlan another = sampleReportPlan();
    another.jobs[0].SeqNbr = 13;
    const QString next = dir.filePath(QStringLiteral("next.mea"));
    writeReport(next, another);
    const CliText added = runCli({QStringLiteral("import"), QStringLiteral("--db"), db, next});
    EXPECT_EQ(added.exitCode, 0) << added.err.toStdString();
    EXPECT_TRUE(added.out.contains(QStringLiteral(": added Meas 1,"))) << added.out.toStdString();
    const CliText check = runCli({QStringLiteral("check"), QStringLiteral("--db"), db});
    EXPECT_EQ(check.out, QStringLiteral("ok\n")) << check.err.toStdString();
}

// A role that may not read one table is told which right it lacks, on which server; the
// tables are not taken for damaged.
TEST_F(ServerImportCli, AMissingRightIsNamedWithTheServer) {
    const QString db = server.location();
    ASSERT_EQ(runCli({QStringLiteral("import"), QStringLiteral("--db"), db, report}).exitCode, 0);
    const QString role = QStringLiteral("reader_") + TestServerDatabase::nameOfTheCurrentTest();
    server.execute(QStringLiteral("DROP ROLE IF EXISTS %1; CREATE ROLE %1 LOGIN; "
                                  "GRANT SELECT ON ALL TABLES IN SCHEMA public TO %1; "
                                  "REVOKE SELECT ON \"OGData\" FROM %1")
                       .arg(role));
    const CliText run =
        runCli({QStringLiteral("jobs"), QStringLiteral("--db"), server.location(role)});
    server.execute(QStringLiteral("DROP OWNED BY %1; DROP ROLE %1").arg(role));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("У роли %1 нет права SELECT на таблицу OGData на "
                                                "сервере postgresql://%1@")
                                     .arg(role)))
        << run.err.toStdString();
    EXPECT_FALSE(run.err.contains(QStringLiteral("Файл"))) << run.err.toStdString();
}

// The server fails part-way through an export (here a policy that fails every read of the
// counters): the workbook that was there stays as it was.
TEST_F(ServerImportCli, AnExportTheServerFailsKeepsTheOldWorkbook) {
    const QString db = server.location();
    ASSERT_EQ(runCli({QStringLiteral("import"), QStringLiteral("--db"), db, report}).exitCode, 0);
    const QString role = QStringLiteral("exporter_") + TestServerDatabase::nameOfTheCurrentTest();
    server.execute(QStringLiteral("DROP ROLE IF EXISTS %1; CREATE ROLE %1 LOGIN; "
                                  "GRANT SELECT ON ALL TABLES IN SCHEMA public TO %1; "
                                  "ALTER TABLE \"OGData\" ENABLE ROW LEVEL SECURITY; "
                                  "CREATE POLICY failing ON \"OGData\" USING (1 / 0 = 1)")
                       .arg(role));
    const QString keep = dir.filePath(QStringLiteral("keep.xlsx"));
    QFile old(keep);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("the workbook of yesterday");
    old.close();
    const CliText run =
        runCli({QStringLiteral("export"), QStringLiteral("--db"), server.location(role),
                QStringLiteral("--job"), QStringLiteral("12"), QStringLiteral("--from"),
                QStringLiteral("0"), QStringLiteral("--to"), QStringLiteral("1"),
                QStringLiteral("--kind"), QStringLiteral("day"), QStringLiteral("--out"), keep});
    server.execute(QStringLiteral("DROP POLICY failing ON \"OGData\"; DROP OWNED BY %1; "
                                  "DROP ROLE %1")
                       .arg(role));
    EXPECT_EQ(run.exitCode, 1) << run.out.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("книга не записана"))) << run.err.toStdString();
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("the workbook of yesterday"));
}

} // namespace
} // namespace traxel::test
