#include "drawing/table_picture.h"

#include <cmath>

TBitmap* TableBitmap = nullptr;
TBitmap* Sprites[SpriteCount] = {};

namespace {

// From a ball's centre to the top-left corner of its sprite and of its erase
// tile, which both centre on the ball.
constexpr int HalfSprite = SpriteSize / 2;
constexpr int HalfTile = EraseTileSize / 2;

// A square picture of 32 bits per pixel, as each sprite is made: its width,
// then its height to match, then its pixel format.
TBitmap* NewPicture(int size) {
    auto* picture = new TBitmap;
    picture->SetWidth(size);
    picture->SetHeight(picture->Width());
    picture->PixelFormat = TPixelFormat::pf32bit;
    return picture;
}

} // namespace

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
    for (int i = 0; i < BallCount; ++i) {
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

void CreateSprites() {
    for (int i = 0; i < BallCount; ++i) {
        Sprites[i] = NewPicture(SpriteSize);
    }
    Sprites[EraseTileIndex] = NewPicture(EraseTileSize);
    MakeSprites();
}

void FreeSprites() {
    for (TBitmap*& sprite : Sprites) {
        delete sprite;
        sprite = nullptr;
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
    for (int i = 0; i < BallCount; ++i) {
        if (Sprites[i] != nullptr) {
            canvas->Draw(RoundToPixel(Balls[i].X) - HalfSprite,
                         RoundToPixel(Balls[i].Y) - HalfSprite, *Sprites[i]);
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
        for (int i = 0; i < BallCount; ++i) {
            canvas->Draw(RoundToPixel(Balls[i].X - float{HalfTile}),
                         RoundToPixel(Balls[i].Y - float{HalfTile}), *tile);
        }
    }
    for (int i = 0; i < BallCount; ++i) {
        if (Sprites[i] != nullptr) {
            canvas->Draw(RoundToPixel(Balls[i].X - float{HalfSprite}),
                         RoundToPixel(Balls[i].Y - float{HalfSprite}), *Sprites[i]);
        }
    }
}
