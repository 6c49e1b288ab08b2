#pragma once
// The table picture and the ball sprites. The table is never drawn straight on
// the window: everything goes into TableBitmap, which the window then copies
// whole. Balls are prepared once as sprites and copied in.

#include "platform/pixels/pixels.h"
#include "simulation/table.h"

// Table green: the cloth, and the erase tile that restores it under a moved ball.
inline constexpr TColor TableGreen = RGB(0, 144, 0);
// The key colour of the ball sprites (their bottom-left pixel): never copied.
inline constexpr TColor SpriteBackground = RGB(255, 255, 255);
// Fills of balls 0 (red), 1 (blue) and 2 (white). The white ball is one step
// below pure white, or its disc would vanish with the sprite background.
inline constexpr TColor BallColors[BallCount] = {RGB(255, 0, 0), RGB(0, 0, 255),
                                                 RGB(254, 254, 254)};

// A ball sprite is the square round the ball's disc, its centre on the ball's centre.
inline constexpr int SpriteSize = 2 * BallRadius;
// How far a ball may move along each axis between two pictures and still have
// its old image covered by the erase tile of its new place.
inline constexpr int EraseMargin = 2;
// The erase tile: the sprite square with EraseMargin pixels all round.
inline constexpr int EraseTileSize = SpriteSize + 2 * EraseMargin;
// Sprites[0 .. BallCount - 1] are the balls, by ball index; the erase tile follows.
inline constexpr int EraseTileIndex = BallCount;
inline constexpr int SpriteCount = BallCount + 1;

// The paint box's picture and the sprites. The main window creates and releases
// them; null until then.
extern TBitmap* TableBitmap;
extern TBitmap* Sprites[SpriteCount];

// Nearest whole pixel, a half going to the even neighbour.
int RoundToPixel(float v);

// Draws the sprites (they must already exist at their sizes).
void MakeSprites();

// Creates the sprites, each ball's and then the erase tile, at their sizes in
// 32 bits per pixel, and draws them (MakeSprites): what the main window's
// create handler does for them, also used by whatever draws the table without
// the window.
void CreateSprites();

// Releases the sprites and leaves their pointers null.
void FreeSprites();

// Full redraw of TableBitmap: cloth everywhere, then the balls in index order.
void PaintTable();

// Per-frame redraw: an erase tile round each ball's new place, then the balls.
// Covers a ball's previous image as long as it moved at most EraseMargin pixels
// each way.
void PaintBalls();
