// The open action of the main window: the file dialog, the workflow of intake/ and the
// what-next dialog that offers the report while the action owns it.

#include "intake/OpenReport.h"

#include "ShellFixture.h"
#include "graphs/SeriesPalette.h"
#include "intake/OpenedReport.h"
#include "intake/SaveReport.h"
#include "shell/FrmGetMeaFromFile.h"
#include "shell/FrmMain.h"
#include "support/ReportFixture.h"
#include "ui/FrmGauge.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTimer>
#include <QWindow>

namespace traxel::test {
namespace {

using OpenReportTest = ShellFixture;

TEST_F(OpenReportTest, ReadsNamesOffersTheReportAndStoresItTwiceWithoutDuplicates) {
    const QString report = writeSampleReport();
    const std::vector<MnemonicEntry> names = sampleMnemonics();
    TfrmGetMeaFromFile& dialog = shell_->frmGetMeaFromFile();
    const auto saveAndCheckModel = [&] {
        const OpenedReport* opened = dialog.shownReport();
        ASSERT_TRUE(opened && dialog.shownColourIndex());
        EXPECT_EQ(opened->fileName(), report);
        EXPECT_TRUE(modelMatches(opened->ORJList, sampleReportPlan()));
        ASSERT_EQ(opened->TkgMnemList.size(), names.size());
        for (std::size_t i = 0; i < names.size(); ++i) {
            EXPECT_EQ(opened->TkgMnemList[i].TkgID, names[i].id);
            EXPECT_EQ(opened->TkgMnemList[i].TkgMnem, names[i].name);
        }
        EXPECT_EQ(dialog.shownColourIndex()->ColourIndex, -1);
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
        EXPECT_EQ(shown.text, QStringLiteral("Информация успешно помещена в базу данных"));
        EXPECT_EQ(shown.caption, QStringLiteral("Всё хорошо"));
    }
    // The dialog holds nothing of the report once it has closed.
    EXPECT_FALSE(dialog.shownReport() || dialog.shownColourIndex());
    EXPECT_FALSE(shell_->frmGauge().isVisible());
}

// Storing from the what-next dialog: the progress window is shown above the dialog (it is
// kept above the dialog's window, not under it beside the main window), its texts fit it,
// and the closing box tells what was added and how many trunk groups have no name. The
// report's long path shows its end.
TEST_F(OpenReportTest, StoringShowsProgressAboveTheDialogAndTellsWhatWasAdded) {
    const QString folder = path(QStringLiteral("a folder with a rather long name for reports of "
                                               "the exchange/and another one below it"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString report = folder + QStringLiteral("/report.mea");
    writeReport(report, manyGroupsPlan(2000));
    writeMnemonicFile(folder + QStringLiteral("/160.s12"), firstNames(40));
    TfrmGetMeaFromFile& dialog = shell_->frmGetMeaFromFile();
    TfrmGauge& gauge = shell_->frmGauge();
    struct Seen {
        QWindow* above;
        QString text;
        bool fits;
    };
    std::vector<Seen> seen;
    bool endShown = false;

    openReport(report, [&] {
        // The cursor stands at the end of the name, inside the field: the end is shown.
        const QRect cursor = dialog.edtFileName->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        endShown = !dialog.edtFileNameToolTip().isEmpty() &&
                   dialog.edtFileName->cursorPosition() == dialog.edtFileName->text().size() &&
                   dialog.edtFileName->rect().contains(cursor.center());
        // The progress window redraws during the save: this probe runs then.
        QTimer probe;
        probe.setInterval(0);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            if (!gauge.isVisible())
                return;
            const QString text = gauge.statusText();
            seen.push_back({gauge.transientParentWindow(), text,
                            gauge.StatusBar->fontMetrics().horizontalAdvance(text) + 6 <=
                                gauge.StatusBar->width()});
        });
        probe.start();
        dialog.btnSaveToDB->click();
    });

    EXPECT_TRUE(endShown);
    ASSERT_FALSE(seen.empty());
    bool jobTextSeen = false;
    for (const Seen& s : seen) {
        EXPECT_EQ(s.above, dialog.windowHandle()) << s.text.toStdString();
        EXPECT_TRUE(s.fits) << s.text.toStdString();
        jobTextSeen =
            jobTextSeen || s.text == QStringLiteral("Обрабатываются данные для SEQNBR=100...");
    }
    EXPECT_TRUE(jobTextSeen);
    ASSERT_EQ(prompts_.messages().size(), 1u);
    const auto& closing = prompts_.messages().front();
    EXPECT_EQ(closing.text, QStringLiteral("Информация успешно помещена в базу данных"));
    EXPECT_EQ(closing.detail,
              QStringLiteral("Добавлено записей: Meas 1, ExchName 1, RecPrd 1, Objects 2000, "
                             "OGData 2000, INCData 0, TKGMNEM 40\n"
                             "1960 транкгрупп без имени: обновите мнемоники в окне «Разное...»"));
}

TEST_F(OpenReportTest, TheReportDialogIsTheOneOfTheReportFiles) {
    openReport(QString()); // cancelled
    ASSERT_EQ(prompts_.fileRequests().size(), 1u);
    const OpenFileRequest& asked = prompts_.fileRequests().front();
    EXPECT_EQ(asked.title, QStringLiteral(" Выбор файла с данными TKG Report"));
    EXPECT_EQ(asked.filter, QStringLiteral("Traxel Files from S-12 (*.mea)|*.mea|.fil - "
                                           "files|*.fil|All files (*.*)|*.*"));
    EXPECT_EQ(asked.defaultExtension, QStringLiteral("s12"));
    // The first time: "DB" in the start-up folder.
    EXPECT_EQ(asked.initialDir,
              QDir(shell_->frmMain().StartDir()).absoluteFilePath(QStringLiteral("DB")));
    EXPECT_TRUE(asked.fileMustExist);
    EXPECT_TRUE(asked.hideReadOnly);
    EXPECT_TRUE(asked.showHelp);
}

TEST_F(OpenReportTest, CancellingChangesNothing) {
    openReport(QString());
    EXPECT_EQ(whatNextShown(), 0);
    EXPECT_TRUE(prompts_.messages().empty());
    EXPECT_FALSE(shell_->frmGauge().isVisible());
    EXPECT_EQ(shell_->frmMain().statusText(),
              QStringLiteral("Добро пожаловать в программу обработки измерений !"));
}

// The boxes of each way a report fails to open are the workflow's (tests/intake); here
// the action shows no dialog and the next action starts from an empty model and a fresh
// colour counter, whatever the earlier one left.
TEST_F(OpenReportTest, AFailedOpenShowsNoDialogAndTheNextStartsAfresh) {
    const QString good = writeSampleReport();
    TfrmGetMeaFromFile& dialog = shell_->frmGetMeaFromFile();
    // The graph window moves the counter on with every series it draws.
    dialog.setShowGraphsFromMemory(
        [](OpenedReport&, M_My_Palette& SeriesColourIndex) { SeriesColourIndex.ColourIndex = 5; });
    openReport(good, [&] {
        dialog.btnGraphics->click();
        EXPECT_EQ(dialog.shownColourIndex()->ColourIndex, 5);
    });
    dialog.setShowGraphsFromMemory({});
    ASSERT_EQ(whatNextShown(), 1);

    const QString missing = path(QStringLiteral("missing.mea"));
    openReport(missing);
    EXPECT_EQ(whatNextShown(), 1);
    ASSERT_EQ(prompts_.messages().size(), 1u);
    EXPECT_EQ(prompts_.messages().front().text,
              QStringLiteral("Невозможно открыть файл ") + missing);
    EXPECT_FALSE(shell_->frmGauge().isVisible());
    EXPECT_EQ(QDir::currentPath(), shell_->frmMain().StartDir());

    std::size_t jobs = 0;
    int colourIndex = 0;
    openReport(good, [&] {
        jobs = dialog.shownReport()->ORJList.size();
        colourIndex = dialog.shownColourIndex()->ColourIndex;
    });
    EXPECT_EQ(whatNextShown(), 2);
    EXPECT_EQ(jobs, 1u);
    EXPECT_EQ(colourIndex, -1);
    EXPECT_EQ(rowCount(QStringLiteral("Meas")), 0); // nothing stored without asking
}

TEST_F(OpenReportTest, AReportWithoutTrunkGroupRecordsReachesTheErrorBox) {
    const QString bad = path(QStringLiteral("bad.mea"));
    writeFile(bad, buildReport(sampleReportPlan()).left(1000));
    openReport(bad);
    EXPECT_EQ(whatNextShown(), 0);
    ASSERT_EQ(prompts_.messages().size(), 1u);
    EXPECT_EQ(prompts_.messages().front().text, QStringLiteral("В файле нет данных TKG Report"));
    EXPECT_EQ(prompts_.messages().front().caption, QStringLiteral("Ошибка"));
    EXPECT_EQ(prompts_.messages().front().icon, MessageIcon::Error);
    EXPECT_FALSE(shell_->frmGauge().isVisible());
}

// A report cut off inside a block: its whole blocks are offered, after a warning that
// says how much was not read.
TEST_F(OpenReportTest, ACutOffReportIsOfferedAfterAWarning) {
    const QString cut = path(QStringLiteral("cut.mea"));
    const QByteArray whole = buildReport(sampleReportPlan());
    writeFile(cut, whole + whole.left(100));
    writeMnemonicFile(path(QStringLiteral("160.s12")), sampleMnemonics());
    std::size_t boxesBeforeTheDialog = 0;
    openReport(cut, [&] { boxesBeforeTheDialog = prompts_.messages().size(); });
    EXPECT_EQ(whatNextShown(), 1);
    EXPECT_EQ(boxesBeforeTheDialog, 1u);
    ASSERT_EQ(prompts_.messages().size(), 1u);
    EXPECT_EQ(prompts_.messages().front().text,
              QStringLiteral("Файл ") + cut +
                  QStringLiteral(" обрезан: последние 100 байт не составляют целой записи и не "
                                 "прочитаны"));
    EXPECT_EQ(prompts_.messages().front().icon, MessageIcon::Warning);
}

// A picture chosen by mistake: the reader's complaint names the place, the sentence under
// it says what it means.
TEST_F(OpenReportTest, AFileThatIsNotAReportIsExplained) {
    const QString picture = path(QStringLiteral("photo.png"));
    writeFile(picture, QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(3000, '\0'));
    openReport(picture);
    EXPECT_EQ(whatNextShown(), 0);
    ASSERT_EQ(prompts_.messages().size(), 1u);
    const auto& box = prompts_.messages().front();
    EXPECT_TRUE(box.text.contains(QStringLiteral("длина данных блока 0 равна 2573 байт")))
        << box.text.toStdString();
    EXPECT_EQ(box.icon, MessageIcon::Error);
    EXPECT_EQ(box.detail, QStringLiteral("Файл ") + picture +
                              QStringLiteral(" не похож на файл измерений станции: его блоки "
                                             "устроены не так, как в отчётах станции. Выберите "
                                             "файл .mea или .fil."));
    EXPECT_FALSE(shell_->frmGauge().isVisible());
}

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
