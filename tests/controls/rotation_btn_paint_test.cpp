// The dial's picture, pixel by pixel: background, bevelled border and the ribs of
// a cylinder seen from the side.

#include <string>
#include <vector>

#include "dial_fixture.h"

namespace {

const std::vector<int>& FreshDialRibs() {
    static const std::vector<int> ribs = Lines({{4, 4},
                                                {8, 9},
                                                {13, 15},
                                                {20, 23},
                                                {28, 31},
                                                {36, 40},
                                                {46, 50},
                                                {56, 60},
                                                {66, 70},
                                                {76, 79},
                                                {85, 88},
                                                {94, 97},
                                                {102, 104},
                                                {108, 110},
                                                {114, 115}});
    return ribs;
}

TEST_F(DialTest, MainDialShowsItsRibsAtPosition60AndOnePixelOn) {
    ConfigureAsMainDial(*dial);
    EXPECT_EQ(ShownRibs(*dial), MainDialRibsAt180());
    EXPECT_TRUE(ShowsPicture(*dial, Expected(MainDialLook(MainDialRibsAt180()))));

    dial->Press(75, 15);
    dial->MoveTo(76, 15);
    ASSERT_EQ(dial->RawPosition(), 181);
    EXPECT_EQ(ShownRibs(*dial), MainDialRibsAt181());
    EXPECT_TRUE(ShowsPicture(*dial, Expected(MainDialLook(MainDialRibsAt181()))));

    dial->MoveTo(75, 15);
    EXPECT_TRUE(ShowsPicture(*dial, Expected(MainDialLook(MainDialRibsAt180()))));
}

TEST_F(DialTest, FreshDialShowsItsRibRowsWithOrWithoutAParent) {
    Look look;
    look.ribs = FreshDialRibs();
    dial->Paint();
    EXPECT_EQ(ShownRibs(*dial), FreshDialRibs());
    EXPECT_TRUE(ShowsPicture(*dial, Expected(look)));

    // Without a parent the picture still goes into the control's own area.
    Dial loose(nullptr);
    loose.PaintButton();
    EXPECT_TRUE(ShowsPicture(loose, Expected(look)));
}

TEST_F(DialTest, VerticalRibsMoveUpWhenThePointerGoesUp) {
    dial->Press(15, 60);
    dial->MoveTo(15, 59);
    ASSERT_EQ(dial->RawPosition(), 1);
    Look look;
    look.ribs = Lines({{3, 4},
                       {7, 9},
                       {12, 15},
                       {19, 22},
                       {27, 30},
                       {36, 39},
                       {45, 49},
                       {55, 59},
                       {65, 69},
                       {75, 78},
                       {84, 88},
                       {93, 96},
                       {101, 103},
                       {108, 110},
                       {113, 114},
                       {117, 117}});
    EXPECT_EQ(ShownRibs(*dial), look.ribs);
    EXPECT_TRUE(ShowsPicture(*dial, Expected(look)));
}

struct RingCase {
    int w, h;
    Torientation orientation;
    std::uint8_t border;
};

// Ribs switched off (width 0 at a phase that is never negative) to look at the
// rings alone.
TEST_F(DialTest, BorderRingsPutTheFirstColourTopLeftAndTheSecondBottomRight) {
    const std::vector<RingCase> cases = {
        {30, 120, orVertical, 1},
        {150, 30, orHorizontal, 1},
        {9, 7, orHorizontal, 3},
        {40, 40, orVertical, 19},
    };
    const TColor first = RGB(255, 0, 0);
    const TColor second = RGB(0, 0, 255);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + ", " +
                     std::to_string(c.border) + " rings");
        dial->SetBounds(0, 0, c.w, c.h);
        dial->Setorientation(c.orientation);
        dial->Setnotchwidth(0);
        dial->Setbordercolor1(first);
        dial->Setbordercolor2(second);
        dial->Setborderwidth(c.border);
        ASSERT_EQ(dial->borderwidth(), c.border);

        EXPECT_EQ(dial->ShownPixel(0, 0), first);
        EXPECT_EQ(dial->ShownPixel(c.w - 1, 0), first);
        EXPECT_EQ(dial->ShownPixel(0, c.h - 1), second);
        EXPECT_EQ(dial->ShownPixel(c.w - 1, c.h - 1), second);

        Look look;
        look.W = c.w;
        look.H = c.h;
        look.border = c.border;
        look.bordercolor1 = first;
        look.bordercolor2 = second;
        EXPECT_TRUE(ShowsPicture(*dial, Expected(look)));
    }
}

TEST_F(DialTest, WithoutABorderTheRibsRunAcrossTheWholeDial) {
    dial->Setborderwidth(0);
    Look look;
    look.border = 0;
    look.ribs = FreshDialRibs();
    // The rows the border used to cover: arc lengths 0, 11, 173 and 178.
    look.ribs.insert(look.ribs.begin(), {0, 1});
    look.ribs.push_back(118);
    EXPECT_EQ(ShownRibs(*dial), look.ribs);
    EXPECT_TRUE(ShowsPicture(*dial, Expected(look)));
}

