// The physics run in the portable arithmetic. Everywhere: collisions whose
// speed lands on a float midpoint after the 64-bit square root, and whole runs,
// against results recorded on x86-64. Where long double is the x87 format: the
// same physics in both arithmetics, side by side in one binary, every stored
// float bit for bit over many random shots.

#include <bit>
#include <cstdint>
#include <random>

#include <gtest/gtest.h>

#include "float_bits.h"
#include "simulation/pacing.h"
#include "simulation/physics.h"
#include "simulation/shot_loop.h"
#include "simulation/table.h"

namespace {

using TBalls = TBall[BallCount];
using Portable = TPhysics<PortableArithmetic>;
using PortablePacing = TPacing<PortableArithmetic>;

// ---------------------------------------------------------------------------
// Square roots that land exactly on a float midpoint.
//
// With the 64-bit significand, sqrt(p*p + q*q) of a long component p and a
// short q (a glancing contact) now and then rounds to a value exactly halfway
// between two floats although the exact root is not; the store then rounds that
// tie to even, which may be the float on the other side of the exact root. A
// wider arithmetic (binary128) stores the other float, and the runs part. These
// pairs were found by a search around q = sqrt((2j + 1) p u) for the float unit
// u at p; the speed is what x86-64 stores.
struct TMidpointCase {
    std::uint32_t Along;  // p: ball j's speed, heading along the line of centres
    std::uint32_t Across; // q: ball i's speed, heading across it
    std::uint32_t Speed;  // ball i's new speed on x86-64
};

constexpr TMidpointCase MidpointCases[] = {
    {0x3e144c9fu, 0x3842d85au, 0x3e144ca0u}, // binary128 stores 0x3e144c9f
    {0x3e28c003u, 0x38b40002u, 0x3e28c004u}, // binary128 stores 0x3e28c005
    {0x3e205245u, 0x3905ffffu, 0x3e205248u}, // binary128 stores 0x3e205249
    {0x3e0dfea3u, 0x383ea88fu, 0x3e0dfea4u}, // binary128 stores 0x3e0dfea3
    {0x3e703ff8u, 0x3877fffcu, 0x3e703ff8u}, // binary128 stores 0x3e703ff9
};

// Ball 0 heads across the line of centres (pi/2) with speed q, ball 1 along it
// (0) with speed p: ball 0 takes p and keeps q, so its new speed is sqrt(p^2 + q^2).
void PlaceMidpointCase(TBalls& balls, const TMidpointCase& c) {
    const float halfPi = Portable::Stored(PortableArithmetic::HalfPi);
    balls[0] = {100.0f, 100.0f, std::bit_cast<float>(c.Across), halfPi};
    balls[1] = {120.0f, 100.0f, std::bit_cast<float>(c.Along), 0.0f};
    balls[2] = {800.0f, 400.0f, 0.0f, 0.0f};
}

TEST(PortablePhysics, SquareRootsOnAFloatMidpointStoreWhatX86Stores) {
    for (const TMidpointCase& c : MidpointCases) {
        const TExtended p(std::bit_cast<float>(c.Along));
        const TExtended q(std::bit_cast<float>(c.Across));
        // The case is what it claims: the 64-bit root is a float midpoint M (the
        // 25th bit set, none below) and M*M - p*p (exact here) is not q*q.
        const TExtended root = Sqrt(p * p + q * q);
        ASSERT_EQ(root.Significand & 0xffffffffffu, 0x8000000000u) << std::hex << c.Along;
        ASSERT_NE(root * root - p * p, q * q) << std::hex << c.Along;

        TBalls balls;
        PlaceMidpointCase(balls, c);
        Portable::CollideBalls(balls, 0, 1);
        EXPECT_TRUE(SameFloat(balls[0].Speed, std::bit_cast<float>(c.Speed)))
            << std::hex << c.Along;

        // And so does the program's own arithmetic, whichever it is here.
        PlaceMidpointCase(Balls, c);
        CollideBalls(0, 1);
        EXPECT_TRUE(SameFloat(Balls[0].Speed, std::bit_cast<float>(c.Speed)))
            << std::hex << c.Along;
        for (int b = 0; b < BallCount; ++b) {
            EXPECT_TRUE(SameBall(Balls[b], balls[b])) << std::hex << c.Along << " ball " << b;
        }
    }
}

// ---------------------------------------------------------------------------
// Whole runs against x86-64.

// Three balls packed in a corner box, all at the cue speed in random headings:
// many contacts, triple ones included, then rebounds all over the table.
void SeedCluster(TBalls& balls, std::mt19937& rng) {
    std::uniform_real_distribution<float> box(0.0f, 70.0f);
    std::uniform_real_distribution<float> heading(-3.14159f, 3.14159f);
    std::uniform_real_distribution<float> corner(0.0f, 1.0f);
    const float x0 = corner(rng) < 0.5f ? 15.0f : 860.0f;
    const float y0 = corner(rng) < 0.5f ? 15.0f : 380.0f;
    for (int i = 0; i < BallCount; ++i) {
        balls[i] = {x0 + box(rng), y0 + box(rng), CueSpeed, heading(rng)};
    }
}

// FNV-1a over every stored float after every step.
struct TRunHash {
    std::uint64_t Value = 0xcbf29ce484222325u;
    void Add(const TBalls& balls) {
        for (int i = 0; i < BallCount; ++i) {
            for (float f : {balls[i].X, balls[i].Y, balls[i].Speed, balls[i].Direction}) {
                Value = (Value ^ Bits(f)) * 0x100000001b3u;
            }
        }
    }
};

template <typename A> std::uint64_t RunClusters(std::uint32_t seed, int shots, int steps) {
    std::mt19937 rng(seed);
    TRunHash hash;
    TBalls balls;
    for (int s = 0; s < shots; ++s) {
        SeedCluster(balls, rng);
        for (int i = 0; i < steps; ++i) {
            TPhysics<A>::Step(balls);
            hash.Add(balls);
        }
    }
    return hash.Value;
}

TEST(PortablePhysics, WholeRunsMatchTheRunsRecordedOnX86) {
    // Recorded on x86-64 (the x87 unit): 12 clustered shots of 3000 steps each.
    constexpr std::uint64_t Recorded = 6190895815792495452u;
    EXPECT_EQ(RunClusters<PortableArithmetic>(2026u, 12, 3000), Recorded);
}

TEST(PortablePhysics, FramePausesAndCalibrationMatchX86) {
    // Every dial position, including those past the dial's 100.
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (int position = 0; position < 256; ++position) {
        const std::int64_t pause = PortablePacing::FramePause(static_cast<std::uint8_t>(position));
        EXPECT_EQ(pause, FramePause(static_cast<std::uint8_t>(position))) << position;
        hash = (hash ^ static_cast<std::uint64_t>(pause)) * 0x100000001b3u;
    }
    EXPECT_EQ(PortablePacing::FramePause(100), 1000);
    EXPECT_EQ(PortablePacing::FramePause(60), 2509);
    EXPECT_EQ(PortablePacing::FramePause(0), 9974);
    // Recorded on x86-64 over the 256 positions.
    constexpr std::uint64_t Recorded = 5391339903058428228u;
    EXPECT_EQ(hash, Recorded);

    struct TCase {
        std::int64_t ticks;
        std::uint32_t ms;
        std::int64_t want;
    } cases[] = {
        {1500000, 500, 3},
        {-3000000, 515, -6},
        {626000000, 500, 1252},
        {626000000, 1000, 626},
        {std::int64_t{1} << 62, 500, 9223372036855},
        {std::int64_t{1} << 62, 4000000000u, 1152922},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(PortablePacing::TicksPerMicrosecondOf(c.ticks, c.ms), c.want)
            << c.ticks << " " << c.ms;
    }
}

// ---------------------------------------------------------------------------
// Against the x87 unit, in the same binary.

#ifdef BILLIARDS_X87_LONG_DOUBLE

using Native = TPhysics<X87Arithmetic>;

testing::AssertionResult SameBalls(const TBalls& got, const TBalls& want) {
    for (int i = 0; i < BallCount; ++i) {
        const testing::AssertionResult same = SameBall(got[i], want[i]);
        if (!same) {
            return testing::AssertionFailure() << "ball " << i << ": " << same.message();
        }
    }
    return testing::AssertionSuccess();
}

TEST(PortableAgainstX87, RandomShotsEveryStoredFloat) {
    std::mt19937 rng(7u);
    std::uniform_real_distribution<float> heading(-3.14159f, 3.14159f);
    long contacts = 0;
    for (int shot = 0; shot < 200; ++shot) {
        TBalls native;
        // Half the shots from the start layout with one ball struck, half packed.
        if (shot % 2 == 0) {
            for (int i = 0; i < BallCount; ++i) {
                native[i] = StartLayout[i];
            }
            native[shot % 3].Speed = CueSpeed;
            native[shot % 3].Direction = heading(rng);
        } else {
            SeedCluster(native, rng);
        }
        TBalls portable;
        for (int i = 0; i < BallCount; ++i) {
            portable[i] = native[i];
        }
        for (int step = 0; step < 2000; ++step) {
            const float before = native[0].Speed + native[1].Speed + native[2].Speed;
            Native::Step(native);
            Portable::Step(portable);
            ASSERT_TRUE(SameBalls(portable, native)) << "shot " << shot << " step " << step;
            contacts += before != native[0].Speed + native[1].Speed + native[2].Speed ? 1 : 0;
        }
    }
    // The shots do collide: the comparison covers the exchange, not only the motion.
    EXPECT_GT(contacts, 1000);
}

TEST(PortableAgainstX87, TheRecordedRunsAreTheNativeRuns) {
    EXPECT_EQ(RunClusters<PortableArithmetic>(2026u, 12, 3000),
              RunClusters<X87Arithmetic>(2026u, 12, 3000));
}

TEST(PortableAgainstX87, CollisionsAtMidpointsFoundBySearch) {
    // The search the fixed cases came from, run for a while: every pair it finds
    // gives the same collision in both arithmetics.
    std::mt19937 rng(3u);
    int found = 0;
    for (int it = 0; it < 150000; ++it) {
        const float p = std::ldexp(static_cast<float>((rng() & 0x7fffffu) | 0x800000u), -26);
        const long double unit = std::ldexp(1.0L, -26);
        const long double m = p + (2 * static_cast<int>(rng() % 8) + 1) * unit / 2;
        const float q0 = static_cast<float>(std::sqrt(m * m - static_cast<long double>(p) * p));
        for (float q : {std::nextafter(q0, 0.0f), q0, std::nextafter(q0, 1.0f)}) {
            const long double root =
                std::sqrt(static_cast<long double>(p) * p + static_cast<long double>(q) * q);
            const TExtended portableRoot =
                Sqrt(TExtended(p) * TExtended(p) + TExtended(q) * TExtended(q));
            ASSERT_TRUE(SameFloat(ToFloat(portableRoot), static_cast<float>(root)))
                << p << " " << q;
            if ((portableRoot.Significand & 0xffffffffffu) != 0x8000000000u) {
                continue;
            }
            ++found;
            const TMidpointCase c{std::bit_cast<std::uint32_t>(p), std::bit_cast<std::uint32_t>(q),
                                  0};
            TBalls native;
            TBalls portable;
            PlaceMidpointCase(native, c);
            PlaceMidpointCase(portable, c);
            Native::CollideBalls(native, 0, 1);
            Portable::CollideBalls(portable, 0, 1);
            ASSERT_TRUE(SameBalls(portable, native)) << p << " " << q;
        }
    }
    EXPECT_GT(found, 0);
}

#endif

} // namespace
