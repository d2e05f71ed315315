#include "report/ReportReader.h"
#include "support/CliRun.h"
#include "support/ReportFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <sqlite3.h>
#include <string>

namespace traxel::test {
namespace {

using CliRun = CliBytes;

// `outputFile`: where the tool's standard output goes instead of the test.
CliRun runCli(const QStringList& args, const QString& outputFile = QString()) {
    CliSetting setting;
    setting.outputFile = outputFile;
    return runCliBytes(args, setting);
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList strings(std::initializer_list<const char*> texts) {
    QStringList list;
    for (const char* text : texts)
        list << QString::fromUtf8(text);
    return list;
}

class Cli : public ::testing::Test {
protected:
    QString path(const char* name) const { return dir_.filePath(QString::fromUtf8(name)); }
    QTemporaryDir dir_;
};

TEST_F(Cli, DumpPrintsTheModelAsJson) {
    TkgEntry og;
    og.ObjID = 17;
    og.AVLB = 30;
    og.OCC = 3.99;
    og.COCC = 0.05;
    og.SEIZ = 65538;
    og.ANSW = 4;
    og.THRSW = 5;
    og.CALLATT = 6;
    og.CONG = 7;
    og.OFFDATG = 8;
    TkgEntry inc = og;
    inc.ObjID = 18;
    inc.OCC = 12;
    inc.COCC = 0.3;
    ReportPlan plan;
    plan.jobs.push_back({9,
                         {2026, 12, 1},
                         QByteArray("A\0B", 3),
                         {{{2026, 12, 2}, {8, 0}, {24, 0}, {{{8, 0}, {8, 15}, {og}, {inc}}}}}});
    writeReport(path("r.mea"), plan);
    const CliRun run = runCli({QStringLiteral("dump"), path("r.mea")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.err, QByteArray());
    const QByteArray expected =
        R"({"jobs":[{"SeqNbr":9,"Date":"2026-12-01","MSTID":"A B","RecPeriods":[{"RecDate":)"
        R"("2026-12-02","StartRecTime":"08:00","EndRecTime":"23:59","OGObjects":[{"ObjID":17,)"
        R"("ValueBlocks":[{"StrOutTime":"08:00","EndOutTime":"08:15","AVLB":30,"OCC":3.99,)"
        R"("COCC":0.05,"SEIZ":65538,"ANSW":4,"THRSW":5,"CALLATT":6,"CONG":7,"OFFDATG":8}]}],)"
        R"("INCObjects":[{"ObjID":18,"ValueBlocks":[{"StrOutTime":"08:00","EndOutTime":"08:15",)"
        R"("AVLB":30,"OCC":12,"COCC":0.3,"SEIZ":65538,"ANSW":4}]}]}]}]})"
        "\n";
    EXPECT_EQ(run.out, expected);
    QJsonParseError error;
    QJsonDocument::fromJson(run.out, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError);
}

TEST_F(Cli, DumpKeepsModelOrderAndShortestFloats) {
    const ReportPlan plan = sampleReportPlan();
    writeReport(path("sample.mea"), plan);
    const CliRun run = runCli({QStringLiteral("dump"), path("sample.mea")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonObject root = QJsonDocument::fromJson(run.out).object();
    const QJsonArray jobs = root[u"jobs"].toArray();
    ASSERT_EQ(jobs.size(), 1);
    const QJsonArray periods = jobs[0][u"RecPeriods"].toArray();
    ASSERT_EQ(periods.size(), 2);
    EXPECT_EQ(periods[1][u"RecDate"].toString(), QStringLiteral("2026-12-02"));
    const auto ids = [](const QJsonArray& objects) {
        std::vector<int> out;
        for (const auto& object : objects)
            out.push_back(object[u"ObjID"].toInt());
        return out;
    };
    EXPECT_EQ(ids(periods[0][u"OGObjects"].toArray()), (std::vector<int>{101, 102, 301}));
    EXPECT_EQ(ids(periods[0][u"INCObjects"].toArray()), (std::vector<int>{201, 301}));
    // Every traffic value reads back as exactly the float the reader made of it.
    const M_ORJ_List model = decodeReport(buildReport(plan));
    const auto& blocks = model[0].RecPeriods[1].OGObjects[2].ValueBlocks;
    const QJsonArray dumped = periods[1][u"OGObjects"].toArray()[2][u"ValueBlocks"].toArray();
    ASSERT_EQ(dumped.size(), static_cast<qsizetype>(blocks.size()));
    for (qsizetype b = 0; b < dumped.size(); ++b) {
        EXPECT_EQ(static_cast<float>(dumped[b][u"OCC"].toDouble()), blocks[b].OCC);
        EXPECT_EQ(static_cast<float>(dumped[b][u"COCC"].toDouble()), blocks[b].COCC);
    }
}

TEST_F(Cli, NamesPrintsTheTableAsJson) {
    writeMnemonicFile(path("160.s12"), sampleMnemonics());
    const CliRun run = runCli({QStringLiteral("names"), path("160.s12")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(run.out),
              QStringLiteral("[{\"TkgID\":101,\"TkgMnem\":\"MSK-PUSH-01\"},{\"TkgID\":102,"
                             "\"TkgMnem\":\"MSK-PUSH-02\"},{\"TkgID\":201,\"TkgMnem\":"
                             "\"МСК-ВХ-01\"},{\"TkgID\":301,\"TkgMnem\":\"MSK-BW-01\"}]\n"));
    std::vector<MnemonicEntry> odd = {{1, {}, QByteArray("a\"b\\c\x01")}};
    writeMnemonicFile(path("odd.s12"), odd);
    const CliRun escaped = runCli({QStringLiteral("names"), path("odd.s12")});
    EXPECT_EQ(escaped.out, QByteArray(R"([{"TkgID":1,"TkgMnem":"a\"b\\c\u0001"}])"
                                      "\n"));
}

TEST_F(Cli, BadFilesExitWithOneLineOnStderr) {
    writeFile(path("short.mea"), QByteArray(5, '\0'));
    writeFile(path("length4.mea"), rawBlock(recordBytes({7403, {}, {}})));
    MnemonicFilePlan noTable;
    noTable.tables.push_back({1000, sampleMnemonics(), {}});
    writeMnemonicFile(path("notable.s12"), noTable);
    QDir(dir_.path()).mkdir(QStringLiteral("folder"));
    RawRecord other;
    other.type = recordType7404;
    other.body = QByteArray(40, '\0');
    writeReport(path("other.mea"), std::vector<RawRecord>{other, other});
    const struct {
        const char* command;
        const char* file;
        const char* says;
    } cases[] = {
        {"dump", "missing.mea", "нет такого файла"},
        {"dump", "folder", "это папка, а не файл"},
        {"dump", "short.mea", "Ощибка чтения из файла"},
        {"dump", "length4.mea", "nRepLength <=4"},
        {"dump", "other.mea", "в файле нет данных TKG Report"},
        {"names", "missing.s12", "нет такого файла"},
        {"names", "short.mea", "Ощибка чтения из файла"},
        {"names", "notable.s12", "3726"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.file);
        const CliRun run = runCli({QString::fromUtf8(c.command), path(c.file)});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out, QByteArray());
        const QString err = QString::fromUtf8(run.err);
        EXPECT_TRUE(err.endsWith(u'\n'));
        EXPECT_EQ(err.count(u'\n'), 1) << err.toStdString();
        EXPECT_TRUE(err.contains(path(c.file))) << err.toStdString();
        EXPECT_TRUE(err.contains(QString::fromUtf8(c.says))) << err.toStdString();
    }
}

// Output that cannot be written (a full disk) is a failure, not a success with nothing
// written.
TEST_F(Cli, OutputThatCannotBeWrittenFails) {
    const QString full = QStringLiteral("/dev/full");
    if (!QFile::exists(full))
        GTEST_SKIP() << "no /dev/full on this system";
    writeReport(path("r.mea"), sampleReportPlan());
    writeMnemonicFile(path("160.s12"), sampleMnemonics());
    const QStringList cases[] = {
        {QStringLiteral("dump"), path("r.mea")},
        {QStringLiteral("names"), path("160.s12")},
        {QStringLiteral("gen"), QStringLiteral("--out"), path("gen")},
        {QStringLiteral("dump"), QStringLiteral("--help")},
    };
    for (const QStringList& args : cases) {
        SCOPED_TRACE(args.join(u' ').toStdString());
        const CliRun run = runCli(args, full);
        EXPECT_EQ(run.exitCode, 1);
        const QString err = QString::fromUtf8(run.err);
        EXPECT_EQ(err, QStringLiteral("traxel-cli: вывод не записан: Нет места на диске.\n"));
    }
}

TEST_F(Cli, GenWritesAMatchingReportAndNames) {
    const QStringList args = {QStringLiteral("gen"),
                              QStringLiteral("--out"),
                              path("a"),
                              QStringLiteral("--tkgs"),
                              QStringLiteral("7"),
                              QStringLiteral("--days"),
                              QStringLiteral("3"),
                              QStringLiteral("--period-minutes"),
                              QStringLiteral("50"),
                              QStringLiteral("--jobs"),
                              QStringLiteral("2"),
                              QStringLiteral("--seed"),
                              QStringLiteral("42")};
    const CliRun run = runCli(args);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const CliRun dump = runCli({QStringLiteral("dump"), path("a/report.mea")});
    ASSERT_EQ(dump.exitCode, 0) << dump.err.toStdString();
    const QJsonArray jobs = QJsonDocument::fromJson(dump.out).object()[u"jobs"].toArray();
    ASSERT_EQ(jobs.size(), 2);
    std::set<int> ids;
    for (const auto& job : jobs) {
        const QJsonArray periods = job[u"RecPeriods"].toArray();
        ASSERT_EQ(periods.size(), 3);
        for (const auto& period : periods)
            for (const char16_t* list : {u"OGObjects", u"INCObjects"})
                for (const auto& object : period[QStringView(list)].toArray()) {
                    ids.insert(object[u"ObjID"].toInt());
                    const QJsonArray blocks = object[u"ValueBlocks"].toArray();
                    ASSERT_EQ(blocks.size(), 29); // 28 of 50 minutes and the last 40
                    EXPECT_EQ(blocks[28][u"EndOutTime"].toString(), QStringLiteral("23:59"));
                }
    }
    const CliRun names = runCli({QStringLiteral("names"), path("a/160.s12")});
    const QJsonArray table = QJsonDocument::fromJson(names.out).array();
    ASSERT_EQ(table.size(), 7);
    std::set<int> named;
    for (const auto& entry : table)
        named.insert(entry[u"TkgID"].toInt());
    EXPECT_EQ(ids, named);

    QStringList again = args;
    again[2] = path("b");
    ASSERT_EQ(runCli(again).exitCode, 0);
    EXPECT_EQ(readAll(path("a/report.mea")), readAll(path("b/report.mea")));
    again[2] = path("c");
    again.back() = QStringLiteral("43");
    ASSERT_EQ(runCli(again).exitCode, 0);
    EXPECT_NE(readAll(path("a/report.mea")), readAll(path("c/report.mea")));
}

TEST_F(Cli, UsageFaults) {
    const QStringList cases[] = {
        {QStringLiteral("dump")},
        {QStringLiteral("dump"), QStringLiteral("a"), QStringLiteral("b")},
        {QStringLiteral("dump"), QStringLiteral("--bogus"), QStringLiteral("a")},
        {QStringLiteral("gen")},
        {QStringLiteral("gen"), QStringLiteral("--out"), path("x"), QStringLiteral("--tkgs"),
         QStringLiteral("0")},
        {QStringLiteral("gen"), QStringLiteral("--out")},
        {QStringLiteral("frobnicate")},
        // Numbers that are no numbers, negative or too large.
        strings({"gen", "--out", "x", "--days", "-1"}),
        strings({"gen", "--out", "x", "--seed", "99999999999"}),
        strings({"gen", "--out", "x", "--tkgs", "ten"}),
        strings({"gen", "--out", "x", "--date", "2026-02-30"}),
        strings({"gen", "--out", "x", "--exchange", "MOSCOW"}),
        strings({"gen", "--out", "x", "--growth", "-100"}),
        strings({"gen", "--out", "x", "--seq", "65535", "--jobs", "2", "--tkgs", "2"}),
        strings({"import", "--wait", "-5", "r.mea"}),
        strings({"chart", "--job", "1", "--from", "x", "--out", "c.json"}),
        strings({"chart", "--job", "1", "--from", "-1", "--out", "c.json"}),
        strings({"chart", "--job", "1", "--to", "99999999999", "--out", "c.json"}),
        strings({"chart", "--job", "1", "--tkgs", "-1", "--out", "c.json"}),
        strings({"chart", "--job", "1", "--params", "1,99999999999", "--out", "c.json"}),
        strings({"export", "--job", "1", "--from", "0", "--to", "0", "--kind", "day", "--tkgs",
                 "0,-2", "--out", "b.xlsx"}),
        strings({"export", "--job", "1", "--from", "1.5", "--to", "0", "--kind", "day", "--out",
                 "b.xlsx"}),
        strings({"export", "--job", "1", "--from", "0", "--to", "0", "--kind", "table", "--tkg",
                 "-1", "--out", "b.xlsx"}),
        // A workbook needs its extension.
        strings({"export", "--job", "1", "--from", "0", "--to", "0", "--kind", "day", "--out",
                 "b.txt"}),
        strings({"export", "--job", "1", "--from", "0", "--to", "0", "--kind", "day", "--out",
                 "/dev/full"}),
    };
    for (const QStringList& args : cases) {
        SCOPED_TRACE(args.join(u' ').toStdString());
        const CliRun run = runCli(args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.out, QByteArray());
        EXPECT_TRUE(run.err.contains("--help")) << run.err.toStdString();
    }
    for (const char* command :
         {"dump", "names", "gen", "import", "jobs", "export", "delete", "chart", "forecast"}) {
        const CliRun run = runCli({QString::fromUtf8(command), QStringLiteral("--help")});
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_TRUE(run.out.startsWith(QByteArray(QByteArray("Usage: traxel-cli ") + command)))
            << run.out.toStdString();
    }
}

QStringList textsOf(const QJsonArray& list) {
    QStringList texts;
    for (qsizetype i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i][u"position"].toInt(), i);
        texts << list[i][u"text"].toString();
    }
    return texts;
}

// A generated job of two days with paired groups, stored, listed and exported.
// A database of a generated report: 3 trunk groups and 2 pairs, 2 days of 4 periods.
QString importGenerated(const QString& folder) {
    EXPECT_EQ(runCli(strings({"gen", "--tkgs", "3", "--paired", "2", "--days", "2",
                              "--period-minutes", "360", "--out"})
                     << folder + QStringLiteral("/g"))
                  .exitCode,
              0);
    const QString db = folder + QStringLiteral("/db.sqlite");
    const CliRun imported = runCli({QStringLiteral("import"), QStringLiteral("--db"), db,
                                    folder + QStringLiteral("/g/report.mea")});
    EXPECT_EQ(imported.exitCode, 0) << imported.err.toStdString();
    return db;
}

TEST_F(Cli, JobsAndTableExportOfAGeneratedDatabase) {
    const QString db = importGenerated(dir_.path());

    const CliRun jobs = runCli({QStringLiteral("jobs"), QStringLiteral("--db"), db});
    ASSERT_EQ(jobs.exitCode, 0) << jobs.err.toStdString();
    const QJsonArray list = QJsonDocument::fromJson(jobs.out).object()[u"jobs"].toArray();
    ASSERT_EQ(list.size(), 1);
    const QJsonObject job = list[0].toObject();
    EXPECT_EQ(job[u"seq"].toInt(), 100);
    EXPECT_EQ(job[u"date"].toString(), QStringLiteral("2026-12-01"));
    EXPECT_EQ(job[u"mstid"].toString(), QStringLiteral("MSK"));
    const QJsonArray periods = job[u"periods"].toArray();
    ASSERT_EQ(periods.size(), 2);
    EXPECT_EQ(periods[1][u"date"].toString(), QStringLiteral("2026-12-02"));
    EXPECT_EQ(periods[1][u"start"].toString(), QStringLiteral("00:00:00"));
    EXPECT_EQ(periods[1][u"end"].toString(), QStringLiteral("23:59:00"));
    // Groups 1000 outgoing, 1001 incoming, 1002 stored for both directions, then the
    // pairs 1003/1004 and 1005/1006 of one name each.
    EXPECT_EQ(textsOf(job[u"tkgs"].toArray()),
              strings({"MSK-PUSH-01(OG)", "MSK-TVER-01(INC)", "SPB-KIRO-01(OG)", "SPB-KIRO-01(INC)",
                       "MSK-PUSH-P01(OG)", "MSK-PUSH-P01(INC)", "MSK-TVER-P02(OG)",
                       "MSK-TVER-P02(INC)"}));
    EXPECT_EQ(textsOf(job[u"bothway"].toArray()),
              strings({"MSK-PUSH-01(OG)", "MSK-TVER-01(INC)", "SPB-KIRO-01(BW)", "MSK-PUSH-P01(BW)",
                       "MSK-TVER-P02(BW)"}));

    const QStringList base = QStringList{QStringLiteral("export"), QStringLiteral("--db"), db} +
                             strings({"--job", "100", "--from", "0", "--to", "1", "--kind", "table",
                                      "--tkg", "5", "--out"});
    const CliRun exported = runCli(base + QStringList{path("t.xlsx")});
    ASSERT_EQ(exported.exitCode, 0) << exported.err.toStdString();
    EXPECT_EQ(exported.out.trimmed(),
              (path("t.xlsx") + QStringLiteral(": wrote sheets 2")).toUtf8());
    EXPECT_TRUE(readAll(path("t.xlsx")).startsWith("PK"));
    // An empty list is a slip, not a choice of nothing.
    EXPECT_EQ(runCli(base + QStringList{path("none.xlsx"), QStringLiteral("--params"), QString()})
                  .exitCode,
              2);

    const struct {
        QStringList args;
        int exitCode;
        const char* message;
    } faults[] = {
        {strings({"--job", "7"}), 1, "нет сохранённого задания 7"},
        {strings({"--job", "100@2026-12-02"}), 1, "нет сохранённого задания 100@2026-12-02"},
        {strings({"--from", "1", "--to", "0"}), 1, "Неправильно задан период обработки!"},
        {strings({"--to", "2"}), 1, "Нет периода записи с позицией 2"},
        {strings({"--tkg", "8"}), 1, "Нет транкгруппы с позицией 8"},
        {strings({"--params", "0,11"}), 1, "Нет параметра с позицией 11"},
        {strings({"--params", "a,b"}), 2, "список принимает"},
        {strings({"--kind", "weekly"}), 2, "--kind принимает"},
        {strings({"--job", "x"}), 2, "--job принимает"},
        {strings({"--tkg", "0", "--tkg", "1"}), 2, ""},
    };
    for (const auto& fault : faults) {
        // Later options of the table take the place of the base ones.
        QStringList args = {QStringLiteral("export"), QStringLiteral("--db"), db};
        const QStringList defaults =
            strings({"--job", "100", "--from", "0", "--to", "1", "--kind", "table", "--tkg", "5"});
        for (qsizetype i = 0; i < defaults.size(); i += 2)
            if (!fault.args.contains(defaults[i]))
                args << defaults[i] << defaults[i + 1];
        args << fault.args << QStringLiteral("--out") << path("fault.xlsx");
        SCOPED_TRACE(args.join(u' ').toStdString());
        const CliRun run = runCli(args);
        EXPECT_EQ(run.exitCode, fault.exitCode);
        EXPECT_TRUE(QString::fromUtf8(run.err).contains(QString::fromUtf8(fault.message)))
            << run.err.toStdString();
        EXPECT_FALSE(QFile::exists(path("fault.xlsx")));
    }
    const CliRun unwritable = runCli(base + QStringList{path("no/such/t.xlsx")});
    EXPECT_EQ(unwritable.exitCode, 1);
    EXPECT_TRUE(unwritable.err.contains("no/such/t.xlsx"));
    const CliRun help = runCli(strings({"export", "--help"}));
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.startsWith("Usage: traxel-cli export"));
    EXPECT_TRUE(runCli(strings({"jobs", "--help"})).out.startsWith("Usage: traxel-cli jobs"));
}

