// The dial's model: its starting state, the property writes and the drag.

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "dial_fixture.h"

namespace {

TEST_F(DialTest, StartsVerticalAtZeroWithNothingDrawn) {
    EXPECT_EQ(dial->Width(), 30);
    EXPECT_EQ(dial->Height(), 120);
    EXPECT_EQ(dial->sizeLog, std::vector<std::string>{}); // set through the base, not ours
    EXPECT_EQ(dial->orientation(), orVertical);
    EXPECT_EQ(dial->borderwidth(), 2);
    EXPECT_EQ(dial->bordercolor1(), RGB(64, 64, 64));
    EXPECT_EQ(dial->bordercolor2(), RGB(128, 128, 128));
    EXPECT_EQ(dial->BGcolor(), RGB(192, 192, 192));
    EXPECT_EQ(dial->notchColor(), clBlack);
    EXPECT_EQ(dial->notchwidth(), 5);
    EXPECT_EQ(dial->notchSpacing(), 5);
    EXPECT_EQ(dial->pixelratio(), 10);
    EXPECT_EQ(dial->maximum(), 10);
    EXPECT_EQ(dial->position(), 0);
    EXPECT_EQ(dial->RawPosition(), 0);
    // Not pixelratio * (maximum + 1) - 1 = 109: the starting limit stands until
    // maximum or pixelratio is written.
    EXPECT_EQ(dial->RawLimit(), 105);
    EXPECT_EQ(dial->LastX(), 0);
    EXPECT_EQ(dial->LastY(), 0);
    EXPECT_FALSE(dial->Dragging());
    EXPECT_EQ(dial->ButtonBitmap(), nullptr);
    EXPECT_TRUE(dial->visible());
    EXPECT_TRUE(dial->enabled());

    TQor7RotationBtn bare(nullptr);
    EXPECT_FALSE(bare.OnEnter);
    EXPECT_FALSE(bare.OnLeave);
    EXPECT_FALSE(bare.onChange);
    EXPECT_FALSE(bare.onButtonPaint);
}

TEST_F(DialTest, VisibleAndEnabledAreTheBaseFlags) {
    dial->Setvisible(false);
    EXPECT_FALSE(dial->Visible());
    dial->Setenabled(false);
    EXPECT_FALSE(dial->Enabled());
    dial->SetVisible(true);
    dial->SetEnabled(true);
    EXPECT_TRUE(dial->visible());
    EXPECT_TRUE(dial->enabled());
}

struct OrientationCase {
    int w, h;
    Torientation value;
    int wantW, wantH;
    std::vector<std::string> setters; // the base setters the swap goes through, in order
};

TEST_F(DialTest, OrientationSwapsTheSidesOnlyWhenTheyDisagree) {
    const std::vector<OrientationCase> cases = {
        {30, 120, orHorizontal, 120, 30, {"H30", "W120"}},
        {120, 30, orVertical, 30, 120, {"H120", "W30"}},
        {120, 30, orHorizontal, 120, 30, {}},
        {30, 120, orVertical, 30, 120, {}},
        {50, 50, orHorizontal, 50, 50, {}},
        {50, 50, orVertical, 50, 50, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " to " +
                     (c.value == orHorizontal ? "horizontal" : "vertical"));
        dial->SetBounds(0, 0, c.w, c.h);
        dial->sizeLog.clear();
        const int before = paints;
        dial->Setorientation(c.value);
        EXPECT_EQ(dial->orientation(), c.value);
        EXPECT_EQ(dial->Width(), c.wantW);
        EXPECT_EQ(dial->Height(), c.wantH);
        EXPECT_EQ(dial->sizeLog, c.setters);
        EXPECT_EQ(paints, before + 1);
        // The render after the swap is already the new size.
        ASSERT_NE(dial->ButtonBitmap(), nullptr);
        EXPECT_EQ(dial->ButtonBitmap()->Width(), c.wantW);
        EXPECT_EQ(dial->ButtonBitmap()->Height(), c.wantH);
    }
}

TEST_F(DialTest, OrientationRoundTripFromTheStartingSize) {
    dial->Setorientation(orHorizontal);
    EXPECT_EQ(dial->Width(), 120);
    EXPECT_EQ(dial->Height(), 30);
    dial->Setorientation(orVertical);
    EXPECT_EQ(dial->Width(), 30);
    EXPECT_EQ(dial->Height(), 120);
}

struct BorderCase {
    int w, h;
    Torientation orientation;
    std::uint8_t value;
    std::uint8_t stored;
};

TEST_F(DialTest, BorderWidthBelowHalfTheWidthIsKeptOtherwiseZero) {
    const std::vector<BorderCase> cases = {
        {30, 120, orVertical, 14, 14},   {30, 120, orVertical, 15, 0},
        {30, 120, orVertical, 255, 0},   {30, 120, orVertical, 0, 0},
        {31, 120, orVertical, 14, 14},   {31, 120, orVertical, 15, 0}, // the half rounds down
        {150, 30, orHorizontal, 74, 74}, // only the width is looked at
        {150, 30, orHorizontal, 75, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " wide, borderwidth " + std::to_string(c.value));
        dial->SetBounds(0, 0, c.w, c.h);
        dial->Setorientation(c.orientation);
        dial->Setborderwidth(3);
        const int before = paints;
        dial->Setborderwidth(c.value);
        EXPECT_EQ(static_cast<int>(dial->borderwidth()), c.stored);
        EXPECT_EQ(paints, before + 1);
    }
}

TEST_F(DialTest, BorderWidthIsNotCheckedAgainWhenTheWidthShrinks) {
    dial->Setborderwidth(14);
    dial->SetWidth(10);
    EXPECT_EQ(dial->borderwidth(), 14);
}

TEST_F(DialTest, MainDialSettingsGiveItsLimitAndPosition) {
    ConfigureAsMainDial(*dial);
    EXPECT_EQ(dial->Width(), 150);
    EXPECT_EQ(dial->Height(), 30);
    EXPECT_EQ(dial->RawLimit(), 302);
    EXPECT_EQ(dial->position(), 60);
    EXPECT_EQ(dial->RawPosition(), 180);
    EXPECT_TRUE(changes.empty());
}

TEST_F(DialTest, LoweringMaximumBelowPositionPullsPositionDownSilently) {
    ConfigureAsMainDial(*dial);
    dial->Setmaximum(40);
    EXPECT_EQ(dial->maximum(), 40);
    EXPECT_EQ(dial->position(), 40);
    EXPECT_EQ(dial->RawPosition(), 120);
    EXPECT_EQ(dial->RawLimit(), 122);
    EXPECT_TRUE(changes.empty());
}

TEST_F(DialTest, RaisingMaximumKeepsTheTravelWithinTheStep) {
    ConfigureAsMainDial(*dial);
    dial->Press(50, 10);
    dial->MoveTo(51, 10); // rawPosition 181, still position 60
    dial->Setmaximum(200);
    EXPECT_EQ(dial->position(), 60);
    EXPECT_EQ(dial->RawPosition(), 181);
    EXPECT_EQ(dial->RawLimit(), 3 * 201 - 1);
    dial->Setmaximum(60); // equal to position: not lowered
    EXPECT_EQ(dial->position(), 60);
    EXPECT_EQ(dial->RawPosition(), 181);
    EXPECT_EQ(dial->RawLimit(), 182);
}

TEST_F(DialTest, PixelRatioRescalesTheTravelAndDropsTheLeftover) {
    ConfigureAsMainDial(*dial);
    dial->Press(50, 10);
    dial->MoveTo(52, 10); // rawPosition 182, position 60
    dial->Setpixelratio(4);
    EXPECT_EQ(dial->pixelratio(), 4);
    EXPECT_EQ(dial->position(), 60);
    EXPECT_EQ(dial->RawPosition(), 240);
    EXPECT_EQ(dial->RawLimit(), 403);
    dial->Setpixelratio(3);
    EXPECT_EQ(dial->RawPosition(), 180);
    EXPECT_EQ(dial->RawLimit(), 302);
    EXPECT_TRUE(changes.empty());
}

TEST_F(DialTest, PositionIsStoredUncheckedAndLeavesTheLimit) {
    dial->Setposition(7);
    EXPECT_EQ(dial->position(), 7);
    EXPECT_EQ(dial->RawPosition(), 70);
    EXPECT_EQ(dial->RawLimit(), 105); // the starting limit is not recomputed
    ConfigureAsMainDial(*dial);
    dial->Setposition(200);
    EXPECT_EQ(dial->position(), 200);
    EXPECT_EQ(dial->RawPosition(), 600);
    EXPECT_TRUE(changes.empty());
}

TEST_F(DialTest, PositionAboveMaximumComesBackOnTheNextMoveEvenInPlace) {
    ConfigureAsMainDial(*dial);
    dial->Setposition(200);
    dial->Press(40, 10);
    dial->MoveTo(40, 10);
    EXPECT_EQ(dial->RawPosition(), 302);
    EXPECT_EQ(dial->position(), 100);
    EXPECT_EQ(changes, std::vector<int>{100});
}

TEST_F(DialTest, LongPullOnAFreshDialStopsAtItsStartingLimit) {
    dial->Press(15, 250);
    dial->MoveTo(15, 50); // 200 pixels upwards in one move
    EXPECT_EQ(dial->RawPosition(), 105);
    EXPECT_EQ(dial->position(), 10);
    EXPECT_EQ(changes, std::vector<int>{10});
}

struct DragStep {
    int dx;           // pointer travel of this move, along the dial
    int rawPosition;  // after the move
    int position;     // after the move
    int changeEvents; // onChange calls this move (each with the new position)
};

// One drag over the main window's dial, from rawPosition 180, move by move.
TEST_F(DialTest, HorizontalDragFollowsThePointerAndClampsAtBothEnds) {
    ConfigureAsMainDial(*dial);
    const std::vector<DragStep> steps = {
        {1, 181, 60, 0},   {1, 182, 60, 0},   {1, 183, 61, 1}, // the third pixel reaches 61
        {-1, 182, 60, 1},  {-1, 181, 60, 0},  {-2, 179, 59, 1}, {0, 179, 59, 0},
        {118, 297, 99, 1}, {3, 300, 100, 1},  {1, 301, 100, 0}, {1, 302, 100, 0},
        {1, 302, 100, 0},  {50, 302, 100, 0}, // beyond the right end: nothing but a redraw
        {-2, 300, 100, 0}, {-1, 299, 99, 1},  {-400, 0, 0, 1},  {-5, 0, 0, 0},
        {2, 2, 0, 0},      {1, 3, 1, 1},
    };
    int x = 40;
    dial->Press(x, 12);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const DragStep& s = steps[i];
        SCOPED_TRACE("move " + std::to_string(i) + " by " + std::to_string(s.dx));
        changes.clear();
        const int before = paints;
        x += s.dx;
        dial->MoveTo(x, 12 + static_cast<int>(i)); // vertical wobble counts for nothing
        EXPECT_EQ(dial->RawPosition(), s.rawPosition);
        EXPECT_EQ(dial->position(), s.position);
        EXPECT_EQ(changes, std::vector<int>(static_cast<std::size_t>(s.changeEvents), s.position));
        EXPECT_EQ(paints, before + 1); // every move while dragging redraws
        EXPECT_EQ(dial->LastX(), x);
    }
}

