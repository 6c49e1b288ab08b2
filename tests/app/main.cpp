// The window tests start the application as the program does: one application
// object, initialised before any window exists. The offscreen platform lets them
// (and their discovery) run without a display.
#include <QByteArray>
#include <QtGlobal>

#include <gtest/gtest.h>

#include "platform/forms/application.h"
#include "platform/system/clocks.h"
#include "simulation/cycle_counter.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    SetClockSources(SystemTickCount, SystemCycleCounter);
    TApplication application;
    Application->Initialize();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