TEST_F(Cli, BusyHourExportsOfAGeneratedDatabase) {
    const QString db = importGenerated(dir_.path());
    const QStringList base = QStringList{QStringLiteral("export"), QStringLiteral("--db"), db} +
                             strings({"--job", "100", "--from", "0", "--to", "1"});
    const struct {
        QStringList args;
        int exitCode;
        const char* said; // on stdout for a success, on stderr otherwise
    } runs[] = {
        {strings({"--kind", "day"}), 0, ": wrote sheets 2"},
        {strings({"--kind", "day", "--tkgs", "0,3", "--params", "2,5", "--anal", "cocc"}), 0,
         ": wrote sheets 2"},
        {strings({"--kind", "period", "--caption", "ЧНН"}), 0, ": wrote sheets 1"},
        {strings({"--kind", "bothway", "--tkgs", "2,3,4"}), 0, ": wrote sheets 3"},
        {strings({"--kind", "bothway", "--tkgs", "5"}), 1, "Нет транкгруппы с позицией 5"},
        {strings({"--kind", "day", "--tkgs", ""}), 2, "пустой список"},
        {strings({"--kind", "period", "--params", "15"}), 1, "Нет параметра с позицией 15"},
        {strings({"--kind", "day", "--anal", "avlb"}), 2, "--anal принимает occ или cocc"},
        {strings({"--kind", "day", "--tkg", "0"}), 2, "--tkg — для --kind table"},
        {strings({"--kind", "table", "--tkg", "0", "--tkgs", "0"}), 2, "--tkgs не задаётся для"},
        {strings({"--kind", "day", "--tkgs", "x"}), 2, "список принимает"},
    };
    for (const auto& r : runs) {
        const QStringList args =
            base + r.args + QStringList{QStringLiteral("--out"), path("b.xlsx")};
        SCOPED_TRACE(args.join(u' ').toStdString());
        QFile::remove(path("b.xlsx"));
        const CliRun run = runCli(args);
        EXPECT_EQ(run.exitCode, r.exitCode) << run.err.toStdString();
        EXPECT_TRUE(QString::fromUtf8(r.exitCode == 0 ? run.out : run.err)
                        .contains(QString::fromUtf8(r.said)))
            << run.out.toStdString() << run.err.toStdString();
        EXPECT_EQ(readAll(path("b.xlsx")).startsWith("PK"), r.exitCode == 0);
    }
}

