// The pace of a shot in the real window, on whichever window system this build
// has (Qt on Linux, Win32 on Windows and under Wine): for each dial position
// given, the blue ball is sent straight along the table (its row crosses no
// other ball) through the program's own release handler, with the real clocks
// and the real calibration, and its travel is measured against the wall clock
// for a few seconds. Steps per second are the travel over 0.25 pixel per step;
// the pace is that against the steps per second the frame pause allows
// (8 steps per pause). A pace of 1 is the table's speed; below 1 the frames'
// work (event dispatch, redraw, showing) takes longer than the pause.
//
// Usage: shot_pace [SECONDS] [POSITION...]   (default 3 seconds; 0 60 100)
// Prints one line per position: "position P pause_us U steps_per_s S table_steps_per_s T pace R".
// Needs a display, as the program does. A benchmark: its figures are timings, never asserted.

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/Unit1.h"
#include "platform/forms/application.h"
#include "platform/system/clocks.h"
#include "simulation/cycle_counter.h"
#include "simulation/shot_loop.h"
#include "simulation/table.h"

namespace {

using Clock = std::chrono::steady_clock;

// What the measuring cycle counter watches during one shot.
struct TRun {
    bool active = false;
    Clock::time_point start;
    Clock::time_point last;
    double seconds = 0;
    double warmup = 0.5;
    double travel = 0; // pixels, along the ball's path, after the warm-up
    float lastX = 0;
    bool measuring = false;
};
TRun Run;

// The system's counter, read as the program reads it; between reads it follows
// the blue ball (its x only: it runs along a row) and ends the shot, as the
// space bar would, once the time is up. The wait of every frame reads the
// counter many times, so the ball is seen after every frame.
std::int64_t MeasuringCycleCounter() {
    const std::int64_t value = SystemCycleCounter();
    if (Run.active && Running) {
        const Clock::time_point now = Clock::now();
        const double t = std::chrono::duration<double>(now - Run.start).count();
        const float x = Balls[1].X;
        if (!Run.measuring && t >= Run.warmup) {
            Run.measuring = true;
            Run.last = now;
            Run.lastX = x;
        } else if (Run.measuring) {
            Run.travel += std::fabs(static_cast<double>(x) - Run.lastX);
            Run.lastX = x;
            Run.last = now;
            if (t >= Run.warmup + Run.seconds) {
                Running = false;
            }
        }
    }
    return value;
}

} // namespace

int main(int argc, char** argv) {
    double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
    if (!(seconds > 0)) {
        seconds = 3.0;
    }
    std::vector<int> positions;
    for (int i = 2; i < argc; ++i) {
        positions.push_back(std::atoi(argv[i]));
    }
    if (positions.empty()) {
        positions = {0, 60, 100};
    }

    SetClockSources(SystemTickCount, MeasuringCycleCounter);
    TApplication application;
    Application->Initialize();
    Application->CreateForm(Form1);
    Form1->Show();
    // Shown and painted before the first shot.
    const Clock::time_point shown = Clock::now();
    while (Clock::now() - shown < std::chrono::milliseconds(500)) {
        Application->ProcessMessages();
    }

    for (const int p : positions) {
        ResetBalls();
        SpeedDial->Setposition(static_cast<std::uint8_t>(p));
        // The cue: pressed on the blue ball, released 100 pixels left of it.
        const int bx = static_cast<int>(Balls[1].X);
        const int by = static_cast<int>(Balls[1].Y);
        Form1->PaintBox1MouseDown(Form1, TMouseButton::mbLeft, ssLeft, bx, by);
        CueEnd = TSmallPoint{static_cast<std::int16_t>(bx - 100), static_cast<std::int16_t>(by)};
        Run = TRun{};
        Run.seconds = seconds;
        Run.start = Clock::now();
        Run.active = true;
        Form1->PaintBox1MouseUp(Form1, TMouseButton::mbLeft, 0, bx - 100, by);
        Run.active = false;
        const double measured =
            std::chrono::duration<double>(Run.last - Run.start).count() - Run.warmup;
        const double steps = Run.travel / static_cast<double>(CueSpeed);
        const double stepsPerSecond = measured > 0 ? steps / measured : 0;
        const std::int64_t pause = FramePause(static_cast<std::uint8_t>(p));
        const double tableStepsPerSecond = StepsPerFrame * 1e6 / static_cast<double>(pause);
        std::printf("position %d pause_us %lld steps_per_s %.0f table_steps_per_s %.0f pace %.3f\n",
                    p, static_cast<long long>(pause), stepsPerSecond, tableStepsPerSecond,
                    stepsPerSecond / tableStepsPerSecond);
        std::fflush(stdout);
    }
    Form1->Close();
    Application->DestroyForms();
    return 0;
}
