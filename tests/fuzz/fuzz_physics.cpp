// Any table the model allows (centres within the cushion limits, speeds 0 to the
// cue speed, headings within [-pi, pi], balls overlapping or not), stepped many
// times through the real simulation step. After every step: every centre within
// the limits, everything finite, headings within [-pi, pi] (as floats), and the
// sum of the squared speeds kept, up to rounding: no step moves it by more than
// rounding can, and over the run it strays no further than that rounding, step
// after step, can carry it.

#include <cmath>
#include <cstdint>
#include <iterator>

#include "fuzz_input.h"
#include "simulation/table.h"

namespace {

constexpr float PiF = static_cast<float>(PiL); // the float nearest pi, just above it

// Values that sit on the limits or on a rounding boundary, often enough to meet.
float Coordinate(FuzzedDataProvider& in, float lo, float hi) {
    const float special[] = {lo,           std::nextafter(lo, hi), lo + 0.125f, lo + 0.25f,
                             hi,           std::nextafter(hi, lo), hi - 0.125f, hi - 0.25f,
                             (lo + hi) / 2};
    if (in.ConsumeIntegralInRange(0, 3) == 0) {
        return special[in.ConsumeIntegralInRange<std::size_t>(0, std::size(special) - 1)];
    }
    return in.ConsumeFloatingPointInRange<float>(lo, hi);
}

float Speed(FuzzedDataProvider& in) {
    switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0:
        return 0.0f;
    case 1:
        return CueSpeed;
    default:
        return in.ConsumeFloatingPointInRange<float>(0.0f, CueSpeed);
    }
}

float Heading(FuzzedDataProvider& in) {
    static const float special[] = {0.0f,    -0.0f,    PiF,     -PiF,
                                    PiF / 2, -PiF / 2, PiF / 4, -3 * PiF / 4};
    if (in.ConsumeIntegralInRange(0, 3) == 0) {
        return special[in.ConsumeIntegralInRange<std::size_t>(0, std::size(special) - 1)];
    }
    return in.ConsumeFloatingPointInRange<float>(-PiF, PiF);
}

double SumOfSquares() {
    double sum = 0.0;
    for (const TBall& b : Balls) {
        sum += double{b.Speed} * b.Speed;
    }
    return sum;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    for (TBall& b : Balls) {
        b.X = Coordinate(in, 15.0f, 945.0f);
        b.Y = Coordinate(in, 15.0f, 465.0f);
        b.Speed = Speed(in);
        b.Direction = Heading(in);
    }
    // Packed tables meet more often: now and then put the balls close together
    // around the first one.
    if (in.ConsumeBool()) {
        for (int i = 1; i < BallCount; ++i) {
            Balls[i].X = std::fmin(
                945.0f, std::fmax(15.0f, Balls[0].X +
                                             in.ConsumeFloatingPointInRange<float>(-31.0f, 31.0f)));
            Balls[i].Y = std::fmin(
                465.0f, std::fmax(15.0f, Balls[0].Y +
                                             in.ConsumeFloatingPointInRange<float>(-31.0f, 31.0f)));
        }
    }
    const int steps = in.ConsumeIntegralInRange(1, 4000);

    const double start = SumOfSquares();
    // Rounding moves the sum by parts in ten million per collision or rebound (at
    // most 4e-7 of it in one step, over a minute of fuzzing), a real loss or gain
    // by far more. A table nearly at rest is held to the cue's value instead.
    const double scale = std::fmax(start, double{CueSpeed} * CueSpeed);
    const double stepTolerance = 1e-5 * scale;
    // Over a run the roundings add up: the soak's part in ten thousand, and more
    // where balls that start overlapping collide again on every step (2523 such
    // steps took the sum 1.0e-4 away from where it started; tests/fuzz/corpus
    // keeps that table), so at most a part in a million more per step.
    const auto tolerance = [scale](int steps) { return std::fmax(1e-4, 1e-6 * steps) * scale; };
    const float speedBound = static_cast<float>(std::sqrt(start + tolerance(steps)));

    double before = start;
    for (int n = 0; n < steps; ++n) {
        SimulationStep();
        for (const TBall& b : Balls) {
            FUZZ_REQUIRE(std::isfinite(b.X) && std::isfinite(b.Y) && std::isfinite(b.Speed) &&
                         std::isfinite(b.Direction));
            FUZZ_REQUIRE(b.X >= 15.0f && b.X <= 945.0f && b.Y >= 15.0f && b.Y <= 465.0f);
            FUZZ_REQUIRE(b.Speed >= 0.0f && b.Speed <= speedBound);
            FUZZ_REQUIRE(std::fabs(b.Direction) <= PiF);
        }
        const double sum = SumOfSquares();
        FUZZ_REQUIRE(std::fabs(sum - before) <= stepTolerance);
        FUZZ_REQUIRE(std::fabs(sum - start) <= tolerance(n + 1));
        before = sum;
    }
    return 0;
}
