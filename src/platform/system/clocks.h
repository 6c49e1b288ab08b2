#pragma once
// The machine's two clocks, as the shot loop's pacing reads them: a millisecond
// tick count and a fast, steady cycle counter. The simulation reaches them only
// through its clock seam (SetClockSources); the program installs these there at
// start-up, the tests their fakes.

#include <cstdint>

// Milliseconds of CLOCK_MONOTONIC, cut to 32 bits: it wraps like the tick count
// the pacing was designed for.
std::uint32_t SystemTickCount();

// The processor's own counter where it has one that user code may read cheaply:
// the time-stamp counter on x86, the virtual counter CNTVCT_EL0 on arm64. Elsewhere
// a steady nanosecond clock; any fixed high rate serves once calibrated.
std::int64_t SystemCycleCounter();
