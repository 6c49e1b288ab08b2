#include "simulation/table.h"

#include "simulation/physics.h"

TBall Balls[BallCount] = {};

void MoveBall(int index) {
    TPhysics<ProgramArithmetic>::MoveBall(Balls[index]);
}

float VectorAngle(float dx, float dy) {
    return TPhysics<ProgramArithmetic>::VectorAngle(dx, dy);
}

void CollideBalls(std::uint8_t i, std::uint8_t j) {
    TPhysics<ProgramArithmetic>::CollideBalls(Balls, i, j);
}

void SimulationStep() {
    TPhysics<ProgramArithmetic>::Step(Balls);
}
