/*
 * Draws shapes, lines and pictures on small in-memory bitmaps and compares the outcome, pixel by
 * pixel, with hand-listed sets or with slow models written straight from the geometric definition.
 * Most drawing tests start from a Sheet, which paints a known background first and then hooks its
 * canvas, so a test can check both what was painted and which rectangles were reported as changed.
 * Pixels are collected into ordered sets, so the order in which a shape is painted plays no part
 * in a comparison. Tables of cases feed the parameterised tests, with many coordinates at the
 * limits of int to catch arithmetic done before clipping. The last part checks the bookkeeping of
 * changed areas without a canvas.
 */
#include "platform/pixels/pixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// The three colours have to differ from one another: Drawn() finds painted pixels by their not
// being Background, and PixelsOf() separates outline from fill by colour alone.
constexpr TColor Background = RGB(10, 20, 30);
constexpr TColor Ink = RGB(200, 0, 100);
constexpr TColor Fill = RGB(0, 150, 250);

using Pixels = std::set<std::pair<int, int>>;

// A bitmap filled with Background whose canvas records every change it reports.
struct Sheet {
    TBitmap bitmap;
    // Rectangles in the order the canvas reported them, with right and bottom exclusive.
    std::vector<TRect> changes;

    // Fills through the bitmap and hooks the canvas afterwards, so preparing the background leaves
    // no entry in changes.
    Sheet(int w, int h) : bitmap(w, h) {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                bitmap.SetPixel(x, y, Background);
            }
        }
        // The callback holds this sheet's address, so a Sheet must stay where it was built: a
        // copied or moved one would carry a callback that still writes to the old object.
        canvas().OnChange = [this](const TRect& r) { changes.push_back(r); };
    }
    TCanvas& canvas() { return *bitmap.Canvas(); }

    // Reads the bitmap itself and not the reports, so the pixel checks and the change checks stay
    // independent of each other.
    Pixels PixelsOf(TColor c) const {
        Pixels out;
        for (int y = 0; y < bitmap.Height(); ++y) {
            for (int x = 0; x < bitmap.Width(); ++x) {
                if (bitmap.Pixel(x, y) == c) {
                    out.insert({x, y});
                }
            }
        }
        return out;
    }
    // Finds paint of whatever colour, which exposes stray colours that PixelsOf() would miss.
    // Something painted in Background itself does not show up here.
    Pixels Drawn() const {
        Pixels out;
        for (int y = 0; y < bitmap.Height(); ++y) {
            for (int x = 0; x < bitmap.Width(); ++x) {
                if (bitmap.Pixel(x, y) != Background) {
                    out.insert({x, y});
                }
            }
        }
        return out;
    }
};

// Right and bottom are exclusive: (2, 3, 5, 7) gives columns 2 to 4 and rows 3 to 6, 12 pixels. A
// zero-wide or reversed rectangle gives the empty set.
Pixels RectPixels(int l, int t, int r, int b) {
    Pixels out;
    for (int y = t; y < b; ++y) {
        for (int x = l; x < r; ++x) {
            out.insert({x, y});
        }
    }
    return out;
}

// Used in failure messages, where a list of coordinates shows at once which pixels are off.
std::string Show(const Pixels& p) {
    std::ostringstream s;
    for (const auto& [x, y] : p) {
        s << '(' << x << ',' << y << ") ";
    }
    return s.str();
}

// The smallest rectangle holding all the pixels; empty for none.
TRect Bounds(const Pixels& p) {
    if (p.empty()) {
        return {};
    }
    // Starts inside out, so the first pixel sets all four sides. The + 1 makes right and bottom
    // exclusive: pixels (3, 2) and (5, 4) give {3, 2, 6, 5}.
    TRect r{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (const auto& [x, y] : p) {
        r.Left = std::min(r.Left, x);
        r.Top = std::min(r.Top, y);
        r.Right = std::max(r.Right, x + 1);
        r.Bottom = std::max(r.Bottom, y + 1);
    }
    return r;
}

// Shared edges count as contained, and an empty inner rectangle is contained wherever it lies.
bool Contains(const TRect& outer, const TRect& inner) {
    return inner.IsEmpty() || (outer.Left <= inner.Left && outer.Top <= inner.Top &&
                               outer.Right >= inner.Right && outer.Bottom >= inner.Bottom);
}

// True when at least one area holds the pixel; right and bottom edges are outside, as in the other
// helpers.
bool Covers(const std::vector<TRect>& areas, int x, int y) {
    return std::any_of(areas.begin(), areas.end(), [x, y](const TRect& r) {
        return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
    });
}

} // namespace

// ---------------------------------------------------------------------------
// Colours and bitmaps

TEST(PixelColours, StoredWordIsXrgbAndTheTopByteOfAColourIsIgnored) {
    // In the stored word red sits in bits 16 to 23, green in 8 to 15 and blue in 0 to 7, and the
    // top byte is written as FF.
    EXPECT_EQ(ColorToPixel(RGB(0x12, 0x34, 0x56)), 0xFF123456u);
    EXPECT_EQ(PixelToColor(0xFF123456u), RGB(0x12, 0x34, 0x56));
    // Reading drops the top byte, so a word with 00 there yields the same kind of colour as one
    // with FF.
    EXPECT_EQ(PixelToColor(0x00ABCDEFu), RGB(0xAB, 0xCD, 0xEF));
    // The 7F in the colour's top byte is lost on the way in and FF takes its place.
    EXPECT_EQ(ColorToPixel(0x7F000000u | RGB(1, 2, 3)), 0xFF010203u);

    TBitmap b(2, 1);
    b.SetPixel(1, 0, RGB(0x12, 0x34, 0x56));
    EXPECT_EQ(b.ScanLine(0)[1], 0xFF123456u);
}

TEST(PixelBitmap, StartsWhiteAndResizingKeepsTheOverlapAndWhitensTheRest) {
    TBitmap b(3, 2);
    EXPECT_EQ(b.Pixel(0, 0), clWhite);
    EXPECT_EQ(b.Pixel(2, 1), clWhite);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            // The colour encodes the position, so a pixel that ends up in the wrong column or row
            // after resizing is noticed. Widening from 3 to 4 also changes where rows begin in
            // memory.
            b.SetPixel(x, y, RGB(static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 7));
        }
    }
    b.SetSize(4, 3);
    ASSERT_EQ(b.Width(), 4);
    ASSERT_EQ(b.Height(), 3);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            // The overlap of 3 x 2 and 4 x 3 is columns 0 to 2 of rows 0 and 1; the new column and
            // the new row must be white.
            const TColor want = (x < 3 && y < 2) ? RGB(static_cast<std::uint8_t>(x),
                                                       static_cast<std::uint8_t>(y), 7)
                                                 : clWhite;
            EXPECT_EQ(b.Pixel(x, y), want) << x << ',' << y;
        }
    }
    // Shrinks one side at a time, 4 x 3 to 2 x 3 to 2 x 1. Pixel (1, 0) has then survived three
    // resizes.
    b.SetWidth(2);
    b.SetHeight(1);
    EXPECT_EQ(b.Width(), 2);
    EXPECT_EQ(b.Height(), 1);
    EXPECT_EQ(b.Pixel(1, 0), RGB(1, 0, 7));

    const TSurface s = b.Surface();
    EXPECT_EQ(s.Bits, b.ScanLine(0));
    EXPECT_EQ(s.Width, 2);
    EXPECT_EQ(s.Height, 1);
    // The stride counts 32-bit pixels, not bytes: 2 for a row of two pixels, where bytes would
    // give 8.
    EXPECT_EQ(s.Stride, 2);
    // After resizing, the canvas has to see the bitmap's present memory; a surface remembered from
    // before would point at the old rows.
    EXPECT_EQ(b.Canvas()->Surface().Bits, s.Bits);
}

