#include "support/CliRun.h"
#include "support/ReportFixture.h"
#include "support/TestServer.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace traxel::test {
namespace {

class ChartCli : public ::testing::Test {
protected:
    ChartCli() {
        writeReport(path("r.mea"), sampleReportPlan());
        writeMnemonicFile(path("160.s12"), sampleMnemonics());
    }
    QString path(const char* name) const { return dir_.filePath(QString::fromUtf8(name)); }
    // The exit code of a traxel-cli command with the database of the test.
    int run(QStringList args, const QString& command = QStringLiteral("chart")) {
        args.prepend(command);
        args << QStringLiteral("--db") << database_;
        const CliBytes run = runCliBytes(args);
        err_ = run.err;
        return run.exitCode;
    }
    QJsonObject json(const char* name) {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        return QJsonDocument::fromJson(file.readAll()).object();
    }
    QTemporaryDir dir_;
    QByteArray err_;
    QString database_ = path("db.sqlite");
};

// The same commands on a database of either engine.
class ChartCliOnEngines : public ChartCli, public ::testing::WithParamInterface<TestEngine> {
protected:
    ChartCliOnEngines() { database_ = location_.location(); }
    TestDatabaseLocation location_{GetParam(), path("db.sqlite")};
};

TEST_P(ChartCliOnEngines, ChartsAReportAndTheSameJobStored) {
    // A file not made yet is no database a report needs: the names come from beside the
    // report. A server database is one of Traxel's once it holds the tables.
    const auto store = [&] {
        EXPECT_EQ(run({path("r.mea")}, QStringLiteral("import")), 0) << err_.toStdString();
    };
    if (GetParam() == TestEngine::Postgres)
        store();
    ASSERT_EQ(run({QStringLiteral("--report"), path("r.mea"), QStringLiteral("--tkgs"),
                   QStringLiteral("0,2"), QStringLiteral("--out"), path("file.json")}),
              0)
        << err_.toStdString();
    const QJsonObject file = json("file.json");
    EXPECT_EQ(file[QStringLiteral("OgTkgCount")].toInt(), 3);
    EXPECT_EQ(file[QStringLiteral("entries")].toArray().size(), 5);
    EXPECT_EQ(file[QStringLiteral("entries")][0].toString(), QStringLiteral("MSK-PUSH-01(OG)"));
    const QJsonArray series = file[QStringLiteral("series")].toArray();
    ASSERT_EQ(series.size(), 2);
    EXPECT_EQ(series[1][QStringLiteral("index")].toInt(), 19);
    EXPECT_EQ(series[1][QStringLiteral("entry")].toInt(), 2);
    EXPECT_EQ(series[1][QStringLiteral("param")].toInt(), 1);
    EXPECT_EQ(series[1][QStringLiteral("title")].toString(), QStringLiteral("MSK-BW-01(OG)"));
    EXPECT_EQ(series[0][QStringLiteral("colour")].toString(),
              QStringLiteral("#D55E00")); // the second colour: vermilion
    const QJsonArray points = series[0][QStringLiteral("points")].toArray();
    ASSERT_EQ(points.size(), 10); // two days of four output periods
    EXPECT_EQ(points[0][0].toString(), QStringLiteral("2026-12-01 08:00"));
    EXPECT_EQ(points[1][0].toString(), QStringLiteral("2026-12-01 08:15"));

    if (GetParam() == TestEngine::Sqlite)
        store();
    ASSERT_EQ(run({QStringLiteral("--job"), QStringLiteral("12@2026-12-01"), QStringLiteral("--to"),
                   QStringLiteral("1"), QStringLiteral("--tkgs"), QStringLiteral("0,2"),
                   QStringLiteral("--out"), path("db.json")}),
              0)
        << err_.toStdString();
    EXPECT_EQ(json("db.json")[QStringLiteral("series")], file[QStringLiteral("series")]);
#ifdef TRAXEL_CLI_CHARTS // PNG and PDF need the graph window's drawing
    // One entry with several parameters; a picture and a page of the same drawing.
    ASSERT_EQ(run({QStringLiteral("--job"), QStringLiteral("12"), QStringLiteral("--tkgs"),
                   QStringLiteral("3"), QStringLiteral("--params"), QStringLiteral("0,4"),
                   QStringLiteral("--out"), path("c.png")}),
              0);
    EXPECT_GT(QFileInfo(path("c.png")).size(), 1000);
    ASSERT_EQ(
        run({QStringLiteral("--report"), path("r.mea"), QStringLiteral("--out"), path("c.pdf")}),
        0);
    EXPECT_GT(QFileInfo(path("c.pdf")).size(), 1000);
#endif
}

// A chart many times larger than the pieces it is written in comes out whole: one
// document with every point of every series, one line break at its end.
TEST_F(ChartCli, ALargeChartIsWrittenWhole) {
    ASSERT_EQ(runCliBytes({QStringLiteral("gen"), QStringLiteral("--out"), path("big"),
                           QStringLiteral("--tkgs"), QStringLiteral("60"), QStringLiteral("--days"),
                           QStringLiteral("4")})
                  .exitCode,
              0);
    ASSERT_EQ(run({QStringLiteral("--report"), path("big/report.mea"), QStringLiteral("--tkgs"),
                   QStringLiteral("all"), QStringLiteral("--out"), path("big.json")}),
              0)
        << err_.toStdString();
    QFile file(path("big.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_GT(text.size(), 1 << 20);
    EXPECT_TRUE(text.endsWith("]}\n"));
    EXPECT_EQ(text.count('\n'), 1);
    QJsonParseError error;
    const QJsonObject chart = QJsonDocument::fromJson(text, &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    const QJsonArray series = chart[QStringLiteral("series")].toArray();
    ASSERT_EQ(series.size(), chart[QStringLiteral("entries")].toArray().size());
    for (qsizetype k = 0; k < series.size(); ++k) {
        const QJsonArray points = series[k][QStringLiteral("points")].toArray();
        EXPECT_GE(points.size(), 4 * 96) << k;
        EXPECT_EQ(points.size(), series[0][QStringLiteral("points")].toArray().size()) << k;
    }
}

// What scripts read, key by key and in the forms of its values: whole numbers as such,
// shares as the stored single-precision counters give them, times as text.
TEST_P(ChartCliOnEngines, JobsAndChartDocumentsAreWrittenAsScriptsReadThem) {
    ASSERT_EQ(run({path("r.mea")}, QStringLiteral("import")), 0) << err_.toStdString();
    const CliBytes jobs = runCliBytes({QStringLiteral("jobs"), QStringLiteral("--db"), database_});
    ASSERT_EQ(jobs.exitCode, 0) << jobs.err.toStdString();
    EXPECT_EQ(
        QString::fromUtf8(jobs.out),
        QStringLiteral(R"j({"jobs":[{"seq":12,"date":"2026-12-01","mstid":"MSK","exchange":"MSK",)j"
                       R"j("periods":[{"position":0,"date":"2026-12-01","start":"00:00:00",)j"
                       R"j("end":"23:59:00"},{"position":1,"date":"2026-12-02",)j"
                       R"j("start":"00:00:00","end":"23:59:00"}],"tkgs":[{"position":0,)j"
                       R"j("text":"MSK-PUSH-01(OG)"},{"position":1,"text":"MSK-PUSH-02(OG)"},{)j"
                       R"j("position":2,"text":"МСК-ВХ-01(INC)"},{"position":3,)j"
                       R"j("text":"MSK-BW-01(OG)"},{"position":4,"text":"MSK-BW-01(INC)"}],)j"
                       R"j("bothway":[{"position":0,"text":"MSK-PUSH-01(OG)"},{"position":1,)j"
                       R"j("text":"MSK-PUSH-02(OG)"},{"position":2,"text":"МСК-ВХ-01(INC)"},{)j"
                       R"j("position":3,"text":"MSK-BW-01(BW)"}]}]})j"
                       "\n"));

    ASSERT_EQ(run({QStringLiteral("--job"), QStringLiteral("12"), QStringLiteral("--tkgs"),
                   QStringLiteral("3"), QStringLiteral("--params"), QStringLiteral("0,1"),
                   QStringLiteral("--out"), path("c.json")}),
              0)
        << err_.toStdString();
    QFile chart(path("c.json"));
    ASSERT_TRUE(chart.open(QIODevice::ReadOnly));
    EXPECT_EQ(
        QString::fromUtf8(chart.readAll()),
        QStringLiteral(R"j({"OgTkgCount":3,"entries":["MSK-PUSH-01(OG)","MSK-PUSH-02(OG)",)j"
                       R"j("MSK-BW-01(OG)","МСК-ВХ-01(INC)","MSK-BW-01(INC)"],"series":[{)j"
                       R"j("index":27,"entry":3,"param":0,"title":"Доступно СЛ",)j"
                       R"j("colour":"#000000","points":[["2026-12-01 08:00",35],[)j"
                       R"j("2026-12-01 08:15",35],["2026-12-01 08:30",35],["2026-12-01 08:45",)j"
                       R"j(35],["2026-12-01 09:00",35]]},{"index":28,"entry":3,"param":1,)j"
                       R"j("title":"Занятость на 1 СЛ","colour":"#0072B2","points":[[)j"
                       R"j("2026-12-01 08:00",0.32799998692103793],["2026-12-01 08:15",)j"
                       R"j(0.32799998692103793],["2026-12-01 08:30",0.38085714067731585],[)j"
                       R"j("2026-12-01 08:45",0.43371429443359377],["2026-12-01 09:00",)j"
                       R"j(0.48657144818987164]]}]})j"
                       "\n"));
}

TEST_F(ChartCli, FaultsAndErrors) {
    ASSERT_EQ(run({path("r.mea")}, QStringLiteral("import")), 0);
    struct Case {
        QStringList args;
        int exitCode;
    } const cases[] = {
        {{QStringLiteral("--job"), QStringLiteral("12"), QStringLiteral("--tkgs"),
          QStringLiteral("0,1"), QStringLiteral("--params"), QStringLiteral("1,2"),
          QStringLiteral("--out"), path("x.json")},
         2},
        {{QStringLiteral("--job"), QStringLiteral("12"), QStringLiteral("--out"), path("x.txt")},
         2},
        {{QStringLiteral("--job"), QStringLiteral("12"), QStringLiteral("--report"), path("r.mea"),
          QStringLiteral("--out"), path("x.json")},
         2},
        {{QStringLiteral("--job"), QStringLiteral("99"), QStringLiteral("--out"), path("x.json")},
         1},
        {{QStringLiteral("--job"), QStringLiteral("12"), QStringLiteral("--tkgs"),
          QStringLiteral("7"), QStringLiteral("--out"), path("x.json")},
         1},
        {{QStringLiteral("--job"), QStringLiteral("12"), QStringLiteral("--to"),
          QStringLiteral("5"), QStringLiteral("--out"), path("x.json")},
         1},
        {{QStringLiteral("--report"), path("missing.mea"), QStringLiteral("--out"), path("x.json")},
         1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(run(c.args), c.exitCode) << c.args.join(u' ').toStdString();
    EXPECT_FALSE(QFileInfo::exists(path("x.json")));
}

TRAXEL_ON_BOTH_ENGINES(ChartCliOnEngines);

} // namespace
} // namespace traxel::test
