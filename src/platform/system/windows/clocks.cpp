#include "platform/system/clocks.h"

#include <windows.h>

#include <x86intrin.h>

std::uint32_t SystemTickCount() {
    // The 32-bit count on purpose: it wraps after 49.7 days, and the pacing takes
    // its differences as unsigned 32-bit numbers.
    return static_cast<std::uint32_t>(::GetTickCount());
}

std::int64_t SystemCycleCounter() {
    // Every x86-64 processor that runs Windows 10 or later has a time-stamp
    // counter that keeps one rate across cores and power states.
    return static_cast<std::int64_t>(__rdtsc());
}