// Every file a command writes is checked alike: a target that is a link, a folder or in
// a missing folder is refused with a clear reason, and nothing is touched: neither the
// file or device a link points to, nor anything else in the folder.
TEST_F(Cli, OutputTargetsThatAreNoRegularFileAreRefused) {
    const QString db = importGenerated(dir_.path());
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("out")));
    const QString out = path("out");
    writeFile(out + QStringLiteral("/victim"), "victim");
    const struct {
        QStringList args; // --out follows
        const char* extension;
    } commands[] = {
        {QStringList{QStringLiteral("export"), QStringLiteral("--db"), db} +
             strings({"--job", "100", "--from", "0", "--to", "1", "--kind", "day"}),
         ".xlsx"},
        {QStringList{QStringLiteral("chart"), QStringLiteral("--db"), db} +
             strings({"--job", "100"}),
         ".json"},
#ifdef TRAXEL_CLI_CHARTS // PNG and PDF need the graph window's drawing
        {QStringList{QStringLiteral("chart"), QStringLiteral("--db"), db} +
             strings({"--job", "100"}),
         ".png"},
        {QStringList{QStringLiteral("chart"), QStringLiteral("--db"), db} +
             strings({"--job", "100"}),
         ".pdf"},
#endif
        {QStringList{QStringLiteral("dimension"), QStringLiteral("--db"), db} +
             strings({"--job", "100"}),
         ".json"},
        {QStringList{QStringLiteral("dimension"), QStringLiteral("--db"), db} +
             strings({"--job", "100"}),
         ".xlsx"},
        {QStringList{QStringLiteral("forecast"), QStringLiteral("--db"), db} +
             strings({"--exchange", "MSK"}),
         ".json"},
        {QStringList{QStringLiteral("forecast"), QStringLiteral("--db"), db} +
             strings({"--exchange", "MSK"}),
         ".xlsx"},
        {QStringList{QStringLiteral("forecast"), QStringLiteral("--db"), db} +
             strings({"--exchange", "MSK", "--tkg", "1000"}),
         ".svg"},
#ifdef TRAXEL_CLI_CHARTS
        {QStringList{QStringLiteral("forecast"), QStringLiteral("--db"), db} +
             strings({"--exchange", "MSK", "--tkg", "1000"}),
         ".png"},
#endif
    };
    const struct {
        const char* name;
        std::function<QString(const QString& file)> make; // the target to give
        const char* said;
    } targets[] = {
        {"a link to a file",
         [&](const QString& file) {
             EXPECT_TRUE(QFile::link(out + QStringLiteral("/victim"), file));
             return file;
         },
         "Это символическая ссылка"},
        {"a link to /dev/full",
         [](const QString& file) {
             EXPECT_TRUE(QFile::link(QStringLiteral("/dev/full"), file));
             return file;
         },
         "Это символическая ссылка"},
        {"a folder",
         [](const QString& file) {
             EXPECT_TRUE(QDir().mkdir(file));
             return file;
         },
         "Это папка, а не файл."},
        {"a missing folder",
         [&](const QString& file) {
             const QString missing = QDir(out).filePath(QStringLiteral("missing"));
             return QDir(missing).filePath(QFileInfo(file).fileName());
         },
         "Папка"},
    };
    for (const auto& command : commands)
        for (const auto& target : targets) {
            const QString file =
                out + QStringLiteral("/target") + QString::fromUtf8(command.extension);
            const QString given = target.make(file);
            SCOPED_TRACE(std::string(target.name) + ": " + command.args.join(u' ').toStdString());
            const QStringList before =
                QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::System);
            const CliRun run = runCli(command.args + QStringList{QStringLiteral("--out"), given});
            EXPECT_EQ(run.exitCode, 1);
            const QString err = QString::fromUtf8(run.err);
            EXPECT_TRUE(err.contains(
                QStringLiteral("traxel-cli %1: Не удалось записать ").arg(command.args[0])))
                << err.toStdString();
            EXPECT_TRUE(err.contains(QString::fromUtf8(target.said))) << err.toStdString();
            EXPECT_FALSE(err.contains(QStringLiteral("[ERROR]"))) << err.toStdString();
            EXPECT_EQ(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::System), before);
            EXPECT_EQ(readAll(out + QStringLiteral("/victim")), "victim");
            if (QFileInfo(file).isDir())
                QDir().rmdir(file);
            else
                QFile::remove(file);
        }
    // A span the wrong way round is refused as the statistics window refuses it.
    const CliRun backwards =
        runCli(QStringList{QStringLiteral("chart"), QStringLiteral("--db"), db} +
               strings({"--job", "100", "--from", "1", "--to", "0", "--out"}) +
               QStringList{out + QStringLiteral("/c.json")});
    EXPECT_EQ(backwards.exitCode, 1);
    EXPECT_TRUE(
        QString::fromUtf8(backwards.err)
            .contains(QStringLiteral("traxel-cli chart: Неправильно задан период обработки!")))
        << backwards.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("/c.json")));
}

