// The collision of two balls: the contact test, the exchange of the along
// components, and the order of the pairs within a step.

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include <gtest/gtest.h>

#include "float_bits.h"
#include "simulation/table.h"

namespace {

class CollisionTest : public testing::Test {
  protected:
    void SetUp() override {
        // The third ball waits far from the others unless a test places it.
        Balls[0] = TBall{};
        Balls[1] = TBall{};
        Balls[2] = TBall{800.0f, 400.0f, 0.0f, 0.0f};
    }
};

struct ContactCase {
    const char* what;
    float dx;
    float dy;
    bool contact;
};

TEST_F(CollisionTest, ContactIsAFloatDistanceOfThirtyOrLess) {
    const float justAbove30 = std::nextafter(30.0f, std::numeric_limits<float>::infinity());
    const ContactCase cases[] = {
        {"30 along x", 30.0f, 0.0f, true},
        {"30 along -x", -30.0f, 0.0f, true},
        {"30 along y", 0.0f, 30.0f, true},
        {"30 on a 3-4-5 diagonal", 18.0f, 24.0f, true},
        {"30 on a 3-4-5 diagonal, other quadrant", -18.0f, -24.0f, true},
        {"next float above 30 along x", justAbove30, 0.0f, false},
        {"next float above 30 along y", 0.0f, justAbove30, false},
        // The distance is a float: 30.00000025 rounds to 30 and touches,
        // 30.000004 rounds to a float above 30 and does not.
        {"30.00000025 rounds to 30", 30.0f, 1.0f / 256, true},
        {"30.000004 rounds above 30", 30.0f, 1.0f / 64, false},
        {"coincident", 0.0f, 0.0f, true},
        {"well apart", 40.0f, 3.0f, false},
    };
    for (const ContactCase& c : cases) {
        // Small coordinates, so that X(j) - X(i) gives back exactly dx and dy.
        const TBall first{1.0f, 1.0f, 0.0f, 1.0f};
        const TBall second{1.0f + c.dx, 1.0f + c.dy, 0.0f, 1.0f};
        ASSERT_EQ(second.X - first.X, c.dx) << c.what;
        ASSERT_EQ(second.Y - first.Y, c.dy) << c.what;
        Balls[0] = first;
        Balls[1] = second;

        CollideBalls(0, 1);

        // Two balls at rest exchange nothing, but a contact turns both headings to
        // the line of centres plus pi/2; without contact nothing is written.
        EXPECT_TRUE(SameFloat(Balls[0].X, first.X)) << c.what;
        EXPECT_TRUE(SameFloat(Balls[0].Y, first.Y)) << c.what;
        EXPECT_TRUE(SameFloat(Balls[1].X, second.X)) << c.what;
        EXPECT_TRUE(SameFloat(Balls[1].Y, second.Y)) << c.what;
        EXPECT_TRUE(SameFloat(Balls[0].Speed, 0.0f)) << c.what;
        EXPECT_TRUE(SameFloat(Balls[1].Speed, 0.0f)) << c.what;
        if (c.contact) {
            EXPECT_NE(Balls[0].Direction, 1.0f) << c.what;
            EXPECT_TRUE(SameFloat(Balls[0].Direction, Balls[1].Direction)) << c.what;
        } else {
            EXPECT_TRUE(SameFloat(Balls[0].Direction, 1.0f)) << c.what;
            EXPECT_TRUE(SameFloat(Balls[1].Direction, 1.0f)) << c.what;
        }
    }
}

TEST_F(CollisionTest, RestingPairOnAHorizontalLineTurnsDown) {
    Balls[0] = {100.0f, 100.0f, 0.0f, -2.0f};
    Balls[1] = {130.0f, 100.0f, 0.0f, 1.0f};
    CollideBalls(0, 1);
    EXPECT_TRUE(SameBall(Balls[0], TBall{100.0f, 100.0f, 0.0f, HalfPiF}));
    EXPECT_TRUE(SameBall(Balls[1], TBall{130.0f, 100.0f, 0.0f, HalfPiF}));
}

TEST_F(CollisionTest, HeadOnOnABallAtRestHandsOverAllMotion) {
    Balls[0] = {100.0f, 100.0f, 0.25f, 0.0f};
    Balls[1] = {129.9f, 100.0f, 0.0f, 0.0f};

    CollideBalls(0, 1);

    EXPECT_TRUE(SameBall(Balls[0], TBall{100.0f, 100.0f, 0.0f, HalfPiF}));
    EXPECT_TRUE(SameBall(Balls[1], TBall{129.9f, 100.0f, 0.25f, 0.0f}));

    // The struck ball leaves at once and the pair never touches again.
    SimulationStep();
    EXPECT_NEAR(Balls[1].X - Balls[0].X, 30.15f, 1e-5f);
    for (int step = 0; step < 200; ++step) {
        SimulationStep();
    }
    EXPECT_TRUE(SameBall(Balls[0], TBall{100.0f, 100.0f, 0.0f, HalfPiF}));
    EXPECT_TRUE(SameFloat(Balls[1].Speed, 0.25f));
    EXPECT_TRUE(SameFloat(Balls[1].Direction, 0.0f));
    EXPECT_TRUE(SameFloat(Balls[1].X, 129.9f + 201 * 0.25f));
}

TEST_F(CollisionTest, HeadOnWithEqualSpeedsTurnsBothBack) {
    Balls[0] = {100.0f, 100.0f, 0.25f, 0.0f};
    Balls[1] = {129.8f, 100.0f, 0.25f, PiF};

    CollideBalls(0, 1);

    // Ball 0 takes over a heading of (the float nearest) pi, which lies above pi
    // and is folded to the float just above -pi.
    const float justAboveMinusPi = std::nextafter(-PiF, 0.0f);
    EXPECT_TRUE(SameFloat(Balls[0].Direction, justAboveMinusPi));
    EXPECT_TRUE(SameFloat(Balls[0].Direction, -3.1415925f));
    EXPECT_TRUE(SameFloat(Balls[0].Speed, 0.25f));
    EXPECT_NEAR(Balls[1].Direction, 0.0f, 1e-7f);
    EXPECT_TRUE(SameFloat(Balls[1].Speed, 0.25f));
}

TEST_F(CollisionTest, GlancingHitOnABallAtRestLeavesAtRightAngles) {
    Balls[0] = {100.0f, 100.0f, 0.25f, 0.0f};
    Balls[1] = {125.0f, 110.0f, 0.0f, 0.0f};
    const float lineOfCentres = VectorAngle(25.0f, 10.0f);

    CollideBalls(0, 1);

    // The struck ball leaves along the line of centres; the striker keeps only its
    // across component.
    EXPECT_TRUE(SameFloat(Balls[1].Direction, lineOfCentres));
    EXPECT_NEAR(Balls[1].Speed, 0.25 * std::cos(lineOfCentres), 1e-7);
    EXPECT_NEAR(Balls[0].Speed, 0.25 * std::sin(lineOfCentres), 1e-7);
    EXPECT_NEAR(Balls[0].Direction, lineOfCentres - HalfPiL, 1e-6);
    EXPECT_NEAR(std::cos(Balls[0].Direction - Balls[1].Direction), 0.0, 1e-6);
    const double squares =
        double{Balls[0].Speed} * Balls[0].Speed + double{Balls[1].Speed} * Balls[1].Speed;
    EXPECT_NEAR(squares, 0.0625, 1e-8);
}

TEST_F(CollisionTest, OverlappingPairCreepsExchangingAtEveryStep) {
    Balls[1] = {100.0f, 200.0f, 0.25f, 0.0f};
    Balls[2] = {129.5f, 200.0f, 0.0f, 0.0f};
    const TBall farAway = Balls[0] = TBall{800.0f, 400.0f, 0.0f, 0.0f};

    for (int step = 1; step <= 400; ++step) {
        SimulationStep();
        const bool odd = step % 2 == 1;
        ASSERT_TRUE(SameFloat(Balls[2].X - Balls[1].X, odd ? 29.25f : 29.5f)) << "step " << step;
        // One ball runs and the other rests, in turn.
        ASSERT_TRUE(SameFloat(Balls[1].Speed, odd ? 0.0f : 0.25f)) << "step " << step;
        ASSERT_TRUE(SameFloat(Balls[2].Speed, odd ? 0.25f : 0.0f)) << "step " << step;
        ASSERT_TRUE(SameFloat(Balls[1].Y, 200.0f));
        ASSERT_TRUE(SameFloat(Balls[2].Y, 200.0f));
    }
    // 0.125 per step on average: 50 pixels in 400 steps.
    EXPECT_TRUE(SameFloat(Balls[1].X, 150.0f));
    EXPECT_TRUE(SameFloat(Balls[2].X, 179.5f));
    EXPECT_TRUE(SameBall(Balls[0], farAway));
}

struct CoincidentCase {
    const char* what;
    float heading;
    float wantMoverSpeed;
    float wantOtherSpeed;
};

TEST_F(CollisionTest, CoincidentCentresTakeTheLineOfCentresAsHalfPi) {
    const CoincidentCase cases[] = {
        // Heading across the line pi/2: the striker keeps everything.
        {"heading 0", 0.0f, 0.25f, 0.0f},
        {"heading pi", PiF, 0.25f, 0.0f},
        // Heading along it: the striker hands everything over.
        {"heading pi/2", HalfPiF, 0.0f, 0.25f},
        {"heading -pi/2", -HalfPiF, 0.0f, 0.25f},
    };
    for (const CoincidentCase& c : cases) {
        Balls[0] = {200.0f, 200.0f, 0.25f, c.heading};
        Balls[1] = {200.0f, 200.0f, 0.0f, 0.0f};
        CollideBalls(0, 1);
        EXPECT_NEAR(Balls[0].Speed, c.wantMoverSpeed, 1e-7f) << c.what;
        EXPECT_NEAR(Balls[1].Speed, c.wantOtherSpeed, 1e-7f) << c.what;
        // Whichever ball runs keeps the striker's heading.
        const TBall& runner = c.wantMoverSpeed > 0 ? Balls[0] : Balls[1];
        EXPECT_NEAR(std::remainder(runner.Direction - c.heading, 2 * PiL), 0.0, 1e-6) << c.what;
    }
}

struct OrderCase {
    const char* what;
    TBall start[BallCount];
    float wantSpeed[BallCount];
};

TEST_F(CollisionTest, PairsResolveInOrderEachSeeingTheEarlierResults) {
    const OrderCase cases[] = {
        // Ball 0 runs into ball 1 with ball 2 touching it from behind. (0, 1) stops
        // ball 0 first, so (0, 2) finds it at rest; the other order would hand
        // ball 0's motion to ball 2 instead.
        {"ball 0 between the others",
         {{200.0f, 200.0f, 0.25f, 0.0f},
          {229.0f, 200.0f, 0.0f, 0.0f},
          {171.0f, 200.0f, 0.0f, 0.0f}},
         {0.0f, 0.25f, 0.0f}},
        // A row of three: (0, 1) sets ball 1 going and (1, 2) passes that on to
        // ball 2 within the same step.
        {"row of three",
         {{100.0f, 200.0f, 0.25f, 0.0f},
          {129.0f, 200.0f, 0.0f, 0.0f},
          {158.0f, 200.0f, 0.0f, 0.0f}},
         {0.0f, 0.0f, 0.25f}},
    };
    for (const OrderCase& c : cases) {
        for (int i = 0; i < BallCount; ++i) {
            Balls[i] = c.start[i];
        }
        SimulationStep();
        for (int i = 0; i < BallCount; ++i) {
            EXPECT_TRUE(SameFloat(Balls[i].Speed, c.wantSpeed[i])) << c.what << ", ball " << i;
            if (c.wantSpeed[i] > 0) {
                EXPECT_TRUE(SameFloat(Balls[i].Direction, 0.0f)) << c.what << ", ball " << i;
            }
        }
    }
}

TEST_F(CollisionTest, ExchangeKeepsMomentumAndEnergyAndNeverMovesABall) {
    std::mt19937 rng(99u);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::uniform_real_distribution<float> heading(static_cast<float>(-PiL),
                                                  static_cast<float>(PiL));
    for (int n = 0; n < 5000; ++n) {
        const float angle = heading(rng);
        const float distance = 30.0f * unit(rng);
        const TBall first{480.0f, 240.0f, 0.25f * unit(rng), heading(rng)};
        const TBall second{480.0f + distance * std::cos(angle), 240.0f + distance * std::sin(angle),
                           0.25f * unit(rng), heading(rng)};
        Balls[0] = first;
        Balls[1] = second;
        CollideBalls(0, 1);

        ASSERT_TRUE(SameFloat(Balls[0].X, first.X) && SameFloat(Balls[0].Y, first.Y));
        ASSERT_TRUE(SameFloat(Balls[1].X, second.X) && SameFloat(Balls[1].Y, second.Y));
        auto momentum = [](const TBall& a, const TBall& b, double (*axis)(double)) {
            return a.Speed * axis(a.Direction) + b.Speed * axis(b.Direction);
        };
        auto energy = [](const TBall& a, const TBall& b) {
            return double{a.Speed} * a.Speed + double{b.Speed} * b.Speed;
        };
        auto cosine = [](double v) { return std::cos(v); };
        auto sine = [](double v) { return std::sin(v); };
        ASSERT_NEAR(momentum(Balls[0], Balls[1], cosine), momentum(first, second, cosine), 1e-6)
            << "case " << n;
        ASSERT_NEAR(momentum(Balls[0], Balls[1], sine), momentum(first, second, sine), 1e-6)
            << "case " << n;
        ASSERT_NEAR(energy(Balls[0], Balls[1]), energy(first, second), 1e-7) << "case " << n;
        for (int i = 0; i < 2; ++i) {
            ASSERT_GE(Balls[i].Speed, 0.0f);
            ASSERT_LE(std::fabs(Balls[i].Direction), PiF) << "case " << n;
        }
    }
}

} // namespace
