// What scripts and nightly jobs rely on: a failure keeps what was there, a success says
// exactly what it did.

#include "store/SqlBuilder.h"
#include "support/CliRun.h"
#include "support/ReportFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <cstdio>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sqlite3.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace traxel::test {
namespace {

QStringList strings(std::initializer_list<const char*> texts) {
    QStringList list;
    for (const char* text : texts)
        list << QString::fromUtf8(text);
    return list;
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

void execRaw(const QString& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

class ScriptTrust : public ::testing::Test {
protected:
    QString path(const char* name) const { return dir_.filePath(QString::fromUtf8(name)); }
    // A generated job 100 of two days, `trunkGroups` trunk groups, stored in `name`.
    QString generatedDatabase(const char* trunkGroups = "3", const char* name = "db.sqlite") {
        const QString folder = path(name) + QStringLiteral(".g");
        EXPECT_EQ(runCliBytes(strings({"gen", "--tkgs", trunkGroups, "--days", "2",
                                       "--period-minutes", "360", "--out"})
                              << folder)
                      .exitCode,
                  0);
        const QString db = path(name);
        const CliBytes imported = runCliBytes({QStringLiteral("import"), QStringLiteral("--db"), db,
                                               folder + QStringLiteral("/report.mea")});
        EXPECT_EQ(imported.exitCode, 0) << imported.err.toStdString();
        return db;
    }
    QTemporaryDir dir_;
};

// An export or a dimensioning that fails leaves the workbook that was there as it was.
TEST_F(ScriptTrust, AFailedExportKeepsTheOldFile) {
    const QString damaged = generatedDatabase();
    execRaw(damaged, "UPDATE OGData SET OCC = 'abc' WHERE rowid = (SELECT min(rowid) FROM OGData)");
    const QStringList day =
        strings({"export", "--job", "100", "--from", "0", "--to", "1", "--kind", "day", "--out"});
    const QStringList dimension = strings({"dimension", "--job", "100", "--to", "1", "--out"});
    const struct {
        const char* name;
        QStringList args;
        QString database;
        const char* message;
    } cases[] = {
        {"damaged value, day", day, damaged, "значение \"abc\" не является числом"},
        {"damaged value, dimension", dimension, damaged, "значение \"abc\" не является числом"},
    };
    const QByteArray old = "the workbook of yesterday";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeAll(path("keep.xlsx"), old);
        const CliText run =
            runCliText(c.args + QStringList{path("keep.xlsx"), QStringLiteral("--db"), c.database});
        EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.message))) << run.err.toStdString();
        EXPECT_EQ(readAll(path("keep.xlsx")), old);
        EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files).filter(QStringLiteral("keep")),
                  QStringList{QStringLiteral("keep.xlsx")});
    }
}

// Names that keep nothing, or that a mistake made, are refused, and no file stays behind.
TEST_F(ScriptTrust, DatabaseNamesThatKeepNothingAreRefused) {
    generatedDatabase();
    const QString report = path("db.sqlite.g/report.mea");
    const struct {
        const char* name;
        QStringList args;
        const char* message;
        const char* leftOut; // a file that must not be there afterwards
    } cases[] = {
        {"import into memory", strings({"import", "--db", ":memory:"}) << report,
         "traxel-cli import: :memory: не является именем файла базы данных", nullptr},
        {"import into a resource", strings({"import", "--db", ":/db.sqlite"}) << report,
         ":/db.sqlite не является именем файла базы данных", nullptr},
        {"copy into memory", strings({"copy", "--to", ":memory:", "--from"}) << path("db.sqlite"),
         ":memory: не является именем файла базы данных", nullptr},
        {"delete in a mistyped file",
         strings({"delete", "--job", "100", "--db"}) << path("typo.sqlite"),
         "traxel-cli delete: нет такой базы данных: ", "typo.sqlite"},
        {"import of a missing report",
         strings({"import", "--db"}) << path("new.sqlite") << path("none.mea"), "none.mea",
         "new.sqlite"},
        {"copy of a missing source",
         strings({"copy", "--to"})
             << path("copy.sqlite") << QStringLiteral("--from") << path("none.sqlite"),
         "нет такой базы данных", "copy.sqlite"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CliSetting setting;
        setting.workingFolder = dir_.path();
        const CliText run = runCliText(c.args, setting);
        EXPECT_EQ(run.exitCode, 1) << run.out.toStdString();
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.message))) << run.err.toStdString();
        EXPECT_EQ(run.out, QString());
        const QStringList files = QDir(dir_.path()).entryList(QDir::Files);
        EXPECT_EQ(files.filter(QStringLiteral("memory")), QStringList());
        if (c.leftOut) {
            EXPECT_EQ(files.filter(QString::fromUtf8(c.leftOut)), QStringList());
        }
    }
}

