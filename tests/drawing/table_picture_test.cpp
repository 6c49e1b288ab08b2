#include "drawing/table_picture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "simulation/table.h"

namespace {

constexpr int W = TableWidth, H = TableHeight;
constexpr TColor Marker = RGB(200, 0, 200); // what PaintBalls must leave alone

// Creates the pictures as the main window does, draws the sprites, and puts
// everything back afterwards.
class TablePicture : public testing::Test {
  protected:
    void SetUp() override {
        saved_ = std::to_array(Balls);
        TableBitmap = new TBitmap(W, H);
        CreateSprites();
    }
    void TearDown() override {
        delete TableBitmap;
        TableBitmap = nullptr;
        FreeSprites();
        for (int i = 0; i < BallCount; ++i) {
            Balls[i] = saved_[i];
        }
    }

    static void Place(int i, float x, float y) { Balls[i] = {x, y, 0.0f, 0.0f}; }

    // The picture a ball set should give, composed pixel by pixel from the sprites.
    struct Expected {
        std::vector<TColor> px;
        explicit Expected(TColor fill) : px(static_cast<std::size_t>(W) * H, fill) {}
        explicit Expected(const TBitmap& from) : px(static_cast<std::size_t>(W) * H) {
            for (int y = 0; y < H; ++y) {
                for (int x = 0; x < W; ++x) {
                    px[static_cast<std::size_t>(y) * W + x] = from.Pixel(x, y);
                }
            }
        }
        // Stands in for a canvas draw without using one, so a fault in drawing cannot hide in the
        // expectation too. Later calls overwrite earlier ones, so the order of the Put calls is
        // the stacking order. With keyed set, background pixels are skipped and whatever lies
        // beneath stays visible.
        void Put(int left, int top, const TBitmap& b, bool keyed) {
            for (int y = 0; y < b.Height(); ++y) {
                for (int x = 0; x < b.Width(); ++x) {
                    const int tx = left + x, ty = top + y;
                    // The clip has to come before the index is formed: column -2 of row 5 would
                    // give 5 * 960 - 2 = 4798, which is column 958 of row 4.
                    if (tx < 0 || ty < 0 || tx >= W || ty >= H) {
                        continue;
                    }
                    if (keyed && b.Pixel(x, y) == SpriteBackground) {
                        continue;
                    }
                    px[static_cast<std::size_t>(ty) * W + tx] = b.Pixel(x, y);
                }
            }
        }
    };

    static void ExpectTable(const Expected& e) {
        int wrong = 0;
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                const TColor got = TableBitmap->Pixel(x, y);
                const TColor want = e.px[static_cast<std::size_t>(y) * W + x];
                // The counter moves only on a mismatch, so the first ten are reported one by one
                // and the rest just add to the total checked below.
                if (got != want && ++wrong <= 10) {
                    ADD_FAILURE() << "pixel " << x << ',' << y << ": got " << std::hex << got
                                  << " want " << want;
                }
            }
        }
        EXPECT_EQ(wrong, 0);
    }

  private:
    std::array<TBall, BallCount> saved_{};
};

} // namespace

TEST_F(TablePicture, BallSpritesAreDiscsOnWhiteWithWhiteCornersAndKeyedOnWhite) {
    constexpr int S = SpriteSize;
    for (int i = 0; i < BallCount; ++i) {
        SCOPED_TRACE(i);
        const TBitmap& s = *Sprites[i];
        EXPECT_EQ(s.Width(), 30);
        EXPECT_EQ(s.Height(), 30);
        EXPECT_EQ(s.PixelFormat, TPixelFormat::pf32bit);
        EXPECT_TRUE(s.Transparent);
        for (const auto& [x, y] : {std::pair{0, 0}, {S - 1, 0}, {0, S - 1}, {S - 1, S - 1}}) {
            EXPECT_EQ(s.Pixel(x, y), SpriteBackground) << x << ',' << y;
        }
        EXPECT_EQ(s.Pixel(S / 2, S / 2), BallColors[i]);
        EXPECT_EQ(s.Pixel(S / 2 - 1, S / 2 - 1), BallColors[i]);
        // The black outline touches all four sides.
        bool top = false, bottom = false, left = false, right = false;
        for (int k = 0; k < S; ++k) {
            top |= s.Pixel(k, 0) == clBlack;
            bottom |= s.Pixel(k, S - 1) == clBlack;
            left |= s.Pixel(0, k) == clBlack;
            right |= s.Pixel(S - 1, k) == clBlack;
        }
        EXPECT_TRUE(top && bottom && left && right);
        // Only three colours: background, outline, fill; and the fill is walled in
        // by the outline (no fill pixel next to the background).
        for (int y = 0; y < S; ++y) {
            for (int x = 0; x < S; ++x) {
                const TColor c = s.Pixel(x, y);
                ASSERT_TRUE(c == SpriteBackground || c == clBlack || c == BallColors[i]);
                if (c != BallColors[i]) {
                    continue;
                }
                for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                    EXPECT_NE(s.Pixel(x + dx, y + dy), SpriteBackground) << x << ',' << y;
                }
            }
        }
    }
    const TBitmap& tile = *Sprites[EraseTileIndex];
    EXPECT_EQ(tile.Width(), 34);
    EXPECT_EQ(tile.Height(), 34);
    EXPECT_EQ(tile.PixelFormat, TPixelFormat::pf32bit);
    EXPECT_FALSE(tile.Transparent);
    for (int y = 0; y < EraseTileSize; ++y) {
        for (int x = 0; x < EraseTileSize; ++x) {
            ASSERT_EQ(tile.Pixel(x, y), TableGreen);
        }
    }
}

