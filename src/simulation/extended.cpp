// TExtended: the type, its rounding core, the operations, comparisons and
// conversions (extended.h says what they give).

#include "simulation/extended.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace {

using u32 = std::uint32_t;
using u64 = std::uint64_t;
using i32 = std::int32_t;
using TKind = TExtended::TKind;

// Above this exponent the x87 format overflows.
constexpr i32 MaxExponent = 16383;
constexpr u64 TopBit = u64{1} << 63;

// Rounding information of a quotient or a root from its remainder: the low
// word that TExtended::Rounded reads, as if the exact digits went on below.
u64 RemainderWord(bool nonZero, bool aboveHalf, bool exactlyHalf) {
    if (!nonZero) {
        return 0;
    }
    if (exactlyHalf) {
        return TopBit;
    }
    return aboveHalf ? TopBit + 1 : 1;
}

// The x87 unit returns the NaN operand; of two, the one with the larger significand.
TExtended PropagateNaN(const TExtended& a, const TExtended& b) {
    if (a.IsNaN() && b.IsNaN()) {
        return (a.Significand >= b.Significand ? a : b).Quietened();
    }
    return (a.IsNaN() ? a : b).Quietened();
}

// a + b where b's sign is bNegative; both finite and non-zero.
TExtended AddFinite(const TExtended& a, const TExtended& b, bool bNegative) {
    const bool aBigger =
        a.Exponent > b.Exponent || (a.Exponent == b.Exponent && a.Significand >= b.Significand);
    const TExtended& big = aBigger ? a : b;
    const TExtended& small = aBigger ? b : a;
    const bool bigNegative = aBigger ? a.Negative : bNegative;
    const bool smallNegative = aBigger ? bNegative : a.Negative;

    const i32 gap = big.Exponent - small.Exponent;
    const TWord128 x{big.Significand, 0};
    const TWord128 y =
        ShiftRightSticky({small.Significand, 0}, gap > 130 ? 130 : static_cast<int>(gap));
    if (bigNegative == smallNegative) {
        TWord128 sum = x + y;
        if (sum < x) {
            // Carried out of the top: one more binary place.
            sum = ShiftRightSticky(sum, 1);
            sum.Hi |= TopBit;
            return TExtended::Rounded(bigNegative, big.Exponent + 1, sum);
        }
        return TExtended::Rounded(bigNegative, big.Exponent, sum);
    }
    const TWord128 difference = x - y;
    if (difference.Hi == 0 && difference.Lo == 0) {
        // An exact zero is positive when rounding to nearest.
        return TExtended::Zero(false);
    }
    return TExtended::NormalisedRounded(bigNegative, big.Exponent, difference);
}

TExtended AddSigned(const TExtended& a, const TExtended& b, bool bNegative) {
    if (a.IsNaN() || b.IsNaN()) {
        return PropagateNaN(a, b);
    }
    if (a.Kind == TKind::Infinite) {
        if (b.Kind == TKind::Infinite && a.Negative != bNegative) {
            return TExtended::DefaultNaN();
        }
        return a;
    }
    if (b.Kind == TKind::Infinite) {
        return TExtended::Infinity(bNegative);
    }
    if (b.Kind == TKind::Zero) {
        if (a.Kind == TKind::Zero) {
            // -0 + -0 is -0; any other sum of zeros is +0.
            return TExtended::Zero(a.Negative && bNegative);
        }
        return a;
    }
    if (a.Kind == TKind::Zero) {
        TExtended r = b;
        r.Negative = bNegative;
        return r;
    }
    return AddFinite(a, b, bNegative);
}

} // namespace

TExtended TExtended::Zero(bool negative) {
    TExtended v;
    v.Negative = negative;
    return v;
}

TExtended TExtended::Infinity(bool negative) {
    TExtended v;
    v.Kind = TKind::Infinite;
    v.Negative = negative;
    v.Significand = TopBit;
    return v;
}

TExtended TExtended::DefaultNaN() {
    TExtended v;
    v.Kind = TKind::NaN;
    v.Negative = true;
    v.Significand = TopBit | (u64{1} << 62);
    return v;
}

TExtended TExtended::Quietened() const {
    TExtended r = *this;
    r.Significand |= u64{1} << 62;
    return r;
}

TExtended TExtended::Rounded(bool negative, i32 exponent, const TWord128& sig) {
    u64 m = sig.Hi;
    if (sig.Lo > TopBit || (sig.Lo == TopBit && (m & 1) != 0)) {
        ++m;
        if (m == 0) {
            m = TopBit;
            ++exponent;
        }
    }
    if (exponent > MaxExponent) {
        return TExtended::Infinity(negative);
    }
    return TExtended::FromParts(negative, exponent, m);
}

