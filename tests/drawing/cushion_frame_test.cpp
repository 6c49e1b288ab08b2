/*
 * Paints the cushion frame onto a cleared client-sized bitmap and compares each pixel with a band
 * worked out separately by InBand. The bitmap is prepared with a clear pen of width 1, then 7, so
 * the frame comes out right only if PaintCushionFrame sets up the pen itself. The pen it leaves
 * behind is checked as well.
 */
#include "drawing/cushion_frame.h"

#include <gtest/gtest.h>

namespace {

constexpr int ClientWidth = 992, ClientHeight = 568;
constexpr TRect PaintBox{16, 16, 976, 496};
constexpr TColor Cleared = RGB(240, 240, 240);

// TRect's right and bottom are exclusive, so column 976 and row 496 already belong to the band.
// Each side is ten pixels thick: columns 6 to 15 and 976 to 985, rows 6 to 15 and 496 to 505.
bool InBand(int x, int y) {
    const bool outer = x >= 6 && x <= 985 && y >= 6 && y <= 505;
    const bool box =
        x >= PaintBox.Left && x < PaintBox.Right && y >= PaintBox.Top && y < PaintBox.Bottom;
    return outer && !box;
}

} // namespace

// Whatever pen the surface had, the band is the same solid ten-pixel frame that
// touches the paint box on all four sides and leaves it alone.
TEST(CushionFrame, CoversExactlyTheBandRoundThePaintBox) {
    for (const int oldWidth : {1, 7}) {
        SCOPED_TRACE(oldWidth);
        TBitmap client(ClientWidth, ClientHeight);
        TCanvas& canvas = *client.Canvas();
        canvas.Brush.Color = Cleared;
        canvas.FillRect({0, 0, ClientWidth, ClientHeight});
        canvas.Pen.Width = oldWidth;
        canvas.Pen.Color = clBlack;
        canvas.Pen.Style = TPenStyle::psClear;

        PaintCushionFrame(canvas, PaintBox);

        int wrong = 0;
        for (int y = 0; y < ClientHeight; ++y) {
            for (int x = 0; x < ClientWidth; ++x) {
                const TColor want = InBand(x, y) ? CushionColor : Cleared;
                if (client.Pixel(x, y) != want && ++wrong <= 10) {
                    ADD_FAILURE() << "pixel " << x << ',' << y;
                }
            }
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(client.Pixel(15, 100), CushionColor);
        EXPECT_EQ(client.Pixel(976, 100), CushionColor);
        EXPECT_EQ(client.Pixel(100, 496), CushionColor);
        EXPECT_EQ(client.Pixel(16, 16), Cleared);
        EXPECT_EQ(client.Pixel(6, 505), CushionColor);
        EXPECT_EQ(client.Pixel(985, 6), CushionColor);
        EXPECT_EQ(canvas.Pen.Width, 1);
        EXPECT_EQ(canvas.Pen.Color, CushionColor);
        EXPECT_EQ(canvas.Pen.Style, TPenStyle::psSolid);
    }
}
