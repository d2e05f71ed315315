// How the commands reach the database file: jobs of several exchanges told apart, reading
// that never writes (a missing file, a read-only folder or medium, a name that looks like
// an engine URI) and waiting for another program's write.

#include "support/CliRun.h"
#include "support/ReportFixture.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <map>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace traxel::test {
namespace {

struct CliRun {
    int exitCode = -1;
    QString out;
    QString err;
};

CliRun runCli(const QStringList& args, const QString& workingFolder = QString()) {
    CliSetting setting;
    setting.workingFolder = workingFolder;
    const CliBytes run = runCliBytes(args, setting);
    return {run.exitCode, QString::fromUtf8(run.out), QString::fromUtf8(run.err)};
}

QStringList strings(std::initializer_list<const char*> texts) {
    QStringList list;
    for (const char* text : texts)
        list << QString::fromUtf8(text);
    return list;
}

void execRaw(const QString& file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// Every file of a folder with its bytes.
std::map<QString, QByteArray> folderContents(const QString& folder) {
    std::map<QString, QByteArray> contents;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
        QFile file(QDir(folder).filePath(name));
        contents[name] = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("?");
    }
    return contents;
}

QJsonArray jobsOf(const QString& db) {
    const CliRun jobs = runCli({QStringLiteral("jobs"), QStringLiteral("--db"), db});
    EXPECT_EQ(jobs.exitCode, 0) << jobs.err.toStdString();
    return QJsonDocument::fromJson(jobs.out.toUtf8()).object()[u"jobs"].toArray();
}

QStringList textsOf(const QJsonArray& items) {
    QStringList texts;
    for (const QJsonValue& item : items)
        texts << item[u"text"].toString();
    return texts;
}

class DatabaseAccess : public ::testing::Test {
protected:
    DatabaseAccess() {
        QDir(dir_.path()).mkpath(QStringLiteral("a"));
        QDir(dir_.path()).mkpath(QStringLiteral("b"));
        writeReport(path("a/day.mea"), sampleReportPlan());
        writeMnemonicFile(path("a/160.s12"), sampleMnemonics());
        // Another exchange numbering its jobs the same way: job 12 of the same day, with
        // the same trunk group ids under names of its own.
        ReportPlan other = sampleReportPlan();
        other.jobs[0].MSTID = QByteArrayLiteral("XYZ");
        writeReport(path("b/day.mea"), other);
        writeMnemonicFile(path("b/160.s12"), {{101, QStringLiteral("XYZ-OUT-01"), {}},
                                              {102, QStringLiteral("XYZ-OUT-02"), {}},
                                              {201, QStringLiteral("XYZ-IN-01"), {}},
                                              {301, QStringLiteral("XYZ-BW-01"), {}}});
    }
    QString path(const char* name) const { return dir_.filePath(QString::fromUtf8(name)); }
    CliRun import(const QString& db, const char* report) {
        return runCli({QStringLiteral("import"), QStringLiteral("--db"), db, path(report)});
    }
    QTemporaryDir dir_;
};

TEST_F(DatabaseAccess, JobsOfTwoExchangesWithOneNumberAndDateAreBothStoredWhole) {
    const QString db = path("traxel.sqlite");
    const QString added = QStringLiteral(
        ": added Meas 1, ExchName 1, RecPrd 2, Objects 4, OGData 24, INCData 16, TKGMNEM 4");
    for (const char* report : {"a/day.mea", "b/day.mea"}) {
        const CliRun run = import(db, report);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(run.out.trimmed(), path(report) + added);
    }

    const QJsonArray jobs = jobsOf(db);
    ASSERT_EQ(jobs.size(), 2);
    EXPECT_EQ(jobs[0][u"mstid"].toString(), QStringLiteral("MSK"));
    EXPECT_EQ(jobs[1][u"mstid"].toString(), QStringLiteral("XYZ"));
    for (const QJsonValue& job : jobs) {
        EXPECT_EQ(job[u"seq"].toInt(), 12);
        EXPECT_EQ(job[u"date"].toString(), QStringLiteral("2026-12-01"));
        EXPECT_EQ(job[u"periods"].toArray().size(), 2);
    }
    EXPECT_EQ(textsOf(jobs[0][u"tkgs"].toArray()).join(u' '),
              QStringLiteral("MSK-PUSH-01(OG) MSK-PUSH-02(OG) МСК-ВХ-01(INC) MSK-BW-01(OG) "
                             "MSK-BW-01(INC)"));
    EXPECT_EQ(textsOf(jobs[1][u"tkgs"].toArray()).join(u' '),
              QStringLiteral("XYZ-OUT-01(OG) XYZ-OUT-02(OG) XYZ-IN-01(INC) XYZ-BW-01(OG) "
                             "XYZ-BW-01(INC)"));

    // --job picks either by its exchange.
    const CliRun chart = runCli(strings({"chart", "--job", "12@2026-12-01/XYZ", "--out"})
                                << path("x.json") << QStringLiteral("--db") << db);
    ASSERT_EQ(chart.exitCode, 0) << chart.err.toStdString();
    QFile json(path("x.json"));
    ASSERT_TRUE(json.open(QIODevice::ReadOnly));
    EXPECT_TRUE(json.readAll().contains("XYZ-OUT-01"));
    const CliRun removed = runCli(strings({"delete", "--job", "12/XYZ", "--db"}) << db);
    EXPECT_EQ(removed.exitCode, 0) << removed.err.toStdString();
    EXPECT_EQ(removed.out.trimmed(),
              QStringLiteral("removed Meas 1, ExchName 1, RecPrd 2, Objects 4, OGData 24, "
                             "INCData 16, TKGMNEM 4"));
    const QJsonArray left = jobsOf(db);
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left[0][u"mstid"].toString(), QStringLiteral("MSK"));
    EXPECT_EQ(left[0][u"periods"].toArray().size(), 2);
}

