#pragma once
// Comparisons of TExtended with results written down as the ten bytes of an x87
// value (TX87Bits, extended.h): for the tables of recorded results, which run on
// every processor, and, where long double is the x87 format, to compare with the
// native unit.

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "simulation/extended.h"

inline std::string Describe(TX87Bits b) {
    char text[48];
    std::snprintf(text, sizeof text, "%04x:%016llx", static_cast<unsigned>(b.SignExponent),
                  static_cast<unsigned long long>(b.Significand));
    return text;
}

inline testing::AssertionResult SameBits(const TExtended& got, TX87Bits want) {
    const TX87Bits g = X87BitsOf(got);
    if (g == want) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "got " << Describe(g) << ", want " << Describe(want);
}

#ifdef BILLIARDS_X87_LONG_DOUBLE
// Same bits, or both NaN (the NaN's payload is not part of what the physics relies on).
inline testing::AssertionResult SameAsNative(const TExtended& got, long double want) {
    if (want != want && got != got) {
        return testing::AssertionSuccess();
    }
    return SameBits(got, X87BitsOf(want));
}
#endif