TEST_F(TablePicture, WhiteBallIsOpaqueAndItsBackgroundIsNeverCopied) {
    constexpr int S = SpriteSize;
    const TBitmap& white = *Sprites[2];
    int disc = 0;
    for (int y = 0; y < S; ++y) {
        for (int x = 0; x < S; ++x) {
            disc += white.Pixel(x, y) != SpriteBackground;
        }
    }
    ASSERT_GT(disc, 600);
    // Onto pure white, so a skipped disc pixel would show as the background.
    TBitmap target(40, 40);
    target.Canvas()->Draw(5, 5, white);
    int fill = 0, outline = 0, background = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            const TColor c = target.Pixel(x, y);
            fill += c == BallColors[2];
            outline += c == clBlack;
            background += c == clWhite;
        }
    }
    EXPECT_EQ(fill + outline, disc);
    EXPECT_EQ(background, 40 * 40 - disc);
    // And onto the cloth: every pixel is either cloth or exactly the sprite's.
    TBitmap cloth(S, S);
    cloth.Canvas()->Brush.Color = TableGreen;
    cloth.Canvas()->FillRect({0, 0, S, S});
    cloth.Canvas()->Draw(0, 0, white);
    for (int y = 0; y < S; ++y) {
        for (int x = 0; x < S; ++x) {
            const TColor want =
                white.Pixel(x, y) == SpriteBackground ? TableGreen : white.Pixel(x, y);
            ASSERT_EQ(cloth.Pixel(x, y), want) << x << ',' << y;
        }
    }
}

// Besides ties, the table covers a value just under a half, which must go down to 2, and huge
// values, which are limited to plus or minus 1000000000 so that the result fits an int.
TEST(RoundToPixel, HalvesGoToTheEvenNeighbour) {
    const std::pair<float, int> cases[] = {
        {2.5f, 2},
        {3.5f, 4},
        {-12.5f, -12},
        {-11.5f, -12},
        {100.5f, 100},
        {85.5f, 86},
        {0.5f, 0},
        {-0.5f, 0},
        {2.4999998f, 2},
        {944.75f, 945},
        {-2.25f, -2},
        {1e12f, 1000000000},
        {-1e12f, -1000000000},
    };
    for (const auto& [v, want] : cases) {
        EXPECT_EQ(RoundToPixel(v), want) << v;
    }
}

// ---------------------------------------------------------------------------
// Placement

struct PlacementCase {
    const char* name;
    float x, y;
    int tableLeft, tableTop; // PaintTable: R(X) - 15
    int ballsLeft, ballsTop; // PaintBalls: R(X - 15); the tile 2 further up and left
};

// Both TEST_P bodies below run for every entry of PlacementCases, so one row fixes the result of
// both painting routines for the same position.
class Placement : public TablePicture, public testing::WithParamInterface<PlacementCase> {};

// The two orders of rounding differ only at halves, because subtracting the odd number 15 turns an
// even neighbour into an odd one. For x = 100.5, PaintTable gives 100 - 15 = 85, while PaintBalls
// rounds 85.5 to 86. For 101.5 it is the other way round: 102 - 15 = 87 against 86.5 rounded to
// 86.
const PlacementCase PlacementCases[] = {
    {"Whole", 360.0f, 160.0f, 345, 145, 345, 145},
    {"HalfEvenBelow", 100.5f, 200.5f, 85, 185, 86, 186},
    {"HalfOddBelow", 101.5f, 203.5f, 87, 189, 86, 188},
    {"NotHalf", 100.25f, 200.75f, 85, 186, 85, 186},
    {"LeftTopCushion", 15.0f, 15.0f, 0, 0, 0, 0},
    {"RightBottomCushion", 945.0f, 465.0f, 930, 450, 930, 450},
    {"RightBottomHalf", 944.5f, 464.5f, 929, 449, 930, 450},
    {"NegativeHalves", 2.5f, 3.5f, -13, -11, -12, -12},
    {"OffTheLeftTop", -0.5f, -2.5f, -15, -17, -16, -18},
};

