// The command-line import, run as the user runs it, with the result read through the
// plain SQLite library as any other program would.

#include "intake/SaveTestSupport.h"
#include "support/CliRun.h"
#include "support/ReportFixture.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace traxel::test {
namespace {

using Rows = std::vector<std::string>;

CliText runCli(const QStringList& args,
               const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    CliSetting setting;
    setting.environment = environment;
    return runCliText(args, setting);
}

class ImportCli : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        QDir(dir.path()).mkdir(QStringLiteral("other"));
        writeReport(good, sampleReportPlan());
        writeMnemonicFile(dir.filePath(QStringLiteral("160.s12")), sampleMnemonics());
        ReportPlan otherExchange = sampleReportPlan();
        otherExchange.jobs[0].SeqNbr = 13;
        otherExchange.jobs[0].MSTID = QByteArrayLiteral("XYZ");
        writeReport(withoutNames, otherExchange);
        writeFile(broken, QByteArrayLiteral("not a report"));
    }

    QTemporaryDir dir;
    QString db = dir.filePath(QStringLiteral("traxel.sqlite"));
    QString good = dir.filePath(QStringLiteral("day.mea"));
    QString withoutNames = dir.filePath(QStringLiteral("other/day.mea"));
    QString broken = dir.filePath(QStringLiteral("broken.mea"));
};

TEST_F(ImportCli, StoresEveryReadableReportAndFailsForTheOthers) {
    const CliText run =
        runCli({QStringLiteral("import"), QStringLiteral("--db"), db, good, broken, withoutNames});

    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(broken)) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(dir.filePath(QStringLiteral("other/160.s12"))))
        << run.err.toStdString();
    EXPECT_TRUE(
        run.out.contains(good + QStringLiteral(": added Meas 1, ExchName 1, RecPrd 2, "
                                               "Objects 4, OGData 24, INCData 16, TKGMNEM 4")))
        << run.out.toStdString();
    EXPECT_TRUE(
        run.out.contains(withoutNames + QStringLiteral(": added Meas 1, ExchName 1, RecPrd 2, "
                                                       "Objects 4, OGData 24, INCData 16, "
                                                       "TKGMNEM 0")))
        << run.out.toStdString();
    EXPECT_FALSE(run.out.contains(broken));

    EXPECT_EQ(queryRaw(db, "SELECT SeqNbr, Date, MSTID FROM Meas ORDER BY SeqNbr"),
              (Rows{"12|2026-12-01|MSK", "13|2026-12-01|XYZ"}));
    EXPECT_EQ(queryRaw(db, "SELECT MSTID, TkgID, TkgMnem FROM TKGMNEM ORDER BY TkgID"),
              (Rows{"MSK|101|MSK-PUSH-01", "MSK|102|MSK-PUSH-02", "MSK|201|МСК-ВХ-01",
                    "MSK|301|MSK-BW-01"}));
    EXPECT_EQ(queryRaw(db, "SELECT o.ObjID, o.OgOrInc, COUNT(*) FROM INCData d JOIN Objects o "
                           "ON o.ObjIdx = d.ObjIdx JOIN Meas m ON m.MeasIdx = o.MeasIdx "
                           "WHERE m.SeqNbr = 12 GROUP BY o.ObjID ORDER BY o.ObjID"),
              (Rows{"201|1|8", "301|0|8"}));
    EXPECT_EQ(queryRaw(db, "SELECT RecDate, StartRecTime, EndRecTime FROM RecPrd ORDER BY "
                           "RecPrdIdx LIMIT 1"),
              Rows{"2026-12-01|00:00:00|23:59:00"});
}

TEST_F(ImportCli, AHalfReadNamesFileStoresNoNames) {
    // Names of a cut-off table would be stored for good and never completed.
    MnemonicFilePlan cut{{{3726, sampleMnemonics(), {}}}, {}, {}};
    cut.cutOffAt = buildMnemonicFile(sampleMnemonics()).size() - 2048 + 4 + 18 + 9;
    writeMnemonicFile(dir.filePath(QStringLiteral("160.s12")), cut);

    const CliText run = runCli({QStringLiteral("import"), QStringLiteral("--db"), db, good});

    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("warning"))) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("TKGMNEM 0"))) << run.out.toStdString();
    EXPECT_EQ(queryRaw(db, "SELECT COUNT(*) FROM TKGMNEM"), Rows{"0"});
    EXPECT_EQ(queryRaw(db, "SELECT COUNT(*) FROM OGData"), Rows{"24"});
}

