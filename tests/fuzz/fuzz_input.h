#pragma once
// Helpers shared by the fuzz targets: turning fuzzer bytes into the values worth
// trying, and stopping loudly when a rule breaks.

#include <fuzzer/FuzzedDataProvider.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <iterator>

namespace fuzz {

// Reports a broken rule and stops the run; libFuzzer saves the input.
[[noreturn]] inline void Broken(const char* what) {
    std::fprintf(stderr, "broken rule: %s\n", what);
    __builtin_trap();
}

#define FUZZ_REQUIRE(cond)                                                                         \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            ::fuzz::Broken(#cond);                                                                 \
        }                                                                                          \
    } while (0)

// A coordinate: mostly near a small picture, often at the ends of the int range
// or at the boundaries where wider arithmetic takes over, sometimes any int.
inline int Coordinate(FuzzedDataProvider& in) {
    static constexpr int Extremes[] = {
        INT_MIN,     INT_MIN + 1, INT_MIN / 2, -(1 << 30),    -(1 << 24) - 1,
        -(1 << 24),  -65536,      -46341,      -32769,        -32768,
        -1,          0,           1,           32767,         32768,
        46341,       65536,       1 << 24,     (1 << 24) + 1, 1 << 30,
        INT_MAX / 2, INT_MAX - 1, INT_MAX};
    switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0:
    case 1:
        return in.ConsumeIntegralInRange(-40, 140);
    case 2:
        return Extremes[in.ConsumeIntegralInRange<std::size_t>(0, std::size(Extremes) - 1)];
    default:
        return in.ConsumeIntegral<int>();
    }
}

} // namespace fuzz
