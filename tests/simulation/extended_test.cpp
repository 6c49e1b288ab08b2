// The portable 64-bit-significand arithmetic. Everywhere: results recorded from
// the x87 unit (x86-64, long double), which the integer arithmetic must give
// bit for bit on any processor. Where long double is the x87 format: operation
// by operation against the native unit, on random and on hard inputs.

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "extended_bits.h"
#include "float_bits.h"
#include "simulation/arithmetic.h"
#include "simulation/extended.h"
#include "simulation/extended_functions.h"

namespace {

TExtended X(float f) {
    return TExtended(f);
}

TExtended Parts(bool negative, int exponent, std::uint64_t significand) {
    return TExtended::FromParts(negative, exponent, significand);
}

// ---------------------------------------------------------------------------
// Everywhere.

TEST(ExtendedKnown, ConstantsAreTheX87Roundings) {
    // pi, 0.023 and 0.001 as the x87 compiler stores the literals.
    EXPECT_TRUE(SameBits(PortableArithmetic::Pi, {0x4000, 0xc90fdaa22168c235u}));
    EXPECT_TRUE(SameBits(PortableArithmetic::HalfPi, {0x3fff, 0xc90fdaa22168c235u}));
    EXPECT_TRUE(SameBits(PortableArithmetic::PointZeroTwoThree, {0x3ff9, 0xbc6a7ef9db22d0e5u}));
    EXPECT_TRUE(SameBits(PortableArithmetic::PointZeroZeroOne, {0x3ff5, 0x83126e978d4fdf3bu}));
#ifdef BILLIARDS_X87_LONG_DOUBLE
    // The native arithmetic's constants, made from the same bits, are the literals.
    EXPECT_EQ(X87Arithmetic::Pi, 3.14159265358979323846264338327950288L);
    EXPECT_EQ(X87Arithmetic::HalfPi, 3.14159265358979323846264338327950288L / 2);
    EXPECT_EQ(X87Arithmetic::PointZeroTwoThree, 0.023L);
    EXPECT_EQ(X87Arithmetic::PointZeroZeroOne, 0.001L);
#endif
}

struct TBinaryCase {
    const char* what;
    TExtended a;
    TExtended b;
    TX87Bits sum;
    TX87Bits difference;
    TX87Bits product;
    TX87Bits quotient;
};

TEST(ExtendedKnown, FourOperationsGiveTheRecordedBits) {
    const TExtended one(1);
    const TExtended three(3);
    // 2^-64: half a unit in the last place of 1.
    const TExtended tieBelow = Parts(false, -64, 0x8000000000000000u);
    const TBinaryCase cases[] = {
        {"1 and 3",
         one,
         three,
         {0x4001, 0x8000000000000000u},
         {0xc000, 0x8000000000000000u},
         {0x4000, 0xc000000000000000u},
         {0x3ffd, 0xaaaaaaaaaaaaaaabu}},
        // 1 + 2^-64 is exactly halfway: ties to the even 1. 1 - 2^-64 is exact.
        {"1 and half a unit",
         one,
         tieBelow,
         {0x3fff, 0x8000000000000000u},
         {0x3ffe, 0xffffffffffffffffu},
         {0x3fbf, 0x8000000000000000u},
         {0x403f, 0x8000000000000000u}},
        // 1 + 2^-63 + 2^-64 is halfway between two odd and even neighbours: up to the even one.
        {"odd last bit and half a unit",
         Parts(false, 0, 0x8000000000000001u),
         tieBelow,
         {0x3fff, 0x8000000000000002u},
         {0x3fff, 0x8000000000000000u},
         {0x3fbf, 0x8000000000000001u},
         {0x403f, 0x8000000000000001u}},
        {"0.1f and -0.3f",
         X(0.1f),
         X(-0.3f),
         {0xbffc, 0xcccccd8000000000u},
         {0x3ffd, 0xcccccd4000000000u},
         {0xbff9, 0xf5c2903d70a40000u},
         {0xbffd, 0xaaaaaa638e3912f7u}},
        {"large and tiny",
         Parts(false, 40, 0xfedcba9876543210u),
         Parts(true, -30, 0x8123456789abcdefu),
         {0x4027, 0xfedcba9876543210u},
         {0x4027, 0xfedcba9876543210u},
         {0xc00a, 0x8090574ce8a1f04au},
         {0xc045, 0xfc9de2adac8bd769u}},
    };
    for (const TBinaryCase& c : cases) {
        EXPECT_TRUE(SameBits(c.a + c.b, c.sum)) << c.what << " +";
        EXPECT_TRUE(SameBits(c.a - c.b, c.difference)) << c.what << " -";
        EXPECT_TRUE(SameBits(c.a * c.b, c.product)) << c.what << " *";
        EXPECT_TRUE(SameBits(c.a / c.b, c.quotient)) << c.what << " /";
    }
}

TEST(ExtendedKnown, SquareRoots) {
    EXPECT_TRUE(SameBits(Sqrt(TExtended(2)), {0x3fff, 0xb504f333f9de6484u}));
    EXPECT_TRUE(SameBits(Sqrt(TExtended(144)), {0x4002, 0xc000000000000000u}));
    // 3-4-5 in floats, the exact kind of sum the physics forms.
    EXPECT_TRUE(
        SameBits(Sqrt(X(0.6f) * X(0.6f) + X(0.8f) * X(0.8f)), {0x3fff, 0x80000033333335c3u}));
    EXPECT_TRUE(SameBits(Sqrt(-TExtended()), {0x8000, 0}));
    EXPECT_NE(Sqrt(TExtended(-1)), Sqrt(TExtended(-1)));
}

TEST(ExtendedKnown, SignedZeros) {
    const TExtended zero;
    const TExtended negativeZero = -zero;
    const TExtended five(5);
    struct TCase {
        const char* what;
        TExtended got;
        bool negative;
    } cases[] = {
        {"x - x", five - five, false},
        {"-x + x", -five + five, false},
        {"-0 + -0", negativeZero + negativeZero, true},
        {"-0 + 0", negativeZero + zero, false},
        {"-0 - 0", negativeZero - zero, true},
        {"0 - 0", zero - zero, false},
        {"-0 * 5", negativeZero * five, true},
        {"0 * -5", zero * -five, true},
        {"-0 / 5", negativeZero / five, true},
        {"0 / -5", zero / -five, true},
        {"sqrt -0", Sqrt(negativeZero), true},
        {"from -0.0f", X(-0.0f), true},
        {"sin -0", Sin(negativeZero), true},
        {"atan -0", Atan(negativeZero), true},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(c.got.Kind, TExtended::TKind::Zero) << c.what;
        EXPECT_EQ(c.got.Negative, c.negative) << c.what;
    }
    EXPECT_TRUE(SameFloat(ToFloat(negativeZero), -0.0f));
    EXPECT_EQ(negativeZero, zero);
    EXPECT_FALSE(negativeZero < zero);
}

TEST(ExtendedKnown, ToFloatRoundsOnceFromSixtyFourBits) {
    struct TCase {
        const char* what;
        TExtended v;
        std::uint32_t want;
    } cases[] = {
        {"1", TExtended(1), 0x3f800000u},
        // 1 + 2^-24 is halfway between 1 and the next float: to even, 1.
        {"halfway to even below", Parts(false, 0, 0x8000008000000000u), 0x3f800000u},
        {"halfway to even above", Parts(false, 0, 0x8000018000000000u), 0x3f800002u},
        {"just above halfway", Parts(false, 0, 0x8000008000000001u), 0x3f800001u},
        {"just below halfway", Parts(false, 0, 0x8000007fffffffffu), 0x3f800000u},
        {"largest float", Parts(false, 127, 0xffffff0000000000u), 0x7f7fffffu},
        {"rounds up past the largest float", Parts(false, 127, 0xffffff8000000000u), 0x7f800000u},
        {"2^128", Parts(true, 128, 0x8000000000000000u), 0xff800000u},
        {"smallest normal", Parts(false, -126, 0x8000000000000000u), 0x00800000u},
        {"largest subnormal", Parts(false, -127, 0xfffffe0000000000u), 0x007fffffu},
        {"subnormal rounding up to the smallest normal", Parts(false, -127, 0xffffff0000000000u),
         0x00800000u},
        {"smallest subnormal", Parts(false, -149, 0x8000000000000000u), 0x00000001u},
        {"subnormal halfway, to even", Parts(false, -148, 0xa000000000000000u), 0x00000002u},
        {"subnormal halfway, odd up", Parts(false, -148, 0xe000000000000000u), 0x00000004u},
        {"half the smallest subnormal: to zero", Parts(false, -150, 0x8000000000000000u),
         0x00000000u},
        {"just above half the smallest subnormal", Parts(true, -150, 0x8000000000000001u),
         0x80000001u},
        {"far below", Parts(false, -200, 0xffffffffffffffffu), 0x00000000u},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(Bits(ToFloat(c.v)), c.want) << c.what;
    }
}

TEST(ExtendedKnown, FloatsAndIntegersConvertExactly) {
    const std::uint32_t floats[] = {0x00000001u, 0x007fffffu, 0x00800000u, 0x3eaaaaabu,
                                    0x7f7fffffu, 0xbf800000u, 0x80000000u, 0x7f800000u};
    for (std::uint32_t bits : floats) {
        const float f = std::bit_cast<float>(bits);
        EXPECT_TRUE(SameFloat(ToFloat(TExtended(f)), f)) << std::hex << bits;
    }
    EXPECT_TRUE(SameBits(TExtended(std::int64_t{-1}), {0xbfff, 0x8000000000000000u}));
    EXPECT_TRUE(SameBits(TExtended(std::numeric_limits<std::int64_t>::min()),
                         {0xc03e, 0x8000000000000000u}));
    EXPECT_TRUE(SameBits(TExtended(std::numeric_limits<std::int64_t>::max()),
                         {0x403d, 0xfffffffffffffffeu}));
    EXPECT_TRUE(
        SameBits(TExtended(std::int64_t{0x0123456789abcdef}), {0x4037, 0x91a2b3c4d5e6f780u}));
}

TEST(ExtendedKnown, LlrintTakesTheNearestIntegerTiesToEven) {
    struct TCase {
        TExtended v;
        std::int64_t want;
    } cases[] = {
        {X(0.5f), 0},
        {X(1.5f), 2},
        {X(2.5f), 2},
        {X(-2.5f), -2},
        {X(-3.5f), -4},
        {X(0.49999997f), 0},
        {X(-0.75f), -1},
        {X(1e-30f), 0},
        // 2^62 + 1/2: the last bit of the significand is the half.
        {Parts(false, 62, 0x8000000000000001u), std::int64_t{1} << 62},
        {Parts(false, 62, 0x8000000000000003u), (std::int64_t{1} << 62) + 2},
        // 2^63 - 1/2 ties to the even 2^63, which is out of range.
        {Parts(false, 62, 0xfffffffffffffffeu), std::numeric_limits<std::int64_t>::max()},
        {Parts(false, 62, 0xffffffffffffffffu), std::numeric_limits<std::int64_t>::min()},
        {Parts(true, 63, 0x8000000000000000u), std::numeric_limits<std::int64_t>::min()},
        // Out of range: the x87 "integer indefinite".
        {Parts(false, 63, 0x8000000000000000u), std::numeric_limits<std::int64_t>::min()},
        {TExtended::Infinity(false), std::numeric_limits<std::int64_t>::min()},
        {TExtended::DefaultNaN(), std::numeric_limits<std::int64_t>::min()},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(Llrint(c.v), c.want) << Describe(X87BitsOf(c.v));
    }
}

TEST(ExtendedKnown, Comparisons) {
    const TExtended a = X(0.25f);
    const TExtended b = Parts(false, -2, 0x8000000000000001u);
    const TExtended nan = TExtended::DefaultNaN();
    EXPECT_TRUE(a < b);
    EXPECT_TRUE(-b < -a);
    EXPECT_TRUE(-a < TExtended());
    EXPECT_TRUE(TExtended() < a);
    EXPECT_TRUE(a <= a);
    EXPECT_TRUE(b >= a);
    EXPECT_TRUE(TExtended::Infinity(false) > b);
    EXPECT_TRUE(TExtended::Infinity(true) < -b);
    EXPECT_FALSE(nan == nan);
    EXPECT_FALSE(nan < a);
    EXPECT_FALSE(nan > a);
    EXPECT_TRUE(nan != nan);
}

// Sine, cosine, arc tangent and exponential as the x87 library gives them on
// x86-64, recorded. The portable functions are rounded correctly from about 150
// bits; the x87 library is off by a unit in the last place now and then (the
// sine of the float nearest 2 pi and the arc tangent of -0.9241 below are two
// such cases, checked against a 300-bit evaluation). So: the same 64 bits or
// one unit apart, and always the same float once rounded.
struct TFunctionCase {
    const char* what;
    TExtended (*function)(const TExtended&);
    TExtended x;
    TX87Bits want;
};

TExtended NextUp(const TExtended& v) {
    // Finite non-zero values only.
    TExtended r = v;
    if (++r.Significand == 0) {
        r.Significand = std::uint64_t{1} << 63;
        ++r.Exponent;
    }
    return r;
}

testing::AssertionResult WithinOneUnitOf(const TExtended& got, TX87Bits want) {
    const TExtended w = FromX87Bits(want);
    if (X87BitsOf(got) == want || X87BitsOf(NextUp(got)) == want ||
        X87BitsOf(NextUp(w)) == X87BitsOf(got)) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "got " << Describe(X87BitsOf(got)) << ", want "
                                       << Describe(want) << " or a unit from it";
}

TEST(ExtendedKnown, FunctionsAgreeWithTheRecordedX87Results) {
    const TFunctionCase cases[] = {
#include "extended_recorded_functions.inc"
    };
    int sameBits = 0;
    for (const TFunctionCase& c : cases) {
        const TExtended got = c.function(c.x);
        EXPECT_TRUE(WithinOneUnitOf(got, c.want)) << c.what << " of " << Describe(X87BitsOf(c.x));
        EXPECT_TRUE(SameFloat(ToFloat(got), ToFloat(FromX87Bits(c.want))))
            << c.what << " of " << Describe(X87BitsOf(c.x));
        sameBits += X87BitsOf(got) == c.want ? 1 : 0;
    }
    // Differences in the last bit are the exception.
    EXPECT_GE(sameBits, 60);
}

// ---------------------------------------------------------------------------
// Against the x87 unit.

#ifdef BILLIARDS_X87_LONG_DOUBLE

// Inputs that exercise the rounding: random significands, sparse ones (a few
// bits set, so that results land exactly on ties), all-ones ones, floats, and
// exponents from tiny to huge.
class TValueSource {
  public:
    explicit TValueSource(std::uint32_t seed) : Rng(seed) {}

