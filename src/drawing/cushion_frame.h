#pragma once
// The dark red cushion band round the table, drawn on the window's own surface.

#include "platform/pixels/pixels.h"

inline constexpr TColor CushionColor = RGB(64, 0, 0);
inline constexpr int CushionRings = 10;

// Draws the band of ten one-pixel rings that closes in on the paint box from
// 10 pixels outside it, touching it on all four sides without overlapping it.
// Leaves the canvas pen set to the cushion colour, width 1, solid.
void PaintCushionFrame(TCanvas& canvas, const TRect& paintBoxBounds);
