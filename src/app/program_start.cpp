#include "app/program_start.h"

#include "app/Unit1.h"

void StartApplication(TApplication& application, TStartClocks clocks) {
    SetClockSources(clocks.TickCount, clocks.CycleCounter);
    // The build's one record of the name, also the desktop entry's file name.
    application.DesktopName = u"" BILLIARDS_APP_ID;
    application.Initialize();
}

void CreateMainWindow() {
    Application->CreateForm(Form1);
}

int RunProgram() {
    TApplication application;
    StartApplication(application);
    CreateMainWindow();
    application.Run();
    return 0;
}
