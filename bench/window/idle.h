#pragma once
// Idle: the process's CPU time against wall time while the event loop waits
// with no shot running, and every event delivered meanwhile.

#include <QJsonObject>

// How long the bench lets the window manager finish with the new window
// (focus, frame, properties) before the idle figure is taken.
inline constexpr double SettleSeconds = 1.0;

// Runs the event loop for `seconds` and returns the figures.
QJsonObject MeasureIdle(double seconds);