TEST(PixelBitmap, NegativeAndZeroSizesGiveAnEmptyBitmapEveryOperationIgnores) {
    // A negative side becomes 0 while the other keeps its value, so the height is still 10 though
    // there are no pixels to point at.
    TBitmap b(-5, 10);
    EXPECT_EQ(b.Width(), 0);
    EXPECT_EQ(b.Height(), 10);
    EXPECT_EQ(b.Surface().Bits, nullptr);
    b.SetSize(4, -1);
    EXPECT_EQ(b.Height(), 0);

    int calls = 0;
    TCanvas& c = *b.Canvas();
    c.OnChange = [&](const TRect&) { ++calls; };
    c.FillRect({0, 0, 10, 10});
    c.Ellipse(0, 0, 10, 10);
    c.MoveTo(0, 0);
    c.LineTo(10, 10);
    // Repeats the line with a pen wider than one pixel, so wide lines meet the missing surface as
    // well as thin ones.
    c.Pen.Width = 5;
    c.LineTo(0, 3);
    TBitmap src(3, 3);
    c.Draw(0, 0, src);
    // There is no pixel (0, 0) here, so the read counts as outside the surface and gives 0.
    EXPECT_EQ(c.Pixel(0, 0), 0u);
    EXPECT_EQ(calls, 0);

    // And an empty bitmap drawn onto a real one changes nothing.
    Sheet sheet(5, 5);
    sheet.canvas().Draw(1, 1, b);
    TBitmap empty;
    // A transparent copy takes its key colour from the source's bottom-left pixel, which an empty
    // source does not have; the copy must stop before reading it.
    empty.Transparent = true;
    sheet.canvas().Draw(0, 0, empty);
    EXPECT_TRUE(sheet.Drawn().empty());
    EXPECT_TRUE(sheet.changes.empty());
}

TEST(PixelCanvas, PixelReadsZeroOutsideTheSurface) {
    Sheet s(4, 3);
    // (3, 2) is the last pixel of a 4 x 3 surface; the reads below lie one step past the right,
    // bottom and left sides.
    EXPECT_EQ(s.canvas().Pixel(3, 2), Background);
    EXPECT_EQ(s.canvas().Pixel(4, 0), 0u);
    EXPECT_EQ(s.canvas().Pixel(0, 3), 0u);
    EXPECT_EQ(s.canvas().Pixel(-1, 0), 0u);
}

// A canvas over someone else's rows, wider than the picture (as a window's surface is).
TEST(PixelCanvas, DrawsThroughAProviderWithAStrideWiderThanTheRows) {
    // Three rows of six words for a picture four pixels wide, so words 4 and 5 of a row are
    // padding. The vector must outlive the canvas, whose provider hands out a pointer into it.
    std::vector<std::uint32_t> words(6 * 3, 0xFF000000u);
    TCanvas c([&] { return TSurface{words.data(), 4, 3, 6}; });
    c.Brush.Color = RGB(1, 2, 3);
    c.FillRect({-1, -1, 10, 10});
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 6; ++x) {
            // Row y starts at word y * 6. Code that used the width 4 as the step would hit the
            // padding and leave picture pixels unpainted.
            EXPECT_EQ(words[y * 6 + x], x < 4 ? 0xFF010203u : 0xFF000000u) << x << ',' << y;
        }
    }
}

// ---------------------------------------------------------------------------
// FillRect

struct FillCase {
    // Becomes the suffix of the test's name, so it has to be unique in its table and made of
    // letters and digits.
    const char* name;
    TRect rect;
    TRect covered; // what must change, already clipped to the 10 x 8 sheet
};

class FillRectTest : public testing::TestWithParam<FillCase> {};

TEST_P(FillRectTest, CoversLeftAndTopButNotRightAndBottomClippedToTheSurface) {
    const FillCase& c = GetParam();
    Sheet s(10, 8);
    s.canvas().Brush.Color = Fill;
    s.canvas().FillRect(c.rect);
    const TRect& w = c.covered;
    EXPECT_EQ(s.Drawn(), RectPixels(w.Left, w.Top, w.Right, w.Bottom)) << Show(s.Drawn());
    // Together with the check above, this proves that the changed pixels carry the brush colour
    // and no other.
    EXPECT_EQ(s.PixelsOf(Fill), s.Drawn());
    // A fill that paints nothing must also stay silent; otherwise a listener would refresh an area
    // for no reason.
    if (w.IsEmpty()) {
        EXPECT_TRUE(s.changes.empty());
    } else {
        ASSERT_EQ(s.changes.size(), 1u);
        // Compared for equality, so the report must be the clipped rectangle itself, not the one
        // passed in and not a generous estimate.
        EXPECT_EQ(s.changes[0], w);
    }
}