// Three monthly jobs of a week each, from 2027-01-01, traffic growing 20 % a year, of
// exchange TVR: trunk groups 1000 outgoing, 1001 incoming and 1002 both (also bothway).
QString importHistory(const QString& folder) {
    const QString db = folder + QStringLiteral("/history.sqlite");
    for (const char* month : {"01", "02", "03"}) {
        const QString out = folder + QStringLiteral("/m") + QString::fromUtf8(month);
        const QString date = QStringLiteral("2027-%1-01").arg(QString::fromUtf8(month));
        EXPECT_EQ(runCli(strings({"gen", "--tkgs", "3", "--days", "7", "--period-minutes", "60",
                                  "--exchange", "TVR", "--growth", "20", "--seq", month, "--out"})
                         << out << QStringLiteral("--date") << date)
                      .exitCode,
                  0);
        EXPECT_EQ(runCli({QStringLiteral("import"), QStringLiteral("--db"), db,
                          out + QStringLiteral("/report.mea")})
                      .exitCode,
                  0);
    }
    return db;
}

QStringList keysOf(const QJsonObject& object) {
    QStringList keys = object.keys();
    keys.sort();
    return keys;
}

TEST_F(Cli, ForecastOfAGeneratedHistory) {
    const QString db = importHistory(dir_.path());
    const QStringList base = {QStringLiteral("forecast"), QStringLiteral("--db"), db,
                              QStringLiteral("--exchange"), QStringLiteral("TVR")};
    const CliRun run = runCli(base);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The keys in the order the help gives them.
    EXPECT_TRUE(run.out.startsWith(
        R"({"exchange":"TVR","options":{"model":"auto","horizon_months":[6,12,24],)"
        R"("max_months":36,"gos_normal":0.01,"gos_high":0.07,"spare":0.2,"min_coverage":0.9,)"
        R"("jobs":[{"seq":1,"date":"2027-01-01"},{"seq":2,"date":"2027-02-01"},)"
        R"({"seq":3,"date":"2027-03-01"}]},"groups":[{"name":"MSK-PUSH-01","direction":"OG",)"
        R"("obj_id":1000,"status":"ok","jobs":3,"history":[{"date":"2027-01-01","offered":)"))
        << run.out.left(600).toStdString();
    const QJsonObject forecast = QJsonDocument::fromJson(run.out).object();
    const QJsonArray groups = forecast[u"groups"].toArray();
    ASSERT_EQ(groups.size(), 4); // 1000 OG, 1002 OG, 1001 INC, 1002 INC
    QStringList seen;
    for (const auto& value : groups)
        seen << QStringLiteral("%1 %2")
                    .arg(value[u"obj_id"].toInt())
                    .arg(value[u"direction"].toString());
    EXPECT_EQ(seen, strings({"1000 OG", "1002 OG", "1001 INC", "1002 INC"}));
    const QJsonObject first = groups[0].toObject();
    EXPECT_EQ(keysOf(first),
              strings({"direction", "exhaustion", "flags", "growth_per_year", "history", "horizons",
                       "jobs", "model", "name", "obj_id", "rse", "status", "trunks"}));
    const QJsonArray history = first[u"history"].toArray();
    ASSERT_EQ(history.size(), 21);
    EXPECT_EQ(history[20][u"date"].toString(), QStringLiteral("2027-03-07"));
    const QJsonArray horizons = first[u"horizons"].toArray();
    ASSERT_EQ(horizons.size(), 3);
    const char* dates[] = {"2027-09-07", "2028-03-07", "2029-03-07"};
    for (qsizetype k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const QJsonObject h = horizons[k].toObject();
        EXPECT_EQ(keysOf(h), strings({"band", "daily_peak", "date", "months", "offered_high",
                                      "offered_normal", "trunks_needed"}));
        EXPECT_EQ(h[u"date"].toString(), QString::fromUtf8(dates[k]));
        EXPECT_LT(h[u"band"][0].toDouble(), h[u"daily_peak"].toDouble());
        EXPECT_GT(h[u"band"][1].toDouble(), h[u"daily_peak"].toDouble());
        EXPECT_GT(h[u"offered_high"].toDouble(), h[u"offered_normal"].toDouble());
    }
    // The traffic grows: each horizon needs at least the circuits of the one before.
    EXPECT_GT(first[u"growth_per_year"].toDouble(), 0);
    EXPECT_LE(horizons[0][u"trunks_needed"].toInt(), horizons[2][u"trunks_needed"].toInt());
    const QJsonArray bothway = forecast[u"bothway"].toArray();
    ASSERT_EQ(bothway.size(), 1);
    EXPECT_EQ(bothway[0][u"direction"].toString(), QStringLiteral("BW"));
    EXPECT_EQ(bothway[0][u"obj_id"].toInt(), 1002);
    EXPECT_EQ(bothway[0][u"inc_obj_id"].toInt(), 1002);

    // One job: too few days; the keys of a forecast are left out, the one job said.
    const CliRun one = runCli(base + strings({"--jobs", "2", "--tkg", "1001"}));
    ASSERT_EQ(one.exitCode, 0) << one.err.toStdString();
    const QJsonObject few = QJsonDocument::fromJson(one.out).object()[u"groups"][0].toObject();
    EXPECT_EQ(keysOf(few), strings({"direction", "flags", "history", "jobs", "name", "obj_id",
                                    "status", "trunks"}));
    EXPECT_EQ(few[u"status"].toString(), QStringLiteral("few_data"));
    EXPECT_EQ(few[u"direction"].toString(), QStringLiteral("INC"));
    EXPECT_EQ(few[u"flags"].toArray().toVariantList(), QVariantList({QStringLiteral("one_job")}));

    const CliRun svg =
        runCli(base + strings({"--tkg", "1000:OG", "--out"}) + QStringList{path("c.svg")});
    ASSERT_EQ(svg.exitCode, 0) << svg.err.toStdString();
    EXPECT_TRUE(readAll(path("c.svg")).contains("<svg"));
    const CliRun book = runCli(base + QStringList{QStringLiteral("--out"), path("f.xlsx")});
    ASSERT_EQ(book.exitCode, 0) << book.err.toStdString();
    EXPECT_TRUE(readAll(path("f.xlsx")).startsWith("PK"));

    const struct {
        QStringList args;
        const char* said;
    } faults[] = {
        {{QStringLiteral("forecast"), QStringLiteral("--db"), db, QStringLiteral("--exchange"),
          QStringLiteral("SPB")},
         "traxel-cli forecast: нет заданий станции SPB"},
        {base + strings({"--jobs", "1,9"}), "traxel-cli forecast: нет задания 9 станции TVR"},
        {base + strings({"--tkg", "1001:OG"}),
         "traxel-cli forecast: нет транкгруппы 1001:OG у станции TVR"},
        {base + strings({"--gos-normal", "2"}), "Допустимые потери должны лежать между 0 и 1"},
    };
    for (const auto& fault : faults) {
        SCOPED_TRACE(fault.said);
        const CliRun failed = runCli(fault.args);
        EXPECT_EQ(failed.exitCode, 1);
        EXPECT_TRUE(QString::fromUtf8(failed.err).contains(QString::fromUtf8(fault.said)))
            << failed.err.toStdString();
        EXPECT_TRUE(failed.out.isEmpty());
    }
    for (const QStringList& usage :
         {base + strings({"--model", "cubic"}), base + strings({"--horizon-months", "0"}),
          base + strings({"--jobs", ""}), base + strings({"--tkg", "1000:XX"}),
          base + strings({"--out", "c.png"}), strings({"forecast", "--db", "x"})}) {
        SCOPED_TRACE(usage.join(u' ').toStdString());
        EXPECT_EQ(runCli(usage).exitCode, 2);
    }
}

