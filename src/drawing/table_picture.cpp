#include "drawing/table_picture.h"

#include <cmath>

#include "simulation/table.h"

TBitmap* TableBitmap = nullptr;
TBitmap* Sprites[4] = {nullptr, nullptr, nullptr, nullptr};

int RoundToPixel(float v) {
    // The default rounding mode sends halves to the even neighbour. Anything
    // beyond a billion pixels is off every picture anyway; keep the cast defined.
    const float r = std::nearbyint(v);
    if (!(r > -1e9f)) { // also NaN
        return -1000000000;
    }
    if (r > 1e9f) {
        return 1000000000;
    }
    return static_cast<int>(r);
}

void MakeSprites() {
    for (int i = 0; i < 3; ++i) {
        TBitmap* sprite = Sprites[i];
        if (sprite == nullptr) {
            continue;
        }
        TCanvas* canvas = sprite->Canvas();
        canvas->Brush.Style = TBrushStyle::bsSolid;
        canvas->Brush.Color = SpriteBackground;
        canvas->FillRect({0, 0, sprite->Width(), sprite->Height()});
        canvas->Pen.Color = clBlack;
        canvas->Pen.Style = TPenStyle::psSolid;
        canvas->Pen.Width = 1;
        canvas->Brush.Color = BallColors[i];
        sprite->Transparent = true;
        // The disc touches all four sides and leaves the corners white, so the
        // bottom-left pixel makes white the colour that is skipped.
        canvas->Ellipse(0, 0, sprite->Width(), sprite->Height());
    }
    if (TBitmap* tile = Sprites[EraseTileIndex]) {
        TCanvas* canvas = tile->Canvas();
        canvas->Brush.Style = TBrushStyle::bsSolid;
        canvas->Brush.Color = TableGreen;
        canvas->FillRect({0, 0, tile->Width(), tile->Height()});
        tile->Transparent = false;
    }
}

void PaintTable() {
    if (TableBitmap == nullptr) {
        return;
    }
    TCanvas* canvas = TableBitmap->Canvas();
    canvas->Brush.Style = TBrushStyle::bsSolid;
    canvas->Brush.Color = TableGreen;
    canvas->FillRect({0, 0, TableBitmap->Width(), TableBitmap->Height()});
    // Rounded first, then offset. PaintBalls offsets before rounding, so a centre
    // at k + 0.5 lands one pixel apart in the two; both placements are intended.
    for (int i = 0; i < 3; ++i) {
        if (Sprites[i] != nullptr) {
            canvas->Draw(RoundToPixel(Balls[i].X) - 15, RoundToPixel(Balls[i].Y) - 15, *Sprites[i]);
        }
    }
}

void PaintBalls() {
    if (TableBitmap == nullptr) {
        return;
    }
    TCanvas* canvas = TableBitmap->Canvas();
    // All tiles first, so that no tile covers a ball drawn in this same frame.
    // Offsets are taken off before rounding (exact in float for table positions).
    if (const TBitmap* tile = Sprites[EraseTileIndex]) {
        for (int i = 0; i < 3; ++i) {
            canvas->Draw(RoundToPixel(Balls[i].X - 17.0f), RoundToPixel(Balls[i].Y - 17.0f), *tile);
        }
    }
    for (int i = 0; i < 3; ++i) {
        if (Sprites[i] != nullptr) {
            canvas->Draw(RoundToPixel(Balls[i].X - 15.0f), RoundToPixel(Balls[i].Y - 15.0f),
                         *Sprites[i]);
        }
    }
}
