#pragma once
// Aiming: a press on the white ball, a few hundred mouse moves (each one
// redraws the table with the cue and shows it), a release that does not
// shoot; the move handler's time, each move alone.

#include <QJsonObject>

struct AimSettings {
    int rounds = 2;          // rounds of the pointer's path
    double intervalMs = 4.0; // of event loop between two moves
};

// Leaves the table at its start layout, no gesture under way. Returns the
// figures, or {"measured": false, "error": why}.
QJsonObject MeasureAiming(const AimSettings& settings);
