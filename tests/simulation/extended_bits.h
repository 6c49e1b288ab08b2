#pragma once
// TExtended seen as the ten bytes of an x87 value: for the tables of recorded
// results, which run on every processor, and, where long double is the x87
// format, to compare with the native unit.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "simulation/extended.h"

// The x87 encoding: sign and biased exponent in 16 bits, the significand with
// its explicit unit bit in 64.
struct TX87Bits {
    std::uint16_t SignExponent;
    std::uint64_t Significand;
    bool operator==(const TX87Bits&) const = default;
};

inline TX87Bits BitsOf(const TExtended& v) {
    const std::uint16_t sign = v.Negative ? 0x8000u : 0u;
    switch (v.Kind) {
    case TExtended::TKind::Zero:
        return {sign, 0};
    case TExtended::TKind::Infinite:
        return {static_cast<std::uint16_t>(sign | 0x7fffu), std::uint64_t{1} << 63};
    case TExtended::TKind::NaN:
        return {static_cast<std::uint16_t>(sign | 0x7fffu), v.Significand};
    case TExtended::TKind::Finite:
        break;
    }
    return {static_cast<std::uint16_t>(sign | static_cast<std::uint16_t>(v.Exponent + 16383)),
            v.Significand};
}

// Normal values, zeros, infinities and NaNs (the physics meets no x87 denormal).
inline TExtended FromBits(TX87Bits b) {
    const bool negative = (b.SignExponent & 0x8000u) != 0;
    const int biased = b.SignExponent & 0x7fff;
    if (biased == 0 && b.Significand == 0) {
        return negative ? -TExtended() : TExtended();
    }
    if (biased == 0x7fff) {
        TExtended v =
            (b.Significand << 1) == 0 ? TExtended::Infinity(negative) : TExtended::DefaultNaN();
        v.Negative = negative;
        if (v.Kind == TExtended::TKind::NaN) {
            v.Significand = b.Significand;
        }
        return v;
    }
    return TExtended::FromParts(negative, biased - 16383, b.Significand);
}

inline std::string Describe(TX87Bits b) {
    char text[48];
    std::snprintf(text, sizeof text, "%04x:%016llx", static_cast<unsigned>(b.SignExponent),
                  static_cast<unsigned long long>(b.Significand));
    return text;
}

inline testing::AssertionResult SameBits(const TExtended& got, TX87Bits want) {
    const TX87Bits g = BitsOf(got);
    if (g == want) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "got " << Describe(g) << ", want " << Describe(want);
}

#ifdef BILLIARDS_X87_LONG_DOUBLE
inline TX87Bits BitsOf(long double v) {
    TX87Bits b{};
    unsigned char bytes[sizeof(long double)] = {};
    std::memcpy(bytes, &v, sizeof v);
    std::memcpy(&b.Significand, bytes, 8);
    std::memcpy(&b.SignExponent, bytes + 8, 2);
    return b;
}

inline long double Native(const TExtended& v) {
    const TX87Bits b = BitsOf(v);
    unsigned char bytes[sizeof(long double)] = {};
    std::memcpy(bytes, &b.Significand, 8);
    std::memcpy(bytes + 8, &b.SignExponent, 2);
    long double r;
    std::memcpy(&r, bytes, sizeof r);
    return r;
}

inline TExtended Portable(long double v) {
    return FromBits(BitsOf(v));
}

// Same bits, or both NaN (the NaN's payload is not part of what the physics relies on).
inline testing::AssertionResult SameAsNative(const TExtended& got, long double want) {
    if (want != want && got != got) {
        return testing::AssertionSuccess();
    }
    return SameBits(got, BitsOf(want));
}
#endif