TExtended TExtended::NormalisedRounded(bool negative, i32 exponent, const TWord128& sig) {
    const int shift = LeadingZeros(sig);
    return TExtended::Rounded(negative, exponent - shift, ShiftLeft(sig, shift));
}

TExtended::TExtended(float f) {
    const u32 bits = std::bit_cast<u32>(f);
    Negative = (bits >> 31) != 0;
    const int biased = static_cast<int>((bits >> 23) & 0xffu);
    const u64 fraction = bits & 0x7fffffu;
    if (biased == 0xff) {
        Kind = fraction == 0 ? TKind::Infinite : TKind::NaN;
        // A signalling NaN is quietened on the way in, as the x87 load does.
        Significand = TopBit | (fraction << 40) | (fraction == 0 ? 0 : u64{1} << 62);
        return;
    }
    if (biased == 0) {
        if (fraction == 0) {
            return;
        }
        // Subnormal: fraction * 2^-149.
        const int top = 63 - std::countl_zero(fraction);
        Kind = TKind::Finite;
        Exponent = top - 149;
        Significand = fraction << (63 - top);
        return;
    }
    Kind = TKind::Finite;
    Exponent = biased - 127;
    Significand = TopBit | (fraction << 40);
}

TExtended::TExtended(std::int64_t v) {
    if (v == 0) {
        return;
    }
    Negative = v < 0;
    const u64 magnitude = Negative ? u64{0} - static_cast<u64>(v) : static_cast<u64>(v);
    const int zeros = std::countl_zero(magnitude);
    Kind = TKind::Finite;
    Exponent = 63 - zeros;
    Significand = magnitude << zeros;
}

TExtended operator+(const TExtended& a, const TExtended& b) {
    return AddSigned(a, b, b.Negative);
}

TExtended operator-(const TExtended& a, const TExtended& b) {
    return AddSigned(a, b, !b.Negative);
}

TExtended operator-(const TExtended& a) {
    TExtended r = a;
    r.Negative = !a.Negative;
    return r;
}

TExtended operator*(const TExtended& a, const TExtended& b) {
    const bool negative = a.Negative != b.Negative;
    if (a.IsNaN() || b.IsNaN()) {
        return PropagateNaN(a, b);
    }
    if (a.Kind == TKind::Infinite || b.Kind == TKind::Infinite) {
        if (a.Kind == TKind::Zero || b.Kind == TKind::Zero) {
            return TExtended::DefaultNaN();
        }
        return TExtended::Infinity(negative);
    }
    if (a.Kind == TKind::Zero || b.Kind == TKind::Zero) {
        return TExtended::Zero(negative);
    }
    // The product of two significands in [2^63, 2^64) lies in [2^126, 2^128).
    return TExtended::NormalisedRounded(negative, a.Exponent + b.Exponent + 1,
                                        MultiplyWords(a.Significand, b.Significand));
}

TExtended operator/(const TExtended& a, const TExtended& b) {
    const bool negative = a.Negative != b.Negative;
    if (a.IsNaN() || b.IsNaN()) {
        return PropagateNaN(a, b);
    }
    if (a.Kind == TKind::Infinite) {
        return b.Kind == TKind::Infinite ? TExtended::DefaultNaN() : TExtended::Infinity(negative);
    }
    if (b.Kind == TKind::Infinite) {
        return TExtended::Zero(negative);
    }
    if (b.Kind == TKind::Zero) {
        return a.Kind == TKind::Zero ? TExtended::DefaultNaN() : TExtended::Infinity(negative);
    }
    if (a.Kind == TKind::Zero) {
        return TExtended::Zero(negative);
    }
    const u64 n = a.Significand;
    const u64 d = b.Significand;
    // 64 quotient bits: the first is the unit when n >= d, else the half.
    i32 exponent = a.Exponent - b.Exponent;
    u64 remainder = 0;
    u64 q;
    if (n >= d) {
        q = DivideNormalised(n >> 1, n << 63, d, remainder);
    } else {
        --exponent;
        q = DivideNormalised(n, 0, d, remainder);
    }
    // What is left is remainder / d of a unit in the last place.
    const u64 rest = d - remainder;
    return TExtended::Rounded(
        negative, exponent,
        {q, RemainderWord(remainder != 0, remainder > rest, remainder == rest)});
}

