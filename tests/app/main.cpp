// The window tests start the application through the program's own start: one
// application object, initialised before any window exists; each test creates
// the main window as the program does (window_fixture.h). The offscreen platform
// lets them (and their discovery) run without a display.
#include <QByteArray>
#include <QtGlobal>

#include <gtest/gtest.h>

#include "app/program_start.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    TApplication application;
    StartApplication(application);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
