#pragma once
// The ball set and the simulation step the program runs: the balls' data, the
// table's size, the start layout, and the entry points of the step.
//
// Every stored value is a 32-bit float. The physics that forms it (physics.h)
// computes in the 64-bit-significand arithmetic the program was chosen for
// (arithmetic.h: the native long double on x86, our own TExtended elsewhere)
// and rounds to float once, where the value is formed, so a run gives the same
// floats on every processor.

#include <cstdint>

// PiL and HalfPiL, for headings written by hand.
#include "simulation/constants.h"

struct TBall {
    float X;         // centre, table pixels
    float Y;         // centre, table pixels
    float Speed;     // pixels per step, never negative
    float Direction; // radians, screen axes (0 = +x, pi/2 = down the screen)
};

inline constexpr int BallCount = 3;
inline constexpr int TableWidth = 960;
inline constexpr int TableHeight = 480;
inline constexpr int BallRadius = 15;
// Two balls touch when their centres are this close.
inline constexpr float ContactDistance = 2.0f * BallRadius;
inline constexpr float CueSpeed = 0.25f;

// Index 0 red, 1 blue, 2 white; alive for the whole run.
extern TBall Balls[BallCount];

// Where ResetBalls puts the balls: red and white 220 apart on one line, blue
// midway between them and 140 lower.
inline constexpr TBall StartLayout[BallCount] = {
    {360.0f, 160.0f, 0.0f, 0.0f},
    {470.0f, 300.0f, 0.0f, 0.0f},
    {580.0f, 160.0f, 0.0f, 0.0f},
};

// Moves one ball by its speed along its heading and reflects it from the cushions.
void MoveBall(int index);

// Angle of (dx, dy) in (-pi, pi]; the zero vector gives pi/2.
float VectorAngle(float dx, float dy);

// Exchanges the along-the-line-of-centres components of two touching balls.
void CollideBalls(std::uint8_t i, std::uint8_t j);

// One whole step of the table: the three moves, then the pairs (0,1), (0,2), (1,2).
void SimulationStep();