    long double Next(int minExponent = -300, int maxExponent = 300) {
        std::uniform_int_distribution<int> kind(0, 5);
        std::uniform_int_distribution<int> exponent(minExponent, maxExponent);
        std::uniform_int_distribution<int> sign(0, 1);
        std::uint64_t significand = Rng() | (std::uint64_t{1} << 63);
        switch (kind(Rng)) {
        case 0: // a float
            significand &= 0xffffff0000000000u;
            break;
        case 1: { // a few bits set
            significand = std::uint64_t{1} << 63;
            std::uniform_int_distribution<int> bit(0, 63);
            for (int i = 0; i < 3; ++i) {
                significand |= std::uint64_t{1} << bit(Rng);
            }
            break;
        }
        case 2: // all ones below a random bit
            significand |= (std::uint64_t{1} << std::uniform_int_distribution<int>(0, 63)(Rng)) - 1;
            break;
        case 3: // a product of two floats: 48 bits
            significand &= 0xffffffffffff0000u;
            break;
        default:
            break;
        }
        return ToLongDouble(TExtended::FromParts(sign(Rng) != 0, exponent(Rng), significand));
    }

    // A value close to v: v times 2^-k, give or take a few units.
    long double Near(long double v) {
        std::uniform_int_distribution<int> k(-2, 70);
        std::uniform_int_distribution<int> nudge(-2, 2);
        long double w = std::ldexp(v, -k(Rng));
        for (int i = nudge(Rng); i != 0; i += i > 0 ? -1 : 1) {
            w = std::nextafter(w, i > 0 ? std::numeric_limits<long double>::infinity()
                                        : -std::numeric_limits<long double>::infinity());
        }
        return std::uniform_int_distribution<int>(0, 1)(Rng) != 0 ? -w : w;
    }