// check finds every value the reading commands refuse, and takes an intact file of an
// older version for what it is.
TEST_F(ScriptTrust, CheckJudgesEveryStoredValue) {
    const QString db = generatedDatabase();
    const char* const first = " WHERE rowid = (SELECT min(rowid) FROM ";
    const struct {
        const char* name;
        std::string damage;
        int exitCode;
        const char* printed;
    } cases[] = {
        {"intact", "", 0, "ok\n"},
        {"a month 13", std::string("UPDATE RecPrd SET RecDate = '2026-13-45'") + first + "RecPrd)",
         1, "\"2026-13-45\""},
        {"an hour 25", std::string("UPDATE OGData SET StrOutTime = '25:61:00'") + first + "OGData)",
         1, "\"25:61:00\""},
        {"text in a counter", std::string("UPDATE INCData SET SEIZ = 'abc'") + first + "INCData)",
         1, "\"abc\" не является целым числом"},
        {"no OCC", std::string("UPDATE OGData SET OCC = NULL") + first + "OGData)", 1, "поле OCC"},
        {"a fraction of a circuit", std::string("UPDATE OGData SET AVLB = 1.5") + first + "OGData)",
         1, "\"1.5\" не является целым числом"},
        {"the third version",
         "DROP TRIGGER " + SqlBuilder::bothDirectionsTriggers().front().toStdString() +
             "; PRAGMA user_version=3;",
         0, "ok, upgrade pending\n"},
        {"the second version",
         "DROP INDEX Meas_SeqNbr_Date_MSTID; CREATE UNIQUE INDEX Meas_SeqNbr_Date ON "
         "Meas(SeqNbr, Date); DROP INDEX Objects_ObjectId; PRAGMA user_version=2;",
         0, "ok, upgrade pending\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString copy = path("check.sqlite");
        QFile::remove(copy);
        ASSERT_TRUE(QFile::copy(db, copy));
        if (!c.damage.empty())
            execRaw(copy, c.damage.c_str());
        const QByteArray before = readAll(copy);
        const CliText run = runCliText({QStringLiteral("check"), QStringLiteral("--db"), copy});
        EXPECT_EQ(run.exitCode, c.exitCode) << run.out.toStdString() << run.err.toStdString();
        if (c.exitCode == 0)
            EXPECT_EQ(run.out, QString::fromUtf8(c.printed));
        else
            EXPECT_TRUE(run.out.startsWith(QStringLiteral("value: ")) &&
                        run.out.contains(QString::fromUtf8(c.printed)))
                << run.out.toStdString();
        EXPECT_EQ(readAll(copy), before);
    }
}

// A report still being copied is stored as far as its records are whole, and the exit
// status says "in part", wherever the cut falls.
TEST_F(ScriptTrust, ACutReportIsStoredInPartWithStatusThree) {
    ASSERT_EQ(runCliBytes(strings({"gen", "--tkgs", "30", "--days", "2", "--seed", "4", "--out"})
                          << path("g"))
                  .exitCode,
              0);
    const QByteArray whole = readAll(path("g/report.mea"));
    const struct {
        qsizetype size;
        int exitCode;
        const char* added;
    } cases[] = {
        // The last whole block's record goes on into the part cut off.
        {114725, 3, "RecPrd 1, Objects 30, OGData 1900, INCData 1900"},
        // Its continuation is there, the next record is not.
        {115725, 3, "RecPrd 1, Objects 30, OGData 1920, INCData 1900"},
        // Cut where a block ends, inside a record.
        {114688, 3, "RecPrd 1, Objects 30, OGData 1900, INCData 1900"},
        {whole.size(), 0, "RecPrd 2, Objects 30, OGData 3840, INCData 3840"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        const QString report = path("cut.mea");
        const QString db = path("cut.sqlite");
        QFile::remove(db);
        writeAll(report, whole.left(c.size));
        const CliText run =
            runCliText({QStringLiteral("import"), QStringLiteral("--db"), db, report});
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
        EXPECT_TRUE(run.out.contains(QString::fromUtf8(c.added))) << run.out.toStdString();
        EXPECT_EQ(run.err.contains(QStringLiteral("обрезан")), c.exitCode == 3)
            << run.err.toStdString();
    }
}

// Slips of scripts get our own words, and a full output is told as one.
TEST_F(ScriptTrust, SlipsAndFullOutputsAreToldInOurWords) {
    const QString db = generatedDatabase();
    const QStringList day =
        strings({"export", "--job", "100", "--from", "0", "--to", "1", "--kind", "day", "--db"})
        << db;
    const struct {
        const char* name;
        QStringList args;
        QString outputFile;
        int exitCode;
        const char* message;
    } cases[] = {
        {"an empty report name",
         strings({"import", "--db"}) << db << QString(),
         {},
         2,
         "traxel-cli import: пустое имя файла (см. traxel-cli import --help)\n"},
        {"an empty list of trunk groups",
         day + strings({"--tkgs", "", "--out"}) << path("d.xlsx"),
         {},
         2,
         "пустой список"},
        {"an empty list of parameters",
         day + strings({"--params", "", "--out"}) << path("d.xlsx"),
         {},
         2,
         "пустой список"},
        {"an empty list for dimension",
         strings({"dimension", "--job", "100", "--tkgs", "", "--db"}) << db,
         {},
         2,
         "пустой список"},
        {"a folder that makes no files",
         day + strings({"--out", "/proc/z.xlsx"}),
         {},
         1,
         "В папке \"/proc\" нельзя создавать файлы."},
        {"a full output of more than a buffer",
         strings({"dimension", "--job", "100", "--to", "1", "--db"}) << db,
         QStringLiteral("/dev/full"), 1, "traxel-cli: вывод не записан: Нет места на диске.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CliSetting setting;
        setting.outputFile = c.outputFile;
        const CliText run = runCliText(c.args, setting);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.message))) << run.err.toStdString();
        EXPECT_FALSE(run.err.contains(QStringLiteral("QFSFileEngine"))) << run.err.toStdString();
    }
}

