// The portable sine, cosine, arc tangent and exponential: the tables they
// start from (filled once, on first use), the small cache of recent angles, and
// each function's reduction and series, in the wide fixed point (wide.h),
// rounded once to 64 bits at the end.

#include "simulation/extended_functions.h"

#include <array>
#include <bit>
#include <cmath>

#include "simulation/wide.h"

namespace {

using u32 = std::uint32_t;
using u64 = std::uint64_t;
using i32 = std::int32_t;
using TKind = TExtended::TKind;

constexpr u64 TopBit = u64{1} << 63;
constexpr int FractionBits = TWide::FractionBits;

// j / divisions for a power of two: exact, by a shift.
TWide Step(u32 j, int divisions) {
    return ShiftRight(TWide::Integer(j), std::countr_zero(static_cast<u32>(divisions)));
}

// ---------------------------------------------------------------------------
// The tables, filled once on first use: inverse factorials and odd numbers for
// the series, sine and cosine at multiples of 1/64, arc tangent at multiples
// of 1/64, and pi/2.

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
    const TWide inverse = Reciprocal(TWide::Integer(1) + x * x);
    const TWide z = x * x * inverse;
    TWide term = x * inverse;
    TWide sum = term;
    for (u32 n = 1; n < 300 && !term.IsZero(); ++n) {
        term = term * z * (2 * n) / (2 * n + 1);
        sum = sum + term;
    }
    return sum;
}

// sin and cos of |r| <= about pi/4 by their Taylor series, to about 2^-125:
// f[last] z^k - ... with z = r^2 and f the inverse factorials of one parity,
// evaluated from the smallest term up.
TWide AlternatingSeries(const std::array<TWide, FactorialTerms>& inverseFactorial, const TWide& z,
                        int last) {
    TWide sum = inverseFactorial[last];
    for (int n = last - 2; n >= 0; n -= 2) {
        sum = inverseFactorial[n] - z * sum;
    }
    return sum;
}

// Terms up to r^(last)/last! are summed; last is odd for the sine, even for the cosine.
TWide SinSeries(const std::array<TWide, FactorialTerms>& inverseFactorial, const TWide& r,
                int last = FactorialTerms - 1) {
    return r * AlternatingSeries(inverseFactorial, r * r, last);
}

TWide CosSeries(const std::array<TWide, FactorialTerms>& inverseFactorial, const TWide& r,
                int last = FactorialTerms - 2) {
    return AlternatingSeries(inverseFactorial, r * r, last);
}

TTables MakeTables() {
    TTables t;
    t.InverseFactorial[0] = TWide::Integer(1);
    for (int n = 1; n < FactorialTerms; ++n) {
        t.InverseFactorial[n] = t.InverseFactorial[n - 1] / static_cast<u32>(n);
    }
    for (int n = 0; n < AtanSeriesTerms; ++n) {
        t.InverseOdd[n] = TWide::Integer(1) / static_cast<u32>(2 * n + 1);
    }
    // pi/2 = 1.921fb544 42d18469 898cc517 01b839a2 52... in hexadecimal, rounded
    // to 120 fraction bits.
    t.HalfPi = TWide::FromBits(0x01921fb54442d184u, 0x69898cc51701b83au);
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

} // namespace

// ---------------------------------------------------------------------------
// Sine and cosine: the argument reduced by the nearest multiple of pi/2, then the
// tabulated sine and cosine of the nearest 64th and the short series of the rest.

namespace {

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
        return TExtended::Zero(std::signbit(d));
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
constexpr TWide HalfPiTail = TWide::FromBits(0xffa252049c1114cfu, 0x98e804177d4c7627u);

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
    const int top = rHigh.IsZero() ? 0 : 127 - LeadingZeros(Abs(rHigh).Bits);
    int s = FractionBits - 2 - top;
    if (s > 100) {
        s = 100;
    }
    const TWide scaled = ShiftLeft(rHigh, s) - ShiftRight(kTail, FractionBits - s);
    if (scaled.IsZero()) {
        return InQuadrant(TExtended::Zero(false), TExtended(1), k);
    }
    const TWide z = ShiftRight(scaled * scaled, 2 * s);
    const TWide one = TWide::Integer(1);
    const TWide sinFactor = one - z * (one / 6 - z / 120);
    const TWide cosR = one - z * (one / 2 - z / 24);
    TExtended sinR = (scaled * sinFactor).Rounded();
    sinR.Exponent -= s;
    return InQuadrant(sinR, cosR.Rounded(), k);
}

