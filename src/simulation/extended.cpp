#include "simulation/extended.h"

#include <array>
#include <bit>
#include <cmath>

// Everything is integer arithmetic on 32- and 64-bit words, so every processor
// computes the same bits. A 128-bit integer type serves only as a faster way to
// the same product where the compiler has one (32-bit ARM has none). The only
// floating point is the double that seeds the square root's integer Newton step
// (any seed gives the same root) and the double-precision fallback for sines of
// angles far beyond the table's.

namespace {

using u32 = std::uint32_t;
using u64 = std::uint64_t;
using i32 = std::int32_t;
using TKind = TExtended::TKind;

// Above this exponent the x87 format overflows.
constexpr i32 MaxExponent = 16383;
constexpr u64 TopBit = u64{1} << 63;

// ---------------------------------------------------------------------------
// A 128-bit unsigned integer in two words.

struct U128 {
    u64 Hi = 0;
    u64 Lo = 0;
};

U128 Mul64(u64 a, u64 b) {
#if defined(__SIZEOF_INT128__) && !defined(BILLIARDS_EXTENDED_WITHOUT_INT128)
    // 64-bit processors multiply two words into two in one or two instructions.
    __extension__ using u128 = unsigned __int128;
    const u128 p = static_cast<u128>(a) * b;
    return {static_cast<u64>(p >> 64), static_cast<u64>(p)};
#else
    // 32-bit processors: four 32 x 32 products, the same bits.
    const u64 a0 = a & 0xffffffffu;
    const u64 a1 = a >> 32;
    const u64 b0 = b & 0xffffffffu;
    const u64 b1 = b >> 32;
    const u64 p00 = a0 * b0;
    const u64 p01 = a0 * b1;
    const u64 p10 = a1 * b0;
    const u64 p11 = a1 * b1;
    const u64 middle = (p00 >> 32) + (p01 & 0xffffffffu) + (p10 & 0xffffffffu);
    U128 r;
    r.Lo = (middle << 32) | (p00 & 0xffffffffu);
    r.Hi = p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32);
    return r;
#endif
}

