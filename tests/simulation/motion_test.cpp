// The motion step with its cushion rebounds, the vector angle, and the start layout.

#include <cctype>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "float_bits.h"
#include "simulation/table.h"

namespace {

class MotionTest : public testing::Test {
  protected:
    void SetUp() override {
        for (TBall& b : Balls) {
            b = TBall{};
        }
    }
};

struct CushionCase {
    const char* name;
    TBall start; // moves at 0.25 along start.Direction
    float wantX;
    float wantY;
    bool rebounds;
    float wantDirection; // only checked after a rebound
    float directionTolerance;
};

const float Above15 = std::nextafter(15.0f, 100.0f);

const CushionCase CushionCases[] = {
    // One step short of each cushion: mirrored about the limit, heading reversed.
    {"left", {15.1f, 240.0f, 0.25f, PiF}, 15.15f, 240.0f, true, 0.0f, 1e-7f},
    {"right", {944.9f, 240.0f, 0.25f, 0.0f}, 944.85f, 240.0f, true, PiF, 1e-6f},
    {"top", {300.0f, 15.1f, 0.25f, -HalfPiF}, 300.0f, 15.15f, true, HalfPiF, 1e-6f},
    {"bottom", {300.0f, 464.9f, 0.25f, HalfPiF}, 300.0f, 464.85f, true, -HalfPiF, 1e-6f},
    // The edge lands exactly on the cushion: that already counts as a rebound, and the
    // mirror image of a point on the limit is the point itself.
    {"edge on left", {15.25f, 240.0f, 0.25f, PiF}, 15.0f, 240.0f, true, 0.0f, 1e-7f},
    {"edge on right", {944.75f, 240.0f, 0.25f, 0.0f}, 945.0f, 240.0f, true, PiF, 1e-6f},
    {"edge on top", {300.0f, 15.25f, 0.25f, -HalfPiF}, 300.0f, 15.0f, true, HalfPiF, 1e-6f},
    {"edge on bottom", {300.0f, 464.75f, 0.25f, HalfPiF}, 300.0f, 465.0f, true, -HalfPiF, 1e-6f},
    // One float short of the cushion: no rebound.
    {"one float inside left", {Above15 + 0.25f, 240.0f, 0.25f, PiF}, Above15, 240.0f, false, 0, 0},
    {"near left, no rebound", {15.5f, 240.0f, 0.25f, PiF}, 15.25f, 240.0f, false, 0, 0},
};

class CushionTest : public MotionTest, public testing::WithParamInterface<CushionCase> {};

TEST_P(CushionTest, MirrorsAboutTheLimit) {
    const CushionCase& c = GetParam();
    Balls[1] = c.start;
    MoveBall(1);
    const TBall& b = Balls[1];
    EXPECT_TRUE(SameFloat(b.X, c.wantX));
    EXPECT_TRUE(SameFloat(b.Y, c.wantY));
    // Along an axis a rebound keeps the speed exactly.
    EXPECT_TRUE(SameFloat(b.Speed, 0.25f));
    if (c.rebounds) {
        EXPECT_NEAR(b.Direction, c.wantDirection, c.directionTolerance);
    } else {
        EXPECT_TRUE(SameFloat(b.Direction, c.start.Direction));
    }
}

INSTANTIATE_TEST_SUITE_P(Cushions, CushionTest, testing::ValuesIn(CushionCases),
                         [](const testing::TestParamInfo<CushionCase>& info) {
                             std::string name = info.param.name;
                             for (char& ch : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) {
                                     ch = '_';
                                 }
                             }
                             return name;
                         });

TEST_F(MotionTest, CornerReboundsFromBothCushionsInOneStep) {
    Balls[0] = {15.1f, 15.1f, 0.25f, static_cast<float>(-3 * PiL / 4)};
    MoveBall(0);
    EXPECT_NEAR(Balls[0].X, 15.077f, 1e-3f);
    EXPECT_NEAR(Balls[0].Y, 15.077f, 1e-3f);
    EXPECT_TRUE(SameFloat(Balls[0].X, Balls[0].Y));
    EXPECT_NEAR(Balls[0].Direction, static_cast<float>(PiL / 4), 1e-6f);
    EXPECT_NEAR(Balls[0].Speed, 0.25f, 1e-7f);
}