// Both at once: the physics always asks for the cosine and the sine of the same
// angle, one after the other.
TSinCos ComputeSinCos(const TExtended& v) {
    if (v.IsNaN()) {
        return {v.Quietened(), v.Quietened()};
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
    const TWide x = TWide::Of(v);
    // k = nearest integer to x / (pi/2); r = x - k pi/2.
    const i32 k = (x * t.TwoOverPi + ShiftRight(TWide::Integer(1), 1)).Floor();
    const u32 kMagnitude = static_cast<u32>(k >= 0 ? k : -k);
    const TWide kHalfPi = t.HalfPi * kMagnitude;
    const TWide rHigh = k >= 0 ? x - kHalfPi : x + kHalfPi;
    // pi/2 beyond its 120 bits: HalfPi + HalfPiTail * 2^-240 is pi/2 to 240 bits.
    const TWide tail = HalfPiTail * kMagnitude;
    const TWide kTail = k >= 0 ? tail : -tail;
    const TWide rHighMagnitude = Abs(rHigh);
    if (rHighMagnitude.Bits.Hi < (u64{1} << (96 - 64))) {
        // |r| < 2^-24: only an argument within that of a multiple of pi/2 (no
        // float is, but a 64-bit value may be). r is then worked with scaled by
        // 2^s, so that its leading bits are kept.
        return SinCosNearMultiple(rHigh, kTail, k);
    }
    const TWide r = rHigh - ShiftRight(kTail, FractionBits);
    // r = h + l with h the nearest multiple of 1/64 (tabulated) and |l| <= 1/128:
    // sin r = sin h cos l + cos h sin l, cos r = cos h cos l - sin h sin l, with
    // the short series of l (terms to l^14/14!, under 2^-130).
    const i32 j = (r * TrigDivisions + ShiftRight(TWide::Integer(1), 1)).Floor();
    const u32 index = static_cast<u32>(j >= 0 ? j : -j);
    const TWide h = Step(index, TrigDivisions);
    const TWide l = r - (j >= 0 ? h : -h);
    const TWide sinL = SinSeries(t.InverseFactorial, l, 13);
    const TWide cosL = CosSeries(t.InverseFactorial, l, 14);
    const TWide sinH = j >= 0 ? t.SinOfStep[index] : -t.SinOfStep[index];
    const TWide cosH = t.CosOfStep[index];
    const TWide sinR = sinH * cosL + cosH * sinL;
    const TWide cosR = cosH * cosL - sinH * sinL;
    return InQuadrant(sinR.Rounded(), cosR.Rounded(), k);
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
    if (!SameValue(v, entry.Angle) || v.IsNaN()) {
        entry.Value = ComputeSinCos(v);
        entry.Angle = v;
    }
    return entry.Value;
}

} // namespace

TExtended Sin(const TExtended& v) {
    return SinCos(v).Sin;
}

TExtended Cos(const TExtended& v) {
    return SinCos(v).Cos;
}

// ---------------------------------------------------------------------------
// Arc tangent: of 1/|v| above 1, and for |v| <= 1 the tabulated arc tangent of
// the nearest 64th and a short series.

namespace {

// atan(x) for 0 <= x <= 1: atan(c) + atan((x - c) / (1 + x c)) with c the
// nearest 64th, so the series runs on at most 1/128 (terms to y^19/19).
TWide AtanUnit(const TWide& x) {
    const TTables& t = Tables();
    const i32 j = (x * AtanSteps + ShiftRight(TWide::Integer(1), 1)).Floor();
    const TWide c = Step(static_cast<u32>(j), AtanSteps);
    const TWide y = (x - c) * Reciprocal(TWide::Integer(1) + x * c);
    const TWide z = y * y;
    TWide sum = t.InverseOdd[AtanSeriesTerms - 1];
    for (int n = AtanSeriesTerms - 2; n >= 0; --n) {
        sum = t.InverseOdd[n] - z * sum;
    }
    return t.AtanOfStep[j] + y * sum;
}

} // namespace

TExtended Atan(const TExtended& v) {
    if (v.IsNaN()) {
        return v.Quietened();
    }
    const TTables& t = Tables();
    if (v.Kind == TKind::Infinite) {
        const TExtended halfPi = t.HalfPi.Rounded();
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
        result = AtanUnit(TWide::Of(magnitude));
    } else {
        // atan |v| = pi/2 - atan(1/|v|).
        const TWide inverse =
            v.Exponent >= 128
                ? TWide{}
                : ShiftRight(TWide::ReciprocalOfSignificand(v.Significand), v.Exponent);
        result = t.HalfPi - AtanUnit(inverse);
    }
    return (v.Negative ? -result : result).Rounded();
}

// ---------------------------------------------------------------------------
// Exponential: the argument halved until it is small, the series, and the
// result squared back.

TExtended Exp(const TExtended& v) {
    if (v.IsNaN()) {
        return v.Quietened();
    }
    if (v.Kind == TKind::Infinite) {
        return v.Negative ? TExtended::Zero(false) : v;
    }
    // Within 2^-66 of zero the result rounds to 1 either way.
    if (v.Kind == TKind::Zero || v.Exponent < -66) {
        return TExtended(1);
    }
    if (v.Exponent >= 2) {
        // |v| >= 4, beyond the pauses' exponents: exp(v/2)^2, a few units in the
        // last place at most; overflow as the x87 format.
        if (v.Exponent >= 14) {
            return v.Negative ? TExtended::Zero(false) : TExtended::Infinity(false);
        }
        TExtended half = v;
        --half.Exponent;
        const TExtended root = Exp(half);
        return root * root;
    }
    const TTables& t = Tables();
    // exp(v) = exp(v / 2^k)^(2^k) with |v / 2^k| < 1/16.
    const int k = v.Exponent + 5 > 0 ? v.Exponent + 5 : 0;
    const TWide y = ShiftRight(TWide::Of(v), k);
    TWide sum = t.InverseFactorial[ExpTerms];
    for (int n = ExpTerms - 1; n >= 0; --n) {
        sum = t.InverseFactorial[n] + y * sum;
    }
    for (int i = 0; i < k; ++i) {
        sum = sum * sum;
    }
    return sum.Rounded();
}
