#include "ShellFixture.h"
#include "intake/OpenedReport.h"
#include "shell/FrmAbout.h"
#include "shell/FrmGetMeaFromFile.h"
#include "shell/FrmMain.h"
#include "ui/FrmGauge.h"
#include "ui/HelpWindow.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QTimer>

namespace traxel::test {
namespace {

using StartupTest = ShellFixture;

// --help and --version answer without a display: the program is never asked to open one.
TEST(ProgramOptions, AnswerWithoutADisplay) {
    QProcessEnvironment noDisplay = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        noDisplay.remove(QString::fromLatin1(name));
    noDisplay.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    const struct {
        const char* option;
        const char* start;
    } cases[] = {{"--version", "traxel 2."}, {"--help", "Usage: traxel [REPORT]\n"}};
    for (const auto& c : cases) {
        QProcess program;
        program.setProcessEnvironment(noDisplay);
        program.start(QStringLiteral(TRAXEL_PROGRAM_PATH), {QString::fromLatin1(c.option)});
        ASSERT_TRUE(program.waitForFinished(60000)) << c.option;
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0) << c.option;
        EXPECT_TRUE(program.readAllStandardOutput().startsWith(c.start)) << c.option;
        EXPECT_EQ(program.readAllStandardError(), QByteArray()) << c.option;
    }
}

// The program's own start: every window made in order over the database, the main
// window shown, the message loop running until the main window closes.
TEST_F(StartupTest, RunsTheMessageLoopUntilTheMainWindowCloses) {
    TfrmMain& main = shell_->frmMain();
    main.show();
    HelpWindow help;
    help.showContents(); // help left open does not keep the program running
    bool wasVisible = false;
    QTimer::singleShot(50, &main, [&] {
        wasVisible = main.isVisible();
        main.actExit->trigger();
    });
    // A loop that would not end on its own ends with another status.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QApplication::exit(2); });
    guard.start(10000);
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_TRUE(wasVisible);
    EXPECT_FALSE(main.isVisible());
    EXPECT_TRUE(prompts_.messages().empty());
}

// Every window has the main window as its one owner and shares the shell's data module,
// progress window and pointer shapes; the windows go with the shell.
TEST_F(StartupTest, TheMainWindowOwnsTheOthersAndEveryoneSharesTheShellsObjects) {
    TfrmMain& main = shell_->frmMain();
    EXPECT_EQ(main.parent(), nullptr);
    const QList<QPointer<QWidget>> windows = {&shell_->frmGetMeaFromFile(), &shell_->frmGauge(),
                                              &shell_->frmAbout()};
    for (QWidget* window : windows)
        EXPECT_EQ(window->parent(), &main) << window->metaObject()->className();
    EXPECT_EQ(main.links().dataModule, &shell_->dataModule());
    EXPECT_EQ(main.links().frmGetMeaFromFile, &shell_->frmGetMeaFromFile());
    EXPECT_EQ(main.links().frmGauge, &shell_->frmGauge().progress());
    EXPECT_EQ(main.links().frmAbout, &shell_->frmAbout());
    for (int shape : {crHand, crHandGrab, crPlus, crMinus})
        EXPECT_TRUE(shell_->cursorShapes().registered(shape)) << shape;

    const QPointer<TfrmMain> mainWindow = &main;
    shell_.reset();
    EXPECT_FALSE(mainWindow);
    for (const QPointer<QWidget>& window : windows)
        EXPECT_FALSE(window);
}

// On X11 the platform appends a display name set for the application to every window
// title (" Выбор файла с данными TKG Report — Traxel"); the captions must read as given.
TEST(StartupSettings, TheTitleIsTheApplicationsNameAndNoWindowTitleCarriesIt) {
    const QString name = QCoreApplication::applicationName();
    EXPECT_EQ(name, QStringLiteral("Traxel"));
    // Without a display name of its own, the display name follows the name.
    QCoreApplication::setApplicationName(QStringLiteral("probe"));
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QStringLiteral("probe"));
    QCoreApplication::setApplicationName(name);
}

// The toolkit's own texts are Russian whatever the system's language, as every text of the
// program is; the program's windows carry its own icon.
TEST(StartupSettings, TheToolkitsButtonsSpeakRussianAndWindowsCarryTheIcon) {
    QMessageBox box(QMessageBox::Question, QStringLiteral("Traxel"), QStringLiteral("?"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    EXPECT_EQ(box.button(QMessageBox::Yes)->text(), QStringLiteral("&Да"));
    EXPECT_EQ(box.button(QMessageBox::No)->text(), QStringLiteral("&Нет"));
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QStringLiteral("Отмена"));
    EXPECT_FALSE(QApplication::windowIcon().isNull());
    EXPECT_EQ(QGuiApplication::desktopFileName(), QStringLiteral("traxel"));
}

// A report given on the command line (the desktop entry's %f) is the only argument read.
TEST(StartupSettings, TheReportToOpenIsTheFirstArgument) {
    const QString program = QStringLiteral("traxel");
    EXPECT_EQ(reportFileArgument({program}), std::nullopt);
    EXPECT_EQ(reportFileArgument({program, QString()}), std::nullopt);
    EXPECT_EQ(reportFileArgument({program, QStringLiteral("/r/day 1.mea")}),
              QStringLiteral("/r/day 1.mea"));
    EXPECT_EQ(reportFileArgument({program, QStringLiteral("a.mea"), QStringLiteral("b.mea")}),
              QStringLiteral("a.mea"));
}

// Opening a named report does what the open action does after its file dialog.
TEST_F(StartupTest, AReportNamedAtStartOpensAsThroughTheOpenAction) {
    const QString report = writeSampleReport();
    TfrmGetMeaFromFile& dialog = shell_->frmGetMeaFromFile();
    QString offered;
    whenModal(dialog, [&] {
        offered = dialog.shownReport()->fileName();
        dialog.btnClose->click();
    });
    shell_->frmMain().openReportFile(report);
    EXPECT_EQ(offered, report);
    EXPECT_TRUE(prompts_.fileRequests().empty());
}

TEST(StartupFailure, ADatabaseThatCannotBeOpenedEndsTheStart) {
    QTemporaryDir dir;
    ScriptedPrompts prompts;
    // A folder where the database file should be.
    const QString notAFile = dir.filePath(QStringLiteral("traxel.sqlite"));
    ASSERT_TRUE(QDir().mkpath(notAFile));
    EXPECT_ANY_THROW(TraxelShell(prompts, notAFile, programVersionTexts()));
}

} // namespace
} // namespace traxel::test
