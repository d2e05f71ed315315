// The command-line tools on a team's server: the same commands with a server URI for --db.

#include "intake/SaveTestSupport.h"
#include "support/CliRun.h"
#include "support/ReportFixture.h"
#include "support/TestServer.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace traxel::test {
namespace {

struct CliResult {
    int exitCode = -1;
    QString out;
    QString err;
};

CliResult runCli(const QStringList& args) {
    const CliBytes run = runCliBytes(args, CliSetting{});
    return {run.exitCode, QString::fromUtf8(run.out), QString::fromUtf8(run.err)};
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
    const CliResult first = runCli({QStringLiteral("import"), QStringLiteral("--db"), db, report});
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    EXPECT_TRUE(first.out.contains(QStringLiteral(": added Meas 1, ExchName 1, RecPrd 2, "
                                                  "Objects 4, OGData 24, INCData 16, TKGMNEM 4")))
        << first.out.toStdString();

    const CliResult again = runCli({QStringLiteral("import"), QStringLiteral("--db"), db, report});
    EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_TRUE(again.out.contains(QStringLiteral(": added Meas 0, ExchName 0, RecPrd 0, "
                                                  "Objects 0, OGData 0, INCData 0, TKGMNEM 0")))
        << again.out.toStdString();

    const CliResult jobs = runCli({QStringLiteral("jobs"), QStringLiteral("--db"), db});
    EXPECT_EQ(jobs.exitCode, 0) << jobs.err.toStdString();
    EXPECT_TRUE(jobs.out.contains(QStringLiteral("MSK"))) << jobs.out.toStdString();

    const CliResult check = runCli({QStringLiteral("check"), QStringLiteral("--db"), db});
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString() << check.err.toStdString();
    EXPECT_EQ(check.out, QStringLiteral("ok\n"));

    const CliResult deleted = runCli({QStringLiteral("delete"), QStringLiteral("--db"), db,
                                      QStringLiteral("--job"), QStringLiteral("12")});
    EXPECT_EQ(deleted.exitCode, 0) << deleted.out.toStdString() << deleted.err.toStdString();
    const CliResult afterDeletion = runCli({QStringLiteral("check"), QStringLiteral("--db"), db});
    EXPECT_EQ(afterDeletion.out, QStringLiteral("ok\n")) << afterDeletion.err.toStdString();
    const CliResult none = runCli({QStringLiteral("jobs"), QStringLiteral("--db"), db});
    EXPECT_FALSE(none.out.contains(QStringLiteral("MSK"))) << none.out.toStdString();
}

} // namespace
} // namespace traxel::test
