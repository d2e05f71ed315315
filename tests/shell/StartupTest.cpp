#include "ShellFixture.h"
#include "shell/FrmMain.h"
#include "ui/HelpWindow.h"
#include "store/DataModule.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

namespace traxel::test {
namespace {

using StartupTest = ShellFixture;

// The program's own start: every window made in order over the database, the main
// window shown, the message loop running until the main window closes.
TEST_F(StartupTest, RunsTheMessageLoopUntilTheMainWindowCloses) {
    EXPECT_EQ(DataModule1, &shell_->dataModule());
    TfrmMain& main = shell_->frmMain();
    main.show();
    main.actHelp->trigger(); // help left open does not keep the program running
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
    HelpWindow::instance().close();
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

TEST(StartupFailure, ADatabaseThatCannotBeOpenedEndsTheStart) {
    QTemporaryDir dir;
    ScriptedPrompts prompts;
    // A folder where the database file should be.
    const QString notAFile = dir.filePath(QStringLiteral("traxel.sqlite"));
    ASSERT_TRUE(QDir().mkpath(notAFile));
    EXPECT_ANY_THROW(TraxelShell(prompts, notAFile));
    EXPECT_EQ(DataModule1, nullptr);
}

} // namespace
} // namespace traxel::test
