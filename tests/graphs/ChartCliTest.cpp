#include "support/CliRun.h"
#include "support/ReportFixture.h"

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
        args << QStringLiteral("--db") << path("db.sqlite");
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
};

TEST_F(ChartCli, ChartsAReportAndTheSameJobStored) {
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

    ASSERT_EQ(run({path("r.mea")}, QStringLiteral("import")), 0) << err_.toStdString();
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

} // namespace
} // namespace traxel::test
