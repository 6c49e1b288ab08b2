#pragma once
// The ball set and the physics of one simulation step: motion with cushion
// rebounds and the elastic collision of two equal masses.
//
// Every stored or named value is a 32-bit float; the arithmetic that forms it
// is carried out in long double (the x87 64-bit significand on x86-64) and
// rounded to float once, where the value is formed. The results are meant to
// be reproducible bit for bit, so keep that shape when editing.

#include <cstdint>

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
inline constexpr float ContactDistance = 30.0f;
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

// pi and pi/2 at full extended precision.
inline constexpr long double PiL = 3.14159265358979323846264338327950288L;
inline constexpr long double HalfPiL = PiL / 2;

// Moves one ball by its speed along its heading and reflects it from the cushions.
void MoveBall(int index);

// Angle of (dx, dy) in (-pi, pi]; the zero vector gives pi/2.
float VectorAngle(float dx, float dy);

// Exchanges the along-the-line-of-centres components of two touching balls.
void CollideBalls(std::uint8_t i, std::uint8_t j);

// One whole step of the table: the three moves, then the pairs (0,1), (0,2), (1,2).
void SimulationStep();
