#pragma once
// The physics of one step, written once over an arithmetic (arithmetic.h): the
// move with its cushion rebounds, the heading of a vector, and the exchange of
// two touching balls. Every function of the arithmetic it uses is named through
// it: A::Sin is std::sin of long double in X87Arithmetic and the portable Sin of
// TExtended in PortableArithmetic. The program runs TPhysics<ProgramArithmetic>
// (table.cpp); the tests on x86 also run TPhysics<PortableArithmetic> and
// compare whole runs with the native x87 arithmetic in the same binary.
//
// Every named value is a float formed in the arithmetic's type and rounded once
// where it is formed (Stored); keep that shape when editing, and keep the order
// of the operations: it is part of the result.

#include <cstdint>

#include "simulation/arithmetic.h"
#include "simulation/table.h"

template <typename A> class TPhysics {
    using Real = typename A::Real;

  public:
    // Rounds a value to the float that stores it.
    static float Stored(const Real& v) { return A::ToFloat(v); }

    static void MoveBall(TBall& b) {
        const Real speed(b.Speed);
        const Real direction(b.Direction);
        float vx = Stored(A::Cos(direction) * speed);
        float vy = Stored(A::Sin(direction) * speed);

        b.X = Stored(Real(b.X) + Real(vx));
        b.Y = Stored(Real(b.Y) + Real(vy));

        const Real radius(BallRadius);
        const float left = Stored(Real(b.X) - radius);
        const float top = Stored(Real(b.Y) - radius);
        const float right = Stored(Real(b.X) + radius);
        const float bottom = Stored(Real(b.Y) + radius);

        bool rebounded = false;

        // Inclusive on the rebound side: an edge lying exactly on a cushion rebounds.
        if (left <= 0.0f) {
            b.X = Stored(radius - Real(left));
            vx = -vx;
            rebounded = true;
        } else if (right >= static_cast<float>(TableWidth)) {
            b.X = Stored(Real(2 * TableWidth) - Real(right) - radius);
            vx = -vx;
            rebounded = true;
        }

        if (top <= 0.0f) {
            b.Y = Stored(radius - Real(top));
            vy = -vy;
            rebounded = true;
        } else if (bottom >= static_cast<float>(TableHeight)) {
            b.Y = Stored(Real(2 * TableHeight) - Real(bottom) - radius);
            vy = -vy;
            rebounded = true;
        }

        // Without a rebound the stored speed and heading stay exactly as they were;
        // recomputing them from vx, vy would let rounding creep in.
        if (rebounded) {
            const Real lx(vx);
            const Real ly(vy);
            b.Speed = Stored(A::Sqrt(lx * lx + ly * ly));
            b.Direction = VectorAngle(vx, vy);
        }
    }

    static float VectorAngle(float dx, float dy) {
        // A negative zero compares equal to zero, as it should here.
        if (dx == 0.0f) {
            const float halfPi = Stored(A::HalfPi);
            return dy >= 0.0f ? halfPi : -halfPi;
        }
        const float a = Stored(A::Atan(Real(dy) / Real(dx)));
        if (dx > 0.0f) {
            return a;
        }
        // The arc tangent is rounded before pi is added, so the left half-plane
        // carries both roundings.
        return dy >= 0.0f ? Stored(Real(a) + A::Pi) : Stored(Real(a) - A::Pi);
    }

    static void CollideBalls(TBall (&balls)[BallCount], std::uint8_t i, std::uint8_t j) {
        // Everything is computed from the values as they are now, before any write,
        // so ball j's new motion does not depend on ball i's.
        const TBall bi = balls[i];
        const TBall bj = balls[j];

        const float dx = Stored(Real(bj.X) - Real(bi.X));
        const float dy = Stored(Real(bj.Y) - Real(bi.Y));
        const Real ldx(dx);
        const Real ldy(dy);
        const float distance = Stored(A::Sqrt(ldx * ldx + ldy * ldy));
        if (distance > ContactDistance) {
            return;
        }

        const float a = VectorAngle(dx, dy);

        const float ti = Stored(Real(bi.Direction) - Real(a));
        const float pi = Stored(A::Cos(Real(ti)) * Real(bi.Speed));
        const float qi = Stored(A::Sin(Real(ti)) * Real(bi.Speed));

        const float tj = Stored(Real(bj.Direction) - Real(a));
        const float pj = Stored(A::Cos(Real(tj)) * Real(bj.Speed));
        const float qj = Stored(A::Sin(Real(tj)) * Real(bj.Speed));

        // No approach test: touching balls exchange at every step they touch.
        balls[i].Speed = Stored(Length(pj, qi));
        balls[i].Direction = NormalisedAngle(Stored(Real(VectorAngle(pj, qi)) + Real(a)));
        balls[j].Speed = Stored(Length(pi, qj));
        balls[j].Direction = NormalisedAngle(Stored(Real(VectorAngle(pi, qj)) + Real(a)));
    }

    static void Step(TBall (&balls)[BallCount]) {
        MoveBall(balls[0]);
        MoveBall(balls[1]);
        MoveBall(balls[2]);
        CollideBalls(balls, 0, 1);
        CollideBalls(balls, 0, 2);
        CollideBalls(balls, 1, 2);
    }

  private:
    static Real Length(float p, float q) {
        const Real lp(p);
        const Real lq(q);
        return A::Sqrt(lp * lp + lq * lq);
    }

    static float NormalisedAngle(float w) {
        // The float nearest pi lies just above pi, so a sum that rounds to it is
        // folded to just above -pi (and symmetrically).
        const Real twoPi = Real(2) * A::Pi;
        if (Real(w) > A::Pi) {
            return Stored(Real(w) - twoPi);
        }
        if (Real(w) < -A::Pi) {
            return Stored(Real(w) + twoPi);
        }
        return w;
    }
};