// A host that takes the connection and never answers is given up after the connect
// timeout (here the location's own, of one second), with the usual message.
TEST(ScriptTrustMessages, AServerThatNeverAnswersIsGivenUp) {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 4), 0); // the system takes connections; nobody answers
    socklen_t length = sizeof address;
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const QString location = QStringLiteral("postgresql://u@127.0.0.1:%1/db?connect_timeout=1")
                                 .arg(ntohs(address.sin_port));
    const CliText run = runCliText({QStringLiteral("jobs"), QStringLiteral("--db"), location});
    ::close(listener);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.startsWith(QStringLiteral(
        "traxel-cli jobs: Не удаётся подключиться к базе данных postgresql://u@127.0.0.1:")))
        << run.err.toStdString();
}

// The hour a clock put back repeats comes twice in a recording period: its second output
// periods cannot be stored under the same times, and import says which were left out.
TEST_F(ScriptTrust, RepeatedLocalTimesAreCountedAndTold) {
    TkgEntry entry;
    entry.ObjID = 17;
    entry.AVLB = 30;
    entry.OCC = 3;
    RecPeriodPlan period{{2026, 10, 25}, {0, 0}, {24, 0}, {}};
    for (const auto& [start, end] : {std::pair<RawTime, RawTime>{{1, 45}, {2, 0}},
                                     {{2, 0}, {2, 15}},
                                     {{2, 15}, {2, 30}},
                                     {{2, 0}, {2, 15}},
                                     {{2, 15}, {2, 30}},
                                     {{2, 30}, {2, 45}}})
        period.outputs.push_back(OutputPeriodPlan{start, end, {entry}, {entry}});
    ReportPlan plan;
    plan.jobs.push_back(JobPlan{7, {2026, 10, 25}, QByteArrayLiteral("MSK"), {period}});
    writeReport(path("clock.mea"), plan);
    writeMnemonicFile(path("160.s12"), {{17, QStringLiteral("MSK-PUSH-01"), {}}});
    const QString db = path("clock.sqlite");
    const CliText run =
        runCliText({QStringLiteral("import"), QStringLiteral("--db"), db, path("clock.mea")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("OGData 4, INCData 4"))) << run.out.toStdString();
    EXPECT_EQ(run.err, QStringLiteral(
                           "traxel-cli import: предупреждение: %1: Не сохранено периодов вывода с "
                           "повторившимся временем (час, повторённый переводом часов): 4: "
                           "25.10.2026 2:00:00, 2:15:00\n")
                           .arg(path("clock.mea")));
    // Again: the repeats are still left out, and still told.
    const CliText again =
        runCliText({QStringLiteral("import"), QStringLiteral("--db"), db, path("clock.mea")});
    EXPECT_TRUE(again.err.contains(QStringLiteral(": 4: 25.10.2026 2:00:00, 2:15:00")))
        << again.err.toStdString();
}