TEST_F(MotionTest, StepWithoutReboundKeepsSpeedAndDirectionBits) {
    // vx and vy are formed every step, but folding them back into a speed and a
    // heading would change the last bit of many of these; only a rebound may.
    std::mt19937 rng(20240611u);
    std::uniform_real_distribution<float> pos(40.0f, 440.0f);
    std::uniform_real_distribution<float> heading(static_cast<float>(-PiL),
                                                  static_cast<float>(PiL));
    std::uniform_real_distribution<float> speed(0.0f, 0.25f);
    for (int n = 0; n < 2000; ++n) {
        const TBall start{pos(rng) * 2.0f, pos(rng), n % 2 ? 0.25f : speed(rng), heading(rng)};
        Balls[2] = start;
        MoveBall(2);
        ASSERT_TRUE(SameFloat(Balls[2].Speed, start.Speed)) << "case " << n;
        ASSERT_TRUE(SameFloat(Balls[2].Direction, start.Direction)) << "case " << n;
        const double moved = std::hypot(double{Balls[2].X} - start.X, double{Balls[2].Y} - start.Y);
        ASSERT_NEAR(moved, start.Speed, 1e-4) << "case " << n;
    }
}

TEST_F(MotionTest, BallAtRestOnALimitGetsTheZeroVectorHeading) {
    // Nothing moves, but an edge on a cushion takes the rebound branch, which
    // turns the (zero) velocity back into a heading.
    const TBall cases[] = {
        {15.0f, 200.0f, 0.0f, -1.0f}, {945.0f, 200.0f, 0.0f, 2.5f}, {200.0f, 15.0f, 0.0f, -1.0f},
        {200.0f, 465.0f, 0.0f, 2.5f}, {15.0f, 15.0f, 0.0f, -2.0f},  {945.0f, 465.0f, 0.0f, 3.0f},
        {15.0f, 465.0f, 0.0f, -3.0f}, {945.0f, 15.0f, 0.0f, 0.5f},
    };
    for (const TBall& start : cases) {
        Balls[0] = start;
        MoveBall(0);
        EXPECT_TRUE(SameFloat(Balls[0].X, start.X));
        EXPECT_TRUE(SameFloat(Balls[0].Y, start.Y));
        EXPECT_TRUE(SameFloat(Balls[0].Speed, 0.0f));
        EXPECT_TRUE(SameFloat(Balls[0].Direction, HalfPiF))
            << "at (" << start.X << ", " << start.Y << ") heading " << start.Direction;
    }

    // Away from the cushions a ball at rest keeps its heading.
    Balls[0] = {200.0f, 200.0f, 0.0f, -1.0f};
    MoveBall(0);
    EXPECT_TRUE(SameBall(Balls[0], TBall{200.0f, 200.0f, 0.0f, -1.0f}));
}

struct AngleCase {
    float dx;
    float dy;
    float want;
};

