#include "intake/OpenReport.h"

#include "ShellFixture.h"
#include "common/Errors.h"
#include "intake/ModelHolders.h"
#include "intake/SaveReport.h"
#include "ui/FrmGauge.h"
#include "shell/FrmGetMeaFromFile.h"
#include "shell/FrmMain.h"
#include "support/ReportFixture.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusTipEvent>

namespace traxel::test {
namespace {

using OpenReportTest = ShellFixture;

TEST_F(OpenReportTest, ReadsNamesOffersTheReportAndStoresItTwiceWithoutDuplicates) {
    const QString report = writeSampleReport();
    const std::vector<MnemonicEntry> names = sampleMnemonics();
    const auto saveAndCheckModel = [&] {
        ASSERT_TRUE(ORJList && TkgMnemList && SeriesColourIndex);
        EXPECT_TRUE(modelMatches(*ORJList, sampleReportPlan()));
        ASSERT_EQ(TkgMnemList->size(), names.size());
        for (std::size_t i = 0; i < names.size(); ++i) {
            EXPECT_EQ((*TkgMnemList)[i].TkgID, names[i].id);
            EXPECT_EQ((*TkgMnemList)[i].TkgMnem, names[i].name);
        }
        EXPECT_EQ(SeriesColourIndex->ColourIndex, -1);
        TfrmGetMeaFromFile& dialog = shell_->frmGetMeaFromFile();
        EXPECT_EQ(dialog.edtFileName->text(), report);
        EXPECT_FALSE(shell_->frmGauge().isVisible());
        dialog.btnSaveToDB->click();
    };

    openReport(report, saveAndCheckModel);
    ASSERT_EQ(whatNextShown(), 1);
    const std::vector<int> afterFirst = {
        rowCount(QStringLiteral("Meas")),    rowCount(QStringLiteral("RecPrd")),
        rowCount(QStringLiteral("Objects")), rowCount(QStringLiteral("OGData")),
        rowCount(QStringLiteral("INCData")), rowCount(QStringLiteral("TKGMNEM")),
        rowCount(QStringLiteral("ExchName"))};
    // One job, two periods, four trunk groups (one bothway), four output periods each.
    EXPECT_EQ(afterFirst, (std::vector<int>{1, 2, 4, 2 * 4 * 3, 2 * 4 * 2, 4, 1}));

    openReport(report, saveAndCheckModel);
    ASSERT_EQ(whatNextShown(), 2);
    EXPECT_EQ(
        afterFirst,
        (std::vector<int>{rowCount(QStringLiteral("Meas")), rowCount(QStringLiteral("RecPrd")),
                          rowCount(QStringLiteral("Objects")), rowCount(QStringLiteral("OGData")),
                          rowCount(QStringLiteral("INCData")), rowCount(QStringLiteral("TKGMNEM")),
                          rowCount(QStringLiteral("ExchName"))}));

    // Each save ends with its own box, and nothing else was said.
    ASSERT_EQ(prompts_.messages().size(), 2u);
    for (const auto& shown : prompts_.messages()) {
        EXPECT_EQ(shown.text, saveSucceededText());
        EXPECT_EQ(shown.caption, saveSucceededCaption());
    }
    // The model is gone once the dialog has closed.
    EXPECT_FALSE(ORJList || TkgMnemList || SeriesColourIndex || ReportRecordBuffer);
    EXPECT_FALSE(shell_->frmGauge().isVisible());
}

TEST_F(OpenReportTest, TheReportDialogIsTheOneOfTheReportFiles) {
    openReport(QString()); // cancelled
    ASSERT_EQ(prompts_.fileRequests().size(), 1u);
    const OpenFileRequest& asked = prompts_.fileRequests().front();
    EXPECT_EQ(asked.title, QStringLiteral(" Выбор файла с данными TKG Report"));
    EXPECT_EQ(asked.filter, QStringLiteral("Traxel Files from S-12 (*.mea)|*.mea|.fil - "
                                           "files|*.fil|All files (*.*)|*.*"));
    EXPECT_EQ(asked.defaultExtension, QStringLiteral("s12"));
    EXPECT_EQ(asked.initialDir, QStringLiteral("DB"));
    EXPECT_TRUE(asked.fileMustExist);
    EXPECT_TRUE(asked.hideReadOnly);
    EXPECT_TRUE(asked.showHelp);
}

TEST_F(OpenReportTest, CancellingChangesNothingNotEvenAnEarlierModel) {
    // Holders that some earlier action left (they never outlive one, but the cancel must
    // not reach them anyway).
    ORJList = std::make_unique<M_ORJ_List>();
    SeriesColourIndex = std::make_unique<M_My_Palette>(7);
    const M_ORJ_List* earlier = ORJList.get();

    openReport(QString());
    EXPECT_EQ(ORJList.get(), earlier);
    ASSERT_TRUE(SeriesColourIndex);
    EXPECT_EQ(SeriesColourIndex->ColourIndex, 7);
    EXPECT_EQ(whatNextShown(), 0);
    EXPECT_TRUE(prompts_.messages().empty());
    EXPECT_EQ(shell_->frmMain().statusText(),
              QStringLiteral("Добро пожаловать в программу обработки измерений !"));
    ORJList.reset();
    SeriesColourIndex.reset();
}

struct FailedReport {
    const char* name;
    std::function<void(const QString& path)> write;
    QString text;
    QString caption;
    MessageIcon icon;
};

// Test names and failure output show the case's name rather than its bytes.
void PrintTo(const FailedReport& c, std::ostream* out) {
    *out << c.name;
}

class OpenReportFailureTest : public ShellFixture,
                              public ::testing::WithParamInterface<FailedReport> {};

TEST_P(OpenReportFailureTest, ShowsOneBoxNoDialogAndTheNextOpenStartsAfresh) {
    const FailedReport& failure = GetParam();
    const QString bad = path(QStringLiteral("bad.mea"));
    if (failure.write)
        failure.write(bad);
    const QString good = writeSampleReport();

    openReport(bad);
    EXPECT_EQ(whatNextShown(), 0);
    ASSERT_EQ(prompts_.messages().size(), 1u);
    const auto& shown = prompts_.messages().front();
    EXPECT_EQ(shown.text, failure.text.isEmpty() ? QStringLiteral("Невозможно открыть файл ") + bad
                                                 : failure.text);
    EXPECT_EQ(shown.caption, failure.caption);
    EXPECT_EQ(shown.icon, failure.icon);
    EXPECT_FALSE(shell_->frmGauge().isVisible());
    EXPECT_FALSE(ORJList || TkgMnemList || SeriesColourIndex || ReportRecordBuffer);
    EXPECT_EQ(QDir::currentPath(), shell_->frmMain().StartDir());

    std::size_t jobs = 0;
    int colourIndex = 0;
    openReport(good, [&] {
        jobs = ORJList->size();
        colourIndex = SeriesColourIndex->ColourIndex;
        EXPECT_TRUE(modelMatches(*ORJList, sampleReportPlan()));
    });
    EXPECT_EQ(whatNextShown(), 1);
    EXPECT_EQ(jobs, 1u);
    EXPECT_EQ(colourIndex, -1);
    EXPECT_EQ(rowCount(QStringLiteral("Meas")), 0); // nothing stored without asking
}

INSTANTIATE_TEST_SUITE_P(
    Failures, OpenReportFailureTest,
    ::testing::Values(
        FailedReport{"missing_file", {}, QString(), QStringLiteral("Ощибка"), MessageIcon::Warning},
        FailedReport{"no_trunk_group_record",
                     [](const QString& p) {
                         RawRecord other;
                         other.type = recordType7404;
                         other.body = QByteArray(40, '\0');
                         writeReport(p, std::vector<RawRecord>{other, other});
                     },
                     noTkgReportText(), QStringLiteral("Ошибка"), MessageIcon::Error},
        FailedReport{
            "shorter_than_one_block",
            [](const QString& p) { writeFile(p, buildReport(sampleReportPlan()).left(1000)); },
            noTkgReportText(), QStringLiteral("Ошибка"), MessageIcon::Error},
        FailedReport{"cut_off_in_a_record",
                     [](const QString& p) {
                         // Small blocks split the records; the file ends right after
                         // the header of the fragment that continues one.
                         ReportLayout smallBlocks;
                         smallBlocks.maxDataPerBlock = 600;
                         const QByteArray bytes = buildReport(sampleReportPlan(), smallBlocks);
                         ASSERT_GT(bytes.size(), 2 * 2048);
                         writeFile(p, bytes.left(2048 + 8));
                     },
                     EReadError::text(), QStringLiteral("Ошибка"), MessageIcon::Error},
        FailedReport{"record_length_of_four",
                     [](const QString& p) {
                         RawRecord broken;
                         broken.body = QByteArray(20, '\0');
                         broken.lengthOverride = 4;
                         writeReport(p, std::vector<RawRecord>{broken});
                     },
                     ERecordLengthError().message(), ERecordLengthError::caption(),
                     MessageIcon::Warning}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(OpenReportTest, TheMainStatusBarKeepsItsTextWhileTheDialogIsActive) {
    const QString report = writeSampleReport();
    TfrmMain& main = shell_->frmMain();
    const QString before = main.statusText();
    openReport(report, [&] {
        QStatusTipEvent tip(QStringLiteral("Сохранить обработанные данные в базе данных"));
        QApplication::sendEvent(shell_->frmGetMeaFromFile().btnSaveToDB, &tip);
        EXPECT_EQ(main.statusText(), before);
    });
    ASSERT_EQ(whatNextShown(), 1);
    // Back with the main window once the dialog has closed.
    QStatusTipEvent tip(QStringLiteral("Выход из программы"));
    QApplication::sendEvent(&main, &tip);
    EXPECT_EQ(main.statusText(), QStringLiteral("Выход из программы"));
}

} // namespace
} // namespace traxel::test
