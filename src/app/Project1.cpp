// The program's start: the application object, the main window, the event loop.

#include "app/Unit1.h"
#include "platform/forms/application.h"
#include "platform/system/clocks.h"
#include "simulation/cycle_counter.h"

int main() {
    SetClockSources(SystemTickCount, SystemCycleCounter);
    TApplication application;
    // The build's one record of the name, also the desktop entry's file name.
    Application->DesktopName = u"" BILLIARDS_APP_ID;
    Application->Initialize();
    Application->CreateForm(Form1);
    Application->Run();
    return 0;
}