struct ShortCase {
    const char* name;
    bool vertical;
    int length;            // along the direction of travel
    std::vector<int> ribs; // the lines inside the border that carry a rib
};

// A dial no longer than its two borders has no line left for a rib; one pixel
// more leaves exactly its centre line.
TEST_F(DialTest, ADialNoLongerThanItsBordersHasNoRibs) {
    const std::vector<ShortCase> cases = {
        {"vertical, 4 high, border 2", true, 4, {}},
        {"vertical, 5 high, border 2", true, 5, {2}},
        {"horizontal, 28 wide, border 14", false, 28, {}},
        {"horizontal, 29 wide, border 14", false, 29, {14}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Dial d(nullptr);
        d.SetParent(&window);
        Look look;
        if (c.vertical) {
            // Centre row 2 of radius 2: arc 3, phase 0, so a rib.
            d.SetHeight(c.length);
            look.H = c.length;
        } else {
            // The border is checked against the width only when it is written,
            // so narrow the dial afterwards. Centre column 14 of radius 14: arc
            // 22, phase limit 10 minus travel 0, so a rib.
            d.Setorientation(orHorizontal);
            d.SetBounds(0, 0, 30, 30);
            d.Setborderwidth(14);
            d.Setpixelratio(1);
            d.SetWidth(c.length);
            look.W = c.length;
            look.H = 30;
            look.border = 14;
            look.vertical = false;
        }
        d.Paint();
        look.ribs = c.ribs;
        EXPECT_TRUE(ShowsPicture(d, Expected(look)));
    }
}

// Travel beyond the limit makes the phase negative; a negative sum leaves a
// remainder of at most 0, so every such column carries a rib.
TEST_F(DialTest, NegativePhaseFillsTheDialWithRibs) {
    ConfigureAsMainDial(*dial);
    dial->Setposition(200); // rawPosition 600 against a limit of 302: phase -298
    std::vector<int> all;
    for (int c = 2; c <= 147; ++c) {
        all.push_back(c);
    }
    EXPECT_TRUE(ShowsPicture(*dial, Expected(MainDialLook(all))));
}

// Rib and gap both 0 wide leave a period of 0: no rib can be drawn, and none is,
// whatever the phase.
TEST_F(DialTest, ZeroRibPeriodDrawsBackgroundAndBorderOnly) {
    ConfigureAsMainDial(*dial);
    const int before = paints;
    dial->Setnotchwidth(0);
    dial->SetnotchSpacing(0);
    EXPECT_EQ(paints, before + 2);
    EXPECT_TRUE(ShowsPicture(*dial, Expected(MainDialLook({}))));

    dial->Setposition(200); // negative phase
    EXPECT_TRUE(ShowsPicture(*dial, Expected(MainDialLook({}))));

    dial->Press(10, 10);
    dial->MoveTo(5, 10);
    EXPECT_EQ(dial->RawPosition(), 302);
    EXPECT_TRUE(ShowsPicture(*dial, Expected(MainDialLook({}))));

    dial->Setorientation(orVertical); // swaps to 30 x 150
    Look look;
    look.H = 150;
    EXPECT_TRUE(ShowsPicture(*dial, Expected(look)));
}

TEST_F(DialTest, PaintEventHookSeesTheFinishedPictureBeforeItIsShown) {
    ConfigureAsMainDial(*dial);
    const TColor grey = RGB(192, 192, 192);
    const TColor red = RGB(255, 0, 0);
    ASSERT_EQ(dial->ShownPixel(4, 15), grey); // column 4 is a gap at 180
    int calls = 0;
    dial->onButtonPaint = [&](TObject*) {
        ++calls;
        EXPECT_EQ(dial->ButtonBitmap()->Pixel(4, 15), red);
        EXPECT_EQ(dial->ShownPixel(4, 15), grey);
    };
    dial->SetBGcolor(red);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(dial->ShownPixel(4, 15), red);
}

TEST_F(DialTest, PictureIsMadeOnceAndFollowsTheSize) {
    dial->Paint();
    const TBitmap* first = dial->ButtonBitmap();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->PixelFormat, TPixelFormat::pf32bit);
    dial->SetBounds(0, 0, 50, 200);
    EXPECT_EQ(first->Width(), 30); // resizing alone does not render
    dial->Paint();
    EXPECT_EQ(dial->ButtonBitmap(), first);
    EXPECT_EQ(first->Width(), 50);
    EXPECT_EQ(first->Height(), 200);
    dial->Setorientation(orHorizontal);
    EXPECT_EQ(dial->ButtonBitmap(), first);
    EXPECT_EQ(first->Width(), 200);
    EXPECT_EQ(first->Height(), 50);
}

} // namespace
