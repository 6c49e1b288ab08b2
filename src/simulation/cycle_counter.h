#pragma once
// The processor's time-stamp counter, calibrated once at start-up against the
// system's millisecond tick count, so the shot loop can pace its frames to the
// microsecond by busy-waiting.

#include <cstdint>

#include "simulation/clock_seam.h"

// Counter ticks per microsecond; 0 until CalibrateCycleCounter has run.
extern std::int64_t TicksPerMicrosecond;

// One read of the counter.
std::int64_t ReadCycleCounter();

// Measures TicksPerMicrosecond over a window of at least 500 ms of the tick
// count. Blocks for a little over half a second.
void CalibrateCycleCounter();

// The system's millisecond count: unsigned 32-bit, wrapping, possibly coarse.
std::uint32_t GetTickCount();
