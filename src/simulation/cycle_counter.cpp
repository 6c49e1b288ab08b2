#include "simulation/cycle_counter.h"

#include "simulation/pacing.h"

std::int64_t TicksPerMicrosecond = 0;

namespace {
TickCountSource tickCountSource = nullptr;
CycleCounterSource cycleCounterSource = nullptr;
std::uint32_t uninstalledTicks = 0;
std::int64_t uninstalledCycles = 0;
} // namespace

void SetClockSources(TickCountSource tickCount, CycleCounterSource cycleCounter) {
    tickCountSource = tickCount;
    cycleCounterSource = cycleCounter;
}

std::uint32_t GetTickCount() {
    return tickCountSource ? tickCountSource() : ++uninstalledTicks;
}

std::int64_t ReadCycleCounter() {
    return cycleCounterSource ? cycleCounterSource() : ++uninstalledCycles;
}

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
    const std::uint32_t elapsedMs = t2 - t1;
    const auto ticks =
        static_cast<std::int64_t>(static_cast<std::uint64_t>(c1) - static_cast<std::uint64_t>(c0));
    TicksPerMicrosecond = TPacing<ProgramArithmetic>::TicksPerMicrosecondOf(ticks, elapsedMs);
}