TEST_F(DialTest, VerticalDragTurnsForwardWhenThePointerGoesUp) {
    dial->Press(15, 60);
    dial->MoveTo(15, 50);
    EXPECT_EQ(dial->RawPosition(), 10);
    EXPECT_EQ(dial->position(), 1);
    dial->MoveTo(100, 50); // sideways travel counts for nothing
    EXPECT_EQ(dial->RawPosition(), 10);
    dial->MoveTo(100, 54);
    EXPECT_EQ(dial->RawPosition(), 6);
    EXPECT_EQ(dial->position(), 0);
    EXPECT_EQ(changes, (std::vector<int>{1, 0}));
    dial->MoveTo(100, 90); // below the start: clamped at 0
    EXPECT_EQ(dial->RawPosition(), 0);
}

TEST_F(DialTest, ChangeIsReportedBeforeTheRedrawOfItsMove) {
    ConfigureAsMainDial(*dial);
    log.clear();
    dial->Press(0, 0);
    dial->MoveTo(3, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"change 61", "paint"}));
}

TEST_F(DialTest, MovesWithoutAPressChangeAndDrawNothing) {
    ConfigureAsMainDial(*dial);
    const int before = paints;
    dial->MoveTo(100, 10);
    dial->MoveTo(140, 10);
    EXPECT_EQ(dial->RawPosition(), 180);
    EXPECT_EQ(dial->LastX(), 0);
    EXPECT_EQ(paints, before);

    dial->Release(5, 5); // a release with no press: just not dragging
    EXPECT_FALSE(dial->Dragging());
    EXPECT_EQ(paints, before);
    EXPECT_TRUE(changes.empty());
}

