#include "shell/Application.h"
#include "shell/Startup.h"

#include <gtest/gtest.h>

// The windows need the program's own application object: its error handling is under test.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests runs this too, without the test environment: never ask for a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    traxel::TraxelApplication app(argc, argv);
    traxel::setUpApplication();
    return RUN_ALL_TESTS();
}
