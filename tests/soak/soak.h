#pragma once
// A long run of shots the way a user plays them: pick a ball, stop everything
// (the mouse press does), strike the ball at the cue speed in some direction,
// let the table run for a while, and strike again from wherever the balls lie.
// After every step the table must still be a table: centres inside the cushion
// limits, nothing infinite or NaN, no ball faster than the cue, and the sum of
// the squared speeds where the strike put it.

#include <cstdint>
#include <string>

#include "simulation/table.h"

namespace soak {

struct Options {
    std::uint64_t steps = 1'000'000;
    std::uint64_t seed = 1;
    // Each shot runs for 1 to this many steps before the next strike. A ball
    // crosses the table's length in about 3700 steps: long shots reach the
    // cushions and the other balls, short ones strike again while balls still
    // touch or lie close together.
    std::uint32_t maxShotSteps = 8'000;
};

// Worst values seen over a run, and the first broken rule, if any.
struct Figures {
    std::uint64_t steps = 0; // steps actually run (fewer when a rule broke)
    std::uint64_t shots = 0;
    double worstDrift = 0.0; // |sum of squared speeds / its start value - 1|
    std::uint64_t worstDriftStep = 0;
    float worstSpeed = 0.0f;
    std::uint64_t worstSpeedStep = 0;
    std::uint64_t contacts = 0; // pair tests that found the two balls touching
    std::string violation;      // empty while every rule holds
};

// The rules every step must keep. The speed bound and the drift bound are the
// cue speed and the start value up to float rounding.
inline constexpr float MinX = 15.0f;
inline constexpr float MaxX = 945.0f;
inline constexpr float MinY = 15.0f;
inline constexpr float MaxY = 465.0f;
inline constexpr float SpeedBound = CueSpeed + 1e-6f;
inline constexpr double DriftBound = 1e-4;

// Checks the three balls against the rules, given the sum of the squared speeds
// at the strike. Returns what is wrong, or an empty string.
std::string CheckTable(const TBall (&balls)[BallCount], double startSumOfSquares);

// Runs `options.steps` steps of random shots through SimulationStep, starting
// from the start layout, and stops at the first broken rule.
Figures Run(const Options& options);

} // namespace soak