// A stored counter beyond 32 bits is charted as itself.
TEST_F(DatabaseAccess, ACounterBeyond32BitsIsChartedAsItself) {
    const QString db = path("traxel.sqlite");
    ASSERT_EQ(import(db, "a/day.mea").exitCode, 0);
    execRaw(db, "UPDATE OGData SET AVLB = 99999999999");
    const CliRun chart = runCli(strings({"chart", "--job", "12", "--params", "0", "--out"})
                                << path("avlb.json") << QStringLiteral("--db") << db);
    ASSERT_EQ(chart.exitCode, 0) << chart.err.toStdString();
    QFile json(path("avlb.json"));
    ASSERT_TRUE(json.open(QIODevice::ReadOnly));
    const QJsonArray series = QJsonDocument::fromJson(json.readAll()).object()[u"series"].toArray();
    ASSERT_EQ(series.size(), 1);
    const QJsonArray points = series[0][u"points"].toArray();
    ASSERT_FALSE(points.isEmpty());
    EXPECT_EQ(points[0][1].toDouble(), 99999999999.0);
}

// A command that only reads never creates the file it is given.
TEST_F(DatabaseAccess, ReadingAMissingDatabaseIsAnErrorAndCreatesNothing) {
    const QString missing = path("typo.sqlite");
    const QStringList commands[] = {
        strings({"jobs"}),
        strings({"chart", "--job", "12", "--out"}) << path("c.json"),
        strings({"export", "--job", "12", "--from", "0", "--to", "0", "--kind", "table", "--tkg",
                 "0", "--out"})
            << path("e.xlsx"),
    };
    for (const QStringList& command : commands) {
        SCOPED_TRACE(command.front().toStdString());
        const CliRun run = runCli(command + QStringList{QStringLiteral("--db"), missing});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.contains(QStringLiteral("нет такой базы данных")))
            << run.err.toStdString();
        EXPECT_FALSE(QFile::exists(missing));
    }
}

// `--db` names a file, whatever it looks like: never an engine URI.
TEST_F(DatabaseAccess, ADatabaseNameLikeAUriIsAFileName) {
    const QString name = QStringLiteral("file:x.sqlite?mode=memory");
    const CliRun imported = runCli(
        {QStringLiteral("import"), QStringLiteral("--db"), name, path("a/day.mea")}, dir_.path());
    ASSERT_EQ(imported.exitCode, 0) << imported.err.toStdString();
    EXPECT_TRUE(QFile::exists(dir_.filePath(name)));
    const CliRun jobs = runCli({QStringLiteral("jobs"), QStringLiteral("--db"), name}, dir_.path());
    EXPECT_EQ(jobs.exitCode, 0) << jobs.err.toStdString();
    EXPECT_TRUE(jobs.out.contains(QStringLiteral("\"mstid\": \"MSK\"")) ||
                jobs.out.contains(QStringLiteral("\"mstid\":\"MSK\"")))
        << jobs.out.toStdString();
}

