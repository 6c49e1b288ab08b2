#pragma once
// A 128-bit integer in two 64-bit words, for exact products and quotients that
// pass 64 bits: the significands and the wide fixed point of the portable
// extended arithmetic (simulation), and the line and ellipse tests of the pixel
// layer. TWord128 is the unsigned word; TInt128 reads the same two words as a
// signed two's-complement number, for the pixel layer's signed products.
//
// Where the compiler has a 128-bit integer (64-bit processors) the products and
// the signed division go through it, one or two instructions; 32-bit processors
// have none and take the portable path, four 32 x 32 products and a shift-and-
// subtract division, which give the same bits. Defining
// BILLIARDS_NUMERIC_WITHOUT_INT128 forces the portable path, so that it is
// tested on x86-64 as well. Everything here is inline: the callers are inner
// loops.

#include <bit>
#include <cstdint>

#if defined(__SIZEOF_INT128__) && !defined(BILLIARDS_NUMERIC_WITHOUT_INT128)
#define BILLIARDS_NUMERIC_HAS_INT128 1
#endif

struct TWord128 {
    std::uint64_t Hi = 0;
    std::uint64_t Lo = 0;

    friend constexpr bool operator==(const TWord128&, const TWord128&) = default;
};

#ifdef BILLIARDS_NUMERIC_HAS_INT128
namespace word128_native {
__extension__ using TUnsigned = unsigned __int128;
__extension__ using TSigned = __int128;

inline TUnsigned From(const TWord128& a) {
    return (static_cast<TUnsigned>(a.Hi) << 64) | a.Lo;
}
inline TWord128 To(TUnsigned v) {
    return {static_cast<std::uint64_t>(v >> 64), static_cast<std::uint64_t>(v)};
}
} // namespace word128_native
#endif

inline bool IsZero(const TWord128& a) {
    return (a.Hi | a.Lo) == 0;
}

// Unsigned order.
inline bool operator<(const TWord128& a, const TWord128& b) {
    return a.Hi < b.Hi || (a.Hi == b.Hi && a.Lo < b.Lo);
}

// Sums and differences wrap modulo 2^128.
inline TWord128 operator+(const TWord128& a, const TWord128& b) {
    TWord128 r;
    r.Lo = a.Lo + b.Lo;
    r.Hi = a.Hi + b.Hi + (r.Lo < a.Lo ? 1 : 0);
    return r;
}

inline TWord128 operator-(const TWord128& a, const TWord128& b) {
    TWord128 r;
    r.Lo = a.Lo - b.Lo;
    r.Hi = a.Hi - b.Hi - (a.Lo < b.Lo ? 1 : 0);
    return r;
}

// The two's complement: 2^128 - a.
inline TWord128 operator-(const TWord128& a) {
    return TWord128{} - a;
}

// The whole product of two words.
inline TWord128 MultiplyWords(std::uint64_t a, std::uint64_t b) {
#ifdef BILLIARDS_NUMERIC_HAS_INT128
    return word128_native::To(static_cast<word128_native::TUnsigned>(a) * b);
#else
    const std::uint64_t a0 = a & 0xffffffffu;
    const std::uint64_t a1 = a >> 32;
    const std::uint64_t b0 = b & 0xffffffffu;
    const std::uint64_t b1 = b >> 32;
    const std::uint64_t p00 = a0 * b0;
    const std::uint64_t p01 = a0 * b1;
    const std::uint64_t p10 = a1 * b0;
    const std::uint64_t p11 = a1 * b1;
    const std::uint64_t middle = (p00 >> 32) + (p01 & 0xffffffffu) + (p10 & 0xffffffffu);
    TWord128 r;
    r.Lo = (middle << 32) | (p00 & 0xffffffffu);
    r.Hi = p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32);
    return r;
#endif
}

// The low 128 bits of the product; as two's complement, the signed product
// whenever it fits.
inline TWord128 MultiplyLow(const TWord128& a, const TWord128& b) {
    TWord128 r = MultiplyWords(a.Lo, b.Lo);
    r.Hi += a.Hi * b.Lo + a.Lo * b.Hi;
    return r;
}

// Shifts for 0 <= n; from 128 on everything is shifted out.
inline TWord128 ShiftLeft(const TWord128& a, int n) {
    if (n == 0) {
        return a;
    }
    if (n >= 128) {
        return {};
    }
    if (n >= 64) {
        return {a.Lo << (n - 64), 0};
    }
    return {(a.Hi << n) | (a.Lo >> (64 - n)), a.Lo << n};
}

inline TWord128 ShiftRight(const TWord128& a, int n) {
    if (n == 0) {
        return a;
    }
    if (n >= 128) {
        return {};
    }
    if (n >= 64) {
        return {0, a.Hi >> (n - 64)};
    }
    return {a.Hi >> n, (a.Lo >> n) | (a.Hi << (64 - n))};
}

// Shifts right, folding every bit shifted out into the lowest bit, so that a
// rounding still sees that something non-zero was there.
inline TWord128 ShiftRightSticky(const TWord128& a, int n) {
    if (n == 0) {
        return a;
    }
    if (n >= 128) {
        return {0, IsZero(a) ? 0u : 1u};
    }
    TWord128 r;
    bool lost;
    if (n >= 64) {
        const int m = n - 64;
        r.Lo = m == 0 ? a.Hi : a.Hi >> m;
        lost = a.Lo != 0 || (m != 0 && (a.Hi << (64 - m)) != 0);
    } else {
        r.Hi = a.Hi >> n;
        r.Lo = (a.Lo >> n) | (a.Hi << (64 - n));
        lost = (a.Lo << (64 - n)) != 0;
    }
    if (lost) {
        r.Lo |= 1;
    }
    return r;
}