    std::mt19937_64 Rng;
};

TEST(ExtendedAgainstX87, FourOperationsOnRandomAndHardInputs) {
    TValueSource source(11u);
    int checked = 0;
    for (int i = 0; i < 300000; ++i) {
        const long double a = source.Next();
        // Every other pair is close in size, where cancellation and ties happen.
        const long double b = i % 2 == 0 ? source.Next() : source.Near(a);
        const TExtended pa = FromLongDouble(a);
        const TExtended pb = FromLongDouble(b);
        ASSERT_TRUE(SameAsNative(pa + pb, a + b))
            << Describe(X87BitsOf(a)) << " + " << Describe(X87BitsOf(b));
        ASSERT_TRUE(SameAsNative(pa - pb, a - b))
            << Describe(X87BitsOf(a)) << " - " << Describe(X87BitsOf(b));
        ASSERT_TRUE(SameAsNative(pa * pb, a * b))
            << Describe(X87BitsOf(a)) << " * " << Describe(X87BitsOf(b));
        ASSERT_TRUE(SameAsNative(pa / pb, a / b))
            << Describe(X87BitsOf(a)) << " / " << Describe(X87BitsOf(b));
        ASSERT_EQ(pa < pb, a < b);
        ASSERT_EQ(pa == pb, a == b);
        ASSERT_TRUE(SameAsNative(-pa, -a));
        ++checked;
    }
    EXPECT_EQ(checked, 300000);
}

TEST(ExtendedAgainstX87, SquareRoots) {
    TValueSource source(12u);
    std::mt19937 rng(13u);
    for (int i = 0; i < 200000; ++i) {
        const long double a = std::fabs(source.Next());
        ASSERT_TRUE(SameAsNative(Sqrt(FromLongDouble(a)), std::sqrt(a))) << Describe(X87BitsOf(a));
        // Exact squares, and their neighbours a unit away.
        const long double root =
            std::ldexp(static_cast<long double>(rng() | 1u), static_cast<int>(rng() % 80) - 40);
        const long double square = root * root;
        for (long double s :
             {square, std::nextafter(square, 0.0L), std::nextafter(square, 1e4000L)}) {
            ASSERT_TRUE(SameAsNative(Sqrt(FromLongDouble(s)), std::sqrt(s)))
                << Describe(X87BitsOf(s));
        }
    }
}

TEST(ExtendedAgainstX87, SumsOfSquaresOfFloatsAndTheirRoots) {
    // The physics' square roots: sqrt(p*p + q*q) of floats, then stored.
    std::mt19937 rng(14u);
    std::uniform_real_distribution<float> component(-0.3f, 0.3f);
    for (int i = 0; i < 200000; ++i) {
        const float p = component(rng);
        const float q = i % 4 == 0 ? 0.0f : component(rng);
        const long double native =
            std::sqrt(static_cast<long double>(p) * p + static_cast<long double>(q) * q);
        const TExtended portable = Sqrt(X(p) * X(p) + X(q) * X(q));
        ASSERT_TRUE(SameAsNative(portable, native)) << p << " " << q;
        ASSERT_TRUE(SameFloat(ToFloat(portable), static_cast<float>(native)));
    }
}

TEST(ExtendedAgainstX87, ToFloatIncludingTiesAndSubnormals) {
    TValueSource source(15u);
    std::mt19937_64 rng(16u);
    for (int i = 0; i < 300000; ++i) {
        // Around the float range's ends and across the subnormals.
        long double v = source.Next(-155, 130);
        if (i % 3 == 0) {
            // Exactly halfway between two floats (subnormal ones too), or a unit off.
            const int exponent = static_cast<int>(rng() % 290) - 160;
            std::uint64_t significand =
                (rng() | (std::uint64_t{1} << 63)) & ~((std::uint64_t{1} << 40) - 1);
            const int keep = exponent >= -126 ? 24 : 24 - (-126 - exponent);
            if (keep >= 0 && keep < 64) {
                significand &= ~((~std::uint64_t{0}) >> keep);
                significand |= std::uint64_t{1} << (63 - keep);
            }
            v = ToLongDouble(TExtended::FromParts(rng() % 2 != 0, exponent,
                                                  significand | (std::uint64_t{1} << 63)));
            if (i % 2 == 0) {
                v = std::nextafter(v, rng() % 2 != 0 ? 0.0L : 1e4000L);
            }
        }
        ASSERT_TRUE(SameFloat(ToFloat(FromLongDouble(v)), static_cast<float>(v)))
            << Describe(X87BitsOf(v));
    }
}

TEST(ExtendedAgainstX87, ConversionsFromFloatsAndIntegers) {
    std::mt19937_64 rng(17u);
    for (int i = 0; i < 200000; ++i) {
        const auto bits = static_cast<std::uint32_t>(rng());
        const float f = std::bit_cast<float>(bits);
        if (f == f) {
            ASSERT_TRUE(SameAsNative(TExtended(f), static_cast<long double>(f)))
                << std::hex << bits;
        }
        const auto n = static_cast<std::int64_t>(rng() >> (rng() % 64));
        ASSERT_TRUE(SameAsNative(TExtended(n), static_cast<long double>(n))) << n;
        ASSERT_TRUE(SameAsNative(TExtended(-n), static_cast<long double>(-n))) << n;
        const int k = static_cast<int>(rng());
        ASSERT_TRUE(SameAsNative(TExtended(k), static_cast<long double>(k))) << k;
    }
}

TEST(ExtendedAgainstX87, LlrintIncludingHalves) {
    TValueSource source(18u);
    std::mt19937_64 rng(19u);
    for (int i = 0; i < 200000; ++i) {
        long double v = source.Next(-3, 64);
        if (i % 2 == 0) {
            // n + 1/2 for a random n.
            v = static_cast<long double>(static_cast<std::int64_t>(rng() >> (rng() % 64)) / 2) +
                0.5L;
        }
        ASSERT_EQ(Llrint(FromLongDouble(v)), std::llrint(v)) << Describe(X87BitsOf(v));
    }
}

// The functions agree with the x87 library to the last bit but for rare cases
// in which both are within a unit; the floats the physics stores from them
// agree on all of these inputs (bench/bench_simulation.cpp counts both over
// millions).
bool WithinOneUnit(const TExtended& got, long double want) {
    const long double g = ToLongDouble(got);
    return g == want || std::nextafter(g, want) == want;
}

// The C library's sine, cosine and exponential are the reference only where the
// program computes with them; on Windows it uses ours (long_double.h).
#define SKIP_WHERE_THE_LIBRARY_FUNCTIONS_ARE_NOT_USED()                                            \
    if (OwnX87Functions) {                                                                         \
        GTEST_SKIP() << "this C library's sinl, cosl and expl are not the program's: it computes " \
                        "with its own";                                                            \
    }

TEST(ExtendedAgainstX87, SineAndCosineOfHeadings) {
    SKIP_WHERE_THE_LIBRARY_FUNCTIONS_ARE_NOT_USED();
    std::mt19937 rng(20u);
    std::uniform_real_distribution<float> angle(-6.5f, 6.5f);
    std::uniform_real_distribution<float> speed(0.0f, 0.3f);
    for (int i = 0; i < 20000; ++i) {
        const float t = angle(rng);
        const float s = speed(rng);
        const TExtended sine = Sin(X(t));
        const TExtended cosine = Cos(X(t));
        const long double nativeSine = std::sin(static_cast<long double>(t));
        const long double nativeCosine = std::cos(static_cast<long double>(t));
        ASSERT_TRUE(WithinOneUnit(sine, nativeSine)) << t;
        ASSERT_TRUE(WithinOneUnit(cosine, nativeCosine)) << t;
        ASSERT_TRUE(SameFloat(ToFloat(sine * X(s)), static_cast<float>(nativeSine * s))) << t;
        ASSERT_TRUE(SameFloat(ToFloat(cosine * X(s)), static_cast<float>(nativeCosine * s))) << t;
    }
}

TEST(ExtendedAgainstX87, ArcTangentOfQuotientsOfFloats) {
    TValueSource source(21u);
    for (int i = 0; i < 20000; ++i) {
        const float dy = static_cast<float>(source.Next(-40, 20));
        const float dx = static_cast<float>(source.Next(-40, 20));
        const long double native = std::atan(static_cast<long double>(dy) / dx);
        const TExtended portable = Atan(X(dy) / X(dx));
        ASSERT_TRUE(WithinOneUnit(portable, native)) << dy << " / " << dx;
        ASSERT_TRUE(SameFloat(ToFloat(portable), static_cast<float>(native))) << dy << " / " << dx;
    }
}

TEST(ExtendedAgainstX87, FunctionsAtTheEdgesOfTheirRanges) {
    // Floats and 64-bit values, near multiples of pi/2 included: the physics
    // passes floats only, which never come closer than about 2^-30 to one, but a
    // 64-bit value can be within 2^-64.
    const long double inputs[] = {0.0L,
                                  1e-30L,
                                  0x1p-33L,
                                  0x1p-32L,
                                  0.5L,
                                  static_cast<float>(0.78539816339744830962L),
                                  1.0L,
                                  static_cast<float>(1.5707963267948966192L),
                                  2.0L,
                                  static_cast<float>(3.14159265358979323846L),
                                  4.0L,
                                  static_cast<float>(4.71238898038468985769L),
                                  static_cast<float>(6.28318530717958647692L),
                                  1.5707963267948966192L,
                                  3.14159265358979323846L,
                                  4.71238898038468985769L,
                                  6.28318530717958647692L,
                                  25.132741228718345908L,
                                  1e6L,
                                  1e10L,
                                  0x1p64L,
                                  1e300L};
    for (long double x : inputs) {
        for (long double v : {x, -x}) {
            EXPECT_TRUE(WithinOneUnit(Atan(FromLongDouble(v)), std::atan(v)))
                << static_cast<double>(v);
            if (OwnX87Functions) {
                continue; // sine, cosine and exponential are not the library's here
            }
            // Angles far beyond the table's are computed in double only.
            if (std::fabs(v) < 32) {
                EXPECT_TRUE(WithinOneUnit(Sin(FromLongDouble(v)), std::sin(v)))
                    << static_cast<double>(v);
                EXPECT_TRUE(WithinOneUnit(Cos(FromLongDouble(v)), std::cos(v)))
                    << static_cast<double>(v);
            }
            // The pauses need |v| < 4; beyond it the result may be a few units off.
            if (std::fabs(v) < 4) {
                EXPECT_TRUE(WithinOneUnit(Exp(FromLongDouble(v)), std::exp(v)))
                    << static_cast<double>(v);
            }
        }
    }
    EXPECT_TRUE(SameAsNative(Atan(TExtended::Infinity(true)),
                             std::atan(-std::numeric_limits<long double>::infinity())));
}

#endif

} // namespace
