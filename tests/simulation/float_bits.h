#pragma once
// Bit-exact comparison of the stored floats, with a failure message that shows
// both the value and the bits (a last-bit difference is invisible in decimal).

#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "simulation/table.h"

inline std::uint32_t Bits(float v) {
    return std::bit_cast<std::uint32_t>(v);
}

inline std::string Describe(float v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.9g (0x%08x)", static_cast<double>(v),
                  static_cast<unsigned>(Bits(v)));
    return text;
}

inline testing::AssertionResult SameFloat(float got, float want) {
    if (Bits(got) == Bits(want)) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "got " << Describe(got) << ", want " << Describe(want);
}

inline testing::AssertionResult SameBall(const TBall& got, const TBall& want) {
    if (Bits(got.X) == Bits(want.X) && Bits(got.Y) == Bits(want.Y) &&
        Bits(got.Speed) == Bits(want.Speed) && Bits(got.Direction) == Bits(want.Direction)) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure()
           << "got {X " << Describe(got.X) << ", Y " << Describe(got.Y) << ", Speed "
           << Describe(got.Speed) << ", Direction " << Describe(got.Direction) << "}\n"
           << "want {X " << Describe(want.X) << ", Y " << Describe(want.Y) << ", Speed "
           << Describe(want.Speed) << ", Direction " << Describe(want.Direction) << "}";
}

// The floats nearest pi and pi/2: what a stored heading of "pi" or "pi/2" is.
inline const float PiF = static_cast<float>(PiL);
inline const float HalfPiF = static_cast<float>(HalfPiL);