inline int LeadingZeros(const TWord128& a) {
    return a.Hi != 0 ? std::countl_zero(a.Hi) : 64 + std::countl_zero(a.Lo);
}

// (hi:lo) / d for hi < d and d's top bit set: the quotient fits a word. Two
// steps of 32-bit digits, each estimated from d's top half and corrected
// (Knuth's algorithm D, as in Hacker's Delight's divlu). Integer division by a
// word, so the same on every processor and faster than a 128-bit library call.
inline std::uint64_t DivideNormalised(std::uint64_t hi, std::uint64_t lo, std::uint64_t d,
                                      std::uint64_t& remainder) {
    constexpr std::uint64_t Base = std::uint64_t{1} << 32;
    const std::uint64_t d1 = d >> 32;
    const std::uint64_t d0 = d & 0xffffffffu;
    const std::uint64_t lo1 = lo >> 32;
    const std::uint64_t lo0 = lo & 0xffffffffu;

    std::uint64_t q1 = hi / d1;
    std::uint64_t rest = hi - q1 * d1;
    while (q1 >= Base || q1 * d0 > ((rest << 32) | lo1)) {
        --q1;
        rest += d1;
        if (rest >= Base) {
            break;
        }
    }
    const std::uint64_t middle = (hi << 32) + lo1 - q1 * d;

    std::uint64_t q0 = middle / d1;
    rest = middle - q0 * d1;
    while (q0 >= Base || q0 * d0 > ((rest << 32) | lo0)) {
        --q0;
        rest += d1;
        if (rest >= Base) {
            break;
        }
    }
    remainder = (middle << 32) + lo0 - q0 * d;
    return (q1 << 32) + q0;
}

// a / d and a % d for any d > 0, the quotient as wide as a.
inline TWord128 DivideByWord(const TWord128& a, std::uint64_t d, std::uint64_t& remainder) {
#ifdef BILLIARDS_NUMERIC_HAS_INT128
    const word128_native::TUnsigned n = word128_native::From(a);
    remainder = static_cast<std::uint64_t>(n % d);
    return word128_native::To(n / d);
#else
    // One bit at a time: the remainder stays below d, so one more bit still fits
    // when d is below 2^63; above that the carry out of the shift says it.
    TWord128 q;
    std::uint64_t r = 0;
    for (int bit = 127; bit >= 0; --bit) {
        const std::uint64_t next = bit >= 64 ? (a.Hi >> (bit - 64)) & 1 : (a.Lo >> bit) & 1;
        const bool carry = (r >> 63) != 0;
        r = (r << 1) | next;
        if (carry || r >= d) {
            r -= d;
            if (bit >= 64) {
                q.Hi |= std::uint64_t{1} << (bit - 64);
            } else {
                q.Lo |= std::uint64_t{1} << bit;
            }
        }
    }
    remainder = r;
    return q;
#endif
}

// A signed 128-bit integer: the same two words read as two's complement, with
// the operators of a built-in integer (products keep the low 128 bits; division
// by a positive divisor rounds towards zero).
class TInt128 {
  public:
    constexpr TInt128(std::int64_t v = 0) // NOLINT: converts like the built-in type
        : Bits{v < 0 ? ~std::uint64_t{0} : 0, static_cast<std::uint64_t>(v)} {}

    explicit operator std::int64_t() const { return static_cast<std::int64_t>(Bits.Lo); }

    bool IsNegative() const { return (Bits.Hi >> 63) != 0; }
    TWord128 Word() const { return Bits; }

    friend TInt128 operator+(const TInt128& a, const TInt128& b) { return Of(a.Bits + b.Bits); }
    friend TInt128 operator-(const TInt128& a, const TInt128& b) { return Of(a.Bits - b.Bits); }
    friend TInt128 operator-(const TInt128& a) { return Of(-a.Bits); }
    friend TInt128 operator*(const TInt128& a, const TInt128& b) {
        return Of(MultiplyLow(a.Bits, b.Bits));
    }
    friend TInt128 operator/(const TInt128& a, std::int64_t d) {
        std::uint64_t ignored = 0;
        return Divided(a, d, ignored);
    }
    friend TInt128 operator%(const TInt128& a, std::int64_t d) {
        std::uint64_t remainder = 0;
        Divided(a, d, remainder);
        const TInt128 r(static_cast<std::int64_t>(remainder));
        return a.IsNegative() ? -r : r;
    }

    friend bool operator==(const TInt128& a, const TInt128& b) { return a.Bits == b.Bits; }
    friend bool operator<(const TInt128& a, const TInt128& b) {
        const auto ah = static_cast<std::int64_t>(a.Bits.Hi);
        const auto bh = static_cast<std::int64_t>(b.Bits.Hi);
        return ah < bh || (ah == bh && a.Bits.Lo < b.Bits.Lo);
    }
    friend bool operator<=(const TInt128& a, const TInt128& b) { return !(b < a); }
    friend bool operator>(const TInt128& a, const TInt128& b) { return b < a; }
    friend bool operator>=(const TInt128& a, const TInt128& b) { return !(a < b); }

  private:
    static TInt128 Of(const TWord128& bits) {
        TInt128 r;
        r.Bits = bits;
        return r;
    }

    // The quotient rounded towards zero, and the magnitude of the remainder.
    static TInt128 Divided(const TInt128& a, std::int64_t d, std::uint64_t& remainder) {
        const bool negative = a.IsNegative();
        const TWord128 q =
            DivideByWord(negative ? -a.Bits : a.Bits, static_cast<std::uint64_t>(d), remainder);
        return negative ? Of(-q) : Of(q);
    }

    TWord128 Bits;
};
