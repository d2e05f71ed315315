// traxel-cli delete, run as the user runs it.

#include "maintenance/MaintenanceFixture.h"
#include "support/CliRun.h"

#include <gtest/gtest.h>

namespace traxel::test {
namespace {

struct CliCase {
    const char* name;
    QStringList args; // after "delete --db FILE"
    int exitCode;
    const char* out; // the line printed, or the start of the error on stderr
    std::size_t measLeft, recPrdLeft, ogLeft;
};

const CliCase cliCases[] = {
    {"Job",
     {QStringLiteral("--job"), QStringLiteral("12")},
     0,
     "removed Meas 1, ExchName 0, RecPrd 2, Objects 4, OGData 24, INCData 16, TKGMNEM 0\n",
     2,
     2,
     3},
    {"JobOfADate",
     {QStringLiteral("--job"), QStringLiteral("14@2026-12-05")},
     0,
     "removed Meas 1, ExchName 1, RecPrd 1, Objects 2, OGData 1, INCData 1, TKGMNEM 2\n",
     2,
     3,
     26},
    {"Period",
     {QStringLiteral("--job"), QStringLiteral("12"), QStringLiteral("--period"),
      QStringLiteral("1")},
     0,
     "removed Meas 0, ExchName 0, RecPrd 1, Objects 0, OGData 12, INCData 8, TKGMNEM 0\n",
     3,
     3,
     15},
    {"OutputPeriod",
     {QStringLiteral("--job"), QStringLiteral("12"), QStringLiteral("--period"),
      QStringLiteral("0"), QStringLiteral("--start"), QStringLiteral("08:30:00")},
     0,
     "removed Meas 0, ExchName 0, RecPrd 0, Objects 0, OGData 3, INCData 2, TKGMNEM 0\n",
     3,
     4,
     24},
    // A recording period by its date: repeated, it finds nothing more to delete.
    {"PeriodOfADate",
     {QStringLiteral("--job"), QStringLiteral("12"), QStringLiteral("--date"),
      QStringLiteral("2026-12-02")},
     0,
     "removed Meas 0, ExchName 0, RecPrd 1, Objects 0, OGData 12, INCData 8, TKGMNEM 0\n",
     3,
     3,
     15},
    {"PeriodOfADateAndStart",
     {QStringLiteral("--job"), QStringLiteral("14/XYZ"), QStringLiteral("--date"),
      QStringLiteral("2026-12-05@00:00:00")},
     0,
     "removed Meas 1, ExchName 1, RecPrd 1, Objects 2, OGData 1, INCData 1, TKGMNEM 2\n",
     2,
     3,
     26},
    {"OutputPeriodOfADate",
     {QStringLiteral("--job"), QStringLiteral("12"), QStringLiteral("--date"),
      QStringLiteral("2026-12-01"), QStringLiteral("--start"), QStringLiteral("08:30:00")},
     0,
     "removed Meas 0, ExchName 0, RecPrd 0, Objects 0, OGData 3, INCData 2, TKGMNEM 0\n",
     3,
     4,
     24},
    {"NoPeriodOfThatDate",
     {QStringLiteral("--job"), QStringLiteral("12"), QStringLiteral("--date"),
      QStringLiteral("2026-12-03")},
     1,
     "traxel-cli delete: у задания нет периода записи за 2026-12-03",
     3,
     4,
     27},
    {"NoPeriodOfThatStart",
     {QStringLiteral("--job"), QStringLiteral("12"), QStringLiteral("--date"),
      QStringLiteral("2026-12-01@09:00:00")},
     1,
     "traxel-cli delete: у задания нет периода записи за 2026-12-01@09:00:00",
     3,
     4,
     27},
    {"DateAndPeriod",
     {QStringLiteral("--job"), QStringLiteral("12"), QStringLiteral("--date"),
      QStringLiteral("2026-12-01"), QStringLiteral("--period"), QStringLiteral("0")},
     2,
     "traxel-cli delete: --date и --period оба выбирают",
     3,
     4,
     27},
    {"BadDate",
     {QStringLiteral("--job"), QStringLiteral("12"), QStringLiteral("--date"),
      QStringLiteral("1.12.2026")},
     2,
     "traxel-cli delete: --date принимает",
     3,
     4,
     27},
    {"NoSuchJobOfThatExchange",
     {QStringLiteral("--job"), QStringLiteral("12/XYZ")},
     1,
     "traxel-cli delete: нет сохранённого задания 12/XYZ",
     3,
     4,
     27},
    {"NoSuchJob",
     {QStringLiteral("--job"), QStringLiteral("99")},
     1,
     "traxel-cli delete: нет сохранённого задания 99",
     3,
     4,
     27},
    {"NoSuchDate",
     {QStringLiteral("--job"), QStringLiteral("12@2026-12-02")},
     1,
     "traxel-cli delete: нет сохранённого задания",
     3,
     4,
     27},
    {"NoSuchPeriod",
     {QStringLiteral("--job"), QStringLiteral("12"), QStringLiteral("--period"),
      QStringLiteral("2")},
     1,
     "traxel-cli delete: у задания нет периода записи с позицией 2",
     3,
     4,
     27},
    {"NoSuchOutputPeriod",
     {QStringLiteral("--job"), QStringLiteral("12"), QStringLiteral("--period"),
      QStringLiteral("0"), QStringLiteral("--start"), QStringLiteral("07:00:00")},
     1,
     "traxel-cli delete: в периоде записи нет периода вывода, начинающегося в 07:00:00",
     3,
     4,
     27},
    {"NoJob", {}, 2, "traxel-cli delete: не задан --job", 3, 4, 27},
    {"StartWithoutPeriod",
     {QStringLiteral("--job"), QStringLiteral("12"), QStringLiteral("--start"),
      QStringLiteral("08:00:00")},
     2,
     "traxel-cli delete: --start требует --date или --period",
     3,
     4,
     27},
    {"BadJob",
     {QStringLiteral("--job"), QStringLiteral("x@y")},
     2,
     "traxel-cli delete: --job принимает",
     3,
     4,
     27},
};

class DeleteCli : public MaintenanceFixture, public ::testing::WithParamInterface<CliCase> {};

TEST_P(DeleteCli, RemovesWhatItIsToldOrSaysWhy) {
    const CliCase& c = GetParam();
    db_.closeModule();
    const CliBytes run = runCliBytes(
        QStringList{QStringLiteral("delete"), QStringLiteral("--db"), dbPath()} + c.args);
    EXPECT_EQ(run.exitCode, c.exitCode);
    const QString out = QString::fromUtf8(run.out);
    const QString err = QString::fromUtf8(run.err);
    if (c.exitCode == 0) {
        EXPECT_EQ(out, QString::fromUtf8(c.out));
        EXPECT_EQ(err, QString());
    } else {
        EXPECT_EQ(out, QString());
        EXPECT_TRUE(err.startsWith(QString::fromUtf8(c.out))) << err.toStdString();
    }
    EXPECT_EQ(count("Meas"), c.measLeft);
    EXPECT_EQ(count("RecPrd"), c.recPrdLeft);
    EXPECT_EQ(count("OGData"), c.ogLeft);
}

INSTANTIATE_TEST_SUITE_P(All, DeleteCli, ::testing::ValuesIn(cliCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(DeleteCliHelp, StartsWithUsage) {
    QProcess process;
    process.start(QStringLiteral(TRAXEL_CLI_PATH),
                  {QStringLiteral("delete"), QStringLiteral("--help")});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_TRUE(process.readAllStandardOutput().startsWith("Usage:"));
}

} // namespace
} // namespace traxel::test