TExtended Sqrt(const TExtended& v) {
    if (v.IsNaN()) {
        return v.Quietened();
    }
    if (v.Kind == TKind::Zero) {
        // The root of -0 is -0.
        return v;
    }
    if (v.Negative) {
        return TExtended::DefaultNaN();
    }
    if (v.Kind == TKind::Infinite) {
        return v;
    }
    // v = n * 2^(e - 63 - s) with n = significand * 2^s and the power even.
    const bool oddExponent = (v.Exponent & 1) != 0;
    const int s = oddExponent ? 64 : 63;
    const TWord128 n = ShiftLeft({0, v.Significand}, s);
    // A start from the double square root of the top bits (any rounding will
    // do), one Newton step in integers, then exact correction: root is the
    // largest integer whose square is at most n.
    const double start = std::sqrt(static_cast<double>(n.Hi)) * 4294967296.0;
    u64 root = start >= 18446744073709549568.0 ? ~u64{0} : static_cast<u64>(start);
    if (root < (u64{1} << 63)) {
        root = u64{1} << 63;
    }
    {
        u64 ignored = 0;
        const u64 quotient = n.Hi >= root ? ~u64{0} : DivideNormalised(n.Hi, n.Lo, root, ignored);
        // (root + quotient) / 2 without overflow.
        root = (root >> 1) + (quotient >> 1) + (root & quotient & 1);
        if (root < (u64{1} << 63)) {
            root = u64{1} << 63;
        }
    }
    while (n < MultiplyWords(root, root)) {
        --root;
    }
    while (root != ~u64{0}) {
        const TWord128 next =
            MultiplyWords(root, root) + (TWord128{0, root} + TWord128{0, root + 1});
        if (n < next) {
            break;
        }
        ++root;
    }
    const TWord128 remainder = n - MultiplyWords(root, root);
    // The root never lies exactly halfway: (q + 1/2)^2 is never an integer.
    // It lies above halfway when remainder > root.
    const bool nonZero = remainder.Hi != 0 || remainder.Lo != 0;
    const bool above = remainder.Hi != 0 || remainder.Lo > root;
    const i32 exponent = 63 + (v.Exponent - 63 - s) / 2;
    return TExtended::Rounded(false, exponent, {root, RemainderWord(nonZero, above, false)});
}

bool operator==(const TExtended& a, const TExtended& b) {
    if (a.IsNaN() || b.IsNaN()) {
        return false;
    }
    if (a.Kind == TKind::Zero || b.Kind == TKind::Zero) {
        return a.Kind == b.Kind;
    }
    return a.Negative == b.Negative && a.Kind == b.Kind && a.Exponent == b.Exponent &&
           a.Significand == b.Significand;
}

bool SameValue(const TExtended& a, const TExtended& b) {
    return a.Kind == b.Kind && a.Negative == b.Negative && a.Exponent == b.Exponent &&
           a.Significand == b.Significand;
}

bool operator<(const TExtended& a, const TExtended& b) {
    if (a.IsNaN() || b.IsNaN() || a == b) {
        return false;
    }
    if (a.Kind == TKind::Zero) {
        return !b.Negative;
    }
    if (b.Kind == TKind::Zero) {
        return a.Negative;
    }
    if (a.Negative != b.Negative) {
        return a.Negative;
    }
    // Same sign: compare magnitudes, infinity above every finite value.
    bool magnitudeLess;
    if (a.Kind == TKind::Infinite || b.Kind == TKind::Infinite) {
        magnitudeLess = b.Kind == TKind::Infinite;
    } else {
        magnitudeLess =
            a.Exponent < b.Exponent || (a.Exponent == b.Exponent && a.Significand < b.Significand);
    }
    return a.Negative ? !magnitudeLess : magnitudeLess;
}