TEST_F(ImportCli, WithoutDbItStoresInTheDatabaseTheProgramUses) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), dir.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("share")));

    const CliText run = runCli({QStringLiteral("import"), good}, environment);

    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QString programDb = dir.filePath(QStringLiteral("share/Traxel/Traxel 2.0/traxel.sqlite"));
    ASSERT_TRUE(QFile::exists(programDb));
    EXPECT_EQ(queryRaw(programDb, "SELECT COUNT(*) FROM OGData"), Rows{"24"});
}

TEST_F(ImportCli, AnErrorPartWayIsToldAndTheNextImportCompletes) {
    ASSERT_EQ(runCli({QStringLiteral("import"), QStringLiteral("--db"), db, withoutNames}).exitCode,
              0);
    // An index whose value cannot be computed for such a row (an integer overflow).
    execRaw(db, "CREATE INDEX refuse ON INCData "
                "(CASE WHEN ObjIdx > 4 THEN abs(-9223372036854775807 - 1) END)");

    const CliText stopped = runCli({QStringLiteral("import"), QStringLiteral("--db"), db, good});

    EXPECT_EQ(stopped.exitCode, 1);
    EXPECT_TRUE(stopped.err.contains(QStringLiteral("part-way"))) << stopped.err.toStdString();
    // The first recording period's outgoing rows went in before the first incoming one.
    EXPECT_EQ(queryRaw(db, "SELECT COUNT(*) FROM OGData"), Rows{"36"});

    execRaw(db, "DROP INDEX refuse");
    const CliText completed = runCli({QStringLiteral("import"), QStringLiteral("--db"), db, good});
    EXPECT_EQ(completed.exitCode, 0) << completed.err.toStdString();
    EXPECT_EQ(queryRaw(db, "SELECT COUNT(*) FROM OGData"), Rows{"48"});
    EXPECT_EQ(queryRaw(db, "SELECT COUNT(*) FROM INCData"), Rows{"32"});
}

TEST_F(ImportCli, ImportingAgainAddsNothing) {
    ASSERT_EQ(runCli({QStringLiteral("import"), QStringLiteral("--db"), db, good}).exitCode, 0);
    const TableDump first = dumpTables(db);

    const CliText again = runCli({QStringLiteral("import"), QStringLiteral("--db"), db, good});

    EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_TRUE(
        again.out.contains(QStringLiteral(": added Meas 0, ExchName 0, RecPrd 0, Objects 0, "
                                          "OGData 0, INCData 0, TKGMNEM 0")))
        << again.out.toStdString();
    EXPECT_EQ(dumpTables(db), first);
}