// A folder nobody may write: a read-only medium when the test runs as root (who may
// write any file), otherwise a folder and files without write permission.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QString& folder) : folder_(folder) {}
    // Moves `files` into the folder and makes it read-only; false when that cannot be done.
    bool make(const QStringList& files) {
        QDir().mkpath(folder_);
        const QByteArray where = folder_.toUtf8();
        if (geteuid() == 0) {
            if (mount("tmpfs", where.constData(), "tmpfs", 0, "size=64m") != 0)
                return false;
            mounted_ = true;
        }
        for (const QString& file : files)
            if (!QFile::copy(file, QDir(folder_).filePath(QFileInfo(file).fileName())))
                return false;
        if (mounted_)
            return mount(nullptr, where.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
        for (const QString& name : QDir(folder_).entryList(QDir::Files))
            chmod(QDir(folder_).filePath(name).toUtf8().constData(), 0444);
        return chmod(where.constData(), 0555) == 0;
    }
    ~ReadOnlyFolder() {
        const QByteArray where = folder_.toUtf8();
        if (mounted_)
            umount2(where.constData(), MNT_DETACH);
        else
            chmod(where.constData(), 0755);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

private:
    QString folder_;
    bool mounted_ = false;
};

struct ReadOnlyCase {
    const char* name;
    const char* journalMode; // of the stored file
};

class ReadOnlyDatabase : public DatabaseAccess,
                         public ::testing::WithParamInterface<ReadOnlyCase> {};

TEST_P(ReadOnlyDatabase, IsReadByEveryReadingCommandAndWritesAreRefusedNamingIt) {
    const QString made = path("made.sqlite");
    ASSERT_EQ(import(made, "a/day.mea").exitCode, 0);
    execRaw(made, GetParam().journalMode);
    ReadOnlyFolder folder(path("archive"));
    if (!folder.make({made}))
        GTEST_SKIP() << "no read-only folder can be made here";
    const QString db = path("archive/made.sqlite");
    const auto before = folderContents(path("archive"));

    const QJsonArray jobs = jobsOf(db);
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_EQ(jobs[0][u"periods"].toArray().size(), 2);
    const CliRun chart = runCli(strings({"chart", "--job", "12", "--out"})
                                << path("c.json") << QStringLiteral("--db") << db);
    EXPECT_EQ(chart.exitCode, 0) << chart.err.toStdString();
    const CliRun exported = runCli(
        strings({"export", "--job", "12", "--from", "0", "--to", "1", "--kind", "day", "--out"})
        << path("e.xlsx") << QStringLiteral("--db") << db);
    EXPECT_EQ(exported.exitCode, 0) << exported.err.toStdString();

    for (const QStringList& write : {strings({"import", "--db"}) << db << path("b/day.mea"),
                                     strings({"delete", "--job", "12", "--db"}) << db}) {
        SCOPED_TRACE(write.front().toStdString());
        const CliRun run = runCli(write);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.contains(db + QStringLiteral(" доступен только для чтения")))
            << run.err.toStdString();
    }
    EXPECT_EQ(folderContents(path("archive")), before);
}

INSTANTIATE_TEST_SUITE_P(Journals, ReadOnlyDatabase,
                         ::testing::Values(ReadOnlyCase{"Wal", "PRAGMA journal_mode=WAL"},
                                           ReadOnlyCase{"Rollback", "PRAGMA journal_mode=DELETE"}),
                         [](const auto& param) { return std::string(param.param.name); });

// Every command waits for another program's write as import does, delete included.
TEST_F(DatabaseAccess, DeleteWaitsForAnotherProgramsWrite) {
    const QString db = path("traxel.sqlite");
    ASSERT_EQ(import(db, "a/day.mea").exitCode, 0);
    sqlite3* locker = nullptr;
    ASSERT_EQ(sqlite3_open(db.toUtf8().constData(), &locker), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(locker, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    const CliRun locked = runCli(strings({"delete", "--job", "12", "--wait", "0", "--db"}) << db);
    EXPECT_EQ(locked.exitCode, 1);
    EXPECT_TRUE(locked.err.contains(QStringLiteral("ожидание до 0 с"))) << locked.err.toStdString();
    EXPECT_TRUE(locked.err.contains(QStringLiteral("занята другой программой")));

    QProcess waiting;
    waiting.start(QStringLiteral(TRAXEL_CLI_PATH), strings({"delete", "--job", "12", "--db"})
                                                       << db);
    ASSERT_TRUE(waiting.waitForStarted());
    QThread::msleep(300);
    sqlite3_exec(locker, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(locker);
    ASSERT_TRUE(waiting.waitForFinished(60000));
    EXPECT_EQ(waiting.exitCode(), 0) << waiting.readAllStandardError().toStdString();
    EXPECT_EQ(jobsOf(db).size(), 0);
}

} // namespace
} // namespace traxel::test
