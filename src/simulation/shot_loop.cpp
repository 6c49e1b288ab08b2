#include "simulation/shot_loop.h"

#include "simulation/cycle_counter.h"
#include "simulation/pacing.h"
#include "simulation/table.h"

bool Running = false;

std::int64_t FramePause(std::uint8_t position) {
    return TPacing<ProgramArithmetic>::FramePause(position);
}

void RunShot(TShotView& view) {
    Running = true;
    std::uint8_t steps = 0;
    // The first frame's target has long passed after eight steps: no wait.
    std::int64_t target = ReadCycleCounter();

    do {
        SimulationStep();
        ++steps;
        if (steps == StepsPerFrame) {
            view.DispatchEvents();
            const std::int64_t pause = FramePause(view.DialPosition());

            while (ReadCycleCounter() < target) {
                // Busy wait: the pause is timed to the microsecond.
            }

            // Counted from the end of this wait, not from the old target, so
            // time lost to a slow frame builds no backlog. Wraps like the counter.
            const std::int64_t now = ReadCycleCounter();
            target = static_cast<std::int64_t>(static_cast<std::uint64_t>(now) +
                                               static_cast<std::uint64_t>(pause) *
                                                   static_cast<std::uint64_t>(TicksPerMicrosecond));

            view.RedrawBalls();
            view.ShowPicture();
            steps = 0;
        }
        // Only the dispatch can clear Running, so a shot always ends right
        // after a complete frame.
    } while (Running);
}