TEST_F(ImportCli, UsageMistakesAreToldAndStoreNothing) {
    const CliText help = runCli({QStringLiteral("import"), QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.startsWith(QStringLiteral(
        "Usage: traxel-cli import [--db DATABASE] [--wait SECONDS] [--add-names] REPORT...")));

    for (const QStringList& args :
         {QStringList{QStringLiteral("import"), QStringLiteral("--db"), db},
          QStringList{QStringLiteral("import"), QStringLiteral("--db")},
          QStringList{QStringLiteral("import"), QStringLiteral("--frob"), QStringLiteral("--db"),
                      db, good},
          QStringList{QStringLiteral("import"), QStringLiteral("--db"), db + QStringLiteral("x"),
                      QStringLiteral("--db"), db, good},
          QStringList{QStringLiteral("import"), QStringLiteral("--wait"), QStringLiteral("soon"),
                      QStringLiteral("--db"), db, good}}) {
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        const CliText run = runCli(args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_FALSE(run.err.isEmpty());
        EXPECT_FALSE(QFile::exists(db));
    }
}

// Another program holds the database's write lock: import waits for it as long as it is
// told and says so; when the lock outlasts the wait, it says that nothing was stored.
TEST_F(ImportCli, ALockedDatabaseIsWaitedForAndThenToldAsNothingStored) {
    ASSERT_EQ(runCli({QStringLiteral("import"), QStringLiteral("--db"), db, withoutNames}).exitCode,
              0);
    const std::vector<std::string> before = queryRaw(db, "SELECT COUNT(*) FROM OGData");
    sqlite3* locker = nullptr;
    ASSERT_EQ(sqlite3_open(db.toUtf8().constData(), &locker), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(locker, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    const CliText locked = runCli({QStringLiteral("import"), QStringLiteral("--wait"),
                                   QStringLiteral("0"), QStringLiteral("--db"), db, good});
    EXPECT_EQ(locked.exitCode, 1);
    EXPECT_TRUE(locked.err.contains(QStringLiteral("waiting up to 0 s")))
        << locked.err.toStdString();
    EXPECT_TRUE(locked.err.contains(good + QStringLiteral(": nothing stored: ")))
        << locked.err.toStdString();
    EXPECT_TRUE(locked.err.contains(QStringLiteral("занята другой программой")));
    EXPECT_FALSE(locked.err.contains(QStringLiteral("part-way")));

    // Released while the import waits: it goes on and stores the report.
    QProcess waiting;
    waiting.start(QStringLiteral(TRAXEL_CLI_PATH),
                  {QStringLiteral("import"), QStringLiteral("--db"), db, good});
    ASSERT_TRUE(waiting.waitForStarted());
    QThread::msleep(300);
    sqlite3_exec(locker, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(locker);
    ASSERT_TRUE(waiting.waitForFinished(60000));
    EXPECT_EQ(waiting.exitCode(), 0) << waiting.readAllStandardError().toStdString();
    EXPECT_NE(queryRaw(db, "SELECT COUNT(*) FROM OGData"), before);
}

// A report cut off inside a block: its whole blocks are stored and dumped, and both
// commands say how many bytes at the end they did not read.
TEST_F(ImportCli, ACutOffReportIsToldByDumpAndImport) {
    QFile whole(good);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    // The report and the start of its copy, cut off 100 bytes into the copy's first block.
    const QString cut = dir.filePath(QStringLiteral("cut.mea"));
    writeFile(cut, bytes + bytes.left(100));
    const QString expected = QStringLiteral("%1 is cut off: the last 100 bytes do not make a "
                                            "whole block and were not read")
                                 .arg(cut);
    for (const QString& command : {QStringLiteral("dump"), QStringLiteral("import")}) {
        SCOPED_TRACE(command.toStdString());
        const QStringList args = command == u"dump"
                                     ? QStringList{command, cut}
                                     : QStringList{command, QStringLiteral("--db"), db, cut};
        const CliText run = runCli(args);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("traxel-cli ") + command +
                                     QStringLiteral(": warning: ") + expected))
            << run.err.toStdString();
    }
}

// Names are read from a report only while its exchange has none: the trunk groups left
// without one are counted on stderr.
TEST_F(ImportCli, TrunkGroupsWithoutANameAreCounted) {
    const QString many = dir.filePath(QStringLiteral("many/report.mea"));
    QDir(dir.path()).mkdir(QStringLiteral("many"));
    writeReport(many, manyGroupsPlan(2000));
    writeMnemonicFile(dir.filePath(QStringLiteral("many/160.s12")), firstNames(40));

    const CliText run = runCli({QStringLiteral("import"), QStringLiteral("--db"), db, many});

    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("OGData 2000, INCData 0, TKGMNEM 40")))
        << run.out.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral(
        "traxel-cli import: warning: 1960 stored trunk groups of exchange MSK have no name")))
        << run.err.toStdString();
    // A fully named exchange gives no such line.
    const CliText named = runCli({QStringLiteral("import"), QStringLiteral("--db"),
                                  dir.filePath(QStringLiteral("b.sqlite")), good});
    EXPECT_FALSE(named.err.contains(QStringLiteral("no name"))) << named.err.toStdString();
}

TEST_F(ImportCli, ADatabaseThatCannotBeOpenedIsAClearError) {
    writeFile(db, QByteArray(4096, 'x'));

    const CliText run = runCli({QStringLiteral("import"), QStringLiteral("--db"), db, good});

    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(db)) << run.err.toStdString();
    EXPECT_EQ(QFile(db).size(), 4096);
}

} // namespace
} // namespace traxel::test
