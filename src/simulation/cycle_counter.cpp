#include "simulation/cycle_counter.h"

#include <cmath>
#include <ctime>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

std::int64_t TicksPerMicrosecond = 0;

std::uint32_t RealTickCount() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const std::uint64_t ms = static_cast<std::uint64_t>(ts.tv_sec) * 1000u +
                             static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
    return static_cast<std::uint32_t>(ms); // cut to 32 bits: it wraps like the original
}

std::int64_t RealCycleCounter() {
#if defined(__x86_64__) || defined(__i386__)
    return static_cast<std::int64_t>(__rdtsc());
#else
    // Without a time-stamp counter a steady nanosecond clock serves: any fixed
    // high rate works once calibrated.
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
#endif
}

namespace {
TickCountSource tickCountSource = RealTickCount;
CycleCounterSource cycleCounterSource = RealCycleCounter;
} // namespace

void SetClockSources(TickCountSource tickCount, CycleCounterSource cycleCounter) {
    tickCountSource = tickCount ? tickCount : RealTickCount;
    cycleCounterSource = cycleCounter ? cycleCounter : RealCycleCounter;
}

void RestoreRealClocks() { SetClockSources(RealTickCount, RealCycleCounter); }

std::uint32_t GetTickCount() { return tickCountSource(); }

std::int64_t ReadCycleCounter() { return cycleCounterSource(); }

void CalibrateCycleCounter() {
    // Start at the first change of the tick count we see, so a coarse count
    // does not shorten the window.
    const std::uint32_t t0 = GetTickCount();
    std::uint32_t t1 = GetTickCount();
    while (t1 == t0) {
        t1 = GetTickCount();
    }
    const std::int64_t c0 = ReadCycleCounter();

    // Unsigned difference: a wrap of the tick count in between does no harm.
    std::uint32_t t2 = GetTickCount();
    while (static_cast<std::uint32_t>(t2 - t1) < 500u) {
        t2 = GetTickCount();
    }
    const std::int64_t c1 = ReadCycleCounter();

    // Divide by the milliseconds actually measured, not by the nominal 500.
    const std::uint64_t elapsedMs = static_cast<std::uint32_t>(t2 - t1);
    const long double ticks = static_cast<long double>(static_cast<std::int64_t>(
        static_cast<std::uint64_t>(c1) - static_cast<std::uint64_t>(c0)));
    TicksPerMicrosecond = std::llrint(ticks / static_cast<long double>(elapsedMs) * 0.001L);
}
