#include "soak.h"

#include <cmath>
#include <random>
#include <sstream>

namespace soak {

namespace {

const char* const FieldNames[] = {"X", "Y", "Speed", "Direction"};

double SumOfSquares(const TBall (&balls)[BallCount]) {
    double sum = 0.0;
    for (const TBall& b : balls) {
        sum += double{b.Speed} * b.Speed;
    }
    return sum;
}

// Whether the pair touches after the moves of a step, decided as the collision
// decides it (collisions change no position, so this still holds after the step).
bool Touching(const TBall& a, const TBall& b) {
    const float dx = static_cast<float>(static_cast<long double>(b.X) - a.X);
    const float dy = static_cast<float>(static_cast<long double>(b.Y) - a.Y);
    const long double ldx = dx;
    const long double ldy = dy;
    return static_cast<float>(std::sqrt(ldx * ldx + ldy * ldy)) <= ContactDistance;
}

std::string Describe(const TBall (&balls)[BallCount]) {
    std::ostringstream out;
    out.precision(9);
    for (int i = 0; i < BallCount; ++i) {
        const TBall& b = balls[i];
        out << " ball " << i << " (X " << b.X << ", Y " << b.Y << ", Speed " << b.Speed
            << ", Direction " << b.Direction << ")";
    }
    return out.str();
}

} // namespace

std::string CheckTable(const TBall (&balls)[BallCount], double startSumOfSquares) {
    std::ostringstream out;
    out.precision(9);
    // The float nearest pi lies just above it and is a heading the angle
    // routines may store.
    const float headingBound = static_cast<float>(PiL);
    for (int i = 0; i < BallCount; ++i) {
        const TBall& b = balls[i];
        const float fields[] = {b.X, b.Y, b.Speed, b.Direction};
        for (int f = 0; f < 4; ++f) {
            if (!std::isfinite(fields[f])) {
                out << "ball " << i << " " << FieldNames[f] << " is " << fields[f];
                return out.str();
            }
        }
        // Written so that a NaN would fail too.
        if (!(b.X >= MinX && b.X <= MaxX && b.Y >= MinY && b.Y <= MaxY)) {
            out << "ball " << i << " left the table limits at (" << b.X << ", " << b.Y << ")";
            return out.str();
        }
        if (!(b.Speed >= 0.0f && b.Speed <= SpeedBound)) {
            out << "ball " << i << " runs at " << b.Speed;
            return out.str();
        }
        if (!(std::fabs(b.Direction) <= headingBound)) {
            out << "ball " << i << " heads " << b.Direction;
            return out.str();
        }
    }
    const double drift = std::fabs(SumOfSquares(balls) / startSumOfSquares - 1.0);
    if (!(drift <= DriftBound)) {
        out << "the sum of squared speeds drifted by " << drift << " of its start value";
        return out.str();
    }
    return {};
}

Figures Run(const Options& options) {
    Figures figures;
    std::mt19937_64 rng(options.seed);
    // Drawn by hand rather than through the standard distributions, whose
    // results differ between library implementations: a seed names the same run
    // everywhere.
    const auto below = [&rng](std::uint64_t n) { return rng() % n; };
    const auto unit = [&rng] { return static_cast<long double>(rng() >> 11) * 0x1p-53L; };

    for (int i = 0; i < BallCount; ++i) {
        Balls[i] = StartLayout[i];
    }

    while (figures.steps < options.steps) {
        // The strike: the press stops every ball, the release gives the chosen
        // one the cue speed and a heading in (-pi, pi]. Half the strikes go
        // anywhere; the other half are aimed, as a player aims, so that they
        // hit one of the other balls, full or thin: on a table this size three
        // balls struck at random hardly ever meet.
        const auto chosen = static_cast<int>(below(BallCount));
        for (TBall& b : Balls) {
            b.Speed = 0.0f;
        }
        long double heading = PiL - unit() * 2 * PiL;
        if (below(2) == 0) {
            const TBall& from = Balls[chosen];
            const TBall& to = Balls[(chosen + 1 + static_cast<int>(below(2))) % BallCount];
            const long double dx = static_cast<long double>(to.X) - from.X;
            const long double dy = static_cast<long double>(to.Y) - from.Y;
            const long double distance = std::hypot(dx, dy);
            // Within this angle of the line of centres the strike meets the ball.
            const long double cut =
                distance > ContactDistance ? std::asin(ContactDistance / distance) : PiL;
            heading = std::atan2(dy, dx) + (2 * unit() - 1) * cut;
            if (heading > PiL) {
                heading -= 2 * PiL;
            } else if (heading <= -PiL) {
                heading += 2 * PiL;
            }
        }
        Balls[chosen].Speed = CueSpeed;
        Balls[chosen].Direction = static_cast<float>(heading);
        ++figures.shots;

        const double start = SumOfSquares(Balls);
        const std::uint64_t length = 1 + below(options.maxShotSteps);
        for (std::uint64_t n = 0; n < length && figures.steps < options.steps; ++n) {
            SimulationStep();
            ++figures.steps;

            figures.contacts += Touching(Balls[0], Balls[1]) + Touching(Balls[0], Balls[2]) +
                                Touching(Balls[1], Balls[2]);
            const double drift = std::fabs(SumOfSquares(Balls) / start - 1.0);
            if (drift > figures.worstDrift) {
                figures.worstDrift = drift;
                figures.worstDriftStep = figures.steps;
            }
            for (const TBall& b : Balls) {
                if (b.Speed > figures.worstSpeed) {
                    figures.worstSpeed = b.Speed;
                    figures.worstSpeedStep = figures.steps;
                }
            }
            std::string broken = CheckTable(Balls, start);
            if (!broken.empty()) {
                std::ostringstream out;
                out << "seed " << options.seed << ", step " << figures.steps << " (shot "
                    << figures.shots << ", ball " << chosen << " struck): " << broken << ";"
                    << Describe(Balls);
                figures.violation = out.str();
                return figures;
            }
        }
    }
    return figures;
}

} // namespace soak
