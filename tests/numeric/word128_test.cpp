// The 128-bit word: products, quotients, shifts and the signed view, on fixed
// cases everywhere and, where this compiler has a 128-bit integer of its own,
// against it on random and edge operands. Built twice: once on the path this
// processor takes, once with the portable path forced.

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "numeric/word128.h"

namespace {

using u64 = std::uint64_t;
constexpr u64 AllOnes = ~u64{0};
constexpr u64 TopBit = u64{1} << 63;

std::string Hex(const TWord128& w) {
    char text[40];
    std::snprintf(text, sizeof text, "%016llx:%016llx", static_cast<unsigned long long>(w.Hi),
                  static_cast<unsigned long long>(w.Lo));
    return text;
}

testing::AssertionResult Same(const TWord128& got, const TWord128& want) {
    if (got == want) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "got " << Hex(got) << ", want " << Hex(want);
}

TEST(Word128, ProductsOfWordsCarryAcrossTheHalves) {
    struct TCase {
        u64 a, b;
        TWord128 want;
    } cases[] = {
        {0, AllOnes, {0, 0}},
        {1, AllOnes, {0, AllOnes}},
        {AllOnes, AllOnes, {AllOnes - 1, 1}},
        {TopBit, 2, {1, 0}},
        {0xffffffffu, 0xffffffffu, {0, 0xfffffffe00000001u}},
        {0x100000000u, 0x100000000u, {1, 0}},
        {0xc90fdaa22168c235u, 0xc90fdaa22168c235u, {0x9de9e64df22ef2d2u, 0xb3ea3c0408645ef9u}},
    };
    for (const TCase& c : cases) {
        EXPECT_TRUE(Same(MultiplyWords(c.a, c.b), c.want)) << c.a << " * " << c.b;
    }
}

TEST(Word128, SumsDifferencesAndShiftsCarryBorrowAndWrap) {
    EXPECT_TRUE(Same(TWord128{0, AllOnes} + TWord128{0, 1}, {1, 0}));
    EXPECT_TRUE(Same(TWord128{AllOnes, AllOnes} + TWord128{0, 1}, {0, 0}));
    EXPECT_TRUE(Same(TWord128{1, 0} - TWord128{0, 1}, {0, AllOnes}));
    EXPECT_TRUE(Same(-TWord128{0, 1}, {AllOnes, AllOnes}));
    EXPECT_TRUE((TWord128{0, AllOnes} < TWord128{1, 0}));
    EXPECT_FALSE((TWord128{1, 0} < TWord128{0, AllOnes}));

    const TWord128 x{0x8000000000000001u, 0x8000000000000003u};
    struct TShift {
        int n;
        TWord128 left, right;
        TWord128 sticky;
    } shifts[] = {
        {0, x, x, x},
        {1,
         {0x0000000000000003u, 0x0000000000000006u},
         {0x4000000000000000u, 0xc000000000000001u},
         {0x4000000000000000u, 0xc000000000000001u}},
        {63,
         {0xc000000000000001u, 0x8000000000000000u},
         {1, 0x0000000000000003u},
         {1, 0x0000000000000003u}},
        {64, {0x8000000000000003u, 0}, {0, 0x8000000000000001u}, {0, 0x8000000000000001u}},
        {65, {0x0000000000000006u, 0}, {0, 0x4000000000000000u}, {0, 0x4000000000000001u}},
        {127, {0x8000000000000000u, 0}, {0, 1}, {0, 1}},
        {128, {0, 0}, {0, 0}, {0, 1}},
    };
    for (const TShift& s : shifts) {
        EXPECT_TRUE(Same(ShiftLeft(x, s.n), s.left)) << s.n;
        EXPECT_TRUE(Same(ShiftRight(x, s.n), s.right)) << s.n;
        EXPECT_TRUE(Same(ShiftRightSticky(x, s.n), s.sticky)) << s.n;
    }
    // Nothing lost, nothing folded in.
    EXPECT_TRUE(Same(ShiftRightSticky({0, 8}, 3), {0, 1}));
    EXPECT_TRUE(Same(ShiftRightSticky({0, 0}, 130), {0, 0}));

    EXPECT_EQ(LeadingZeros({TopBit, 0}), 0);
    EXPECT_EQ(LeadingZeros({1, 0}), 63);
    EXPECT_EQ(LeadingZeros({0, TopBit}), 64);
    EXPECT_EQ(LeadingZeros({0, 1}), 127);
}

TEST(Word128, QuotientsAndRemainders) {
    u64 remainder = 0;
    // (2^64 - 1) * 2^64 / (2^64 - 1) = 2^64 does not fit; one less than the divisor does.
    EXPECT_EQ(DivideNormalised(AllOnes - 1, AllOnes, AllOnes, remainder), AllOnes);
    EXPECT_EQ(remainder, AllOnes - 1);
    EXPECT_EQ(DivideNormalised(0, 12345, TopBit, remainder), 0u);
    EXPECT_EQ(remainder, 12345u);
    EXPECT_EQ(DivideNormalised(1, 0, TopBit, remainder), 2u);
    EXPECT_EQ(remainder, 0u);

    EXPECT_TRUE(Same(DivideByWord({AllOnes, AllOnes}, 1, remainder), {AllOnes, AllOnes}));
    EXPECT_EQ(remainder, 0u);
    EXPECT_TRUE(Same(DivideByWord({AllOnes, AllOnes}, AllOnes, remainder), {1, 1}));
    EXPECT_EQ(remainder, 0u);
    // A divisor above 2^63: the remainder doubled no longer fits a word.
    EXPECT_TRUE(Same(DivideByWord({TopBit, 5}, TopBit + 1, remainder), {0, AllOnes - 1}));
    EXPECT_EQ(remainder, 7u);
    EXPECT_TRUE(Same(DivideByWord({0, 1000}, 7, remainder), {0, 142}));
    EXPECT_EQ(remainder, 6u);
}

TEST(Int128, SignedProductsOrderAndDivisionTowardsZero) {
    const TInt128 big = TInt128{std::int64_t{1} << 62} * (std::int64_t{1} << 62);
    EXPECT_TRUE(Same(big.Word(), {u64{1} << 60, 0}));
    EXPECT_TRUE(Same((-big).Word(), {~u64{0} << 60, 0}));
    EXPECT_TRUE(Same((TInt128{-3} * TInt128{5}).Word(), {AllOnes, static_cast<u64>(-15)}));
    EXPECT_TRUE(Same((TInt128{-3} * TInt128{-5}).Word(), {0, 15}));

    EXPECT_TRUE(TInt128{-1} < TInt128{0});
    EXPECT_TRUE(-big < TInt128{-1});
    EXPECT_TRUE(big > TInt128{INT64_MAX});
    EXPECT_TRUE(TInt128{4} <= TInt128{4});
    EXPECT_TRUE(TInt128{4} >= TInt128{4});
    EXPECT_FALSE(TInt128{4} < TInt128{4});
    EXPECT_TRUE(TInt128{-7} + TInt128{7} == TInt128{0});

    struct TCase {
        std::int64_t a, d, quotient, remainder;
    } cases[] = {
        {7, 2, 3, 1},
        {-7, 2, -3, -1},
        {6, 3, 2, 0},
        {-6, 3, -2, 0},
        {0, 5, 0, 0},
        {INT64_MIN, 1, INT64_MIN, 0},
        {INT64_MIN, INT64_MAX, -1, -1},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(static_cast<std::int64_t>(TInt128{c.a} / c.d), c.quotient) << c.a << " / " << c.d;
        EXPECT_EQ(static_cast<std::int64_t>(TInt128{c.a} % c.d), c.remainder)
            << c.a << " % " << c.d;
    }
    // A quotient wider than a word keeps its sign.
    EXPECT_TRUE(Same((-big / 4).Word(),
                     (-(TInt128{std::int64_t{1} << 62} * (std::int64_t{1} << 60))).Word()));
}

#if defined(__SIZEOF_INT128__)
// This compiler's own 128-bit integer as the reference, whichever path the word takes.
__extension__ using TReference = unsigned __int128;
__extension__ using TSignedReference = __int128;

TReference Ref(const TWord128& w) {
    return (static_cast<TReference>(w.Hi) << 64) | w.Lo;
}
TWord128 Word(TReference v) {
    return {static_cast<u64>(v >> 64), static_cast<u64>(v)};
}

// Random words, with now and then a half or all of it at an edge.
u64 Operand(std::mt19937_64& rng) {
    switch (rng() % 6) {
    case 0:
        return 0;
    case 1:
        return AllOnes;
    case 2:
        return rng() >> (rng() % 64);
    case 3:
        return TopBit | (rng() & 0xffffffffu);
    default:
        return rng();
    }
}

TEST(Word128AgainstTheCompilersInteger, RandomOperands) {
    std::mt19937_64 rng(128u);
    for (int i = 0; i < 200000; ++i) {
        const TWord128 a{Operand(rng), Operand(rng)};
        const TWord128 b{Operand(rng), Operand(rng)};
        ASSERT_TRUE(Same(MultiplyWords(a.Lo, b.Lo), Word(static_cast<TReference>(a.Lo) * b.Lo)));
        ASSERT_TRUE(Same(MultiplyLow(a, b), Word(Ref(a) * Ref(b))));
        ASSERT_TRUE(Same(a + b, Word(Ref(a) + Ref(b))));
        ASSERT_TRUE(Same(a - b, Word(Ref(a) - Ref(b))));
        ASSERT_EQ(a < b, Ref(a) < Ref(b));
        const int n = static_cast<int>(rng() % 128);
        ASSERT_TRUE(Same(ShiftLeft(a, n), Word(Ref(a) << n))) << n;
        ASSERT_TRUE(Same(ShiftRight(a, n), Word(Ref(a) >> n))) << n;

        const u64 d = b.Lo == 0 ? 1 : b.Lo;
        u64 remainder = 0;
        ASSERT_TRUE(Same(DivideByWord(a, d, remainder), Word(Ref(a) / d))) << Hex(a) << " / " << d;
        ASSERT_EQ(remainder, static_cast<u64>(Ref(a) % d));

        const u64 normalised = d | TopBit;
        const u64 hi = a.Hi % normalised;
        const TReference n128 = (static_cast<TReference>(hi) << 64) | a.Lo;
        ASSERT_EQ(DivideNormalised(hi, a.Lo, normalised, remainder), n128 / normalised);
        ASSERT_EQ(remainder, static_cast<u64>(n128 % normalised));

        const auto sa = static_cast<TSignedReference>(Ref(a));
        const auto sd = static_cast<std::int64_t>(d >> 1 | 1);
        const TInt128 ia = TInt128{static_cast<std::int64_t>(a.Hi)} *
                               TInt128{std::int64_t{1} << 32} * TInt128{std::int64_t{1} << 32} +
                           TInt128{static_cast<std::int64_t>(a.Lo >> 1)} * 2 +
                           TInt128{static_cast<std::int64_t>(a.Lo & 1)};
        ASSERT_TRUE(Same(ia.Word(), a));
        ASSERT_TRUE(Same((ia / sd).Word(), Word(static_cast<TReference>(sa / sd))));
        ASSERT_TRUE(Same((ia % sd).Word(), Word(static_cast<TReference>(sa % sd))));
        ASSERT_EQ(ia < TInt128{static_cast<std::int64_t>(b.Lo)},
                  sa < static_cast<TSignedReference>(static_cast<std::int64_t>(b.Lo)));
    }
}
#endif

} // namespace