// What scripts and cron expect of a command-line tool.
TEST_F(ScriptTrust, TheConventionsScriptsRelyOn) {
    const CliText version = runCliText({QStringLiteral("--version")});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^traxel-cli \\d+\\.\\d+\\.\\d+\\.\\d+\\n$"))
                    .match(version.out)
                    .hasMatch())
        << version.out.toStdString();

    const CliText bare = runCliText({});
    EXPECT_EQ(bare.exitCode, 2);
    EXPECT_EQ(bare.out, QString());
    EXPECT_TRUE(bare.err.startsWith(QStringLiteral("Usage: traxel-cli COMMAND")))
        << bare.err.toStdString();

    for (const char* command : {"import", "check", "dimension"}) {
        const CliText help = runCliText(strings({"help", command}));
        EXPECT_EQ(help.exitCode, 0);
        EXPECT_EQ(help.out, runCliText(strings({command, "--help"})).out);
        EXPECT_TRUE(
            help.out.startsWith(QStringLiteral("Usage: traxel-cli ") + QString::fromUtf8(command)));
    }
    EXPECT_EQ(runCliText(strings({"help", "nothing"})).exitCode, 2);

    // Under cron: no XDG_RUNTIME_DIR and no HOME. Nothing of Qt's own on stderr, and the
    // program's database in the home the password database names.
    writeReport(path("r.mea"), sampleReportPlan());
    writeMnemonicFile(path("160.s12"), sampleMnemonics());
    QProcessEnvironment bareEnvironment = QProcessEnvironment::systemEnvironment();
    bareEnvironment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    bareEnvironment.remove(QStringLiteral("HOME"));
    CliSetting cron;
    cron.environment = bareEnvironment;
    const CliText chart =
        runCliText(strings({"chart", "--report"})
                       << path("r.mea") << QStringLiteral("--out") << path("c.json"),
                   cron);
    EXPECT_EQ(chart.exitCode, 0) << chart.err.toStdString();
    EXPECT_EQ(chart.err.toStdString(), "");
    const passwd* user = ::getpwuid(::geteuid());
    ASSERT_NE(user, nullptr);
    const CliText jobs = runCliText({QStringLiteral("jobs")}, cron);
    EXPECT_TRUE(jobs.exitCode == 0 || jobs.err.contains(QString::fromLocal8Bit(user->pw_dir) +
                                                        QStringLiteral("/.local/share/Traxel/")))
        << jobs.err.toStdString();
    EXPECT_FALSE(jobs.err.contains(QStringLiteral("//.local"))) << jobs.err.toStdString();
}

