#pragma once
// The table picture and the ball sprites. The table is never drawn straight on
// the window: everything goes into TableBitmap, which the window then copies
// whole. Balls are prepared once as sprites and copied in.

#include "platform/pixels/pixels.h"

// Table green: the cloth, and the erase tile that restores it under a moved ball.
inline constexpr TColor TableGreen = RGB(0, 144, 0);
// The key colour of the ball sprites (their bottom-left pixel): never copied.
inline constexpr TColor SpriteBackground = RGB(255, 255, 255);
// Fills of balls 0 (red), 1 (blue) and 2 (white). The white ball is one step
// below pure white, or its disc would vanish with the sprite background.
inline constexpr TColor BallColors[3] = {RGB(255, 0, 0), RGB(0, 0, 255), RGB(254, 254, 254)};

inline constexpr int SpriteSize = 30;    // ball sprites 0..2
inline constexpr int EraseTileSize = 34; // sprite 3: the sprite square plus 2 pixels around
inline constexpr int EraseTileIndex = 3;

// The paint box's picture; Sprites[0..2] are the balls, Sprites[3] the erase tile.
// The main window creates and releases them; null until then.
extern TBitmap* TableBitmap;
extern TBitmap* Sprites[4];

// Nearest whole pixel, a half going to the even neighbour.
int RoundToPixel(float v);

// Draws the four sprites (they must already exist at their sizes).
void MakeSprites();

// Full redraw of TableBitmap: cloth everywhere, then balls 0, 1, 2 from Balls.
void PaintTable();

// Per-frame redraw: an erase tile round each ball's new place, then the balls.
// Covers a ball's previous image as long as it moved at most 2 pixels each way.
void PaintBalls();