TEST_P(Placement, PaintTableDrawsClothThenTheSpriteRoundedThenOffset) {
    const PlacementCase& c = GetParam();
    // The other two balls sit far off in a corner the case never reaches.
    Place(0, c.x, c.y);
    Place(1, 600.0f, 300.0f);
    Place(2, 700.0f, 300.0f);
    TableBitmap->Canvas()->Brush.Color = Marker;
    TableBitmap->Canvas()->FillRect({0, 0, W, H});
    PaintTable();
    // Starting from plain cloth means that a single Marker pixel left on the bitmap fails the
    // test. The fixed balls at 600 and 700 give sprite corners at 585 and 685.
    Expected e(TableGreen);
    e.Put(c.tableLeft, c.tableTop, *Sprites[0], true);
    e.Put(585, 285, *Sprites[1], true);
    e.Put(685, 285, *Sprites[2], true);
    ExpectTable(e);
}

TEST_P(Placement, PaintBallsPutsTileAndSpriteOffsetThenRounded) {
    const PlacementCase& c = GetParam();
    Place(0, 600.0f, 300.0f);
    Place(1, 700.0f, 300.0f);
    Place(2, c.x, c.y);
    TableBitmap->Canvas()->Brush.Color = Marker;
    TableBitmap->Canvas()->FillRect({0, 0, W, H});
    PaintBalls();
    // Starting from Marker demands that everything outside the three tiles is untouched. The tiles
    // are not keyed, so they cover their full square, including the corners where the sprite is
    // transparent.
    Expected e(Marker);
    e.Put(583, 283, *Sprites[EraseTileIndex], false);
    e.Put(683, 283, *Sprites[EraseTileIndex], false);
    e.Put(c.ballsLeft - 2, c.ballsTop - 2, *Sprites[EraseTileIndex], false);
    e.Put(585, 285, *Sprites[0], true);
    e.Put(685, 285, *Sprites[1], true);
    e.Put(c.ballsLeft, c.ballsTop, *Sprites[2], true);
    ExpectTable(e);
}

