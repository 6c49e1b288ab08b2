#pragma once
// The arithmetic of the pacing, written once over an arithmetic (arithmetic.h)
// as the physics is: the pause between frames for a dial position, and the
// cycle counter's ticks per microsecond from a calibration window. Both are
// defined in the 64-bit-significand arithmetic and rounded half to even, so the
// program paces alike on every processor. The shot loop and the cycle counter
// use TPacing<ProgramArithmetic>; the tests compare both arithmetics.

#include <cstdint>

#include "simulation/arithmetic.h"

template <typename A> struct TPacing {
    using Real = typename A::Real;

    // exp((100 - position) * 0.023) * 1000 to the nearest integer, ties to even.
    static std::int64_t FramePause(std::uint8_t position) {
        const int exponent = 100 - static_cast<int>(position);
        return A::RoundToInteger(A::Exp(Real(exponent) * A::PointZeroTwoThree) * Real(1000));
    }

    // ticks / elapsedMs * 0.001 to the nearest integer, ties to even.
    static std::int64_t TicksPerMicrosecondOf(std::int64_t ticks, std::uint32_t elapsedMs) {
        return A::RoundToInteger(Real(ticks) / Real(static_cast<std::int64_t>(elapsedMs)) *
                                 A::PointZeroZeroOne);
    }
};
