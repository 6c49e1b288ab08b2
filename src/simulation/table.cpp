/*
 * Runs the physics template in Extended arithmetic on the one shared ball array.
 */
#include "simulation/table.h"

#include "simulation/physics.h"

TBall Balls[BallCount] = {};

void MoveBall(int index) {
    TPhysics<Extended>::MoveBall(Balls[index]);
}

float VectorAngle(float dx, float dy) {
    return TPhysics<Extended>::VectorAngle(dx, dy);
}

void CollideBalls(std::uint8_t i, std::uint8_t j) {
    TPhysics<Extended>::CollideBalls(Balls, i, j);
}

void SimulationStep() {
    // Later pairs read the speeds and headings earlier collisions wrote, so pair order affects the
    // result.
    TPhysics<Extended>::Step(Balls);
}