TEST(VectorAngleTest, DirectionsZeroVectorAndNegativeZeros) {
    const float quarter = static_cast<float>(PiL / 4);
    const float threeQuarters = static_cast<float>(3 * PiL / 4);
    const AngleCase cases[] = {
        {1.0f, 0.0f, 0.0f},
        {1.0f, 1.0f, quarter},
        {0.0f, 1.0f, HalfPiF},
        {-1.0f, 1.0f, threeQuarters},
        {-1.0f, 0.0f, PiF},
        {-1.0f, -1.0f, -threeQuarters},
        {0.0f, -1.0f, -HalfPiF},
        {1.0f, -1.0f, -quarter},
        // The zero vector, however signed, points down the screen.
        {0.0f, 0.0f, HalfPiF},
        {-0.0f, 0.0f, HalfPiF},
        {0.0f, -0.0f, HalfPiF},
        {-0.0f, -0.0f, HalfPiF},
        // A negative zero dx is still zero: the sign of dy decides.
        {-0.0f, 1.0f, HalfPiF},
        {-0.0f, -1.0f, -HalfPiF},
        // A negative zero dy counts as dy >= 0: straight left is +pi, never -pi.
        {-1.0f, -0.0f, PiF},
        {-0.25f, -0.0f, PiF},
        {1.0f, -0.0f, 0.0f},
    };
    for (const AngleCase& c : cases) {
        // == on purpose: the sign of a zero result is not part of the contract.
        EXPECT_EQ(VectorAngle(c.dx, c.dy), c.want)
            << "VectorAngle(" << c.dx << ", " << c.dy << ")" << (std::signbit(c.dx) ? " dx=-0" : "")
            << (std::signbit(c.dy) ? " dy=-0" : "");
    }
}

TEST(VectorAngleTest, AgreesWithTwoArgumentArcTangentAwayFromZero) {
    // Both roundings of the left half-plane stay within a few float steps of the
    // true angle; a wrong quadrant would be off by about pi.
    std::mt19937 rng(7u);
    std::uniform_real_distribution<float> component(-1.0f, 1.0f);
    for (int n = 0; n < 20000; ++n) {
        const float dx = component(rng);
        const float dy = component(rng) * (n % 3 == 0 ? 1e-6f : 1.0f);
        if (dx == 0.0f) {
            continue;
        }
        const long double want = std::atan2(static_cast<long double>(dy), dx);
        ASSERT_NEAR(VectorAngle(dx, dy), static_cast<double>(want), 5e-7) << dx << ", " << dy;
    }
}

TEST_F(MotionTest, StartLayoutHasNoContactsAndIsInsideTheLimits) {
    for (int i = 0; i < BallCount; ++i) {
        EXPECT_GE(StartLayout[i].X, 15.0f);
        EXPECT_LE(StartLayout[i].X, 945.0f);
        EXPECT_GE(StartLayout[i].Y, 15.0f);
        EXPECT_LE(StartLayout[i].Y, 465.0f);
        for (int j = i + 1; j < BallCount; ++j) {
            const float d = std::hypot(StartLayout[j].X - StartLayout[i].X,
                                       StartLayout[j].Y - StartLayout[i].Y);
            EXPECT_GT(d, 170.0f) << i << "-" << j;
        }
    }
    EXPECT_TRUE(SameBall(StartLayout[0], TBall{360.0f, 160.0f, 0.0f, 0.0f}));
    EXPECT_TRUE(SameBall(StartLayout[1], TBall{470.0f, 300.0f, 0.0f, 0.0f}));
    EXPECT_TRUE(SameBall(StartLayout[2], TBall{580.0f, 160.0f, 0.0f, 0.0f}));
}

TEST_F(MotionTest, FirstStepFromStartLayoutChangesOnlyTheStruckBall) {
    for (int struck = 0; struck < BallCount; ++struck) {
        for (int k = 0; k < 16; ++k) {
            const float heading = static_cast<float>(-PiL + (k + 0.5L) * PiL / 8);
            for (int i = 0; i < BallCount; ++i) {
                Balls[i] = StartLayout[i];
            }
            Balls[struck].Speed = 0.25f;
            Balls[struck].Direction = heading;

            SimulationStep();

            for (int i = 0; i < BallCount; ++i) {
                if (i != struck) {
                    EXPECT_TRUE(SameBall(Balls[i], StartLayout[i]))
                        << "ball " << i << " after striking " << struck;
                }
            }
            EXPECT_TRUE(SameFloat(Balls[struck].Speed, 0.25f));
            EXPECT_TRUE(SameFloat(Balls[struck].Direction, heading));
            EXPECT_NEAR(std::hypot(Balls[struck].X - StartLayout[struck].X,
                                   Balls[struck].Y - StartLayout[struck].Y),
                        0.25f, 1e-4f);
        }
    }
}

} // namespace
