#pragma once
// TWide: the fixed point the portable sine, cosine, arc tangent and exponential
// are computed in (extended_functions.cpp), and its operators. A signed two's-
// complement 128-bit integer over 2^120: 7 bits before the point (|value| < 64)
// and 120 after it. Products are truncated; each function keeps its error within
// a few units of 2^-120, so even a result as small as 2^-32 is known to about 85
// bits before it is rounded once to 64 (Rounded).
//
// The operators are inline: the functions' series are made of them.

#include <bit>
#include <cstdint>

#include "numeric/word128.h"
#include "simulation/extended.h"

class TWide {
  public:
    static constexpr int FractionBits = 120;

    constexpr TWide() = default;
    // The two's-complement bits of value * 2^120.
    static constexpr TWide FromBits(std::uint64_t hi, std::uint64_t lo) {
        TWide w;
        w.Bits = {hi, lo};
        return w;
    }
    static constexpr TWide FromBits(const TWord128& bits) { return FromBits(bits.Hi, bits.Lo); }
    static TWide Integer(std::uint32_t n) {
        return FromBits(std::uint64_t{n} << (FractionBits - 64), 0);
    }
    // A finite v with |v| < 64; bits below 2^-120 are cut. Not finite gives 0.
    static TWide Of(const TExtended& v);
    // 2^63 / m for a 64-bit m with its top bit set, to all 120 fraction bits.
    static TWide ReciprocalOfSignificand(std::uint64_t m);

    // The value rounded once to 64 bits.
    TExtended Rounded() const;

    bool IsNegative() const { return (Bits.Hi >> 63) != 0; }
    bool IsZero() const { return ::IsZero(Bits); }
    // The integer part (floor).
    std::int32_t Floor() const {
        return static_cast<std::int32_t>(static_cast<std::int64_t>(Bits.Hi) >> (FractionBits - 64));
    }

    TWord128 Bits;
};

inline TWide operator+(const TWide& a, const TWide& b) {
    return TWide::FromBits(a.Bits + b.Bits);
}

inline TWide operator-(const TWide& a) {
    return TWide::FromBits(-a.Bits);
}

inline TWide operator-(const TWide& a, const TWide& b) {
    return TWide::FromBits(a.Bits - b.Bits);
}

inline TWide Abs(const TWide& a) {
    return a.IsNegative() ? -a : a;
}

// The product, truncated to 120 fraction bits (towards zero).
inline TWide operator*(const TWide& a, const TWide& b) {
    using u64 = std::uint64_t;
    const bool negative = a.IsNegative() != b.IsNegative();
    const TWord128 x = Abs(a).Bits;
    const TWord128 y = Abs(b).Bits;
    // The 256-bit product in four words, then bits 120 to 247.
    const TWord128 ll = MultiplyWords(x.Lo, y.Lo);
    const TWord128 lh = MultiplyWords(x.Lo, y.Hi);
    const TWord128 hl = MultiplyWords(x.Hi, y.Lo);
    const TWord128 hh = MultiplyWords(x.Hi, y.Hi);
    u64 w1 = ll.Hi;
    u64 w2 = 0;
    u64 w3 = 0;
    auto addAt1 = [&](const TWord128& v) {
        w1 += v.Lo;
        u64 carry = w1 < v.Lo ? 1 : 0;
        const u64 t = w2 + v.Hi;
        const u64 c2 = t < w2 ? 1 : 0;
        w2 = t + carry;
        w3 += c2 + (w2 < carry ? 1 : 0);
    };
    addAt1(lh);
    addAt1(hl);
    w2 += hh.Lo;
    w3 += hh.Hi + (w2 < hh.Lo ? 1 : 0);
    // Shift the words w1..w3 right by 120 - 64 = 56.
    constexpr int Shift = TWide::FractionBits - 64;
    const TWide r =
        TWide::FromBits((w3 << (64 - Shift)) | (w2 >> Shift), (w2 << (64 - Shift)) | (w1 >> Shift));
    return negative ? -r : r;
}

// Times a small integer, exactly (while it fits).
inline TWide operator*(const TWide& a, std::uint32_t n) {
    const bool negative = a.IsNegative();
    const TWord128 x = Abs(a).Bits;
    const TWord128 low = MultiplyWords(x.Lo, n);
    const TWide r = TWide::FromBits(x.Hi * n + low.Hi, low.Lo);
    return negative ? -r : r;
}

// Divided by a small integer, truncated towards zero: four 32-bit digits.
inline TWide operator/(const TWide& a, std::uint32_t n) {
    using u64 = std::uint64_t;
    const bool negative = a.IsNegative();
    const TWord128 x = Abs(a).Bits;
    TWord128 r;
    u64 remainder = 0;
    for (int i = 3; i >= 0; --i) {
        const u64 word = i >= 2 ? x.Hi : x.Lo;
        const u64 digit = (word >> (32 * (i % 2))) & 0xffffffffu;
        const u64 t = (remainder << 32) | digit;
        const u64 q = t / n;
        remainder = t % n;
        if (i >= 2) {
            r.Hi |= q << (32 * (i % 2));
        } else {
            r.Lo |= q << (32 * (i % 2));
        }
    }
    return negative ? -TWide::FromBits(r) : TWide::FromBits(r);
}

// Times 2^n: the bits shifted out at the top are lost.
inline TWide ShiftLeft(const TWide& a, int n) {
    return TWide::FromBits(ShiftLeft(a.Bits, n));
}

// Divided by 2^n, rounded towards minus infinity (an arithmetic shift).
inline TWide ShiftRight(const TWide& a, int n) {
    using u64 = std::uint64_t;
    if (n <= 0) {
        return a;
    }
    const u64 fill = a.IsNegative() ? ~u64{0} : 0;
    const TWord128& b = a.Bits;
    if (n >= 128) {
        return TWide::FromBits(fill, fill);
    }
    if (n >= 64) {
        const int m = n - 64;
        return TWide::FromBits(fill, m == 0 ? b.Hi : (b.Hi >> m) | (fill << (64 - m)));
    }
    return TWide::FromBits((b.Hi >> n) | (fill << (64 - n)), (b.Lo >> n) | (b.Hi << (64 - n)));
}

// 1 / b for 1 <= b <= 2: a 64-bit start refined by one Newton step.
TWide Reciprocal(const TWide& b);