// {} stands for the all-zero, hence empty, rectangle. For WholeIntRange, right minus left is 2^32
// - 1, which does not fit an int, so the sides have to be clipped before a width is computed.
// RightOfSurface starts exactly at column 10, the first one outside.
INSTANTIATE_TEST_SUITE_P(
    Cases, FillRectTest,
    testing::Values(FillCase{"Inside", {2, 3, 5, 7}, {2, 3, 5, 7}},
                    FillCase{"OnePixel", {4, 4, 5, 5}, {4, 4, 5, 5}},
                    FillCase{"ZeroWidth", {4, 1, 4, 6}, {}}, FillCase{"Reversed", {5, 7, 2, 3}, {}},
                    FillCase{"OverTopLeft", {-5, -5, 3, 2}, {0, 0, 3, 2}},
                    FillCase{"OverBottomRight", {8, 6, 30, 30}, {8, 6, 10, 8}},
                    FillCase{"WholeIntRange", {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {0, 0, 10, 8}},
                    FillCase{"RightOfSurface", {10, 0, 12, 8}, {}},
                    FillCase{"FarAway", {1000000000, 5, INT_MAX, 6}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PixelFillRect, ClearBrushDrawsNothing) {
    Sheet s(6, 6);
    s.canvas().Brush.Color = Fill;
    // The colour is still set to Fill, which shows that the style alone decides whether a fill
    // happens.
    s.canvas().Brush.Style = TBrushStyle::bsClear;
    s.canvas().FillRect({0, 0, 6, 6});
    EXPECT_TRUE(s.Drawn().empty());
    EXPECT_TRUE(s.changes.empty());
}

// ---------------------------------------------------------------------------
// Ellipse

namespace {

// Straight from the definition: a pixel is inside when its centre lies in the
// ellipse inscribed in the (normalised) rectangle; the outline is the inside
// pixels with an outside pixel within penWidth steps left, right, up or down;
// the rectangle's four corner pixels are never painted.
struct EllipseModel {
    // Edges of the rectangle, with r and b exclusive. They are doubles, so even an odd side has an
    // exact centre: 5 to 8 gives 6.5.
    double l, t, r, b;
    // Tests dx²/rx² + dy²/ry² <= 1 at the pixel's centre, hence the + 0.5. Multiplying by both
    // squared radii avoids dividing by zero. With l = r = 5 the radius rx is 0, and dx = x + 0.5 -
    // 5 cannot be 0, so no pixel is inside.
    bool Inside(int x, int y) const {
        const double cx = (l + r) / 2, cy = (t + b) / 2;
        const double rx = (r - l) / 2, ry = (b - t) / 2;
        const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
        // Multiplied out: every term here is a multiple of 1/16, so exact.
        return dx * dx * ry * ry + dy * dy * rx * rx <= rx * rx * ry * ry;
    }
};

// The two sets do not overlap; their union is what an ellipse with both a pen and a brush paints.
struct EllipsePaint {
    Pixels outline, fill;
};

// Walks the w x h surface and sorts the inside pixels into outline and fill. Visiting surface
// pixels alone gives the clipping for free, and taking min and max of the corners accepts them in
// either order.
EllipsePaint ModelEllipse(int x1, int y1, int x2, int y2, int penWidth, int w, int h) {
    penWidth = std::max(penWidth, 1); // a pen thinner than a pixel still draws one
    const EllipseModel m{
        static_cast<double>(std::min(x1, x2)), static_cast<double>(std::min(y1, y2)),
        static_cast<double>(std::max(x1, x2)), static_cast<double>(std::max(y1, y2))};
    EllipsePaint out;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (!m.Inside(x, y)) {
                continue;
            }
            // Comes after the inside test because small ellipses do reach their corners. For 5, 5,
            // 8, 8 all nine pixels are inside; dropping the four corners leaves a plus of four
            // outline pixels round one fill pixel.
            const bool corner = (x == m.l || x == m.r - 1) && (y == m.t || y == m.b - 1);
            if (corner) {
                continue;
            }
            bool edge = false;
            for (int k = 1; k <= penWidth; ++k) {
                // Neighbours are judged by the ellipse even when they lie off the surface, so an
                // ellipse cut by the surface's edge gets no outline along the cut.
                edge = edge || !m.Inside(x - k, y) || !m.Inside(x + k, y) || !m.Inside(x, y - k) ||
                       !m.Inside(x, y + k);
            }
            (edge ? out.outline : out.fill).insert({x, y});
        }
    }
    return out;
}

} // namespace

struct EllipseCase {
    const char* name;
    // Two opposite corners of the rectangle, in either order, possibly outside the surface.
    int x1, y1, x2, y2;
    int penWidth;
};

class EllipseTest : public testing::TestWithParam<EllipseCase> {};

TEST_P(EllipseTest, MatchesThePixelCentreDefinitionWithOutlineAndFill) {
    const EllipseCase& c = GetParam();
    constexpr int W = 40, H = 32;
    Sheet s(W, H);
    s.canvas().Pen.Color = Ink;
    s.canvas().Pen.Width = c.penWidth;
    s.canvas().Brush.Color = Fill;
    s.canvas().Ellipse(c.x1, c.y1, c.x2, c.y2);

    const EllipsePaint want = ModelEllipse(c.x1, c.y1, c.x2, c.y2, c.penWidth, W, H);
    EXPECT_EQ(s.PixelsOf(Ink), want.outline) << Show(s.PixelsOf(Ink));
    EXPECT_EQ(s.PixelsOf(Fill), want.fill) << Show(s.PixelsOf(Fill));
    Pixels all = want.outline;
    all.insert(want.fill.begin(), want.fill.end());
    // Rules out a third colour: each changed pixel has to be one of the expected outline or fill
    // pixels.
    EXPECT_EQ(s.Drawn(), all);
    for (const TRect& r : s.changes) {
        EXPECT_TRUE(Contains({0, 0, W, H}, r));
    }
    if (!all.empty()) {
        ASSERT_EQ(s.changes.size(), 1u);
        // The report may be larger than the painted pixels but must hold them; the loop above has
        // already kept it within the surface.
        EXPECT_TRUE(Contains(s.changes[0], Bounds(all)));
    } else {
        EXPECT_TRUE(s.changes.empty());
    }
}

// Reversed is Wide with its corners swapped. OnePixel paints nothing, since its single pixel is a
// corner. OneRowHigh loses columns 2 and 29 as corners and is outline from 3 to 28.
// PenWiderThanDisc has no fill: in a disc 10 across, an outside pixel is within 9 steps from
// everywhere.
INSTANTIATE_TEST_SUITE_P(
    Cases, EllipseTest,
    testing::Values(
        EllipseCase{"Disc30", 0, 0, 30, 30, 1}, EllipseCase{"Wide", 3, 2, 36, 11, 1},
        EllipseCase{"Tall", 5, 1, 14, 31, 1}, EllipseCase{"OddSizes", 7, 4, 20, 21, 1},
        EllipseCase{"Reversed", 36, 11, 3, 2, 1}, EllipseCase{"ThickPen", 2, 2, 30, 24, 3},
        EllipseCase{"PenWiderThanDisc", 2, 2, 12, 12, 9},
        EllipseCase{"ZeroPenCountsAsOne", 2, 2, 20, 14, 0},
        EllipseCase{"OffTopLeft", -10, -6, 15, 12, 1},
        EllipseCase{"OffBottomRight", 25, 20, 60, 50, 1}, EllipseCase{"OnePixel", 5, 5, 6, 6, 1},
        EllipseCase{"ThreePixels", 5, 5, 8, 8, 1}, EllipseCase{"OneRowHigh", 2, 5, 30, 6, 1},
        EllipseCase{"ZeroWide", 5, 5, 5, 20, 1}, EllipseCase{"Outside", 50, 5, 70, 20, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PixelEllipse, ThirtyPixelDiscTouchesEverySideAndLeavesTheCornersAlone) {
    Sheet s(30, 30);
    s.canvas().Pen.Color = Ink;
    s.canvas().Brush.Color = Fill;
    s.canvas().Ellipse(0, 0, 30, 30);
    for (const auto& [x, y] :
         std::vector<std::pair<int, int>>{{0, 0}, {29, 0}, {0, 29}, {29, 29}}) {
        EXPECT_EQ(s.bitmap.Pixel(x, y), Background) << x << ',' << y;
    }
    const Pixels ink = s.PixelsOf(Ink);
    // Bounds equal to the whole square mean the outline reaches columns 0 and 29 and rows 0 and
    // 29.
    EXPECT_EQ(Bounds(ink), (TRect{0, 0, 30, 30}));
    EXPECT_EQ(s.bitmap.Pixel(15, 15), Fill);
    // Symmetric both ways.
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 30; ++x) {
            // Column x mirrors to 29 - x, since 30 columns run from 0 to 29. A rounding bias to
            // one side would break this.
            EXPECT_EQ(s.bitmap.Pixel(x, y), s.bitmap.Pixel(29 - x, y));
            EXPECT_EQ(s.bitmap.Pixel(x, y), s.bitmap.Pixel(x, 29 - y));
        }
    }
}

TEST(PixelEllipse, ClearPenOrClearBrushLeaveOutThatPart) {
    const EllipsePaint want = ModelEllipse(2, 3, 25, 19, 1, 30, 24);

    Sheet noPen(30, 24);
    noPen.canvas().Pen.Style = TPenStyle::psClear;
    noPen.canvas().Pen.Color = Ink;
    noPen.canvas().Brush.Color = Fill;
    noPen.canvas().Ellipse(2, 3, 25, 19);
    // Without a pen the fill grows to the full shape: the ring that would have been outline takes
    // the brush colour and is not left bare.
    Pixels all = want.outline;
    all.insert(want.fill.begin(), want.fill.end());
    EXPECT_EQ(noPen.PixelsOf(Fill), all);
    EXPECT_EQ(noPen.Drawn(), all);

    Sheet noBrush(30, 24);
    noBrush.canvas().Brush.Style = TBrushStyle::bsClear;
    noBrush.canvas().Pen.Color = Ink;
    noBrush.canvas().Ellipse(2, 3, 25, 19);
    // With a clear brush the interior keeps the background, so the drawn pixels are the outline
    // and nothing more.
    EXPECT_EQ(noBrush.Drawn(), want.outline);

    Sheet neither(30, 24);
    neither.canvas().Brush.Style = TBrushStyle::bsClear;
    neither.canvas().Pen.Style = TPenStyle::psClear;
    neither.canvas().Ellipse(2, 3, 25, 19);
    EXPECT_TRUE(neither.Drawn().empty());
    EXPECT_TRUE(neither.changes.empty());
}

TEST(PixelEllipse, HugeRectanglesFillTheSurfaceWithoutOverflow) {
    Sheet s(20, 10);
    s.canvas().Pen.Color = Ink;
    s.canvas().Brush.Color = Fill;
    // With radii of 10^9 the product rx² * ry² is 10^36, far beyond 64-bit integers. The outline
    // lies far outside the surface, so what shows is plain fill.
    s.canvas().Ellipse(-1000000000, -1000000000, 1000000000, 1000000000);
    EXPECT_EQ(s.PixelsOf(Fill), RectPixels(0, 0, 20, 10));

    Sheet edge(20, 10);
    edge.canvas().Pen.Color = Ink;
    edge.canvas().Brush.Color = Fill;
    // Here even the rectangle's width, 2^32 - 1, does not fit an int.
    edge.canvas().Ellipse(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    EXPECT_EQ(edge.PixelsOf(Fill), RectPixels(0, 0, 20, 10));

    // An ellipse whose top edge runs through the surface: the outline is the
    // surface's first row, the rest is filled.
    Sheet top(20, 10);
    top.canvas().Pen.Color = Ink;
    top.canvas().Brush.Color = Fill;
    // Centre (10, 10^9), radius 10^9. Half a pixel below the top, the ellipse already reaches
    // about 31,600 pixels to either side, so all 20 columns of row 0 are inside while row -1 is
    // outside. Row 1 has inside neighbours on every side and is fill.
    top.canvas().Ellipse(-1000000000 + 10, 0, 1000000000 + 10, 2000000000);
    EXPECT_EQ(top.PixelsOf(Ink), RectPixels(0, 0, 20, 1));
    EXPECT_EQ(top.PixelsOf(Fill), RectPixels(0, 1, 20, 10));
}

// ---------------------------------------------------------------------------
// One-pixel lines

namespace {

// Draws one line and returns all the Ink on the sheet. A second call on the same sheet would
// therefore return the pixels of both lines.
Pixels Line(Sheet& s, int x0, int y0, int x1, int y1, int width = 1) {
    s.canvas().Pen.Color = Ink;
    s.canvas().Pen.Width = width;
    s.canvas().MoveTo(x0, y0);
    s.canvas().LineTo(x1, y1);
    return s.PixelsOf(Ink);
}

} // namespace

struct ThinLineCase {
    const char* name;
    TPoint from, to;
    // Turned into a set before comparing, so the order here is for the reader.
    std::vector<std::pair<int, int>> pixels;
};

class ThinLineTest : public testing::TestWithParam<ThinLineCase> {};

TEST_P(ThinLineTest, CoversItsFirstPointAndLeavesOutItsEndPoint) {
    const ThinLineCase& c = GetParam();
    Sheet s(12, 10);
    const Pixels got = Line(s, c.from.x, c.from.y, c.to.x, c.to.y);
    EXPECT_EQ(got, Pixels(c.pixels.begin(), c.pixels.end())) << Show(got);
    // The pen ends on the given end point although that pixel is not painted, and does so too for
    // lines that have no length or miss the surface.
    EXPECT_EQ(s.canvas().PenPos(), c.to);
    if (!got.empty()) {
        ASSERT_EQ(s.changes.size(), 1u);
        EXPECT_TRUE(Contains(s.changes[0], Bounds(got)));
        EXPECT_TRUE(Contains({0, 0, 12, 10}, s.changes[0]));
    } else {
        EXPECT_TRUE(s.changes.empty());
    }
}

// Right and Left join the same two points yet differ: one paints columns 2 to 5, the other 6 down
// to 3, since the end point is left out in both. In EndJustOutside the end (12, 0) is the first
// column past the surface, so nothing visible is lost.
INSTANTIATE_TEST_SUITE_P(
    Cases, ThinLineTest,
    testing::Values(ThinLineCase{"Right", {2, 5}, {6, 5}, {{2, 5}, {3, 5}, {4, 5}, {5, 5}}},
                    ThinLineCase{"Left", {6, 5}, {2, 5}, {{6, 5}, {5, 5}, {4, 5}, {3, 5}}},
                    ThinLineCase{"Down", {3, 1}, {3, 4}, {{3, 1}, {3, 2}, {3, 3}}},
                    ThinLineCase{"Up", {3, 4}, {3, 1}, {{3, 4}, {3, 3}, {3, 2}}},
                    ThinLineCase{"Diagonal", {1, 1}, {5, 5}, {{1, 1}, {2, 2}, {3, 3}, {4, 4}}},
                    ThinLineCase{"AntiDiagonal", {5, 1}, {1, 5}, {{5, 1}, {4, 2}, {3, 3}, {2, 4}}},
                    ThinLineCase{"OneStep", {7, 7}, {8, 7}, {{7, 7}}},
                    ThinLineCase{"ZeroLength", {4, 4}, {4, 4}, {}},
                    ThinLineCase{"ClippedLeft", {-3, 2}, {3, 2}, {{0, 2}, {1, 2}, {2, 2}}},
                    ThinLineCase{"ClippedBottom", {9, 7}, {9, 14}, {{9, 7}, {9, 8}, {9, 9}}},
                    ThinLineCase{"EndJustOutside", {9, 0}, {12, 0}, {{9, 0}, {10, 0}, {11, 0}}},
                    ThinLineCase{"AllOutside", {-5, -1}, {20, -1}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Any slope: one pixel per step along the longer axis, the other coordinate the
// nearest to the ideal line, 8-connected, starting at the first point and
// stopping one step short of the end.
TEST(PixelThinLine, EverySlopeStepsAlongTheLongerAxisNearTheIdealLine) {
    // Offsets from the start: shallow and steep slopes, an exact diagonal, a straight run and a
    // line of no length. The largest is 13, so from (20, 20) on a 40 x 40 sheet no line gets
    // clipped.
    const std::vector<TPoint> ends = {{0, 0},  {13, 4}, {4, 13}, {-13, 5}, {5, -13}, {-7, -11},
                                      {11, 7}, {9, -9}, {1, 12}, {12, 1},  {-12, 0}, {6, 4}};
    for (const TPoint& d : ends) {
        Sheet s(40, 40);
        const TPoint a{20, 20};
        const TPoint b{a.x + d.x, a.y + d.y};
        s.canvas().Pen.Color = Ink;
        s.canvas().MoveTo(a.x, a.y);
        s.canvas().LineTo(b.x, b.y);
        const Pixels got = s.PixelsOf(Ink);
        // One pixel per step makes the pixel count equal the longer side: an offset of (13, 4)
        // gives 13 pixels.
        const int major = std::max(std::abs(d.x), std::abs(d.y));
        SCOPED_TRACE(testing::Message() << "to " << b.x << ',' << b.y);
        ASSERT_EQ(static_cast<int>(got.size()), major);
        // A line of no length paints nothing, so the check below that the start is painted would
        // fail.
        if (major == 0) {
            continue;
        }
        EXPECT_TRUE(got.count({a.x, a.y}));
        EXPECT_FALSE(got.count({b.x, b.y}));
        const bool alongX = std::abs(d.x) >= std::abs(d.y);
        for (int i = 0; i < major; ++i) {
            // Exactly one pixel on each step of the longer axis, within half a
            // pixel of the ideal line on the other.
            int count = 0;
            for (const auto& [x, y] : got) {
                // m is the distance along the longer axis and n the one across it, which lets a
                // single loop check shallow and steep lines. Equal sides count as along x.
                const int m = alongX ? x - a.x : y - a.y;
                const int n = alongX ? y - a.y : x - a.x;
                const int sm = alongX ? d.x : d.y;
                const int sn = alongX ? d.y : d.x;
                if (m == (sm > 0 ? i : -i)) {
                    ++count;
                    // For (13, 4) at step 5 the ideal is 5 * 4 / 13 = 1.54, so n must be 2. For
                    // (12, 1) at step 6 it is exactly 0.5, and both 0 and 1 pass. The divisor is
                    // unsigned because i counts up in either direction, while sn keeps its sign.
                    const double ideal = static_cast<double>(i) * sn / std::abs(sm);
                    EXPECT_LE(std::abs(n - ideal), 0.5) << "step " << i;
                }
            }
            EXPECT_EQ(count, 1) << "step " << i;
        }
    }
}

TEST(PixelThinLine, ClearPenDrawsNothingButMovesThePen) {
    Sheet s(10, 10);
    s.canvas().Pen.Style = TPenStyle::psClear;
    s.canvas().MoveTo(1, 1);
    s.canvas().LineTo(8, 3);
    EXPECT_TRUE(s.Drawn().empty());
    EXPECT_TRUE(s.changes.empty());
    // The pen position is kept up even for an invisible line, so the next LineTo starts from the
    // right place.
    EXPECT_EQ(s.canvas().PenPos(), (TPoint{8, 3}));
}

TEST(PixelThinLine, FarOutCoordinatesGiveTheSamePixelsAsTheVisiblePart) {
    struct Case {
        const char* name;
        // The near ends lie just outside the 20 x 12 surface, so both lines of a pair cross it
        // fully and neither shows an end.
        TPoint farFrom, farTo, nearFrom, nearTo;
    };
    // Each far line passes the lattice points of its near twin, so the pixels
    // on the surface must be the same.
    const Case cases[] = {
        {"Horizontal", {-1000000000, 5}, {1000000000, 5}, {-1, 5}, {21, 5}},
        {"Vertical", {7, 2000000000}, {7, -2000000000}, {7, 11}, {7, -1}},
        {"Diagonal", {-1000000000, -1000000000}, {1000000000, 1000000000}, {-2, -2}, {22, 22}},
        {"HalfSlope", {-1000000000, -500000000}, {1000000000, 500000000}, {-20, -10}, {40, 20}},
        {"IntLimits", {INT_MIN, 3}, {INT_MAX, 3}, {-1, 3}, {21, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sheet far(20, 12), near(20, 12);
        const Pixels f = Line(far, c.farFrom.x, c.farFrom.y, c.farTo.x, c.farTo.y);
        const Pixels n = Line(near, c.nearFrom.x, c.nearFrom.y, c.nearTo.x, c.nearTo.y);
        // Without this, two lines that were both lost to clipping would compare as equal.
        EXPECT_FALSE(f.empty());
        // HalfSlope is the strict case: at odd columns the ideal y lies exactly halfway between
        // two rows, so clipping must not alter which way such ties are rounded.
        EXPECT_EQ(f, n) << Show(f) << "\nvs\n" << Show(n);
        for (const TRect& r : far.changes) {
            EXPECT_TRUE(Contains({0, 0, 20, 12}, r));
        }
    }
    Sheet s(20, 12);
    // Both lines lie wholly outside, one far to the left and one far below, and the shared sheet
    // must hold no pixel and no report afterwards.
    EXPECT_TRUE(Line(s, INT_MIN, INT_MIN, INT_MIN, INT_MAX).empty());
    EXPECT_TRUE(Line(s, -1000000000, 1000000000, 1000000000, 1000000001).empty());
    EXPECT_TRUE(s.changes.empty());
}

// ---------------------------------------------------------------------------
// Wide lines

TEST(PixelWideLine, SevenWideHorizontalLineHasRoundEndsBeyondItsEndPoints) {
    Sheet s(40, 30);
    const Pixels got = Line(s, 10, 10, 20, 10, 7);
    // Each row of the capsule (radius 3.5 round (10,10)-(20,10)): first and last column.
    const std::pair<int, std::pair<int, int>> rows[] = {
        {7, {9, 21}},  {8, {8, 22}},  {9, {7, 23}},  {10, {7, 23}},
        {11, {7, 23}}, {12, {8, 22}}, {13, {9, 21}},
    };
    Pixels want;
    for (const auto& [y, span] : rows) {
        // These spans include their last column. Row 7 is 3 above the axis, and sqrt(3.5² - 3²) =
        // 1.8 lets the round end reach one column past 10 and 20, hence 9 to 21.
        for (int x = span.first; x <= span.second; ++x) {
            want.insert({x, y});
        }
    }
    EXPECT_EQ(got, want) << Show(got);
    // The corners of the bounding box must stay empty; square line ends would fill them.
    for (const auto& [x, y] :
         std::vector<std::pair<int, int>>{{7, 7}, {23, 7}, {7, 13}, {23, 13}}) {
        EXPECT_FALSE(got.count({x, y})) << x << ',' << y;
    }
    EXPECT_EQ(s.canvas().PenPos(), (TPoint{20, 10}));
    ASSERT_EQ(s.changes.size(), 1u);
    EXPECT_EQ(s.changes[0], (TRect{7, 7, 24, 14}));
}

namespace {

// Every pixel whose integer point lies within width / 2 of the segment.
Pixels ModelCapsule(TPoint a, TPoint b, int width, int w, int h) {
    // Measures from integer points and not from pixel centres, unlike the ellipse model, so no 0.5
    // is added here.
    Pixels out;
    const double r = width / 2.0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const double dx = b.x - a.x, dy = b.y - a.y;
            const double len2 = dx * dx + dy * dy;
            // t is where the pixel projects onto the segment, 0 at a and 1 at b. Clamping it makes
            // the nearest point an end point beyond the ends, which gives the round caps. A
            // segment of no length keeps t = 0 and becomes a disc.
            double t = len2 == 0 ? 0 : ((x - a.x) * dx + (y - a.y) * dy) / len2;
            t = std::clamp(t, 0.0, 1.0);
            const double ex = x - (a.x + t * dx), ey = y - (a.y + t * dy);
            // The small allowance keeps pixels exactly on the border in spite of rounding. For
            // (10, 10) to (13, 14) with width 4, pixel (9, 12) projects at t = 0.2 and lies
            // exactly 2 from the segment, so it belongs to the line.
            if (ex * ex + ey * ey <= r * r + 1e-9) {
                out.insert({x, y});
            }
        }
    }
    return out;
}

} // namespace

TEST(PixelWideLine, AnySlopeIsTheCapsuleRoundTheSegment) {
    struct Case {
        // Includes a line of no length, which must give a disc, and two lines whose ends lie off
        // the surface.
        TPoint a, b;
        int width;
    };
    // Endpoints and widths chosen so that no pixel lies within 1e-9 of the
    // capsule's border except where it lies exactly on it.
    const Case cases[] = {
        {{5, 5}, {30, 17}, 7},   {{30, 3}, {8, 25}, 5},    {{12, 4}, {14, 26}, 3},
        {{20, 14}, {20, 14}, 7}, {{3, 20}, {36, 20}, 2},   {{10, 10}, {13, 14}, 4},
        {{-6, 8}, {45, 20}, 9},  {{18, -10}, {22, 40}, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a.x << ',' << c.a.y << " -> " << c.b.x << ',' << c.b.y
                                        << " width " << c.width);
        Sheet s(40, 30);
        const Pixels got = Line(s, c.a.x, c.a.y, c.b.x, c.b.y, c.width);
        const Pixels want = ModelCapsule(c.a, c.b, c.width, 40, 30);
        EXPECT_EQ(got, want) << "got  " << Show(got) << "\nwant " << Show(want);
        ASSERT_EQ(s.changes.size(), 1u);
        EXPECT_TRUE(Contains(s.changes[0], Bounds(got)));
        EXPECT_TRUE(Contains({0, 0, 40, 30}, s.changes[0]));
    }
}

TEST(PixelWideLine, ASlantedLineReportsItsRowsBandByBand) {
    // Tall enough for the line to need more than one report; the sheets in the tests above are 30
    // rows high and get one.
    Sheet s(100, 200);
    const Pixels got = Line(s, 5, 5, 90, 190, 7);
    ASSERT_GT(s.changes.size(), 1u);
    long long reported = 0;
    int nextTop = 0;
    for (const TRect& r : s.changes) {
        EXPECT_LE(r.Height(), TCanvas::WideLineBandRows);
        // Bands in order without shared rows also mean that the sum below counts no pixel twice.
        EXPECT_GE(r.Top, nextTop) << "bands overlap or come out of order";
        nextTop = r.Bottom;
        // Widened before multiplying, so the sum of areas is computed in 64 bits throughout.
        reported += static_cast<long long>(r.Width()) * r.Height();
    }
    for (const auto& [x, y] : got) {
        EXPECT_TRUE(Covers(s.changes, x, y)) << "(" << x << "," << y << ") drawn, not reported";
    }
    const TRect box = Bounds(got);
    // About the line's own pixels, not its bounding box.
    EXPECT_LT(reported, static_cast<long long>(box.Width()) * box.Height() / 3);
}

TEST(PixelWideLine, FarOutCoordinatesAreClippedWithoutOverflow) {
    Sheet s(40, 30);
    const Pixels got = Line(s, -1000000000, 10, 1000000000, 10, 7);
    // A radius of 3.5 round row 10 covers rows 7 to 13, and the round ends are too far away to
    // show.
    EXPECT_EQ(got, RectPixels(0, 7, 40, 14));

    Sheet v(40, 30);
    // From INT_MIN to INT_MAX the length itself overflows an int. Radius 2.5 round column 20 gives
    // columns 18 to 22.
    EXPECT_EQ(Line(v, 20, INT_MIN, 20, INT_MAX, 5), RectPixels(18, 0, 23, 30));

    // A far diagonal through the surface is cut where it leaves the margin round
    // the surface; the cut ends are lattice points, so nothing moves.
    Sheet d(40, 30);
    const Pixels diag = Line(d, -1000000000, -1000000000, 1000000000, 1000000000, 5);
    // The model runs along the same diagonal with ends well outside the sheet, so its round caps
    // leave no mark and the two can be compared.
    EXPECT_EQ(diag, ModelCapsule({-10, -10}, {50, 50}, 5, 40, 30));

    Sheet miss(40, 30);
    // One line runs along the topmost possible row; the other starts to the right of the surface
    // and rises no nearer than row -5, beyond its reach of 4.5.
    EXPECT_TRUE(Line(miss, INT_MIN, INT_MIN, INT_MAX, INT_MIN, 9).empty());
    EXPECT_TRUE(Line(miss, 100, -100, 100000000, -5, 9).empty());
    EXPECT_TRUE(miss.changes.empty());

    Sheet huge(10, 10);
    // A pen this wide reaches past the whole sheet from any point of the line, so the result is a
    // full fill.
    EXPECT_EQ(Line(huge, 5, 5, 6, 5, INT_MAX), RectPixels(0, 0, 10, 10));
}

// ---------------------------------------------------------------------------
// Draw

namespace {

// A source picture whose every pixel differs.
void Pattern(TBitmap& b) {
    // Red follows the column and green the row. With blue fixed at 99, no pattern pixel can equal
    // Background or Ink for the small sizes used here.
    for (int y = 0; y < b.Height(); ++y) {
        for (int x = 0; x < b.Width(); ++x) {
            b.SetPixel(x, y,
                       RGB(static_cast<std::uint8_t>(x * 13 + 1),
                           static_cast<std::uint8_t>(y * 17 + 1), 99));
        }
    }
}

} // namespace

TEST(PixelDraw, OpaqueCopyIsOneToOneAndClippedOnEverySide) {
    TBitmap src(6, 4);
    Pattern(src);
    // Offsets on and just past each limit: at -6 the last source column lands on -1 and at 20 the
    // first one is just outside, so neither shows. At (-5, 11) a single pixel remains, source (5,
    // 0) at the surface's bottom-left.
    const TPoint positions[] = {{2, 3},  {-3, -2},     {17, 9},      {-5, 11},           {-6, 0},
                                {20, 0}, {INT_MIN, 0}, {0, INT_MIN}, {INT_MAX, INT_MAX}, {14, -3},
                                {0, 0}};
    for (const TPoint& p : positions) {
        SCOPED_TRACE(testing::Message() << "at " << p.x << ',' << p.y);
        Sheet s(20, 12);
        s.canvas().Draw(p.x, p.y, src);
        TRect covered;
        for (int y = 0; y < 12; ++y) {
            for (int x = 0; x < 20; ++x) {
                // Computed in 64 bits because x - INT_MIN does not fit an int.
                const std::int64_t sx = std::int64_t{x} - p.x, sy = std::int64_t{y} - p.y;
                const bool in = sx >= 0 && sx < 6 && sy >= 0 && sy < 4;
                const TColor want =
                    in ? src.Pixel(static_cast<int>(sx), static_cast<int>(sy)) : Background;
                ASSERT_EQ(s.bitmap.Pixel(x, y), want) << x << ',' << y;
                if (in) {
                    // Grows the expected rectangle from the pixels themselves, so the reported
                    // area is checked against a result found without clipping arithmetic. The
                    // default rectangle is empty and is replaced by the first pixel.
                    covered = covered.IsEmpty()
                                  ? TRect{x, y, x + 1, y + 1}
                                  : TRect{std::min(covered.Left, x), std::min(covered.Top, y),
                                          std::max(covered.Right, x + 1),
                                          std::max(covered.Bottom, y + 1)};
                }
            }
        }
        if (covered.IsEmpty()) {
            EXPECT_TRUE(s.changes.empty());
        } else {
            ASSERT_EQ(s.changes.size(), 1u);
            EXPECT_EQ(s.changes[0], covered);
        }
    }
}

TEST(PixelDraw, TransparentCopySkipsExactlyTheBottomLeftColourAsItIsNow) {
    // Source 4 x 3: white key, near-whites that must come through, and the other colours.
    constexpr TColor A = RGB(255, 255, 254), B = RGB(254, 255, 255), C = RGB(1, 2, 3);
    // The near-whites differ from white by one step in one channel, so a key comparison with
    // tolerance would lose them. rows[2][0] is the bottom-left pixel and makes white the key.
    const TColor rows[3][4] = {
        {clWhite, A, C, clWhite},
        {B, clWhite, RGB(255, 254, 255), C},
        {clWhite, C, clWhite, A},
    };
    TBitmap src(4, 3);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            src.SetPixel(x, y, rows[y][x]);
        }
    }
    src.Transparent = true;

    // Reads src at the time of the call, so the expectation follows later edits of the picture.
    // The + 1 undoes the drawing position (1, 1).
    const auto check = [&](const Sheet& s, TColor key) {
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 4; ++x) {
                const TColor want = src.Pixel(x, y) == key ? Background : src.Pixel(x, y);
                EXPECT_EQ(s.bitmap.Pixel(x + 1, y + 1), want) << x << ',' << y;
            }
        }
    };

    Sheet first(8, 6);
    first.canvas().Draw(1, 1, src);
    check(first, clWhite);
    ASSERT_EQ(first.changes.size(), 1u);
    // The report spans the full 4 x 3 target, skipped pixels included.
    EXPECT_EQ(first.changes[0], (TRect{1, 1, 5, 4}));

    // Now the bottom-left pixel is C: white comes through and C is skipped,
    // including the bottom-left pixel itself.
    src.SetPixel(0, 2, C);
    // The bitmap object is the one used before, so a key remembered from the first draw would show
    // up here as missing white.
    Sheet second(8, 6);
    second.canvas().Draw(1, 1, src);
    check(second, C);
    EXPECT_EQ(second.bitmap.Pixel(1, 3), Background);
    EXPECT_EQ(second.bitmap.Pixel(1, 1), clWhite);

    // The same picture drawn opaque copies everything.
    src.Transparent = false;
    Sheet opaque(8, 6);
    opaque.canvas().Draw(1, 1, src);
    // This grey occurs nowhere in the picture, so the helper expects each pixel to be copied, the
    // bottom-left one too.
    check(opaque, RGB(77, 77, 77));
}

TEST(PixelDraw, TransparentCopyIsClippedAndKeysOnTheSourceNotTheVisiblePart) {
    TBitmap src(5, 5);
    Pattern(src);
    src.SetPixel(0, 4, Ink); // the key, out of view below
    src.SetPixel(3, 1, Ink);
    src.Transparent = true;
    Sheet s(6, 6);
    // Source columns 0 and 1 fall off the left edge, the key pixel with them; its
    // colour is still the one skipped: (3, 1) would land at (1, 1).
    s.canvas().Draw(-2, 0, src);
    EXPECT_EQ(s.bitmap.Pixel(1, 1), Background);
    EXPECT_EQ(s.bitmap.Pixel(0, 1), src.Pixel(2, 1));
    // The last source column and row arrive intact: (4, 4) moves two to the left, to (2, 4).
    EXPECT_EQ(s.bitmap.Pixel(2, 4), src.Pixel(4, 4));
    ASSERT_EQ(s.changes.size(), 1u);
    // Three source columns remain, 2 to 4, landing on 0 to 2, with all five rows in view.
    EXPECT_EQ(s.changes[0], (TRect{0, 0, 3, 5}));
}

TEST(PixelDraw, ABitmapDrawnOntoItselfShiftsItsRows) {
    TBitmap b(6, 3);
    Pattern(b);
    TBitmap copy(6, 3);
    copy.Canvas()->Draw(0, 0, b);
    // Source and target overlap by four columns. Copying from left to right would overwrite column
    // 2 before it is read for column 4, which would then receive old column 0 and not old column
    // 2.
    b.Canvas()->Draw(2, 0, b);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 6; ++x) {
            // The two leftmost columns are not covered by the shifted picture and keep their old
            // pixels.
            EXPECT_EQ(b.Pixel(x, y), x < 2 ? copy.Pixel(x, y) : copy.Pixel(x - 2, y));
        }
    }
}