// The generator turns each case's name into the test's suffix, so names must be unique and made of
// characters that googletest accepts.
INSTANTIATE_TEST_SUITE_P(Cases, Placement, testing::ValuesIn(PlacementCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TablePicture, BallsAgainstTheCushionsAreClippedExactlyAtThePictureEdges) {
    // All three against cushions at once: left-top corner, right side, bottom.
    Place(0, 15.0f, 15.0f);
    Place(1, 945.0f, 240.0f);
    Place(2, 480.0f, 465.0f);
    TableBitmap->Canvas()->Brush.Color = Marker;
    TableBitmap->Canvas()->FillRect({0, 0, W, H});
    PaintBalls();
    // Tile at -2 loses two columns and two rows; at 928 and 448 loses the last two.
    for (int y = 0; y < 32; ++y) {
        EXPECT_NE(TableBitmap->Pixel(31, y), Marker) << y;
        EXPECT_EQ(TableBitmap->Pixel(32, y), Marker) << y;
    }
    EXPECT_EQ(TableBitmap->Pixel(0, 31), TableGreen);
    EXPECT_EQ(TableBitmap->Pixel(0, 32), Marker);
    EXPECT_EQ(TableBitmap->Pixel(928, 223), TableGreen);
    EXPECT_EQ(TableBitmap->Pixel(927, 223), Marker);
    EXPECT_EQ(TableBitmap->Pixel(959, 223), TableGreen);
    EXPECT_EQ(TableBitmap->Pixel(463, 448), TableGreen);
    EXPECT_EQ(TableBitmap->Pixel(463, 447), Marker);
    // The sprites' outermost columns and rows land on the picture's first and last.
    bool leftEdge = false, rightEdge = false, bottomEdge = false;
    for (int k = 0; k < SpriteSize; ++k) {
        leftEdge |= TableBitmap->Pixel(0, k) == clBlack;
        rightEdge |= TableBitmap->Pixel(959, 225 + k) == clBlack;
        bottomEdge |= TableBitmap->Pixel(465 + k, 479) == clBlack;
    }
    EXPECT_TRUE(leftEdge && rightEdge && bottomEdge);

    Expected e(Marker);
    e.Put(-2, -2, *Sprites[EraseTileIndex], false);
    e.Put(928, 223, *Sprites[EraseTileIndex], false);
    e.Put(463, 448, *Sprites[EraseTileIndex], false);
    e.Put(0, 0, *Sprites[0], true);
    e.Put(930, 225, *Sprites[1], true);
    e.Put(465, 450, *Sprites[2], true);
    ExpectTable(e);
}

TEST_F(TablePicture, OverlappingBallsStackByIndexAndWhiteCornersHideNothing) {
    Place(0, 100.0f, 100.0f);
    Place(1, 110.0f, 100.0f);
    Place(2, 120.0f, 110.0f);
    for (const bool full : {true, false}) {
        SCOPED_TRACE(full ? "PaintTable" : "PaintBalls");
        TableBitmap->Canvas()->Brush.Color = Marker;
        TableBitmap->Canvas()->FillRect({0, 0, W, H});
        full ? PaintTable() : PaintBalls();
        // Ball 2's top-left corner pixel (white in the sprite) lies inside ball 1's disc.
        EXPECT_EQ(TableBitmap->Pixel(105, 95), BallColors[1]);
        // Where ball 1 and ball 2 overlap, ball 2 shows; where 0 and 1 do, ball 1.
        EXPECT_EQ(TableBitmap->Pixel(115, 106), BallColors[2]);
        // This pixel is 4 right of ball 0's centre and 6 left of ball 1's, so it is inside both
        // discs. Ball 2's sprite starts at column 105 and does not reach it.
        EXPECT_EQ(TableBitmap->Pixel(104, 100), BallColors[1]);
        Expected e(full ? TableGreen : Marker);
        // All tiles go down before any sprite. If each ball drew its tile just before its own
        // sprite, ball 1's tile, starting at (93, 83), would wipe out part of ball 0.
        if (!full) {
            e.Put(83, 83, *Sprites[EraseTileIndex], false);
            e.Put(93, 83, *Sprites[EraseTileIndex], false);
            e.Put(103, 93, *Sprites[EraseTileIndex], false);
        }
        e.Put(85, 85, *Sprites[0], true);
        e.Put(95, 85, *Sprites[1], true);
        e.Put(105, 95, *Sprites[2], true);
        ExpectTable(e);
    }
}

// A ball that moved at most 2 pixels along each axis since the last picture is
// redrawn without a trace of its old image.
TEST_F(TablePicture, PaintBallsAfterASmallMoveEqualsAFullRedraw) {
    struct Move {
        float dx, dy;
        bool clean;
    };
    // The tile reaches 2 pixels beyond the sprite on each side. Ball 0's old sprite begins at
    // column 285: after a move of 2 the new tile also begins at 285 and covers it, but after a
    // move of 3 it begins at 286 and column 285 keeps its old outline. No move lands on a half,
    // where PaintTable and PaintBalls would place the sprite differently and spoil the comparison.
    const Move moves[] = {{2, 2, true}, {-2, -2, true},        {2, -2, true}, {-2, 2, true},
                          {0, 0, true}, {0.25f, -1.75f, true}, {3, 0, false}, {0, -3, false}};
    for (const Move& m : moves) {
        SCOPED_TRACE(testing::Message() << m.dx << ',' << m.dy);
        Place(0, 300.0f, 200.0f);
        Place(1, 340.0f, 200.0f); // close enough for the tiles to overlap the next ball
        Place(2, 320.0f, 230.0f);
        PaintTable();
        Place(0, 300.0f + m.dx, 200.0f + m.dy);
        // Ball 2 moves the opposite way in x, so each case tries two directions at once. Its tile
        // reaches into the sprite squares of both other balls, so a tile drawn too late would
        // show.
        Place(2, 320.0f - m.dx, 230.0f + m.dy);
        PaintBalls();
        // The patched picture has to be copied before PaintTable overwrites the same bitmap with
        // the full redraw.
        Expected patched(*TableBitmap);
        PaintTable();
        const bool same = Expected(*TableBitmap).px == patched.px;
        // The failing moves matter as well: they show that the comparison notices leftovers and
        // that 2 pixels is the exact limit.
        if (m.clean) {
            EXPECT_TRUE(same);
        } else {
            EXPECT_FALSE(same); // part of the old image is left behind
        }
    }
}