TEST_F(DialTest, PressAndReleaseOnlyMoveTheDragState) {
    ConfigureAsMainDial(*dial);
    const int before = paints;
    dial->MouseDown(TMouseButton::mbRight, ssShift | ssRight, 33, 7); // any button counts
    EXPECT_TRUE(dial->Dragging());
    EXPECT_EQ(dial->LastX(), 33);
    EXPECT_EQ(dial->LastY(), 7);
    dial->MouseUp(TMouseButton::mbMiddle, 0, 90, 9); // any button ends it
    EXPECT_FALSE(dial->Dragging());
    EXPECT_EQ(dial->LastX(), 33); // a release records nothing
    EXPECT_EQ(paints, before);

    dial->MoveTo(80, 7); // after the release nothing follows the pointer
    EXPECT_EQ(dial->RawPosition(), 180);
    EXPECT_EQ(paints, before);
}

TEST_F(DialTest, ASecondPressRestartsFromTheNewPoint) {
    ConfigureAsMainDial(*dial);
    dial->Press(10, 10);
    dial->MoveTo(20, 10);
    EXPECT_EQ(dial->RawPosition(), 190);
    dial->Press(100, 10);
    dial->MoveTo(101, 10);
    EXPECT_EQ(dial->RawPosition(), 191);
}

