#pragma once
// How the program starts, written once: main(), the window tests' main and the
// window bench all start through here, so none of them can leave a step out or
// take two in another order.
//
//   1. The clocks go into the simulation's seam: the calibration in FormCreate
//      and the shot loop's pacing read them through it.
//   2. The application object takes the name the desktop knows the program by
//      (its desktop entry's file name) and is initialised.
//   3. The main window is created: its layout, then FormCreate.
//   4. The event loop runs until the application is told to end; then the
//      main window is hidden, FormDestroy runs and the window is destroyed.

#include "platform/forms/application.h"
#include "platform/system/clocks.h"
#include "simulation/clock_seam.h"

// The clocks of step 1. A caller that watches the clocks (the window bench
// times the calibration by its reads) passes its own.
struct TStartClocks {
    TickCountSource TickCount = SystemTickCount;
    CycleCounterSource CycleCounter = SystemCycleCounter;
};

// Steps 1 and 2, on the one application object, which must outlive the program's run.
void StartApplication(TApplication& application, TStartClocks clocks = {});

// Step 3: Form1 refers to the new window before FormCreate runs.
void CreateMainWindow();

// The whole program, steps 1 to 4: main()'s body. Returns the process's exit code.
int RunProgram();
