#pragma once
// TExtended: the x87 64-bit-significand format carried out on integers, for the
// processors whose long double is not that format (binary128 on arm64, double on
// armhf). This pair holds the type, its rounding core, + - * / and square root,
// comparisons and negation, and the conversions; sine, cosine, arc tangent and
// exponential are in extended_functions.h, the wide fixed point they are
// computed in is in wide.h.
//
// Every operation rounds to nearest (ties to even) after it, exactly as the x87
// unit does with its precision control at 64 bits (the Linux default), and
// gives bit for bit what that unit gives for +, -, *, /, square root, the
// conversions from float and integers, the conversion to float (subnormal
// results included, one rounding from the 64-bit value), the round-half-even
// conversion to int64 (llrint), comparisons and negation, with the x87 signs of
// zero. Its exponent is wider than the x87 one: results stay normal where the
// x87 unit would go subnormal below 2^-16382 (floats and their products never
// get there).
//
// Everything is integer arithmetic on 32- and 64-bit words, so every processor
// computes the same bits. The only floating point is the double that seeds the
// square root's integer Newton step (any seed gives the same root).

#include <cstdint>

#include "numeric/word128.h"
#include "simulation/constants.h"
#include "simulation/long_double.h"

class TExtended {
  public:
    enum class TKind : std::uint8_t { Zero, Finite, Infinite, NaN };

    constexpr TExtended() = default;

    // sign * significand * 2^(exponent - 63); the significand's top bit must be
    // set. For constants written out bit by bit.
    static constexpr TExtended FromParts(bool negative, std::int32_t exponent,
                                         std::uint64_t significand) {
        TExtended v;
        v.Kind = TKind::Finite;
        v.Negative = negative;
        v.Exponent = exponent;
        v.Significand = significand;
        return v;
    }
    static constexpr TExtended FromParts(const TConstant& c) {
        return FromParts(c.Negative, c.Exponent, c.Significand);
    }
    static TExtended Zero(bool negative);
    static TExtended Infinity(bool negative);
    // The x87 "real indefinite": the NaN an invalid operation produces.
    static TExtended DefaultNaN();

    // The rounding core every operation ends in: sig * 2^(exponent - 127), sig's
    // top bit set, rounded to 64 bits (the low word holds what lies below the
    // last place, its top bit the half); too large gives infinity.
    static TExtended Rounded(bool negative, std::int32_t exponent, const TWord128& sig);
    // The same for any non-zero sig: normalised first.
    static TExtended NormalisedRounded(bool negative, std::int32_t exponent, const TWord128& sig);

    // Exact conversions.
    explicit TExtended(float v);
    explicit TExtended(int v) : TExtended(static_cast<std::int64_t>(v)) {}
    explicit TExtended(std::int64_t v);

    bool IsNaN() const { return Kind == TKind::NaN; }
    // A NaN as the x87 unit passes it on: with its quiet bit set.
    TExtended Quietened() const;

    TKind Kind = TKind::Zero;
    bool Negative = false;
    // For Finite: the value is 1.f * 2^Exponent, the significand holding 1.f
    // with its top bit as the unit.
    std::int32_t Exponent = 0;
    std::uint64_t Significand = 0;
};

TExtended operator+(const TExtended& a, const TExtended& b);
TExtended operator-(const TExtended& a, const TExtended& b);
TExtended operator*(const TExtended& a, const TExtended& b);
TExtended operator/(const TExtended& a, const TExtended& b);
TExtended operator-(const TExtended& a);
TExtended Sqrt(const TExtended& v);

bool operator==(const TExtended& a, const TExtended& b);
bool operator<(const TExtended& a, const TExtended& b);
inline bool operator!=(const TExtended& a, const TExtended& b) {
    return !(a == b);
}
inline bool operator>(const TExtended& a, const TExtended& b) {
    return b < a;
}
inline bool operator<=(const TExtended& a, const TExtended& b) {
    return a < b || a == b;
}
inline bool operator>=(const TExtended& a, const TExtended& b) {
    return b < a || a == b;
}
// The same kind, sign, exponent and significand: unlike ==, a NaN is itself and
// -0 is not +0.
bool SameValue(const TExtended& a, const TExtended& b);

// Rounded once to the nearest float, ties to even; subnormal and infinite
// results as the x87 store gives them.
float ToFloat(const TExtended& v);
// Nearest integer, ties to even; out of range or NaN gives the x87 "integer
// indefinite", the smallest int64.
std::int64_t Llrint(const TExtended& v);

// The ten bytes of the x87 encoding: sign and biased exponent in 16 bits, the
// significand with its explicit unit bit in 64. How results recorded on x86 are
// written down, and how values pass to and from the native unit.
struct TX87Bits {
    std::uint16_t SignExponent;
    std::uint64_t Significand;
    bool operator==(const TX87Bits&) const = default;
};
TX87Bits X87BitsOf(const TExtended& v);
// Normal values, zeros, infinities and NaNs (the physics meets no x87 denormal).
TExtended FromX87Bits(TX87Bits b);

#ifdef BILLIARDS_X87_LONG_DOUBLE
TX87Bits X87BitsOf(long double v);
long double ToLongDouble(const TExtended& v);
TExtended FromLongDouble(long double v);
#endif