// (hi:lo) / d for hi < d and d's top bit set: the quotient fits a word. Two
// steps of 32-bit digits, each estimated from d's top half and corrected
// (Knuth's algorithm D, as in Hacker's Delight's divlu).
u64 Divide128(u64 hi, u64 lo, u64 d, u64& remainder) {
    constexpr u64 Base = u64{1} << 32;
    const u64 d1 = d >> 32;
    const u64 d0 = d & 0xffffffffu;
    const u64 lo1 = lo >> 32;
    const u64 lo0 = lo & 0xffffffffu;

    u64 q1 = hi / d1;
    u64 rest = hi - q1 * d1;
    while (q1 >= Base || q1 * d0 > ((rest << 32) | lo1)) {
        --q1;
        rest += d1;
        if (rest >= Base) {
            break;
        }
    }
    const u64 middle = (hi << 32) + lo1 - q1 * d;

    u64 q0 = middle / d1;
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

bool Less(const U128& a, const U128& b) {
    return a.Hi < b.Hi || (a.Hi == b.Hi && a.Lo < b.Lo);
}

U128 Add(const U128& a, const U128& b) {
    U128 r;
    r.Lo = a.Lo + b.Lo;
    r.Hi = a.Hi + b.Hi + (r.Lo < a.Lo ? 1 : 0);
    return r;
}

U128 Sub(const U128& a, const U128& b) {
    U128 r;
    r.Lo = a.Lo - b.Lo;
    r.Hi = a.Hi - b.Hi - (a.Lo < b.Lo ? 1 : 0);
    return r;
}

U128 ShiftLeft(const U128& a, int n) {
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

// Shifts right, folding every bit shifted out into the lowest bit, so that
// rounding still sees that something non-zero was there.
U128 ShiftRightSticky(const U128& a, int n) {
    if (n == 0) {
        return a;
    }
    if (n >= 128) {
        return {0, (a.Hi | a.Lo) != 0 ? 1u : 0u};
    }
    U128 r;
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

int LeadingZeros(const U128& a) {
    return a.Hi != 0 ? std::countl_zero(a.Hi) : 64 + std::countl_zero(a.Lo);
}

// ---------------------------------------------------------------------------
// Rounding to 64 bits.

TExtended Zero(bool negative) {
    TExtended v;
    v.Negative = negative;
    return v;
}

// Rounds sig * 2^(exponent - 127), sig's top bit set, to 64 bits.
TExtended RoundPack(bool negative, i32 exponent, const U128& sig) {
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

// Normalises a non-zero sig * 2^(exponent - 127) and rounds it.
TExtended NormaliseRoundPack(bool negative, i32 exponent, const U128& sig) {
    const int shift = LeadingZeros(sig);
    return RoundPack(negative, exponent - shift, ShiftLeft(sig, shift));
}

// Rounding information of a quotient or a root from its remainder: the low
// word that RoundPack reads, as if the exact digits went on below.
u64 RemainderWord(bool nonZero, bool aboveHalf, bool exactlyHalf) {
    if (!nonZero) {
        return 0;
    }
    if (exactlyHalf) {
        return TopBit;
    }
    return aboveHalf ? TopBit + 1 : 1;
}

bool IsNaN(const TExtended& v) {
    return v.Kind == TKind::NaN;
}

TExtended QuietNaN(const TExtended& v) {
    TExtended r = v;
    r.Significand |= u64{1} << 62;
    return r;
}

// The x87 unit returns the NaN operand; of two, the one with the larger significand.
TExtended PropagateNaN(const TExtended& a, const TExtended& b) {
    if (IsNaN(a) && IsNaN(b)) {
        return QuietNaN(a.Significand >= b.Significand ? a : b);
    }
    return QuietNaN(IsNaN(a) ? a : b);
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
    const U128 x{big.Significand, 0};
    const U128 y =
        ShiftRightSticky({small.Significand, 0}, gap > 130 ? 130 : static_cast<int>(gap));
    if (bigNegative == smallNegative) {
        U128 sum = Add(x, y);
        if (Less(sum, x)) {
            // Carried out of the top: one more binary place.
            sum = ShiftRightSticky(sum, 1);
            sum.Hi |= TopBit;
            return RoundPack(bigNegative, big.Exponent + 1, sum);
        }
        return RoundPack(bigNegative, big.Exponent, sum);
    }
    const U128 difference = Sub(x, y);
    if (difference.Hi == 0 && difference.Lo == 0) {
        // An exact zero is positive when rounding to nearest.
        return Zero(false);
    }
    return NormaliseRoundPack(bigNegative, big.Exponent, difference);
}

TExtended AddSigned(const TExtended& a, const TExtended& b, bool bNegative) {
    if (IsNaN(a) || IsNaN(b)) {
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
            return Zero(a.Negative && bNegative);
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

// ---------------------------------------------------------------------------
// A wide fixed-point number for the transcendental functions: a signed
// two's-complement 128-bit integer over 2^120, so 7 bits before the point
// (|value| < 64) and 120 after it. Products are truncated; each function below
// keeps its error within a few units of 2^-120, so even a result as small as
// 2^-32 is known to about 85 bits before it is rounded to 64.

constexpr int FractionBits = 120;

using TWide = U128;

bool IsNegative(const TWide& a) {
    return (a.Hi >> 63) != 0;
}

TWide operator+(const TWide& a, const TWide& b) {
    return Add(a, b);
}

TWide operator-(const TWide& a) {
    return Sub({}, a);
}

TWide operator-(const TWide& a, const TWide& b) {
    return Sub(a, b);
}

bool IsZero(const TWide& a) {
    return a.Hi == 0 && a.Lo == 0;
}

TWide Abs(const TWide& a) {
    return IsNegative(a) ? -a : a;
}

TWide WideInteger(u32 n) {
    return {u64{n} << (FractionBits - 64), 0};
}

TWide operator*(const TWide& a, const TWide& b) {
    const bool negative = IsNegative(a) != IsNegative(b);
    const TWide x = Abs(a);
    const TWide y = Abs(b);
    // The 256-bit product in four words, then bits 120 to 247.
    const U128 ll = Mul64(x.Lo, y.Lo);
    const U128 lh = Mul64(x.Lo, y.Hi);
    const U128 hl = Mul64(x.Hi, y.Lo);
    const U128 hh = Mul64(x.Hi, y.Hi);
    u64 w1 = ll.Hi;
    u64 w2 = 0;
    u64 w3 = 0;
    auto addAt1 = [&](const U128& v) {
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
    constexpr int Shift = FractionBits - 64;
    const TWide r{(w3 << (64 - Shift)) | (w2 >> Shift), (w2 << (64 - Shift)) | (w1 >> Shift)};
    return negative ? -r : r;
}

TWide MulSmall(const TWide& a, u32 n) {
    const bool negative = IsNegative(a);
    const TWide x = Abs(a);
    const U128 low = Mul64(x.Lo, n);
    const TWide r{x.Hi * n + low.Hi, low.Lo};
    return negative ? -r : r;
}

TWide DivSmall(const TWide& a, u32 n) {
    const bool negative = IsNegative(a);
    const TWide x = Abs(a);
    TWide r;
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
    return negative ? -r : r;
}

// Arithmetic shift right (towards minus infinity).
TWide ShiftRight(const TWide& a, int n) {
    if (n <= 0) {
        return a;
    }
    const u64 fill = IsNegative(a) ? ~u64{0} : 0;
    if (n >= 128) {
        return {fill, fill};
    }
    if (n >= 64) {
        const int m = n - 64;
        return {fill, m == 0 ? a.Hi : (a.Hi >> m) | (fill << (64 - m))};
    }
    return {(a.Hi >> n) | (fill << (64 - n)), (a.Lo >> n) | (a.Hi << (64 - n))};
}

// The integer part (floor) of a wide number.
i32 Floor(const TWide& a) {
    return static_cast<i32>(static_cast<std::int64_t>(a.Hi) >> (FractionBits - 64));
}

// The wide value rounded once to 64 bits.
TExtended ToExtended(const TWide& w) {
    const bool negative = IsNegative(w);
    const TWide m = Abs(w);
    if (IsZero(m)) {
        return Zero(negative);
    }
    const int zeros = LeadingZeros(m);
    return RoundPack(negative, 127 - zeros - FractionBits, ShiftLeft(m, zeros));
}

// The wide value of a finite v with |v| < 64; bits below 2^-120 are cut.
TWide ToWide(const TExtended& v) {
    if (v.Kind != TKind::Finite) {
        return {};
    }
    // The significand's unit sits at bit Exponent + 120 of the wide number.
    const int shift = v.Exponent + FractionBits - 63;
    const TWide r = shift >= 0    ? ShiftLeft({0, v.Significand}, shift)
                    : shift > -64 ? TWide{0, v.Significand >> -shift}
                                  : TWide{};
    return v.Negative ? -r : r;
}

// 2^63 / m for a 64-bit m with its top bit set, to all 120 fraction bits.
TWide ReciprocalOfSignificand(u64 m) {
    // 2^(63 + 120) / m, one word of quotient at a time.
    u64 remainder = u64{1} << (63 + FractionBits - 128);
    const u64 hi = Divide128(remainder, 0, m, remainder);
    const u64 lo = Divide128(remainder, 0, m, remainder);
    return {hi, lo};
}

// 1 / b for 1 <= b <= 2: a 64-bit start refined by one Newton step.
TWide Reciprocal(const TWide& b) {
    const int top = 127 - LeadingZeros(b);
    const u64 leading = ShiftRightSticky(ShiftLeft(b, 127 - top), 64).Lo;
    TWide y = ShiftRight(ReciprocalOfSignificand(leading), top - FractionBits);
    y = y * (WideInteger(2) - b * y);
    return y;
}

// j / divisions for a power of two: exact, by a shift.
TWide Step(u32 j, int divisions) {
    return ShiftRight(WideInteger(j), std::countr_zero(static_cast<u32>(divisions)));
}

// ---------------------------------------------------------------------------
// Tables, filled once on first use.

constexpr int FactorialTerms = 34;
constexpr int AtanSteps = 64;
constexpr int AtanSeriesTerms = 10;
constexpr int ExpTerms = 20;
// sin and cos are tabulated at multiples of 1/64 up to a little beyond pi/4.
constexpr int TrigDivisions = 64;
constexpr int TrigSteps = 52;

struct TTables {
    std::array<TWide, FactorialTerms> InverseFactorial{};
    std::array<TWide, AtanSeriesTerms> InverseOdd{};
    std::array<TWide, AtanSteps + 1> AtanOfStep{};
    std::array<TWide, TrigSteps + 1> SinOfStep{};
    std::array<TWide, TrigSteps + 1> CosOfStep{};
    TWide HalfPi;
    TWide TwoOverPi;
};

// atan(x) for 0 <= x <= 1 by Euler's series, which converges at least as fast
// as 2^-n: x/(1+x^2) * sum (2n)!!/(2n+1)!! * (x^2/(1+x^2))^n.
TWide AtanByEuler(const TWide& x) {
    const TWide inverse = Reciprocal(WideInteger(1) + x * x);
    const TWide z = x * x * inverse;
    TWide term = x * inverse;
    TWide sum = term;
    for (u32 n = 1; n < 300 && !IsZero(term); ++n) {
        term = DivSmall(MulSmall(term * z, 2 * n), 2 * n + 1);
        sum = sum + term;
    }
    return sum;
}

// sin and cos of |r| <= about pi/4 by their Taylor series, to about 2^-125.
// Terms up to r^(last)/last! are summed.
TWide SinSeries(const std::array<TWide, FactorialTerms>& inverseFactorial, const TWide& r,
                int last = FactorialTerms - 1) {
    const TWide z = r * r;
    TWide sum = inverseFactorial[last];
    for (int n = last - 2; n >= 1; n -= 2) {
        sum = inverseFactorial[n] - z * sum;
    }
    return r * sum;
}

TWide CosSeries(const std::array<TWide, FactorialTerms>& inverseFactorial, const TWide& r,
                int last = FactorialTerms - 2) {
    const TWide z = r * r;
    TWide sum = inverseFactorial[last];
    for (int n = last - 2; n >= 0; n -= 2) {
        sum = inverseFactorial[n] - z * sum;
    }
    return sum;
}

TTables MakeTables() {
    TTables t;
    t.InverseFactorial[0] = WideInteger(1);
    for (int n = 1; n < FactorialTerms; ++n) {
        t.InverseFactorial[n] = DivSmall(t.InverseFactorial[n - 1], static_cast<u32>(n));
    }
    for (int n = 0; n < AtanSeriesTerms; ++n) {
        t.InverseOdd[n] = DivSmall(WideInteger(1), static_cast<u32>(2 * n + 1));
    }
    // pi/2 = 1.921fb544 42d18469 898cc517 01b839a2 52... in hexadecimal, rounded
    // to 120 fraction bits.
    t.HalfPi = {0x01921fb54442d184u, 0x69898cc51701b83au};
    t.TwoOverPi = Reciprocal(t.HalfPi);
    for (int j = 0; j <= AtanSteps; ++j) {
        t.AtanOfStep[j] = AtanByEuler(Step(static_cast<u32>(j), AtanSteps));
    }
    for (int j = 0; j <= TrigSteps; ++j) {
        const TWide h = Step(static_cast<u32>(j), TrigDivisions);
        t.SinOfStep[j] = SinSeries(t.InverseFactorial, h);
        t.CosOfStep[j] = CosSeries(t.InverseFactorial, h);
    }
    return t;
}

const TTables& Tables() {
    static const TTables tables = MakeTables();
    return tables;
}

// Far outside the angles the table produces (|v| >= 32): double precision only.
double ToDouble(const TExtended& v) {
    if (v.Kind == TKind::Zero) {
        return v.Negative ? -0.0 : 0.0;
    }
    const double m = std::ldexp(static_cast<double>(v.Significand >> 11), v.Exponent - 52);
    return v.Negative ? -m : m;
}

TExtended FromDouble(double d) {
    if (d == 0) {
        return Zero(std::signbit(d));
    }
    int exponent = 0;
    const double fraction = std::frexp(std::fabs(d), &exponent);
    const u64 m = static_cast<u64>(std::ldexp(fraction, 53)) << 11;
    return TExtended::FromParts(d < 0, exponent - 1, m);
}

struct TSinCos {
    TExtended Sin;
    TExtended Cos;
};

// pi/2 - HalfPi in units of 2^-240, negative: -0x5dadfb63 eeeb3067 17fbe882 b389d9.
constexpr TWide HalfPiTail{0xffa252049c1114cfu, 0x98e804177d4c7627u};

// The quadrant: sin x is sin r, cos r, -sin r, -cos r for k = 0, 1, 2, 3 (mod 4).
TSinCos InQuadrant(const TExtended& sinR, const TExtended& cosR, i32 k) {
    switch (static_cast<u32>(k) & 3u) {
    case 0:
        return {sinR, cosR};
    case 1:
        return {cosR, -sinR};
    case 2:
        return {-sinR, -cosR};
    default:
        return {-cosR, sinR};
    }
}

// sin and cos of r = rHigh - kTail * 2^-240 for |r| < 2^-24: sin r = r (1 - r^2/6
// + r^4/120) with r scaled by 2^s, cos r = 1 - r^2/2 + r^4/24.
TSinCos SinCosNearMultiple(const TWide& rHigh, const TWide& kTail, i32 k) {
    // Scale so that the scaled rHigh stays below 1/2; at most 2^100.
    const int top = IsZero(rHigh) ? 0 : 127 - LeadingZeros(Abs(rHigh));
    int s = FractionBits - 2 - top;
    if (s > 100) {
        s = 100;
    }
    const TWide scaled = ShiftLeft(rHigh, s) - ShiftRight(kTail, FractionBits - s);
    if (IsZero(scaled)) {
        return InQuadrant(Zero(false), TExtended(1), k);
    }
    const TWide z = ShiftRight(scaled * scaled, 2 * s);
    const TWide one = WideInteger(1);
    const TWide sinFactor = one - z * (DivSmall(one, 6) - DivSmall(z, 120));
    const TWide cosR = one - z * (DivSmall(one, 2) - DivSmall(z, 24));
    TExtended sinR = ToExtended(scaled * sinFactor);
    sinR.Exponent -= s;
    return InQuadrant(sinR, ToExtended(cosR), k);
}

// Both at once: the physics always asks for the cosine and the sine of the same
// angle, one after the other.
TSinCos ComputeSinCos(const TExtended& v) {
    if (IsNaN(v)) {
        return {QuietNaN(v), QuietNaN(v)};
    }
    if (v.Kind == TKind::Infinite) {
        return {TExtended::DefaultNaN(), TExtended::DefaultNaN()};
    }
    // Below 2^-32 the series' second term is under half a unit in the 64th bit.
    if (v.Kind == TKind::Zero || v.Exponent < -32) {
        return {v, TExtended(1)};
    }
    if (v.Exponent >= 5) {
        const double d = ToDouble(v);
        return {FromDouble(std::sin(d)), FromDouble(std::cos(d))};
    }
    const TTables& t = Tables();
    const TWide x = ToWide(v);
    // k = nearest integer to x / (pi/2); r = x - k pi/2.
    const i32 k = Floor(x * t.TwoOverPi + ShiftRight(WideInteger(1), 1));
    const u32 kMagnitude = static_cast<u32>(k >= 0 ? k : -k);
    const TWide kHalfPi = MulSmall(t.HalfPi, kMagnitude);
    const TWide rHigh = k >= 0 ? x - kHalfPi : x + kHalfPi;
    // pi/2 beyond its 120 bits: HalfPi + HalfPiTail * 2^-240 is pi/2 to 240 bits.
    const TWide tail = MulSmall(HalfPiTail, kMagnitude);
    const TWide kTail = k >= 0 ? tail : -tail;
    const TWide rHighMagnitude = Abs(rHigh);
    if (rHighMagnitude.Hi < (u64{1} << (96 - 64))) {
        // |r| < 2^-24: only an argument within that of a multiple of pi/2 (no
        // float is, but a 64-bit value may be). r is then worked with scaled by
        // 2^s, so that its leading bits are kept.
        return SinCosNearMultiple(rHigh, kTail, k);
    }
    const TWide r = rHigh - ShiftRight(kTail, FractionBits);
    // r = h + l with h the nearest multiple of 1/64 (tabulated) and |l| <= 1/128:
    // sin r = sin h cos l + cos h sin l, cos r = cos h cos l - sin h sin l, with
    // the short series of l (terms to l^14/14!, under 2^-130).
    const i32 j = Floor(MulSmall(r, TrigDivisions) + ShiftRight(WideInteger(1), 1));
    const u32 index = static_cast<u32>(j >= 0 ? j : -j);
    const TWide h = Step(index, TrigDivisions);
    const TWide l = r - (j >= 0 ? h : -h);
    const TWide sinL = SinSeries(t.InverseFactorial, l, 13);
    const TWide cosL = CosSeries(t.InverseFactorial, l, 14);
    const TWide sinH = j >= 0 ? t.SinOfStep[index] : -t.SinOfStep[index];
    const TWide cosH = t.CosOfStep[index];
    const TWide sinR = sinH * cosL + cosH * sinL;
    const TWide cosR = cosH * cosL - sinH * sinL;
    return InQuadrant(ToExtended(sinR), ToExtended(cosR), k);
}

bool SameValue(const TExtended& a, const TExtended& b) {
    return a.Kind == b.Kind && a.Negative == b.Negative && a.Exponent == b.Exponent &&
           a.Significand == b.Significand;
}

TSinCos SinCos(const TExtended& v) {
    // A few recent angles and their pairs. A ball's heading changes only at a
    // rebound or a collision, so from step to step the same headings come back:
    // most steps compute no sine at all, and the second of the two calls for an
    // angle never does.
    struct TEntry {
        TExtended Angle = TExtended::DefaultNaN();
        TSinCos Value;
    };
    constexpr std::size_t Entries = 8;
    thread_local std::array<TEntry, Entries> recent;
    const u64 key = v.Significand ^ (v.Significand >> 29) ^ static_cast<u64>(v.Exponent) ^
                    (v.Negative ? 0x5555u : 0u);
    TEntry& entry = recent[static_cast<std::size_t>(key ^ (key >> 3) ^ (key >> 7)) % Entries];
    if (!SameValue(v, entry.Angle) || IsNaN(v)) {
        entry.Value = ComputeSinCos(v);
        entry.Angle = v;
    }
    return entry.Value;
}

// atan(x) for 0 <= x <= 1: atan(c) + atan((x - c) / (1 + x c)) with c the
// nearest 64th, so the series runs on at most 1/128 (terms to y^19/19).
TWide AtanUnit(const TWide& x) {
    const TTables& t = Tables();
    const i32 j = Floor(MulSmall(x, AtanSteps) + ShiftRight(WideInteger(1), 1));
    const TWide c = Step(static_cast<u32>(j), AtanSteps);
    const TWide y = (x - c) * Reciprocal(WideInteger(1) + x * c);
    const TWide z = y * y;
    TWide sum = t.InverseOdd[AtanSeriesTerms - 1];
    for (int n = AtanSeriesTerms - 2; n >= 0; --n) {
        sum = t.InverseOdd[n] - z * sum;
    }
    return t.AtanOfStep[j] + y * sum;
}

} // namespace

// ---------------------------------------------------------------------------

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
    if (IsNaN(a) || IsNaN(b)) {
        return PropagateNaN(a, b);
    }
    if (a.Kind == TKind::Infinite || b.Kind == TKind::Infinite) {
        if (a.Kind == TKind::Zero || b.Kind == TKind::Zero) {
            return TExtended::DefaultNaN();
        }
        return TExtended::Infinity(negative);
    }
    if (a.Kind == TKind::Zero || b.Kind == TKind::Zero) {
        return Zero(negative);
    }
    // The product of two significands in [2^63, 2^64) lies in [2^126, 2^128).
    return NormaliseRoundPack(negative, a.Exponent + b.Exponent + 1,
                              Mul64(a.Significand, b.Significand));
}

TExtended operator/(const TExtended& a, const TExtended& b) {
    const bool negative = a.Negative != b.Negative;
    if (IsNaN(a) || IsNaN(b)) {
        return PropagateNaN(a, b);
    }
    if (a.Kind == TKind::Infinite) {
        return b.Kind == TKind::Infinite ? TExtended::DefaultNaN() : TExtended::Infinity(negative);
    }
    if (b.Kind == TKind::Infinite) {
        return Zero(negative);
    }
    if (b.Kind == TKind::Zero) {
        return a.Kind == TKind::Zero ? TExtended::DefaultNaN() : TExtended::Infinity(negative);
    }
    if (a.Kind == TKind::Zero) {
        return Zero(negative);
    }
    const u64 n = a.Significand;
    const u64 d = b.Significand;
    // 64 quotient bits: the first is the unit when n >= d, else the half.
    i32 exponent = a.Exponent - b.Exponent;
    u64 remainder = 0;
    u64 q;
    if (n >= d) {
        q = Divide128(n >> 1, n << 63, d, remainder);
    } else {
        --exponent;
        q = Divide128(n, 0, d, remainder);
    }
    // What is left is remainder / d of a unit in the last place.
    const u64 rest = d - remainder;
    return RoundPack(negative, exponent,
                     {q, RemainderWord(remainder != 0, remainder > rest, remainder == rest)});
}

TExtended Sqrt(const TExtended& v) {
    if (IsNaN(v)) {
        return QuietNaN(v);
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
    const U128 n = ShiftLeft({0, v.Significand}, s);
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
        const u64 quotient = n.Hi >= root ? ~u64{0} : Divide128(n.Hi, n.Lo, root, ignored);
        // (root + quotient) / 2 without overflow.
        root = (root >> 1) + (quotient >> 1) + (root & quotient & 1);
        if (root < (u64{1} << 63)) {
            root = u64{1} << 63;
        }
    }
    while (Less(n, Mul64(root, root))) {
        --root;
    }
    while (root != ~u64{0}) {
        const U128 next = Add(Mul64(root, root), Add({0, root}, {0, root + 1}));
        if (Less(n, next)) {
            break;
        }
        ++root;
    }
    const U128 remainder = Sub(n, Mul64(root, root));
    // The root never lies exactly halfway: (q + 1/2)^2 is never an integer.
    // It lies above halfway when remainder > root.
    const bool nonZero = remainder.Hi != 0 || remainder.Lo != 0;
    const bool above = remainder.Hi != 0 || remainder.Lo > root;
    const i32 exponent = 63 + (v.Exponent - 63 - s) / 2;
    return RoundPack(false, exponent, {root, RemainderWord(nonZero, above, false)});
}

bool operator==(const TExtended& a, const TExtended& b) {
    if (IsNaN(a) || IsNaN(b)) {
        return false;
    }
    if (a.Kind == TKind::Zero || b.Kind == TKind::Zero) {
        return a.Kind == b.Kind;
    }
    return a.Negative == b.Negative && a.Kind == b.Kind && a.Exponent == b.Exponent &&
           a.Significand == b.Significand;
}

bool operator<(const TExtended& a, const TExtended& b) {
    if (IsNaN(a) || IsNaN(b) || a == b) {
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

TExtended Sin(const TExtended& v) {
    return SinCos(v).Sin;
}

TExtended Cos(const TExtended& v) {
    return SinCos(v).Cos;
}

TExtended Atan(const TExtended& v) {
    if (IsNaN(v)) {
        return QuietNaN(v);
    }
    const TTables& t = Tables();
    if (v.Kind == TKind::Infinite) {
        const TExtended halfPi = ToExtended(t.HalfPi);
        return v.Negative ? -halfPi : halfPi;
    }
    // Below 2^-32 the series' second term is under half a unit in the 64th bit.
    if (v.Kind == TKind::Zero || v.Exponent < -32) {
        return v;
    }
    TWide result;
    if (v.Exponent < 0 || (v.Exponent == 0 && v.Significand == TopBit)) {
        // |v| <= 1.
        TExtended magnitude = v;
        magnitude.Negative = false;
        result = AtanUnit(ToWide(magnitude));
    } else {
        // atan |v| = pi/2 - atan(1/|v|).
        const TWide inverse = v.Exponent >= 128
                                  ? TWide{}
                                  : ShiftRight(ReciprocalOfSignificand(v.Significand), v.Exponent);
        result = t.HalfPi - AtanUnit(inverse);
    }
    return ToExtended(v.Negative ? -result : result);
}

TExtended Exp(const TExtended& v) {
    if (IsNaN(v)) {
        return QuietNaN(v);
    }
    if (v.Kind == TKind::Infinite) {
        return v.Negative ? Zero(false) : v;
    }
    // Within 2^-66 of zero the result rounds to 1 either way.
    if (v.Kind == TKind::Zero || v.Exponent < -66) {
        return TExtended(1);
    }
    if (v.Exponent >= 2) {
        // |v| >= 4, beyond the pauses' exponents: exp(v/2)^2, a few units in the
        // last place at most; overflow as the x87 format.
        if (v.Exponent >= 14) {
            return v.Negative ? Zero(false) : TExtended::Infinity(false);
        }
        TExtended half = v;
        --half.Exponent;
        const TExtended root = Exp(half);
        return root * root;
    }
    const TTables& t = Tables();
    // exp(v) = exp(v / 2^k)^(2^k) with |v / 2^k| < 1/16.
    const int k = v.Exponent + 5 > 0 ? v.Exponent + 5 : 0;
    const TWide y = ShiftRight(ToWide(v), k);
    TWide sum = t.InverseFactorial[ExpTerms];
    for (int n = ExpTerms - 1; n >= 0; --n) {
        sum = t.InverseFactorial[n] + y * sum;
    }
    for (int i = 0; i < k; ++i) {
        sum = sum * sum;
    }
    return ToExtended(sum);
}