// The overview of the latest job of a history carries each group's forecast over the
// exchange's jobs: the figures of traxel-cli forecast for the same group.
TEST_F(Cli, OverviewWithTheForecastOfItsExchange) {
    const QString db = importHistory(dir_.path());
    const CliRun forecastRun = runCli({QStringLiteral("forecast"), QStringLiteral("--db"), db,
                                       QStringLiteral("--exchange"), QStringLiteral("TVR")});
    ASSERT_EQ(forecastRun.exitCode, 0) << forecastRun.err.toStdString();
    const QJsonObject forecast = QJsonDocument::fromJson(forecastRun.out).object();
    const CliRun run = runCli(QStringList{QStringLiteral("overview"), QStringLiteral("--db"), db} +
                              strings({"--job", "3/TVR"}));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonArray groups = QJsonDocument::fromJson(run.out).object()[u"groups"].toArray();
    ASSERT_EQ(groups.size(), 5); // 1000 OG, 1001 INC, 1002 OG and INC, 1002 BW
    for (const QJsonValue& value : groups) {
        const QJsonObject g = value.toObject();
        SCOPED_TRACE(g[u"name"].toString().toStdString() +
                     g[u"direction"].toString().toStdString());
        QJsonObject same;
        const bool bothway = g[u"direction"].toString() == u"BW";
        for (const QJsonValue& f : forecast[bothway ? u"bothway" : u"groups"].toArray())
            if (f[u"name"].toString() + u'(' + f[u"direction"].toString() + u')' ==
                    g[u"name"].toString() &&
                f[u"direction"] == g[u"direction"])
                same = f.toObject();
        ASSERT_FALSE(same.isEmpty());
        EXPECT_EQ(g[u"forecast_status"].toString(), QStringLiteral("ok"));
        EXPECT_EQ(g[u"model"], same[u"model"]);
        EXPECT_GT(g[u"growth_per_year"].toDouble(), 0);
        EXPECT_EQ(g[u"growth_per_year"], same[u"growth_per_year"]);
        ASSERT_TRUE(g.contains(u"exhaustion"));
        EXPECT_EQ(g[u"exhaustion"], same[u"exhaustion"]);
    }
}

// A small file system of its own, mounted where the test may (as root), unmounted after.
class SmallFileSystem {
public:
    explicit SmallFileSystem(const QString& folder) : folder_(folder) {
        QDir().mkpath(folder);
        QProcess mount;
        mount.start(QStringLiteral("mount"),
                    {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                     QStringLiteral("size=48k"), QStringLiteral("tmpfs"), folder});
        mounted_ = mount.waitForFinished(10000) && mount.exitStatus() == QProcess::NormalExit &&
                   mount.exitCode() == 0;
    }
    ~SmallFileSystem() {
        if (mounted_)
            QProcess::execute(QStringLiteral("umount"), {folder_});
    }
    bool mounted() const { return mounted_; }

private:
    QString folder_;
    bool mounted_ = false;
};

