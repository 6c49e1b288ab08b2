#pragma once
// The seam through which both clocks are read: the simulation calls no clock of
// the operating system itself. The program installs the system's clocks
// (platform/system) at start-up, the tests their fakes. Until both are
// installed, each counts its own reads: the calibration and the pacing still end,
// and nothing reads a clock that is not there.
//
// A header of its own, apart from cycle_counter.h, whose GetTickCount would
// clash with the Windows function of that name wherever <windows.h> is seen too:
// the program's start installs the clocks without it.

#include <cstdint>

using TickCountSource = std::uint32_t (*)();
using CycleCounterSource = std::int64_t (*)();
void SetClockSources(TickCountSource tickCount, CycleCounterSource cycleCounter);
