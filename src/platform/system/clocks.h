#pragma once
// The machine's two clocks, as the shot loop's pacing reads them: a millisecond
// tick count and a fast, steady cycle counter. The simulation reaches them only
// through its clock seam (SetClockSources); the program installs these there at
// start-up, the tests their fakes.

#include <cstdint>

// The system's millisecond count, unsigned 32-bit and wrapping like the tick
// count the pacing was designed for: Windows' own tick count there (which moves
// in steps of about 15.6 ms), elsewhere CLOCK_MONOTONIC in milliseconds, cut to
// 32 bits.
std::uint32_t SystemTickCount();

// The processor's own counter where it has one that user code may read cheaply:
// the time-stamp counter on x86, the virtual counter CNTVCT_EL0 on arm64. Elsewhere
// a steady nanosecond clock; any fixed high rate serves once calibrated.
std::int64_t SystemCycleCounter();