TEST_F(DialTest, PointerCoordinatesAreKeptInSixteenBits) {
    ConfigureAsMainDial(*dial);
    dial->Press(70000, -70000); // far outside the control, as a captured drag may report
    EXPECT_EQ(dial->LastX(), 70000 - 65536);
    EXPECT_EQ(dial->LastY(), -70000 + 65536);
    dial->MoveTo(70002, 0);
    EXPECT_EQ(dial->RawPosition(), 182);
}

// A ratio of 0 gives no position for any travel: the wheel still turns and
// clamps, the position stays and no change is reported.
TEST_F(DialTest, ZeroPixelRatioNeverDividesAndKeepsThePosition) {
    ConfigureAsMainDial(*dial);
    int before = paints;
    dial->Setpixelratio(0);
    EXPECT_EQ(paints, before + 1);
    EXPECT_EQ(dial->position(), 60);
    EXPECT_EQ(dial->RawPosition(), 0);
    EXPECT_EQ(dial->RawLimit(), -1); // 0 * (100 + 1) - 1

    dial->Press(50, 10);
    before = paints;
    dial->MoveTo(60, 10); // 10 > limit -1: clamped to it
    EXPECT_EQ(dial->RawPosition(), -1);
    dial->MoveTo(40, 10); // -21 < 0: clamped to 0
    EXPECT_EQ(dial->RawPosition(), 0);
    EXPECT_EQ(dial->position(), 60);
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(paints, before + 2);

    dial->Setposition(9);
    EXPECT_EQ(dial->RawPosition(), 0);
    dial->Setmaximum(5);
    EXPECT_EQ(dial->position(), 5);
    EXPECT_EQ(dial->RawLimit(), -1);

    dial->Setpixelratio(2); // a usable ratio brings the dial back
    EXPECT_EQ(dial->RawPosition(), 10);
    EXPECT_EQ(dial->RawLimit(), 11);
    dial->MoveTo(38, 10);
    EXPECT_EQ(dial->RawPosition(), 8);
    EXPECT_EQ(changes, std::vector<int>{4});
}

