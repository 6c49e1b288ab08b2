#include "drawing/cushion_frame.h"

void PaintCushionFrame(TCanvas& canvas, const TRect& paintBoxBounds) {
    const int left = paintBoxBounds.Left - CushionRings;
    const int top = paintBoxBounds.Top - CushionRings;
    const int right = paintBoxBounds.Right + CushionRings - 1;
    const int bottom = paintBoxBounds.Bottom + CushionRings - 1;

    canvas.Pen.Width = 1;
    canvas.Pen.Color = CushionColor;
    canvas.Pen.Style = TPenStyle::psSolid;
    for (int i = 0; i < CushionRings; ++i) {
        // Down, right, up, left: each line leaves out its end pixel, which the
        // next line starts with, so the ring closes with every pixel drawn once.
        canvas.MoveTo(left + i, top + i);
        canvas.LineTo(left + i, bottom - i);
        canvas.LineTo(right - i, bottom - i);
        canvas.LineTo(right - i, top + i);
        canvas.LineTo(left + i, top + i);
    }
}