float ToFloat(const TExtended& v) {
    const u32 sign = v.Negative ? 0x80000000u : 0u;
    switch (v.Kind) {
    case TKind::Zero:
        return std::bit_cast<float>(sign);
    case TKind::Infinite:
        return std::bit_cast<float>(sign | 0x7f800000u);
    case TKind::NaN:
        return std::bit_cast<float>(sign | 0x7f800000u |
                                    static_cast<u32>((v.Significand >> 40) & 0x7fffffu));
    case TKind::Finite:
        break;
    }
    i32 exponent = v.Exponent;
    if (exponent > 127) {
        return std::bit_cast<float>(sign | 0x7f800000u);
    }
    // 24 bits for a normal result, fewer for a subnormal one: one rounding.
    const i32 shift = exponent >= -126 ? 40 : 40 + (-126 - exponent);
    if (shift > 64) {
        return std::bit_cast<float>(sign);
    }
    u64 kept;
    u64 rest;
    u64 half;
    if (shift == 64) {
        kept = 0;
        rest = v.Significand;
        half = TopBit;
    } else {
        kept = v.Significand >> shift;
        rest = v.Significand & ((u64{1} << shift) - 1);
        half = u64{1} << (shift - 1);
    }
    if (rest > half || (rest == half && (kept & 1) != 0)) {
        ++kept;
    }
    if (exponent < -126) {
        // A subnormal that rounds up to 2^-126 lands on the smallest normal's bits.
        return std::bit_cast<float>(sign | static_cast<u32>(kept));
    }
    if (kept == (u64{1} << 24)) {
        kept >>= 1;
        ++exponent;
        if (exponent > 127) {
            return std::bit_cast<float>(sign | 0x7f800000u);
        }
    }
    return std::bit_cast<float>(sign | (static_cast<u32>(exponent + 127) << 23) |
                                static_cast<u32>(kept & 0x7fffffu));
}

std::int64_t Llrint(const TExtended& v) {
    constexpr std::int64_t Indefinite = INT64_MIN;
    if (v.Kind == TKind::Zero) {
        return 0;
    }
    if (v.Kind != TKind::Finite || v.Exponent >= 63) {
        // Only -2^63 itself fits, and it has the same bits as the indefinite value.
        return Indefinite;
    }
    if (v.Exponent < -1) {
        return 0;
    }
    // Integer part and the fraction left-aligned in a word.
    const int fractionBits = 63 - v.Exponent;
    const u64 whole = fractionBits == 64 ? 0 : v.Significand >> fractionBits;
    const u64 fraction = v.Significand << (64 - fractionBits);
    u64 magnitude = whole;
    if (fraction > TopBit || (fraction == TopBit && (whole & 1) != 0)) {
        ++magnitude;
    }
    if (magnitude > (u64{1} << 63) || (magnitude == (u64{1} << 63) && !v.Negative)) {
        return Indefinite;
    }
    return v.Negative ? static_cast<std::int64_t>(u64{0} - magnitude)
                      : static_cast<std::int64_t>(magnitude);
}

TX87Bits X87BitsOf(const TExtended& v) {
    const std::uint16_t sign = v.Negative ? 0x8000u : 0u;
    switch (v.Kind) {
    case TKind::Zero:
        return {sign, 0};
    case TKind::Infinite:
        return {static_cast<std::uint16_t>(sign | 0x7fffu), TopBit};
    case TKind::NaN:
        return {static_cast<std::uint16_t>(sign | 0x7fffu), v.Significand};
    case TKind::Finite:
        break;
    }
    return {static_cast<std::uint16_t>(sign | static_cast<std::uint16_t>(v.Exponent + 16383)),
            v.Significand};
}

TExtended FromX87Bits(TX87Bits b) {
    const bool negative = (b.SignExponent & 0x8000u) != 0;
    const int biased = b.SignExponent & 0x7fff;
    if (biased == 0 && b.Significand == 0) {
        return TExtended::Zero(negative);
    }
    if (biased == 0x7fff) {
        if ((b.Significand << 1) == 0) {
            return TExtended::Infinity(negative);
        }
        TExtended v = TExtended::DefaultNaN();
        v.Negative = negative;
        v.Significand = b.Significand;
        return v;
    }
    return TExtended::FromParts(negative, biased - 16383, b.Significand);
}

#ifdef BILLIARDS_X87_LONG_DOUBLE
// The native value's first ten bytes are the x87 encoding, little-endian.
TX87Bits X87BitsOf(long double v) {
    TX87Bits b{};
    unsigned char bytes[sizeof(long double)] = {};
    std::memcpy(bytes, &v, sizeof v);
    std::memcpy(&b.Significand, bytes, 8);
    std::memcpy(&b.SignExponent, bytes + 8, 2);
    return b;
}

long double ToLongDouble(const TExtended& v) {
    const TX87Bits b = X87BitsOf(v);
    unsigned char bytes[sizeof(long double)] = {};
    std::memcpy(bytes, &b.Significand, 8);
    std::memcpy(bytes + 8, &b.SignExponent, 2);
    long double r;
    std::memcpy(&r, bytes, sizeof r);
    return r;
}

TExtended FromLongDouble(long double v) {
    return FromX87Bits(X87BitsOf(v));
}
#endif