// On a full disk every command says so, and the file that was there stays whole.
TEST_F(Cli, AFullDiskIsToldAndTheOldFileStays) {
    const QString db = importGenerated(dir_.path());
    const SmallFileSystem small(path("small"));
    if (!small.mounted())
        GTEST_SKIP() << "cannot mount a small file system here";
    const struct {
        QStringList args;
        const char* target; // in the small file system
    } runs[] = {
        {QStringList{QStringLiteral("export"), QStringLiteral("--db"), db} +
             strings({"--job", "100", "--from", "0", "--to", "1", "--kind", "table", "--tkg", "0",
                      "--out", "small/book.xlsx"}),
         "book.xlsx"},
        {QStringList{QStringLiteral("chart"), QStringLiteral("--db"), db} +
             strings({"--job", "100", "--tkgs", "all", "--to", "1", "--out", "small/c.json"}),
         "c.json"},
        {strings({"gen", "--tkgs", "200", "--days", "3", "--out", "small"}), "report.mea"},
    };
    const QByteArray filler(11 * 4096, 'f'); // with the old file: all 12 pages taken
    for (const auto& run : runs) {
        QStringList args = run.args;
        args.replaceInStrings(QRegularExpression(QStringLiteral("^small")), path("small"));
        SCOPED_TRACE(args.join(u' ').toStdString());
        const QString target = path("small") + QChar(u'/') + QString::fromUtf8(run.target);
        writeFile(target, "old");
        writeFile(path("small/filler"), filler); // leaves too little room for any of them
        const CliRun result = runCli(args);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_TRUE(QString::fromUtf8(result.err).contains(QStringLiteral("Нет места на диске.")))
            << result.err.toStdString();
        EXPECT_FALSE(result.err.contains("ZIP")) << result.err.toStdString();
        EXPECT_EQ(readAll(target), "old");
        QStringList expected{QStringLiteral("filler"), QString::fromUtf8(run.target)};
        expected.sort();
        EXPECT_EQ(QDir(path("small")).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
        QFile::remove(target);
        QFile::remove(path("small/filler"));
    }
}

// A generated job of two days in quarter hours: every entry and both bothway groups
// dimensioned, as JSON and as the workbook, read back with openpyxl.
TEST_F(Cli, DimensionOfAGeneratedDatabase) {
    ASSERT_EQ(runCli(strings({"gen", "--tkgs", "3", "--paired", "1", "--days", "2", "--out"})
                     << path("g"))
                  .exitCode,
              0);
    const QString db = path("db.sqlite");
    ASSERT_EQ(runCli({QStringLiteral("import"), QStringLiteral("--db"), db,
                      path("g") + QStringLiteral("/report.mea")})
                  .exitCode,
              0);
    const QStringList base = QStringList{QStringLiteral("dimension"), QStringLiteral("--db"), db} +
                             strings({"--job", "100", "--to", "1"});
    const CliRun run = runCli(base);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonObject result = QJsonDocument::fromJson(run.out).object();
    const QJsonArray groups = result[u"groups"].toArray();
    // The entries as chart lists them, outgoing first.
    const CliRun chart = runCli(QStringList{QStringLiteral("chart"), QStringLiteral("--db"), db} +
                                    strings({"--job", "100", "--out"})
                                << path("c.json"));
    ASSERT_EQ(chart.exitCode, 0) << chart.err.toStdString();
    const QJsonArray entries =
        QJsonDocument::fromJson(readAll(path("c.json"))).object()[u"entries"].toArray();
    ASSERT_EQ(groups.size(), entries.size());
    const QStringList verdicts = strings({"fits", "under", "over", "saturated"});
    for (qsizetype i = 0; i < groups.size(); ++i) {
        const QJsonObject g = groups[i].toObject();
        SCOPED_TRACE(g[u"name"].toString().toStdString());
        EXPECT_EQ(g[u"entry"].toInt(), i);
        EXPECT_EQ(g[u"name"], entries[i]);
        EXPECT_EQ(g[u"direction"].toString(),
                  g[u"name"].toString().endsWith(u"(INC)") ? u"INC" : u"OG");
        EXPECT_EQ(g[u"period_minutes"].toInt(), 15);
        EXPECT_EQ(g[u"daily_peaks"].toArray().size(), 2);
        EXPECT_EQ(g[u"daily_peaks"][1][u"date"].toString(), QStringLiteral("2026-12-02"));
        EXPECT_EQ(g[u"tcbh"][u"start"].toString().size(), 5); // "HH:MM"
        // The hour busiest on average never beats the mean of the daily peaks.
        EXPECT_LE(g[u"tcbh"][u"erlangs"].toDouble(), g[u"adph"].toDouble());
        EXPECT_GE(g[u"high"].toDouble(), g[u"normal"].toDouble());
        EXPECT_TRUE(verdicts.contains(g[u"verdict"].toString()));
        if (g[u"verdict"].toString() != u"saturated") {
            EXPECT_GE(g[u"offered_normal"].toDouble(), g[u"normal"].toDouble());
            EXPECT_GT(g[u"trunks_needed"].toInt(), 0);
        } else {
            EXPECT_TRUE(g[u"trunks_needed"].isNull());
        }
    }
    // What it was computed with, and what it can be read with.
    EXPECT_EQ(result[u"options"].toObject(), QJsonObject({{QStringLiteral("gos_normal"), 0.01},
                                                          {QStringLiteral("gos_high"), 0.07},
                                                          {QStringLiteral("spare"), 0.2},
                                                          {QStringLiteral("min_coverage"), 0.9},
                                                          {QStringLiteral("from"), 0},
                                                          {QStringLiteral("to"), 1}}));
    EXPECT_EQ(result[u"days"].toArray(),
              QJsonArray({QStringLiteral("2026-12-01"), QStringLiteral("2026-12-02")}));
    const QJsonObject first = groups[0].toObject();
    EXPECT_EQ(first[u"days"][0].toObject(),
              QJsonObject({{QStringLiteral("date"), QStringLiteral("2026-12-01")},
                           {QStringLiteral("coverage"), 1},
                           {QStringLiteral("counted"), true}}));
    EXPECT_EQ(first[u"daily_peaks"][0].toObject().keys(),
              strings({"circuits", "date", "erlangs", "offered", "saturated", "start"}));
    EXPECT_EQ(first[u"trunks_source"].toString(), u"available");
    EXPECT_EQ(first[u"measured"].toObject().keys(),
              strings({"congestion", "overflow", "predicted_loss"}));
    for (const QJsonValue& g : groups)
        EXPECT_EQ(g[u"measured"].isObject(), g[u"direction"].toString() == u"OG");
    EXPECT_EQ(first[u"flags"].toArray(), QJsonArray({QStringLiteral("few_days")}));
    // Without --from and --to: the whole job.
    const CliRun whole =
        runCli(QStringList{QStringLiteral("dimension"), QStringLiteral("--db"), db} +
               strings({"--job", "100", "--tkgs", "0"}));
    ASSERT_EQ(whole.exitCode, 0) << whole.err.toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(whole.out).object()[u"options"][u"to"].toInt(), 1);

    const QJsonArray bothway = result[u"bothway"].toArray();
    ASSERT_EQ(bothway.size(), 2);
    EXPECT_EQ(bothway[0][u"position"].toInt(), 2);
    EXPECT_EQ(bothway[0][u"name"].toString(), QStringLiteral("SPB-KIRO-01(BW)"));
    EXPECT_EQ(bothway[1][u"name"].toString(), QStringLiteral("MSK-PUSH-P01(BW)"));
    EXPECT_FALSE(bothway[0].toObject().contains(u"direction"));
    // The sum of both directions carries more than either.
    EXPECT_GT(bothway[0][u"adph"].toDouble(), groups[1][u"adph"].toDouble());

    const CliRun some = runCli(base + strings({"--tkgs", "3,1", "--out"}) << path("d.json"));
    ASSERT_EQ(some.exitCode, 0) << some.err.toStdString();
    const QJsonArray chosen =
        QJsonDocument::fromJson(readAll(path("d.json"))).object()[u"groups"].toArray();
    ASSERT_EQ(chosen.size(), 2);
    EXPECT_EQ(chosen[0][u"entry"].toInt(), 1);
    EXPECT_EQ(chosen[1], groups[3]);

    const CliRun book = runCli(base + strings({"--out"}) << path("d.xlsx"));
    ASSERT_EQ(book.exitCode, 0) << book.err.toStdString();
    EXPECT_TRUE(book.out.contains(": wrote sheets 3"));
    if (QFile::exists(QStringLiteral("/usr/bin/python3"))) {
        const char* const script = R"(
import json, sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
rows = []
for ws in book.worksheets:
    rows.append([[str(c.value) if c.value is not None else None, c.fill.fgColor.rgb,
                  c.number_format] for c in ws[5]] if ws.title == "Расчёт СЛ" else [])
summary = book["Расчёт СЛ"]
print(json.dumps({"sheets": book.sheetnames,
                  "rows": [[c.value if not hasattr(c.value, "hour") else c.value.strftime("%H:%M")
                            for c in row] for row in summary.iter_rows(min_row=5, min_col=2)],
                  "fills": [summary.cell(r, 2).fill.fgColor.rgb for r in range(6, summary.max_row + 1)],
                  "format": summary.cell(6, 8).number_format,
                  "overview": [[c.value for c in row] for row in book["Итог"].iter_rows(min_row=5, max_row=10, min_col=2, max_col=3)],
                  "peaks": [[c.value if not hasattr(c.value, "hour") else c.value.strftime("%H:%M")
                             for c in row] for row in book["Пики по дням"].iter_rows(min_row=5, min_col=2)]}))
)";
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral("-c"), QString::fromUtf8(script), path("d.xlsx")});
        ASSERT_TRUE(python.waitForFinished(60000));
        ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
        const QJsonObject read = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
        EXPECT_EQ(read[u"sheets"].toArray(),
                  QJsonArray({QStringLiteral("Итог"), QStringLiteral("Расчёт СЛ"),
                              QStringLiteral("Пики по дням")}));
        const QJsonArray rows = read[u"rows"].toArray();
        ASSERT_EQ(rows.size(), 1 + groups.size() + bothway.size());
        EXPECT_EQ(rows[0][0].toString(), QStringLiteral("Транкгруппа"));
        EXPECT_EQ(rows[0][12].toString(), QStringLiteral("Оценка"));
        EXPECT_EQ(read[u"format"].toString(), QStringLiteral("0.00"));
        const auto words = [](const QString& verdict) {
            return verdict == u"fits"    ? QStringLiteral("в норме")
                   : verdict == u"under" ? QStringLiteral("не хватает")
                   : verdict == u"over"  ? QStringLiteral("избыток")
                                         : QStringLiteral("перегружена");
        };
        for (qsizetype i = 0; i < groups.size() + bothway.size(); ++i) {
            const QJsonObject g =
                (i < groups.size() ? groups[i] : bothway[i - groups.size()]).toObject();
            const QJsonArray row = rows[i + 1].toArray();
            SCOPED_TRACE(g[u"name"].toString().toStdString());
            EXPECT_EQ(row[0], g[u"name"]);
            EXPECT_EQ(row[1].toString(), i >= groups.size()                     ? u"Двунапр."
                                         : g[u"direction"].toString() == u"INC" ? u"Вх."
                                                                                : u"Исх.");
            EXPECT_EQ(row[2].toInt(), g[u"trunks"].toInt());
            EXPECT_EQ(row[3].toString(), u"AVLB");
            EXPECT_EQ(row[4].toString(), g[u"tcbh"][u"start"].toString());
            EXPECT_DOUBLE_EQ(row[6].toDouble(), g[u"adph"].toDouble());
            EXPECT_EQ(row[12].toString(), words(g[u"verdict"].toString()));
            EXPECT_EQ(row[13].toInt(), 2); // days counted
            const QString verdict = g[u"verdict"].toString();
            EXPECT_EQ(read[u"fills"][i].toString(), verdict == u"under" || verdict == u"saturated"
                                                        ? u"FFFFC7CE"
                                                    : verdict == u"over" ? u"FFFFF2AB"
                                                                         : u"00000000");
        }
        const QJsonArray overview = read[u"overview"].toArray();
        EXPECT_EQ(overview[0], QJsonArray({QStringLiteral("Оценка"), QStringLiteral("Групп")}));
        int assessed = 0;
        for (qsizetype i = 1; i < overview.size(); ++i)
            assessed += overview[i][1].toInt();
        EXPECT_EQ(assessed, groups.size() + bothway.size());
        const QJsonArray peaks = read[u"peaks"].toArray();
        EXPECT_EQ(peaks[0][1].toString(), QStringLiteral("01.12.2026"));
        EXPECT_EQ(peaks[2][0], groups[0][u"name"]);
        EXPECT_EQ(peaks[2][1].toString(), groups[0][u"daily_peaks"][0][u"start"].toString());
        EXPECT_DOUBLE_EQ(peaks[2][4].toDouble(),
                         groups[0][u"daily_peaks"][1][u"erlangs"].toDouble());
    }

    const struct {
        QStringList args;
        int exitCode;
        const char* message;
    } faults[] = {
        {strings({"--from", "1", "--to", "0"}), 1, "Неправильно задан период обработки!"},
        {strings({"--to", "2"}), 1, "Нет периода записи с позицией 2"},
        {strings({"--tkgs", "9"}), 1, "Нет транкгруппы с позицией 9"},
        {strings({"--gos-high", "1.5"}), 1, "Допустимые потери"},
        {strings({"--spare", "1"}), 1, "Запас"},
        {strings({"--spare", "x"}), 2, "--spare принимает число"},
        {strings({"--min-coverage", "0"}), 1, "Наименьший охват суток должен быть больше 0"},
        {strings({"--gos-high", "0.005"}), 1,
         "Допустимые потери при высокой нагрузке не могут быть меньше, чем при нормальной."},
        {strings({"--job", "7"}), 1, "нет сохранённого задания 7"},
        {strings({"--out", "d.txt"}), 2, "--out требует файла .json или .xlsx"},
    };
    for (const auto& fault : faults) {
        QStringList args = {QStringLiteral("dimension"), QStringLiteral("--db"), db};
        if (!fault.args.contains(QStringLiteral("--job")))
            args << QStringLiteral("--job") << QStringLiteral("100");
        args << fault.args;
        SCOPED_TRACE(args.join(u' ').toStdString());
        const CliRun bad = runCli(args);
        EXPECT_EQ(bad.exitCode, fault.exitCode);
        EXPECT_TRUE(bad.err.contains(fault.message)) << bad.err.toStdString();
        EXPECT_TRUE(bad.out.isEmpty());
    }
    EXPECT_TRUE(
        runCli(strings({"dimension", "--help"})).out.startsWith("Usage: traxel-cli dimension"));
}