TEST(PixelBitmap, GrowingFromAZeroSideStartsWhite) {
    // A bitmap with one zero side has no pixels; growing it must not copy any.
    for (const TPoint& first : {TPoint{0, 5}, TPoint{5, 0}, TPoint{0, 0}}) {
        SCOPED_TRACE(testing::Message() << "from " << first.x << 'x' << first.y);
        TBitmap b;
        // The point serves as a width and height pair. 0 x 5 has rows but no pixels in them, so
        // the overlap with 4 x 3 must count as empty although three rows match.
        b.SetSize(first.x, first.y);
        b.SetSize(4, 3);
        ASSERT_EQ(b.Width(), 4);
        ASSERT_EQ(b.Height(), 3);
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 4; ++x) {
                EXPECT_EQ(b.Pixel(x, y), clWhite) << x << ',' << y;
            }
        }
    }
}

TEST(PixelDraw, DrawPartCopiesThePartCutToTheBitmapAndKeepsItsCornerWhereGiven) {
    TBitmap src(6, 4);
    Pattern(src);
    struct Case {
        // Where the corner of the part as requested goes, even when that corner lies outside the
        // bitmap. For part (-2, -1, 3, 2) at (5, 5), source pixel (0, 0) lands on (7, 6), not on
        // (5, 5).
        TPoint at;
        TRect part;
    };
    const Case cases[] = {
        {{3, 2}, {1, 1, 4, 3}},       // an inner part
        {{0, 0}, {0, 0, 6, 4}},       // the whole bitmap, as Draw
        {{5, 5}, {-2, -1, 3, 2}},     // a part reaching out of the bitmap
        {{2, 2}, {4, 2, 100, 100}},   // cut on the right and bottom
        {{-3, 1}, {0, 0, 6, 4}},      // clipped by the surface
        {{0, 0}, {3, 3, 3, 5}},       // empty
        {{0, 0}, {5, 1, 2, 3}},       // reversed
        {{0, 0}, {INT_MIN, 0, 4, 4}}, // extreme corners
        {{0, 0}, {0, INT_MIN, 4, INT_MAX}},
        {{INT_MAX, INT_MAX}, {0, 0, 6, 4}},
        {{INT_MIN, INT_MIN}, {INT_MIN, INT_MIN, INT_MAX, INT_MAX}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message()
                     << "part " << k.part.Left << ',' << k.part.Top << '-' << k.part.Right << ','
                     << k.part.Bottom << " at " << k.at.x << ',' << k.at.y);
        Sheet s(12, 9);
        s.canvas().DrawPart(k.at.x, k.at.y, src, k.part);
        for (int y = 0; y < 9; ++y) {
            for (int x = 0; x < 12; ++x) {
                // Destination (x, y) takes source (part corner + offset from at).
                const std::int64_t sx = std::int64_t{k.part.Left} + x - k.at.x;
                const std::int64_t sy = std::int64_t{k.part.Top} + y - k.at.y;
                // Keeps source positions that lie in both the part and the 6 x 4 bitmap; an empty
                // or reversed part leaves none. When at and the part's corner are both INT_MIN the
                // offsets cancel, so sx = x and the whole bitmap appears at the origin. With the
                // corner alone at INT_MIN, the bitmap lands far outside the view.
                const bool in = sx >= std::max(0, k.part.Left) && sx < std::min(6, k.part.Right) &&
                                sy >= std::max(0, k.part.Top) && sy < std::min(4, k.part.Bottom);
                const TColor want =
                    in ? src.Pixel(static_cast<int>(sx), static_cast<int>(sy)) : Background;
                ASSERT_EQ(s.bitmap.Pixel(x, y), want) << x << ',' << y;
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Change bookkeeping: the areas a window layer must show again.

TEST(PixelAreas, TheListStaysWithinItsLimitAndCoversEverythingAdded) {
    std::vector<TRect> areas;
    std::vector<TRect> added;
    // A ball's trail: small squares one after another, far more than the limit.
    for (int i = 0; i < 200; ++i) {
        // The remainders wrap the trail: at i = 130 the left edge is 910 % 900 = 10. New squares
        // thus keep arriving far from recent ones, which forces distant areas to merge.
        const TRect r{(i * 7) % 900, (i * 13) % 440, (i * 7) % 900 + 34, (i * 13) % 440 + 34};
        added.push_back(r);
        AddArea(areas, r, 8);
        // Checked after each addition, since the limit has to hold at every moment and not just at
        // the end.
        ASSERT_LE(areas.size(), 8u) << "after " << i + 1 << " areas";
    }
    for (const TRect& r : added) {
        for (const auto& [x, y] :
             {std::pair{r.Left, r.Top}, std::pair{r.Right - 1, r.Bottom - 1}}) {
            // Merging may enlarge areas but must not drop one. The - 1 turns the exclusive right
            // and bottom into the square's last pixel.
            ASSERT_TRUE(Covers(areas, x, y)) << "lost the pixel (" << x << "," << y << ")";
        }
    }
    AddArea(areas, TRect{5, 5, 5, 9}, 8); // empty: not added, nothing merged
    EXPECT_LE(areas.size(), 8u);
}

TEST(PixelAreas, APastTheLimitAreaJoinsTheOneItEnlargesLeast) {
    std::vector<TRect> areas{{0, 0, 10, 10}, {100, 100, 110, 110}};
    // The list is already at its limit of 2. Joining the first area would give {0, 0, 108, 112}
    // and add 11996 pixels; joining the second gives 10 x 12 = 120 and adds 20, so the second
    // takes it.
    AddArea(areas, TRect{102, 104, 108, 112}, 2);
    ASSERT_EQ(areas.size(), 2u);
    EXPECT_EQ(areas[0], (TRect{0, 0, 10, 10}));
    EXPECT_EQ(areas[1], (TRect{100, 100, 110, 112}));
}

struct BandCase {
    const char* name;
    std::vector<std::pair<int, int>> changed; // pixels that differ
    TRect area;
    int maxRows;
    // Expected bands in the order they are reported; the comparison is exact, so extra or wider
    // bands fail.
    std::vector<TRect> bands;
};

// GoogleTest finds this function by the argument's type and uses it to show a case by name;
// without it the struct would be printed as raw bytes.
void PrintTo(const BandCase& c, std::ostream* os) {
    *os << c.name;
}

class DifferingBandsTest : public ::testing::TestWithParam<BandCase> {};

TEST_P(DifferingBandsTest, CoverEveryDifferenceInTheAreaAndNothingElse) {
    const BandCase& c = GetParam();
    TBitmap a(40, 30);
    TBitmap b(40, 30);
    for (const auto& [x, y] : c.changed) {
        // Both bitmaps start white, so the pixels set here are the sole differences between them.
        b.SetPixel(x, y, Ink);
    }
    std::vector<TRect> bands;
    ForEachDifferingBand(a, b, c.area, c.maxRows, [&](const TRect& r) { bands.push_back(r); });
    EXPECT_EQ(bands, c.bands);
}

// Spans that just touch still join: in SlantedLine, columns 3 to 4 and 4 to 5, with exclusive
// ends, meet at 4 and grow into one band. In TallerThanABand the limit of 2 rows splits three
// equal rows into 2 + 1. EmptyArea has left equal to right, so the difference at (7, 5) is not
// reported.
INSTANTIATE_TEST_SUITE_P(
    PixelAreas, DifferingBandsTest,
    ::testing::Values(
        BandCase{"Equal", {}, {0, 0, 40, 30}, 8, {}},
        BandCase{"OnePixel", {{7, 5}}, {0, 0, 40, 30}, 8, {{7, 5, 8, 6}}},
        // The span of a band runs from its leftmost to its rightmost difference.
        BandCase{"SlantedLine", {{3, 2}, {4, 3}, {5, 4}}, {0, 0, 40, 30}, 8, {{3, 2, 6, 5}}},
        // An equal row between two differing ones ends the band.
        BandCase{"GapRow", {{3, 2}, {3, 4}}, {0, 0, 40, 30}, 8, {{3, 2, 4, 3}, {3, 4, 4, 5}}},
        BandCase{"TallerThanABand",
                 {{1, 0}, {1, 1}, {1, 2}},
                 {0, 0, 40, 30},
                 2,
                 {{1, 0, 2, 2}, {1, 2, 2, 3}}},
        // Side by side without overlap: two bands, not one wide one.
        BandCase{"BesideEachOther",
                 {{2, 3}, {30, 4}},
                 {0, 0, 40, 30},
                 8,
                 {{2, 3, 3, 4}, {30, 4, 31, 5}}},
        BandCase{"OutsideTheArea", {{2, 3}, {30, 4}}, {10, 0, 40, 30}, 8, {{30, 4, 31, 5}}},
        // The area is cut to the bitmaps; corners are found at both ends of a row.
        BandCase{"AreaBeyondTheBitmaps",
                 {{0, 0}, {39, 29}},
                 {-5, -5, 99, 99},
                 64,
                 {{0, 0, 1, 1}, {39, 29, 40, 30}}},
        BandCase{"EmptyArea", {{7, 5}}, {8, 5, 8, 9}, 8, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PixelFillRect, ReportsItsColourThroughOnFillWhenThatIsAssigned) {
    Sheet s(10, 10);
    std::vector<std::pair<TRect, TColor>> fills;
    // The sheet has already set OnChange, so both callbacks are in place and the test can see
    // which of them a fill uses.
    s.canvas().OnFill = [&](const TRect& r, TColor c) { fills.emplace_back(r, c); };
    s.canvas().Brush.Color = Fill;
    s.canvas().FillRect({-3, 2, 4, 20});
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].first, (TRect{0, 2, 4, 10})); // clipped, as OnChange would have had it
    EXPECT_EQ(fills[0].second, Fill);
    EXPECT_TRUE(s.changes.empty()) << "a fill is reported once, through OnFill";
    // Every other drawing still goes through OnChange.
    s.canvas().Pen.Color = Ink;
    s.canvas().MoveTo(0, 0);
    s.canvas().LineTo(5, 0);
    EXPECT_EQ(s.changes.size(), 1u);
    // The line went through OnChange alone; the count of fills has not moved.
    EXPECT_EQ(fills.size(), 1u);
}