// A nightly job imports a folder: the names file is passed over, a damaged report fails
// without stopping the good one, which is moved out of the way after its commit.
TEST_F(ScriptTrust, AFolderImportTakesTheReportsAndTellsWhichFailed) {
    QDir(dir_.path()).mkdir(QStringLiteral("night"));
    QDir(dir_.path()).mkdir(QStringLiteral("done"));
    writeReport(path("night/good.mea"), sampleReportPlan());
    writeMnemonicFile(path("night/160.s12"), sampleMnemonics());
    writeAll(path("night/damaged.mea"), QByteArray(3000, '\x07'));
    writeAll(path("done/taken.mea"), "a report of the night before");
    writeReport(path("night/taken.mea"), sampleReportPlan());
    const CliText run = runCliText({QStringLiteral("import"), QStringLiteral("--db"),
                                    path("night.sqlite"), QStringLiteral("--move-done"),
                                    path("done"), QStringLiteral("--json"), path("night")});
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    const QJsonObject summary = QJsonDocument::fromJson(run.out.toUtf8()).object();
    EXPECT_EQ(summary[u"exit_status"].toInt(), 1);
    EXPECT_EQ(summary[u"added"][u"Meas"].toInt(), 1);
    const QJsonArray files = summary[u"files"].toArray();
    const struct {
        const char* file;
        const char* status;
        const char* movedTo; // "" when it stays
    } expected[] = {
        {"night/160.s12", "passed_over", ""},
        {"night/damaged.mea", "failed", ""},
        {"night/good.mea", "stored", "done/good.mea"},
        // stored, but a file of its name is in the way
        {"night/taken.mea", "failed", ""},
    };
    ASSERT_EQ(files.size(), static_cast<qsizetype>(std::size(expected))) << run.out.toStdString();
    for (qsizetype i = 0; i < files.size(); ++i) {
        const auto& e = expected[i];
        SCOPED_TRACE(e.file);
        const QJsonObject file = files[i].toObject();
        EXPECT_EQ(file[u"file"].toString(), path(e.file));
        EXPECT_EQ(file[u"status"].toString(), QString::fromUtf8(e.status));
        EXPECT_EQ(file[u"moved_to"].toString(), *e.movedTo ? path(e.movedTo) : QString());
        EXPECT_EQ(QFileInfo::exists(path(e.file)), *e.movedTo == '\0');
    }
    EXPECT_EQ(readAll(path("done/taken.mea")), QByteArray("a report of the night before"));
    EXPECT_TRUE(files[3][u"messages"][0].toString().contains(QStringLiteral("не перемещён")));
}

// check --json and delete --json: one object each, keys as their help gives them.
TEST_F(ScriptTrust, CheckAndDeleteSummariesAsJson) {
    const QString db = generatedDatabase();
    const CliText sound = runCliText(strings({"check", "--json", "--db"}) << db);
    EXPECT_EQ(sound.exitCode, 0);
    EXPECT_EQ(sound.out, QStringLiteral("{\"ok\":true,\"upgrade_pending\":false,\"faults\":[]}\n"));
    const QString damaged = path("damaged.sqlite");
    ASSERT_TRUE(QFile::copy(db, damaged));
    execRaw(damaged, "UPDATE OGData SET AVLB = 1.5 WHERE rowid = 1");
    const CliText faulty = runCliText(strings({"check", "--json", "--db"}) << damaged);
    EXPECT_EQ(faulty.exitCode, 1);
    const QJsonObject found = QJsonDocument::fromJson(faulty.out.toUtf8()).object();
    EXPECT_FALSE(found[u"ok"].toBool());
    ASSERT_EQ(found[u"faults"].toArray().size(), 1);
    EXPECT_TRUE(found[u"faults"][0].toString().startsWith(QStringLiteral("value: Таблица OGData")));

    const CliText deleted =
        runCliText(strings({"delete", "--job", "100", "--period", "1", "--json", "--db"}) << db);
    EXPECT_EQ(deleted.exitCode, 0) << deleted.err.toStdString();
    EXPECT_EQ(deleted.out,
              QStringLiteral("{\"removed\":{\"Meas\":0,\"ExchName\":0,\"RecPrd\":1,"
                             "\"Objects\":0,\"OGData\":8,\"INCData\":8,\"TKGMNEM\":0}}\n"));
}