// Travel and limit live in 16 bits and wrap there when a product leaves them.
TEST_F(DialTest, SixteenBitTravelWrapsInsteadOfOverflowing) {
    dial->Setpixelratio(255);
    dial->Setmaximum(255);
    EXPECT_EQ(dial->RawLimit(), static_cast<std::int16_t>(255 * 256 - 1)); // -257
    dial->Setposition(200);
    EXPECT_EQ(dial->RawPosition(), static_cast<std::int16_t>(200 * 255)); // -14536
    dial->Press(0, 0);
    dial->MoveTo(0, 0);
    EXPECT_EQ(dial->RawPosition(), 0);
    EXPECT_EQ(dial->position(), 0);
    dial->Setpixelratio(1);
    dial->Setposition(0);
    dial->Press(0, 32767);
    dial->MoveTo(0, -32768); // dy wraps to +1 in 16 bits: one pixel down
    EXPECT_EQ(dial->RawPosition(), 0);
    dial->Press(0, -32768);
    dial->MoveTo(0, 32767); // dy wraps to -1: one pixel up
    EXPECT_EQ(dial->RawPosition(), 1);
    // Coordinates beyond 16 bits are cut to 16 bits before the difference, so
    // even the int extremes make a well-defined step: INT_MIN cuts to 0 and
    // INT_MAX to -1, so from a press at y = 0 they read as no move and as one
    // pixel up.
    dial->Press(0, 0);
    dial->MoveTo(0, INT_MIN);
    EXPECT_EQ(dial->RawPosition(), 1);
    dial->MoveTo(INT_MIN, INT_MAX);
    EXPECT_EQ(dial->RawPosition(), 2);
}

struct Write {
    const char* name;
    std::function<void(Dial&)> apply;
    std::function<void(const Dial&)> check = {}; // what the write must show at once, if anything
};

TEST_F(DialTest, EveryPropertyWriteRendersOnceAndShowsAtOnce) {
    const std::vector<Write> writes = {
        {"orientation", [](Dial& d) { d.Setorientation(orHorizontal); }},
        {"orientation back", [](Dial& d) { d.Setorientation(orVertical); }},
        {"bordercolor1", [](Dial& d) { d.Setbordercolor1(RGB(1, 2, 3)); },
         [](const Dial& d) { EXPECT_EQ(d.ShownPixel(0, 0), RGB(1, 2, 3)); }},
        {"bordercolor2", [](Dial& d) { d.Setbordercolor2(RGB(4, 5, 6)); },
         [](const Dial& d) { EXPECT_EQ(d.ShownPixel(29, 119), RGB(4, 5, 6)); }},
        // Row 3 lies between the border and the first rib.
        {"BGcolor", [](Dial& d) { d.SetBGcolor(RGB(7, 8, 9)); },
         [](const Dial& d) { EXPECT_EQ(d.ShownPixel(15, 3), RGB(7, 8, 9)); }},
        {"borderwidth", [](Dial& d) { d.Setborderwidth(3); }},
        {"notchwidth", [](Dial& d) { d.Setnotchwidth(4); }},
        {"notchSpacing", [](Dial& d) { d.SetnotchSpacing(6); }},
        {"notchColor", [](Dial& d) { d.SetnotchColor(RGB(200, 0, 0)); }},
        {"position", [](Dial& d) { d.Setposition(3); }},
        {"maximum", [](Dial& d) { d.Setmaximum(20); }},
        {"pixelratio", [](Dial& d) { d.Setpixelratio(4); }},
    };
    for (const auto& w : writes) {
        SCOPED_TRACE(w.name);
        const int before = paints;
        w.apply(*dial);
        EXPECT_EQ(paints, before + 1);
        // Nothing waits for the event loop: what is shown is the new picture.
        const TBitmap* bmp = dial->ButtonBitmap();
        ASSERT_NE(bmp, nullptr);
        ASSERT_EQ(bmp->Width(), dial->Width());
        ASSERT_EQ(bmp->Height(), dial->Height());
        for (int y = 0; y < dial->Height(); ++y) {
            for (int x = 0; x < dial->Width(); ++x) {
                ASSERT_EQ(dial->ShownPixel(x, y), bmp->Pixel(x, y)) << x << "," << y;
            }
        }
        if (w.check) {
            w.check(*dial);
        }
    }
    EXPECT_TRUE(changes.empty());
}

TEST_F(DialTest, EventWritesOnlyStore) {
    int entered = 0;
    dial->OnEnter = [&entered](TObject*) { ++entered; };
    dial->OnLeave = [](TObject*) {};
    dial->onChange = [](TObject*, std::uint8_t) {};
    dial->onButtonPaint = [this](TObject*) { ++paints; };
    EXPECT_EQ(paints, 0);
    EXPECT_EQ(dial->ButtonBitmap(), nullptr);
    dial->MouseEnter();
    EXPECT_EQ(entered, 1);
    dial->PaintButton();
    EXPECT_EQ(paints, 1);
}

} // namespace
