// The library against a second, deliberately plain derivation of the motion step
// and the collision, written straight from the rules of the arithmetic: every
// named value a float, formed in long double and rounded once. Over many random
// shots the two must agree to the bit; then long runs check what must hold
// whatever the details: the table limits, finite values, no energy gained or
// lost, and no ball faster than the cue.

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "float_bits.h"
#include "simulation/arithmetic.h"
#include "simulation/long_double.h"
#include "simulation/table.h"

namespace {

// The derivation below computes in long double. Only where that is the x87
// format is it the arithmetic the physics is defined in; elsewhere the program
// uses its own 64-bit-significand type, and the determinism test compares its
// runs with x86-64's instead.
#define SKIP_UNLESS_LONG_DOUBLE_IS_X87()                                                           \
    if (!LongDoubleIsX87) {                                                                        \
        GTEST_SKIP() << "long double is not the x87 format here: the plain derivation would "      \
                        "compute in another precision";                                            \
    }

namespace ref {

using ld = long double;

// pi to more digits than long double holds, written in hex so that no decimal
// conversion is involved.
const ld Pi = 0x1.921fb54442d18469898cc51701b839a2p+1L;

float f32(ld v) {
    return static_cast<float>(v);
}

// The C library's sine and cosine, except where the program does not trust them
// (Windows, long_double.h): there the ones the program computes with.
ld Sine(ld v) {
#ifdef BILLIARDS_OWN_X87_FUNCTIONS
    return X87Arithmetic::Sin(v);
#else
    return sinl(v);
#endif
}
ld Cosine(ld v) {
#ifdef BILLIARDS_OWN_X87_FUNCTIONS
    return X87Arithmetic::Cos(v);
#else
    return cosl(v);
#endif
}

struct Counts {
    long rebounds = 0;
    long contacts = 0;
};

float Angle(float dx, float dy) {
    if (dx == 0) {
        const float half = f32(Pi / 2);
        return dy >= 0 ? half : -half;
    }
    const float a = f32(atanl(ld{dy} / ld{dx}));
    if (dx > 0) {
        return a;
    }
    if (dy >= 0) {
        return f32(ld{a} + Pi);
    }
    return f32(ld{a} - Pi);
}

void Move(TBall& b, Counts& counts) {
    float vx = f32(Cosine(ld{b.Direction}) * ld{b.Speed});
    float vy = f32(Sine(ld{b.Direction}) * ld{b.Speed});
    b.X = f32(ld{b.X} + ld{vx});
    b.Y = f32(ld{b.Y} + ld{vy});
    const float left = f32(ld{b.X} - 15);
    const float top = f32(ld{b.Y} - 15);
    const float right = f32(ld{b.X} + 15);
    const float bottom = f32(ld{b.Y} + 15);
    bool hit = false;
    if (left <= 0) {
        b.X = f32(15 - ld{left});
        vx = -vx;
        hit = true;
    } else if (right >= 960) {
        b.X = f32(1920 - ld{right} - 15);
        vx = -vx;
        hit = true;
    }
    if (top <= 0) {
        b.Y = f32(15 - ld{top});
        vy = -vy;
        hit = true;
    } else if (bottom >= 480) {
        b.Y = f32(960 - ld{bottom} - 15);
        vy = -vy;
        hit = true;
    }
    if (hit) {
        ++counts.rebounds;
        b.Speed = f32(sqrtl(ld{vx} * ld{vx} + ld{vy} * ld{vy}));
        b.Direction = Angle(vx, vy);
    }
}

float Normalised(float w) {
    if (ld{w} > Pi) {
        return f32(ld{w} - 2 * Pi);
    }
    if (ld{w} < -Pi) {
        return f32(ld{w} + 2 * Pi);
    }
    return w;
}

void Collide(TBall* balls, int i, int j, Counts& counts) {
    const float xi = balls[i].X, yi = balls[i].Y, di = balls[i].Direction, si = balls[i].Speed;
    const float xj = balls[j].X, yj = balls[j].Y, dj = balls[j].Direction, sj = balls[j].Speed;
    const float dx = f32(ld{xj} - ld{xi});
    const float dy = f32(ld{yj} - ld{yi});
    const float distance = f32(sqrtl(ld{dx} * ld{dx} + ld{dy} * ld{dy}));
    if (distance > 30) {
        return;
    }
    ++counts.contacts;
    const float a = Angle(dx, dy);
    const float ti = f32(ld{di} - ld{a});
    const float p_i = f32(Cosine(ld{ti}) * ld{si});
    const float q_i = f32(Sine(ld{ti}) * ld{si});
    const float tj = f32(ld{dj} - ld{a});
    const float p_j = f32(Cosine(ld{tj}) * ld{sj});
    const float q_j = f32(Sine(ld{tj}) * ld{sj});
    balls[i].Speed = f32(sqrtl(ld{p_j} * ld{p_j} + ld{q_i} * ld{q_i}));
    balls[i].Direction = Normalised(f32(ld{Angle(p_j, q_i)} + ld{a}));
    balls[j].Speed = f32(sqrtl(ld{p_i} * ld{p_i} + ld{q_j} * ld{q_j}));
    balls[j].Direction = Normalised(f32(ld{Angle(p_i, q_j)} + ld{a}));
}

void Step(TBall* balls, Counts& counts) {
    for (int i = 0; i < BallCount; ++i) {
        Move(balls[i], counts);
    }
    Collide(balls, 0, 1, counts);
    Collide(balls, 0, 2, counts);
    Collide(balls, 1, 2, counts);
}

} // namespace ref

using Table = std::array<TBall, BallCount>;

std::string Difference(const Table& lib, const Table& want) {
    std::ostringstream out;
    const char* names[] = {"X", "Y", "Speed", "Direction"};
    for (int i = 0; i < BallCount; ++i) {
        const float got[] = {lib[i].X, lib[i].Y, lib[i].Speed, lib[i].Direction};
        const float exp[] = {want[i].X, want[i].Y, want[i].Speed, want[i].Direction};
        for (int f = 0; f < 4; ++f) {
            if (Bits(got[f]) != Bits(exp[f])) {
                out << " ball " << i << " " << names[f] << ": library " << Describe(got[f])
                    << ", reference " << Describe(exp[f]) << ";";
            }
        }
    }
    return out.str();
}

bool Same(const Table& a, const Table& b) {
    for (int i = 0; i < BallCount; ++i) {
        if (Bits(a[i].X) != Bits(b[i].X) || Bits(a[i].Y) != Bits(b[i].Y) ||
            Bits(a[i].Speed) != Bits(b[i].Speed) || Bits(a[i].Direction) != Bits(b[i].Direction)) {
            return false;
        }
    }
    return true;
}

Table LibraryTable() {
    return {Balls[0], Balls[1], Balls[2]};
}

// A random shot: a third of them spread over the whole table, the others packed
// into a small box, anywhere or against a cushion, so that pairs and triples
// touch and overlap often, also while rebounding.
Table RandomShot(std::mt19937& rng) {
    std::uniform_real_distribution<float> heading(static_cast<float>(-PiL),
                                                  static_cast<float>(PiL));
    std::bernoulli_distribution moving(0.5);
    const unsigned kind = rng() % 3;
    const bool packed = kind != 0;
    std::uniform_real_distribution<float> boxX(15.0f, packed ? 75.0f : 945.0f);
    std::uniform_real_distribution<float> boxY(15.0f, packed ? 75.0f : 465.0f);
    auto offset = [&](float room) {
        if (kind == 1) {
            return std::uniform_real_distribution<float>(0.0f, room)(rng);
        }
        return kind == 2 ? (rng() % 2 ? room : 0.0f) : 0.0f;
    };
    const float offsetX = offset(870.0f);
    const float offsetY = offset(390.0f);
    Table t{};
    for (TBall& b : t) {
        b = {boxX(rng) + offsetX, boxY(rng) + offsetY, moving(rng) ? CueSpeed : 0.0f, heading(rng)};
    }
    if (t[0].Speed == 0 && t[1].Speed == 0 && t[2].Speed == 0) {
        t[rng() % BallCount].Speed = CueSpeed;
    }
    return t;
}

TEST(ReferenceTest, RandomShotsAgreeBitForBit) {
    SKIP_UNLESS_LONG_DOUBLE_IS_X87();
    constexpr int Shots = 2000;
    constexpr int Steps = 1000;
    std::mt19937 rng(0x5eed1e55u);
    ref::Counts counts;
    int disagreeingShots = 0;
    std::string first;
    for (int shot = 0; shot < Shots; ++shot) {
        Table want = RandomShot(rng);
        for (int i = 0; i < BallCount; ++i) {
            Balls[i] = want[i];
        }
        for (int step = 1; step <= Steps; ++step) {
            SimulationStep();
            ref::Step(want.data(), counts);
            const Table got = LibraryTable();
            if (!Same(got, want)) {
                if (disagreeingShots++ == 0) {
                    first = "shot " + std::to_string(shot) + " step " + std::to_string(step) + ":" +
                            Difference(got, want);
                }
                break;
            }
        }
    }
    EXPECT_EQ(disagreeingShots, 0) << "first disagreement, " << first;
    // The shots really exercised both kinds of event.
    EXPECT_GT(counts.rebounds, 1000);
    EXPECT_GT(counts.contacts, 10000);
    RecordProperty("rebounds", std::to_string(counts.rebounds));
    RecordProperty("contacts", std::to_string(counts.contacts));
}

// Any finite float, of any magnitude and sign, with zeros of both signs mixed in.
float AnyFloat(std::mt19937& rng) {
    switch (rng() % 8) {
    case 0:
        return 0.0f;
    case 1:
        return -0.0f;
    default: {
        std::uint32_t bits = static_cast<std::uint32_t>(rng());
        // Keep the exponent away from inf and NaN.
        if (((bits >> 23) & 0xffu) == 0xffu) {
            bits &= ~(1u << 30);
        }
        return std::bit_cast<float>(bits);
    }
    }
}

TEST(ReferenceTest, VectorAngleAgreesOnAnyInput) {
    SKIP_UNLESS_LONG_DOUBLE_IS_X87();
    std::mt19937 rng(4242u);
    for (int n = 0; n < 200000; ++n) {
        const float dx = AnyFloat(rng);
        const float dy = AnyFloat(rng);
        ASSERT_TRUE(SameFloat(VectorAngle(dx, dy), ref::Angle(dx, dy)))
            << "VectorAngle(" << Describe(dx) << ", " << Describe(dy) << ")";
    }
}

TEST(ReferenceTest, SingleMovesAndCollisionsAgreeWithAnySpeed) {
    SKIP_UNLESS_LONG_DOUBLE_IS_X87();
    // Speeds and distances that whole shots rarely produce: near the cushions,
    // any speed up to a little above the cue's, any overlap.
    std::mt19937 rng(777u);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::uniform_real_distribution<float> heading(static_cast<float>(-PiL),
                                                  static_cast<float>(PiL));
    ref::Counts counts;
    for (int n = 0; n < 50000; ++n) {
        const float x = n % 2 ? 15.0f + unit(rng) : 945.0f - unit(rng);
        const float y = n % 3 ? 15.0f + unit(rng) : 465.0f - unit(rng);
        TBall want{x, y, 0.3f * unit(rng), heading(rng)};
        Balls[0] = want;
        MoveBall(0);
        ref::Move(want, counts);
        ASSERT_TRUE(SameBall(Balls[0], want)) << "move " << n;

        const float angle = heading(rng);
        const float distance = 30.0f * unit(rng);
        Table pair{};
        pair[0] = {480.0f, 240.0f, 0.3f * unit(rng), heading(rng)};
        pair[1] = {480.0f + distance * std::cos(angle), 240.0f + distance * std::sin(angle),
                   n % 4 ? 0.3f * unit(rng) : 0.0f, heading(rng)};
        Balls[0] = pair[0];
        Balls[1] = pair[1];
        CollideBalls(0, 1);
        ref::Collide(pair.data(), 0, 1, counts);
        ASSERT_TRUE(SameBall(Balls[0], pair[0])) << "collision " << n << ", first ball";
        ASSERT_TRUE(SameBall(Balls[1], pair[1])) << "collision " << n << ", second ball";
    }
}

TEST(LongRunTest, ShotsStayOnTheTableAndKeepTheirEnergy) {
    // Like real shots: one ball struck at the cue speed, the others at rest.
    constexpr int Shots = 200;
    constexpr int Steps = 5000;
    std::mt19937 rng(31337u);
    std::uniform_real_distribution<float> x(15.0f, 945.0f);
    std::uniform_real_distribution<float> y(15.0f, 465.0f);
    std::uniform_real_distribution<float> heading(static_cast<float>(-PiL),
                                                  static_cast<float>(PiL));
    const double start = double{CueSpeed} * CueSpeed;
    for (int shot = 0; shot < Shots; ++shot) {
        for (TBall& b : Balls) {
            b = {x(rng), y(rng), 0.0f, 0.0f};
        }
        Balls[shot % BallCount].Speed = CueSpeed;
        Balls[shot % BallCount].Direction = heading(rng);
        for (int step = 1; step <= Steps; ++step) {
            SimulationStep();
            double energy = 0;
            for (int i = 0; i < BallCount; ++i) {
                const TBall& b = Balls[i];
                ASSERT_TRUE(std::isfinite(b.X) && std::isfinite(b.Y) && std::isfinite(b.Speed) &&
                            std::isfinite(b.Direction))
                    << "shot " << shot << " step " << step << " ball " << i;
                ASSERT_TRUE(b.X >= 15.0f && b.X <= 945.0f && b.Y >= 15.0f && b.Y <= 465.0f)
                    << "shot " << shot << " step " << step << " ball " << i << " at (" << b.X
                    << ", " << b.Y << ")";
                ASSERT_GE(b.Speed, 0.0f);
                ASSERT_LE(b.Speed, 0.25f + 1e-6f) << "shot " << shot << " step " << step;
                ASSERT_LE(std::fabs(b.Direction), PiF) << "shot " << shot << " step " << step;
                energy += double{b.Speed} * b.Speed;
            }
            ASSERT_NEAR(energy, start, 1e-4 * start) << "shot " << shot << " step " << step;
        }
    }
}

} // namespace