// Names of files copied from Windows are Windows-1251 bytes, no UTF-8: they are taken as
// the bytes given, and messages show them escaped.
TEST_F(ScriptTrust, FileNamesThatAreNoUtf8AreTakenAsTheirBytes) {
    writeReport(path("r.mea"), sampleReportPlan());
    writeMnemonicFile(path("160.s12"), sampleMnemonics());
    QDir(dir_.path()).mkdir(QStringLiteral("night"));
    writeReport(path("night/n.mea"), sampleReportPlan());
    const QByteArray folder = QFile::encodeName(dir_.path()) + '/';
    // Renamed by bytes: Qt would make U+FFFD of them.
    const auto rename = [&](const char* from, const QByteArray& to) {
        const QByteArray source = folder + from;
        const QByteArray target = folder + to;
        ASSERT_EQ(::rename(source.constData(), target.constData()), 0);
    };
    rename("r.mea", "r\xFF.mea");
    rename("night/n.mea", "night/\xCF\xD1.mea");
    const auto exists = [&](const QByteArray& name) {
        const QByteArray file = folder + name;
        return ::access(file.constData(), F_OK) == 0;
    };
    // Each command line in bash, whose $'\xFF' passes the byte itself.
    const auto run = [&](const QString& commandLine) {
        QProcess shell;
        shell.setWorkingDirectory(dir_.path());
        shell.start(QStringLiteral("bash"),
                    {QStringLiteral("-c"), QStringLiteral("exec \"$0\" ") + commandLine,
                     QStringLiteral(TRAXEL_CLI_PATH)});
        EXPECT_TRUE(shell.waitForFinished(120000));
        return CliText{shell.exitCode(), QString::fromUtf8(shell.readAllStandardOutput()),
                       QString::fromUtf8(shell.readAllStandardError())};
    };
    const struct {
        const char* name;
        const char* commandLine;
        int exitCode;
        const char* printed; // on stdout for a success, on stderr otherwise
        QByteArray made;     // a file it makes under exactly these bytes
    } cases[] = {
        {"a report", "import --db db.sqlite $'r\\xff.mea'", 0, "r\\xFF.mea: added Meas 1", {}},
        {"a database", "import --db $'d\\xfe.sqlite' $'r\\xff.mea'", 0, "r\\xFF.mea: added",
         "d\xFE.sqlite"},
        {"a workbook",
         "export --db $'d\\xfe.sqlite' --job 12 --from 0 --to 1 --kind day "
         "--out $'o\\xfd.xlsx'",
         0, "o\\xFD.xlsx: wrote sheets", "o\xFD.xlsx"},
        {"a missing report",
         "dump $'none\\xff.mea'",
         1,
         "traxel-cli dump: none\\xFF.mea: нет такого файла",
         {}},
        {"a folder's report",
         "import --db db.sqlite --json night",
         0,
         "\"file\":\"night/\\\\xCF\\\\xD1.mea\",\"status\":\"stored\"",
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CliText result = run(QString::fromUtf8(c.commandLine));
        EXPECT_EQ(result.exitCode, c.exitCode) << result.err.toStdString();
        EXPECT_TRUE(
            (c.exitCode == 0 ? result.out : result.err).contains(QString::fromUtf8(c.printed)))
            << result.out.toStdString() << result.err.toStdString();
        if (!c.made.isEmpty()) {
            EXPECT_TRUE(exists(c.made));
        }
    }
    EXPECT_FALSE(QDir(dir_.path()).entryList().join(u' ').contains(QChar(0xFFFD)));
}

// What libpq itself says of a location it cannot use quotes it whole; the password stays out.
TEST(ScriptTrustMessages, LibpqsOwnTextsShowNoPassword) {
    for (const char* location :
         {"postgres://u:Secret@[bad/db", "postgresql://u:Sec%72et@[::1/db",
          "postgresql://u:Secret@host:notaport/db", "postgresql://u@/db?password=Secret&sslmode=no",
          "postgresql://u:Secret@/db?host=/nonexistent/socket"}) {
        const CliText run = runCliText(
            {QStringLiteral("jobs"), QStringLiteral("--db"), QString::fromUtf8(location)});
        EXPECT_EQ(run.exitCode, 1) << location;
        EXPECT_TRUE(run.err.startsWith(QStringLiteral("traxel-cli jobs: ")))
            << run.err.toStdString();
        EXPECT_FALSE(run.err.contains(QStringLiteral("Secret"))) << run.err.toStdString();
        EXPECT_FALSE(run.err.contains(QStringLiteral("Sec%72et"))) << run.err.toStdString();
    }
}

} // namespace
} // namespace traxel::test
