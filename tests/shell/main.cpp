#include "shell/Application.h"
#include "shell/Startup.h"

#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The windows need the program's own application object: its error handling is under test.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests runs this too, without the test environment: never ask for a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    traxel::TraxelApplication app(argc, argv);
    traxel::setUpApplication();
    // The user's settings of this run lie in a folder of its own, never in the real ones.
    const QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    return RUN_ALL_TESTS();
}
