// The open-report workflow that the window's open action and traxel-cli import share:
// what each way of ending comes to, and the boxes the window shows for it.

#include "intake/OpenReport.h"

#include "common/Errors.h"
#include "intake/SaveReport.h"
#include "intake/SaveTestSupport.h"
#include "store/Database.h"
#include "support/RecordingProgress.h"
#include "support/ReportFixture.h"
#include "support/ScriptedPrompts.h"

#include <QFile>
#include <functional>
#include <gtest/gtest.h>

namespace traxel::test {
namespace {

// A database, a report folder and what the workflow asks and drives.
struct OpenFixture {
    TempDatabase db;
    RecordingProgress progress;
    ScriptedPrompts prompts;
    TkgMnemFileState tkgMnemFile;

    QString file(const char* name) const {
        return db.folder() + QLatin1Char('/') + QLatin1String(name);
    }
    OpenReportServices services() { return {db.dm(), progress, prompts, tkgMnemFile}; }
};

struct FailedReport {
    const char* name;
    std::function<void(const QString& path)> write;
    OpenReportStatus status;
    // The box the window shows: a warning box of its own, or the error box (Error icon).
    QString text; // empty: "Невозможно открыть файл " and the file's name
    QString caption;
    MessageIcon icon;
};

// Test names and failure output show the case's name rather than its bytes.
void PrintTo(const FailedReport& c, std::ostream* out) {
    *out << c.name;
}

class OpenReportFailureTest : public ::testing::TestWithParam<FailedReport> {};

TEST_P(OpenReportFailureTest, SaysWhatHappenedClosesTheProgressAndTheWindowShowsOneBox) {
    const FailedReport& failure = GetParam();
    OpenFixture f;
    const QString bad = f.file("bad.mea");
    if (failure.write)
        failure.write(bad);
    writeMnemonicFile(f.file("160.s12"), sampleMnemonics());

    OpenedReport report(bad);
    const OpenReportResult result = OpenReport(report, f.services());
    EXPECT_EQ(result.status, failure.status);
    EXPECT_FALSE(result.opened());
    EXPECT_FALSE(result.failure.isEmpty());
    EXPECT_FALSE(f.progress.shown());
    EXPECT_TRUE(report.TkgMnemList.empty()); // the names are never looked up

    OpenedReport again(bad);
    bool opened = true;
    try {
        opened = OpenReportAndTell(again, f.services());
    } catch (const std::exception& error) {
        // What reaches the application's error box.
        opened = false;
        f.prompts.message(errorBoxText(error), errorBoxCaption(error), MessageIcon::Error,
                          MessageButtons::Ok);
    }
    EXPECT_FALSE(opened);
    ASSERT_EQ(f.prompts.messages().size(), 1u);
    const auto& shown = f.prompts.messages().front();
    EXPECT_EQ(shown.text, failure.text.isEmpty() ? QStringLiteral("Невозможно открыть файл ") + bad
                                                 : failure.text);
    EXPECT_EQ(shown.caption, failure.caption);
    EXPECT_EQ(shown.icon, failure.icon);
    EXPECT_FALSE(f.progress.shown());
}

INSTANTIATE_TEST_SUITE_P(
    Failures, OpenReportFailureTest,
    ::testing::Values(FailedReport{"missing_file",
                                   {},
                                   OpenReportStatus::CannotOpenFile,
                                   QString(),
                                   QStringLiteral("Ощибка"),
                                   MessageIcon::Warning},
                      FailedReport{"no_trunk_group_record",
                                   [](const QString& p) {
                                       RawRecord other;
                                       other.type = recordType7404;
                                       other.body = QByteArray(40, '\0');
                                       writeReport(p, std::vector<RawRecord>{other, other});
                                   },
                                   OpenReportStatus::NoTkgReport,
                                   QStringLiteral("В файле нет данных TKG Report"),
                                   QStringLiteral("Ошибка"), MessageIcon::Error},
                      FailedReport{"shorter_than_one_block",
                                   [](const QString& p) {
                                       writeFile(p, buildReport(sampleReportPlan()).left(1000));
                                   },
                                   OpenReportStatus::NoTkgReport,
                                   QStringLiteral("В файле нет данных TKG Report"),
                                   QStringLiteral("Ошибка"), MessageIcon::Error},
                      FailedReport{"record_length_of_four",
                                   [](const QString& p) {
                                       RawRecord broken;
                                       broken.body = QByteArray(20, '\0');
                                       broken.lengthOverride = 4;
                                       writeReport(p, std::vector<RawRecord>{broken});
                                   },
                                   OpenReportStatus::BadRecordLength,
                                   QStringLiteral("Такого быть не может nRepLength <=4. "
                                                  "TfrmMain::miFileNewClick. \n"
                                                  "            Обратитесь к разработчику"),
                                   QStringLiteral("Фигня какая-то !!!!"), MessageIcon::Warning}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(OpenReport, ReadsTheModelAndTheNamesBesideTheReport) {
    OpenFixture f;
    const QString name = f.file("day.mea");
    writeReport(name, sampleReportPlan());
    writeMnemonicFile(f.file("160.s12"), sampleMnemonics());

    OpenedReport report(name);
    const OpenReportResult result = OpenReport(report, f.services());
    ASSERT_TRUE(result.opened()) << result.failure.toStdString();
    EXPECT_EQ(result.names, TkgMnemSource::File);
    EXPECT_TRUE(modelMatches(report.ORJList, sampleReportPlan()));
    EXPECT_EQ(report.TkgMnemList.size(), sampleMnemonics().size());
    EXPECT_EQ(f.tkgMnemFile.TkgMnemFileName, f.file("160.s12"));
    EXPECT_FALSE(f.progress.shown());
    EXPECT_EQ(f.progress.statusText(), QString());
    EXPECT_TRUE(f.prompts.messages().empty());

    OpenedReport again(name);
    EXPECT_TRUE(OpenReportAndTell(again, f.services()));
    EXPECT_TRUE(f.prompts.messages().empty());
}

// Opened a recording period at a time (as the import opens it), the report holds its jobs
// and periods without counters and the file stays open; saving it decodes and stores the
// very rows the whole report stores, while the window's open keeps every counter.
TEST(OpenReport, ReadByPeriodTheReportSavesAsTheWholeOne) {
    OpenFixture f;
    const QString name = f.file("day.mea");
    writeReport(name, sampleReportPlan());
    writeMnemonicFile(f.file("160.s12"), sampleMnemonics());

    OpenedReport whole(name);
    ASSERT_TRUE(OpenReport(whole, f.services()).opened());
    EXPECT_FALSE(whole.periodsPending());
    EXPECT_TRUE(modelMatches(whole.ORJList, sampleReportPlan()));
    TempDatabase wholeDb;
    RecordingProgress wholeProgress;
    const SaveCounts wholeCounts =
        SaveReportToDatabase(wholeDb.dm(), whole.ORJList, whole.TkgMnemList, wholeProgress);

    OpenedReport byPeriod(name, ReportDecoding::ByPeriod);
    ASSERT_TRUE(OpenReport(byPeriod, f.services()).opened());
    EXPECT_TRUE(byPeriod.periodsPending());
    EXPECT_TRUE(byPeriod.file().isOpen());
    ASSERT_EQ(byPeriod.ORJList.size(), 1u);
    EXPECT_EQ(byPeriod.ORJList[0].RecPeriods.size(), 2u);
    for (const M_Record_Period& period : byPeriod.ORJList[0].RecPeriods)
        EXPECT_EQ(period.valueBlockCount(), 0u);
    EXPECT_EQ(byPeriod.TkgMnemList.size(), sampleMnemonics().size());
    RecordingProgress progress;
    const SaveCounts counts = SaveReportToDatabase(f.db.dm(), byPeriod, progress);
    EXPECT_EQ(counts, wholeCounts);
    EXPECT_EQ(counts.ogData, 2 * 4 * 3);
    EXPECT_EQ(progress.ranges(), wholeProgress.ranges());
}

// A report that ends right after the header of the fragment that continues a record opens
// with the records before that one, and says it is cut off.
TEST(OpenReport, ACutInAContinuedRecordOpensTheWholeRecords) {
    OpenFixture f;
    const QString name = f.file("cut.mea");
    ReportLayout smallBlocks;
    smallBlocks.maxDataPerBlock = 600;
    const QByteArray bytes = buildReport(sampleReportPlan(), smallBlocks);
    ASSERT_GT(bytes.size(), 2 * 2048);
    writeFile(name, bytes.left(2048 + 8));
    writeMnemonicFile(f.file("160.s12"), sampleMnemonics());

    OpenedReport report(name);
    const OpenReportResult result = OpenReport(report, f.services());
    ASSERT_TRUE(result.opened()) << result.failure.toStdString();
    EXPECT_GT(result.unreadBytes, 8);
    EXPECT_FALSE(report.ORJList.empty());
    OpenedReport again(name);
    EXPECT_TRUE(OpenReportAndTell(again, f.services()));
    ASSERT_EQ(f.prompts.messages().size(), 1u);
    EXPECT_EQ(f.prompts.messages().front().text,
              QStringLiteral("Файл %1 обрезан: последние %2 байт не составляют целой записи и не "
                             "прочитаны")
                  .arg(name)
                  .arg(result.unreadBytes));
}

// Why no names came: what the command-line tool reports without comparing captions.
TEST(OpenReport, TellsWhereTheNamesCameFromOrWhyThereAreNone) {
    const struct {
        const char* name;
        std::function<void(OpenFixture&)> prepare;
        TkgMnemSource names;
    } cases[] = {
        {"stored_names",
         [](OpenFixture& f) {
             OpenedReport first(f.file("day.mea"));
             writeMnemonicFile(f.file("160.s12"), sampleMnemonics());
             ASSERT_TRUE(OpenReport(first, f.services()).opened());
             SilentProgress quiet;
             SaveReportToDatabase(f.db.dm(), first.ORJList, first.TkgMnemList, quiet);
             QFile::remove(f.file("160.s12"));
         },
         TkgMnemSource::Database},
        {"no_mnemonic_file", [](OpenFixture& f) { f.prompts.answerNext(MessageAnswer::No); },
         TkgMnemSource::FileNotOpened},
        {"not_a_mnemonic_file",
         [](OpenFixture& f) {
             writeFile(f.file("160.s12"), QByteArrayLiteral("garbage"));
             f.prompts.answerNext(MessageAnswer::No);
         },
         TkgMnemSource::FileNotUnderstood},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OpenFixture f;
        writeReport(f.file("day.mea"), sampleReportPlan());
        c.prepare(f);
        OpenedReport report(f.file("day.mea"));
        const OpenReportResult result = OpenReport(report, f.services());
        ASSERT_TRUE(result.opened());
        EXPECT_EQ(result.names, c.names);
        EXPECT_TRUE(f.prompts.scriptUsedUp());
    }
}

TEST(OpenReport, ADatabaseErrorInTheNamesLookupIsKeptForTheCaller) {
    OpenFixture f;
    writeReport(f.file("day.mea"), sampleReportPlan());
    f.db.dm().database().execute("DROP TABLE TKGMNEM");
    OpenedReport report(f.file("day.mea"));
    const OpenReportResult result = OpenReport(report, f.services());
    EXPECT_EQ(result.status, OpenReportStatus::NamesFailed);
    EXPECT_FALSE(result.failure.isEmpty());
    ASSERT_TRUE(result.error);
    EXPECT_THROW(std::rethrow_exception(result.error), EDatabaseError);
    EXPECT_FALSE(f.progress.shown());
}

} // namespace
} // namespace traxel::test