// Damages a copy of a database through the engine alone.
void rawExecute(const QString& file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

long long rawInteger(const QString& file, const char* sql) {
    sqlite3* db = nullptr;
    long long value = -1;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_open(file.toUtf8().constData(), &db) == SQLITE_OK &&
        sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
        value = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return value;
}

// The index's entries are lost: its root page becomes an empty leaf.
void emptyIndex(const QString& file, const char* index) {
    const long long pageSize = rawInteger(file, "PRAGMA page_size");
    const long long root = rawInteger(
        file,
        (std::string("SELECT rootpage FROM sqlite_master WHERE name = '") + index + "'").c_str());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek((root - 1) * pageSize));
    const char emptyLeaf[] = {0x0a, 0, 0, 0, 0, static_cast<char>(pageSize >> 8), 0, 0};
    f.write(emptyLeaf, sizeof emptyLeaf);
}

TEST_F(Cli, CheckTellsASoundDatabaseAndEachKindOfDamage) {
    const QString db = importGenerated(dir_.path());
    const struct {
        const char* name;
        std::function<void(const QString&)> damage;
        const char* told; // "ok" for a sound file
    } cases[] = {
        {"sound", [](const QString&) {}, "ok\n"},
        {"mark lost", [](const QString& f) { rawExecute(f, "DELETE FROM BothDirections"); },
         "but no mark"},
        {"mark that does not hold",
         [](const QString& f) {
             rawExecute(f, "INSERT OR REPLACE INTO BothDirections SELECT ObjIdx, MeasIdx "
                           "FROM Objects");
         },
         "does not hold"},
        {"trigger dropped",
         [](const QString& f) { rawExecute(f, "DROP TRIGGER BothDirections_INCData_delete"); },
         "marks: trigger BothDirections_INCData_delete is missing"},
        {"duplicate key",
         [](const QString& f) {
             rawExecute(f, "DROP INDEX OGData_Primary; "
                           "INSERT INTO OGData SELECT * FROM OGData LIMIT 1");
         },
         "unique key OGData (RecPrdIdx, ObjIdx, StrOutTime): 2 rows hold"},
        {"index emptied", [](const QString& f) { emptyIndex(f, "Objects_MeasIdx_ObjID"); },
         "structure: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString copy = dir_.filePath(QString::fromUtf8(c.name) + QStringLiteral(".sqlite"));
        ASSERT_TRUE(QFile::copy(db, copy));
        c.damage(copy);
        const QByteArray before = readAll(copy);
        const CliRun run = runCli({QStringLiteral("check"), QStringLiteral("--db"), copy});
        const bool sound = std::string(c.told) == "ok\n";
        EXPECT_EQ(run.exitCode, sound ? 0 : 1) << run.err.toStdString();
        if (sound)
            EXPECT_EQ(run.out, QByteArray(c.told));
        else
            EXPECT_TRUE(run.out.contains(c.told)) << run.out.toStdString();
        EXPECT_EQ(readAll(copy), before);
    }
}

// Rows of `table` that one of the two files holds and the other does not, every column
// compared.
long long rowsNotInBoth(const QString& file, const QString& other, const char* table) {
    sqlite3* db = nullptr;
    long long count = -1;
    sqlite3_stmt* stmt = nullptr;
    const std::string attach = "ATTACH '" + other.toStdString() + "' AS other";
    const std::string sql = std::string("SELECT (SELECT COUNT(*) FROM (SELECT * FROM ") + table +
                            " EXCEPT SELECT * FROM other." + table +
                            ")) + (SELECT COUNT(*) FROM (SELECT * FROM other." + table +
                            " EXCEPT SELECT * FROM " + table + ")), (SELECT COUNT(*) FROM " +
                            table + ") - (SELECT COUNT(*) FROM other." + table + ")";
    if (sqlite3_open(file.toUtf8().constData(), &db) == SQLITE_OK &&
        sqlite3_exec(db, attach.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
        count = sqlite3_column_int64(stmt, 0) + std::abs(sqlite3_column_int64(stmt, 1));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return count;
}

TEST_F(Cli, CopyMakesAnEqualDatabaseAndRefusesOneThatHoldsRows) {
    const QString db = importGenerated(dir_.path());
    const QString copy = path("copy.sqlite");

    const CliRun copied = runCli(
        {QStringLiteral("copy"), QStringLiteral("--from"), db, QStringLiteral("--to"), copy});

    ASSERT_EQ(copied.exitCode, 0) << copied.err.toStdString();
    EXPECT_TRUE(copied.out.startsWith("copied Meas 1, ExchName 1, RecPrd 2, Objects "))
        << copied.out.toStdString();
    for (const char* table : {"Meas", "ExchName", "RecPrd", "Objects", "OGData", "INCData",
                              "TKGMNEM", "BothDirections"}) {
        SCOPED_TRACE(table);
        EXPECT_GT(rawInteger(copy, (std::string("SELECT COUNT(*) FROM ") + table).c_str()), 0);
        EXPECT_EQ(rowsNotInBoth(copy, db, table), 0);
    }
    const CliRun checked = runCli({QStringLiteral("check"), QStringLiteral("--db"), copy});
    EXPECT_EQ(checked.exitCode, 0) << checked.out.toStdString();
    EXPECT_EQ(checked.out, QByteArray("ok\n"));

    const QByteArray before = readAll(copy);
    const CliRun again = runCli(
        {QStringLiteral("copy"), QStringLiteral("--from"), db, QStringLiteral("--to"), copy});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_EQ(QString::fromUtf8(again.err),
              QStringLiteral("traxel-cli copy: База данных ") + copy +
                  QStringLiteral(" не пуста: копировать можно только в пустую базу данных\n"));
    EXPECT_EQ(readAll(copy), before);
    EXPECT_EQ(runCli(strings({"copy", "--to", "x.sqlite"})).exitCode, 2);
}

} // namespace
} // namespace traxel::test

namespace traxel::test {
namespace {

int verdictPlace(const QString& verdict) {
    return static_cast<int>(
        strings({"saturated", "under", "fits", "over", "no data"}).indexOf(verdict));
}

TEST_F(Cli, OverviewAndHeatmapAgainstTheDimensioning) {
    ASSERT_EQ(runCli(strings({"gen", "--tkgs", "3", "--paired", "1", "--days", "2", "--out"})
                     << path("g"))
                  .exitCode,
              0);
    const QString db = path("db.sqlite");
    ASSERT_EQ(runCli({QStringLiteral("import"), QStringLiteral("--db"), db,
                      path("g") + QStringLiteral("/report.mea")})
                  .exitCode,
              0);
    const QStringList job = QStringList{QStringLiteral("--db"), db} + strings({"--job", "100"});
    const CliRun dimension = runCli(QStringList{QStringLiteral("dimension")} + job);
    ASSERT_EQ(dimension.exitCode, 0) << dimension.err.toStdString();
    const CliRun overview = runCli(QStringList{QStringLiteral("overview")} + job);
    ASSERT_EQ(overview.exitCode, 0) << overview.err.toStdString();
    const QJsonObject dimensioned = QJsonDocument::fromJson(dimension.out).object();
    const QJsonObject state = QJsonDocument::fromJson(overview.out).object();
    EXPECT_EQ(state[u"options"], dimensioned[u"options"]);
    EXPECT_EQ(state[u"days"], dimensioned[u"days"]);
    EXPECT_FALSE(state.contains(u"note"));

    const QJsonArray entries = dimensioned[u"groups"].toArray();
    const QJsonArray bothway = dimensioned[u"bothway"].toArray();
    const QJsonArray groups = state[u"groups"].toArray();
    ASSERT_EQ(groups.size(), entries.size() + bothway.size());
    QJsonObject counted;
    int previousPlace = 0;
    std::set<std::pair<bool, int>> seen;
    for (const QJsonValue& value : groups) {
        QJsonObject g = value.toObject();
        SCOPED_TRACE(g[u"name"].toString().toStdString());
        const int place = verdictPlace(g[u"verdict"].toString());
        EXPECT_GE(place, previousPlace); // by verdict
        previousPlace = place;
        counted[g[u"verdict"].toString()] = counted[g[u"verdict"].toString()].toInt() + 1;
        ASSERT_TRUE(g.contains(u"utilisation") && g.contains(u"shortfall"));
        EXPECT_DOUBLE_EQ(g[u"utilisation"].toDouble(),
                         g[u"tcbh"][u"erlangs"].toDouble() / g[u"trunks"].toDouble());
        EXPECT_EQ(g[u"shortfall"].toInt(), g[u"trunks_needed"].toInt() - g[u"trunks"].toInt());
        g.remove(u"utilisation");
        g.remove(u"shortfall");
        // Two days of one job: no trend, so neither growth nor exhaustion.
        EXPECT_EQ(g[u"forecast_status"].toString(), QStringLiteral("few_data"));
        EXPECT_FALSE(g.contains(u"growth_per_year") || g.contains(u"exhaustion") ||
                     g.contains(u"model"));
        g.remove(u"forecast_status");
        // Everything else is the dimension's own group.
        const bool isBothway = g.contains(u"position");
        EXPECT_EQ(g[u"direction"].toString() == u"BW", isBothway);
        if (isBothway) {
            g.remove(u"direction");
            QJsonObject same;
            for (const QJsonValue& b : bothway)
                if (b[u"position"] == g[u"position"])
                    same = b.toObject();
            EXPECT_EQ(g, same);
        } else {
            EXPECT_EQ(g, entries[g[u"entry"].toInt()].toObject());
        }
        EXPECT_TRUE(seen.insert({isBothway, g[isBothway ? u"position" : u"entry"].toInt()}).second);
    }
    const QJsonObject counts = state[u"counts"].toObject();
    EXPECT_EQ(counts.keys(), strings({"fits", "no data", "over", "saturated", "under"}));
    for (const QString& verdict : counts.keys())
        EXPECT_EQ(counts[verdict].toInt(), counted[verdict].toInt()) << verdict.toStdString();

    // The heat map of entry 0: its days, 96 quarter hours, its TCBH.
    const CliRun heat =
        runCli(QStringList{QStringLiteral("heatmap")} + job + strings({"--tkg", "0"}));
    ASSERT_EQ(heat.exitCode, 0) << heat.err.toStdString();
    const QJsonObject map = QJsonDocument::fromJson(heat.out).object();
    EXPECT_EQ(map.keys(),
              strings({"dates", "left_out", "name", "period_minutes", "starts", "tcbh", "values"}));
    EXPECT_EQ(map[u"name"], entries[0][u"name"]);
    EXPECT_EQ(map[u"dates"], dimensioned[u"days"]);
    EXPECT_EQ(map[u"period_minutes"].toInt(), 15);
    const QJsonArray starts = map[u"starts"].toArray();
    ASSERT_EQ(starts.size(), 96);
    EXPECT_EQ(starts[1].toString(), QStringLiteral("00:15"));
    EXPECT_EQ(starts[95].toString(), QStringLiteral("23:45"));
    EXPECT_EQ(map[u"tcbh"], entries[0][u"tcbh"][u"start"]);
    EXPECT_EQ(map[u"left_out"].toArray(), QJsonArray());
    const QJsonArray values = map[u"values"].toArray();
    ASSERT_EQ(values.size(), 96);
    for (const QJsonValue& row : values) {
        ASSERT_EQ(row.toArray().size(), 2);
        for (const QJsonValue& v : row.toArray())
            EXPECT_TRUE(v.toDouble() > 0 && v.toDouble() <= 1);
    }

    const int pair = bothway[0][u"position"].toInt();
    const QStringList bothwayMap =
        QStringList{QStringLiteral("heatmap")} + job +
        QStringList{QStringLiteral("--bothway"), QString::number(pair), QStringLiteral("--out")};
    ASSERT_EQ(runCli(bothwayMap + QStringList{path("h.png")}).exitCode, 0);
    EXPECT_TRUE(readAll(path("h.png")).startsWith("\x89PNG\r\n\x1a\n"));
    ASSERT_EQ(runCli(bothwayMap + QStringList{path("h.svg")}).exitCode, 0);
    EXPECT_TRUE(readAll(path("h.svg")).startsWith("<?xml"));
    const CliRun single =
        runCli(QStringList{QStringLiteral("heatmap")} + job + strings({"--bothway", "0"}));
    EXPECT_EQ(single.exitCode, 1);
    EXPECT_EQ(single.err, QByteArray("traxel-cli heatmap: Нет двунаправленной транкгруппы с "
                                     "позицией 0: в списке её нет или у неё нет обоих "
                                     "направлений.\n"));
    EXPECT_EQ(runCli(QStringList{QStringLiteral("heatmap")} + job).exitCode, 2);
    EXPECT_EQ(runCli(QStringList{QStringLiteral("heatmap")} + job +
                     strings({"--tkg", "0", "--bothway", "1"}))
                  .exitCode,
              2);

    // The page replaces a file that is there.
    QFile old(path("index.html"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    const CliRun page = runCli(QStringList{QStringLiteral("overview")} + job +
                               QStringList{QStringLiteral("--out"), path("index.html")});
    ASSERT_EQ(page.exitCode, 0) << page.err.toStdString();
    EXPECT_TRUE(readAll(path("index.html")).startsWith("<!DOCTYPE html>"));
    EXPECT_EQ(runCli(QStringList{QStringLiteral("overview")} + job + strings({"--out", "x.txt"}))
                  .exitCode,
              2);
}

} // namespace
} // namespace traxel::test
