#include "simulation/table.h"

#include <cmath>

TBall Balls[BallCount] = {};

namespace {

// Rounds an extended-precision value to the float that stores it.
inline float Stored(long double v) {
    return static_cast<float>(v);
}

} // namespace

void MoveBall(int index) {
    TBall& b = Balls[index];

    const long double speed = b.Speed;
    const long double direction = b.Direction;
    float vx = Stored(std::cos(direction) * speed);
    float vy = Stored(std::sin(direction) * speed);

    b.X = Stored(static_cast<long double>(b.X) + vx);
    b.Y = Stored(static_cast<long double>(b.Y) + vy);

    const float left = Stored(static_cast<long double>(b.X) - BallRadius);
    const float top = Stored(static_cast<long double>(b.Y) - BallRadius);
    const float right = Stored(static_cast<long double>(b.X) + BallRadius);
    const float bottom = Stored(static_cast<long double>(b.Y) + BallRadius);

    bool rebounded = false;

    // Inclusive on the rebound side: an edge lying exactly on a cushion rebounds.
    if (left <= 0.0f) {
        b.X = Stored(static_cast<long double>(BallRadius) - left);
        vx = -vx;
        rebounded = true;
    } else if (right >= static_cast<float>(TableWidth)) {
        b.X = Stored(2.0L * TableWidth - right - BallRadius);
        vx = -vx;
        rebounded = true;
    }

    if (top <= 0.0f) {
        b.Y = Stored(static_cast<long double>(BallRadius) - top);
        vy = -vy;
        rebounded = true;
    } else if (bottom >= static_cast<float>(TableHeight)) {
        b.Y = Stored(2.0L * TableHeight - bottom - BallRadius);
        vy = -vy;
        rebounded = true;
    }

    // Without a rebound the stored speed and heading stay exactly as they were;
    // recomputing them from vx, vy would let rounding creep in.
    if (rebounded) {
        const long double lx = vx;
        const long double ly = vy;
        b.Speed = Stored(std::sqrt(lx * lx + ly * ly));
        b.Direction = VectorAngle(vx, vy);
    }
}

float VectorAngle(float dx, float dy) {
    // A negative zero compares equal to zero, as it should here.
    if (dx == 0.0f) {
        const float halfPi = Stored(HalfPiL);
        return dy >= 0.0f ? halfPi : -halfPi;
    }
    const float a = Stored(std::atan(static_cast<long double>(dy) / dx));
    if (dx > 0.0f) {
        return a;
    }
    // The arc tangent is rounded before pi is added, so the left half-plane
    // carries both roundings.
    return dy >= 0.0f ? Stored(a + PiL) : Stored(a - PiL);
}

namespace {

float NormalisedAngle(float w) {
    // The float nearest pi lies just above pi, so a sum that rounds to it is
    // folded to just above -pi (and symmetrically).
    if (static_cast<long double>(w) > PiL) {
        return Stored(w - 2.0L * PiL);
    }
    if (static_cast<long double>(w) < -PiL) {
        return Stored(w + 2.0L * PiL);
    }
    return w;
}

} // namespace

void CollideBalls(std::uint8_t i, std::uint8_t j) {
    // Everything is computed from the values as they are now, before any write,
    // so ball j's new motion does not depend on ball i's.
    const TBall bi = Balls[i];
    const TBall bj = Balls[j];

    const float dx = Stored(static_cast<long double>(bj.X) - bi.X);
    const float dy = Stored(static_cast<long double>(bj.Y) - bi.Y);
    const long double ldx = dx;
    const long double ldy = dy;
    const float distance = Stored(std::sqrt(ldx * ldx + ldy * ldy));
    if (distance > ContactDistance) {
        return;
    }

    const float a = VectorAngle(dx, dy);

    const float ti = Stored(static_cast<long double>(bi.Direction) - a);
    const float pi = Stored(std::cos(static_cast<long double>(ti)) * bi.Speed);
    const float qi = Stored(std::sin(static_cast<long double>(ti)) * bi.Speed);

    const float tj = Stored(static_cast<long double>(bj.Direction) - a);
    const float pj = Stored(std::cos(static_cast<long double>(tj)) * bj.Speed);
    const float qj = Stored(std::sin(static_cast<long double>(tj)) * bj.Speed);

    // No approach test: touching balls exchange at every step they touch.
    {
        const long double p = pj;
        const long double q = qi;
        Balls[i].Speed = Stored(std::sqrt(p * p + q * q));
        const float w = Stored(static_cast<long double>(VectorAngle(pj, qi)) + a);
        Balls[i].Direction = NormalisedAngle(w);
    }
    {
        const long double p = pi;
        const long double q = qj;
        Balls[j].Speed = Stored(std::sqrt(p * p + q * q));
        const float w = Stored(static_cast<long double>(VectorAngle(pi, qj)) + a);
        Balls[j].Direction = NormalisedAngle(w);
    }
}

void SimulationStep() {
    MoveBall(0);
    MoveBall(1);
    MoveBall(2);
    CollideBalls(0, 1);
    CollideBalls(0, 2);
    CollideBalls(1, 2);
}
