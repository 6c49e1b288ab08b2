// The cue gesture and the space bar, sent as mouse and key events to the real
// window: which ball a press selects, when a move draws the cue, when a release
// shoots and where to, and what the space bar resets.

#include <array>
#include <vector>

#include "window_fixture.h"

namespace {

using CueAiming = WindowTest;

// Written into one pixel of the table picture before a release, so that finding cloth there
// afterwards proves the release redrew the table.
inline const TColor Marker = RGB(255, 0, 255);

// Each row lays out the three balls, presses once and compares the whole state. The rows share one
// window, so each must end its own aim before the next one starts.
TEST_F(CueAiming, PressSelectsTheFirstBallWithinTheHitSquare) {
    struct Row {
        const char* what;
        std::array<float, 3> x;
        std::array<float, 3> y;
        int px;
        int py;
        int expected;
    };
    const std::array<float, 3> sx{360, 470, 580};
    const std::array<float, 3> sy{160, 300, 160};
    // A hit needs both |dx| < 10 and |dy| < 10, a square and not a circle: (9, 9) hits although it
    // is about 12.7 px away. From a centre at 360.5, a press at 370 is 9.5 off and hits, one at
    // 350 is 10.5 off and misses. Where squares overlap the lowest index wins, not the nearest
    // ball: at 368 ball 0 is 8 px away and ball 1 only 7, yet ball 0 is selected.
    const Row rows[] = {
        {"centre of red", sx, sy, 360, 160, 0},
        {"9 px right and down of red", sx, sy, 369, 169, 0},
        {"9 px left and up of red", sx, sy, 351, 151, 0},
        {"9 px left and down of blue", sx, sy, 461, 309, 1},
        {"9 px right and up of white", sx, sy, 589, 151, 2},
        {"exactly 10 px right", sx, sy, 370, 160, NoBall},
        {"exactly 10 px left", sx, sy, 350, 160, NoBall},
        {"exactly 10 px down", sx, sy, 360, 170, NoBall},
        {"exactly 10 px up", sx, sy, 360, 150, NoBall},
        {"on the rim", sx, sy, 374, 160, NoBall},
        {"away from every ball", sx, sy, 100, 400, NoBall},
        // The centre is compared as it is, not rounded to a pixel.
        {"9.5 px from a centre at .5 (x)", {360.5f, 470, 580}, sy, 370, 160, 0},
        {"10.5 px from a centre at .5 (x)", {360.5f, 470, 580}, sy, 350, 160, NoBall},
        {"9.5 px from a centre at .5 (y)", sx, {159.5f, 300, 160}, 360, 150, 0},
        {"overlapping squares of red and blue", {360, 375, 390}, {160, 160, 160}, 368, 160, 0},
        {"overlapping squares of blue and white", {360, 375, 390}, {160, 160, 160}, 383, 160, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        for (int i = 0; i < BallCount; ++i) {
            // A speed other than zero and a different direction for each ball, so that a press
            // which fails to stop one, or which touches its direction, is seen.
            Balls[i] = TBall{row.x[i], row.y[i], 0.25f, 1.0f + static_cast<float>(i)};
        }
        // Set by hand with no shot under way, so the check below can only pass if the press itself
        // clears it.
        Running = true;
        // The balls were changed in memory only, so this picture need not show them at their new
        // places. It serves only to detect drawing by the press.
        const std::vector<TColor> before = TablePicture();

        Press(row.px, row.py);

        // SelectedBall is an 8-bit value; as an int it compares with the row's type and prints as
        // a number when the check fails.
        EXPECT_EQ(int(SelectedBall), row.expected);
        EXPECT_TRUE(Aiming);
        EXPECT_FALSE(Running);
        EXPECT_EQ(CueStart, (TSmallPoint{static_cast<std::int16_t>(row.px),
                                         static_cast<std::int16_t>(row.py)}));
        // Start and end must coincide after a press, or a release without a move would measure the
        // end of an earlier cue.
        EXPECT_EQ(CueEnd, CueStart);
        for (int i = 0; i < BallCount; ++i) {
            // Every ball stops; nothing else about it changes.
            EXPECT_EQ(Balls[i].Speed, 0.0f);
            EXPECT_EQ(Balls[i].X, row.x[i]);
            EXPECT_EQ(Balls[i].Y, row.y[i]);
            EXPECT_EQ(Balls[i].Direction, 1.0f + static_cast<float>(i));
        }
        EXPECT_TRUE(TablePicture() == before) << "a press draws nothing";
        // Released at the press point the cue has length 0, so no shot starts and the plain
        // Release is enough to end the aim.
        Release(row.px, row.py);
        EXPECT_FALSE(Aiming);
    }
}

TEST_F(CueAiming, MoveDoesNothingUnlessAimingAtABall) {
    struct Row {
        const char* what;
        bool press;
        QPoint at;
    };
    const Row rows[] = {
        {"idle", false, QPoint(300, 200)},
        {"aiming at nothing", true, QPoint(100, 400)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        if (row.press) {
            Press(row.at.x(), row.at.y());
            ASSERT_EQ(SelectedBall, NoBall);
        }
        // Read after the press, because the press itself sets CueEnd; only a change made by the
        // move may count.
        const TSmallPoint cueEnd = CueEnd;
        const std::vector<TColor> before = TablePicture();
        // The move is about 63 px long, more than the 40 a shot needs, so a short distance cannot
        // be the reason why nothing is drawn.
        SendMove(row.at.x() + 60, row.at.y() + 20, row.press ? Qt::LeftButton : Qt::NoButton);
        EXPECT_EQ(CueEnd, cueEnd);
        EXPECT_TRUE(TablePicture() == before);
        EXPECT_EQ(CountTablePixels(CueColor), 0);
        if (row.press) {
            Release(row.at.x() + 60, row.at.y() + 20);
        }
    }
}

TEST_F(CueAiming, CueLineIsDrawnOverTheBallsAndGoneAfterTheRelease) {
    Press(360, 160);
    ASSERT_EQ(SelectedBall, 0);
    // Straight down from the centre of ball 0, so the cue covers the same columns in every row and
    // row 210, halfway along, lies clear of the ball.
    MoveTo(360, 260);
    EXPECT_EQ(CueEnd, (TSmallPoint{360, 260}));
    // Seven pixels wide, centred on the line.
    for (int x = 354; x <= 366; ++x) {
        // Columns 357 to 363 are the seven of the cue, three on each side of 360. The three
        // columns beyond each edge must still be cloth, which catches a cue that is too wide or
        // off centre.
        const bool onCue = x >= 357 && x <= 363;
        EXPECT_EQ(Rgb(TableBitmap->Pixel(x, 210)), Rgb(onCue ? CueColor : TableGreen))
            << "column " << x;
    }
    EXPECT_EQ(Rgb(TableBitmap->Pixel(360, 160)), Rgb(CueColor)) << "the cue lies over the ball";
    // Ten pixels right of the centre is outside the cue, whose last column is 363, but still
    // inside the ball.
    EXPECT_EQ(Rgb(TableBitmap->Pixel(370, 160)), Rgb(BallColors[0]))
        << "the rest of the ball stays";
    EXPECT_EQ(Rgb(TableBitmap->Pixel(470, 300)), Rgb(BallColors[1]));
    EXPECT_TRUE(ShowsTablePicture(0, 0, 960, 480));

    // The pointer may leave the table: the cue is clipped at its edge and the
    // position is recorded as reported.
    MoveTo(360, 600);
    EXPECT_EQ(CueEnd, (TSmallPoint{360, 600}));
    // Row 479 is the last of the table, so the clipped cue must reach the very edge although its
    // end lies at 600.
    EXPECT_EQ(Rgb(TableBitmap->Pixel(360, 479)), Rgb(CueColor));
    EXPECT_TRUE(ShowsTablePicture(0, 0, 960, 480));

    // Pulled straight down, released somewhere else: the release point is not
    // looked at, the ball goes straight up.
    const TBall before = Balls[0];
    // Had (10, 10) been used as the cue's end, the ball would go down and to the right. With the
    // recorded end (360, 600) the direction is atan2(160 - 600, 0), which is -pi/2, and y grows
    // downwards, so that is up.
    EXPECT_TRUE(ReleaseAndStop(10, 10));
    EXPECT_EQ(Balls[0].Speed, CueSpeed);
    EXPECT_EQ(Balls[0].Direction, static_cast<float>(-HalfPiL));
    EXPECT_EQ(Balls[0].X, before.X);
    EXPECT_NEAR(Balls[0].Y, before.Y - 2.0f, 1e-4);
    EXPECT_EQ(CountTablePixels(CueColor), 0);
    EXPECT_TRUE(ShowsTablePicture(0, 0, 960, 480));
}

// The limit is on the straight-line length and is exclusive; ReleaseAndStop's result tells whether
// a shot ran.
TEST_F(CueAiming, ShootsOnlyACueLongerThan40) {
    struct Row {
        int dx;
        int dy;
        bool shoots;
    };
    // Compare the squares with 40 * 40 = 1600: (24, 32) gives exactly 1600 and does not shoot,
    // (40, 1) gives 1601 and does. (29, 29) gives 1682 and shoots although neither axis reaches
    // 40, so a test of each axis alone would fail here.
    const Row rows[] = {
        {24, 32, false}, {40, 0, false},  {0, -40, false}, {-24, -32, false}, {0, 0, false},
        {40, 1, true},   {-40, -1, true}, {0, 41, true},   {-41, 0, true},    {29, 29, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("dx " + std::to_string(row.dx) + " dy " + std::to_string(row.dy));
        // A shot in an earlier row has moved ball 1; without this the press at (470, 300) would
        // depend on the row order.
        PutBallsAtStart();
        Press(470, 300);
        ASSERT_EQ(SelectedBall, 1);
        MoveTo(470 + row.dx, 300 + row.dy);
        const TBall before = Balls[1];

        EXPECT_EQ(ReleaseAndStop(470 + row.dx, 300 + row.dy), row.shoots);

        EXPECT_FALSE(Aiming);
        EXPECT_FALSE(Running);
        EXPECT_EQ(CountTablePixels(CueColor), 0);
        if (row.shoots) {
            // Stopping a shot does not clear the speed, so it can still be read after the release
            // has returned.
            EXPECT_EQ(Balls[1].Speed, CueSpeed);
            // From the release point towards the press point.
            EXPECT_NEAR(Balls[1].Direction, std::atan2(-row.dy, -row.dx), 1e-6);
            ExpectOneFrameFrom(before, Balls[1]);
        } else {
            EXPECT_EQ(Balls[1].Speed, 0.0f);
            EXPECT_EQ(Balls[1].X, before.X);
            EXPECT_EQ(Balls[1].Y, before.Y);
        }
        ExpectBallsShownWhereTheyAre();
    }
}

TEST_F(CueAiming, CueLengthHoldsForAnyTwoPointsOfTheRange) {
    // Recorded cues whose squared length does not fit an int.
    struct Row {
        const char* what;
        TSmallPoint start;
        TSmallPoint end;
        bool shoots;
    };
    // Coordinates use the full 16-bit range. Corner to corner both differences are 65535, too big
    // for 16 bits, and the squares add up to 8589672450, too big for a 32-bit int. The last two
    // rows hold the limit of 40 at the ends of the range: 1600 does not shoot, 1601 does.
    const Row rows[] = {
        {"corner to corner", {-32768, -32768}, {32767, 32767}, true},
        {"across the whole x range", {32767, 0}, {-32768, 0}, true},
        {"across the whole y range", {0, -32768}, {0, 32767}, true},
        {"40 px at the end of the range", {32767, -32768}, {32727, -32768}, false},
        {"dx 40, dy 1 at the end of the range", {-32768, 32767}, {-32728, 32766}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        PutBallsAtStart();
        // The cue and the ball are set directly, with no press, because a release works from the
        // recorded values. A press would overwrite them.
        CueStart = row.start;
        CueEnd = row.end;
        SelectedBall = 0;

        EXPECT_EQ(ReleaseAndStop(100, 100), row.shoots);

        if (row.shoots) {
            EXPECT_EQ(Balls[0].Speed, CueSpeed);
            EXPECT_NEAR(Balls[0].Direction,
                        std::atan2(row.start.y - row.end.y, row.start.x - row.end.x), 1e-6);
        } else {
            EXPECT_EQ(Balls[0].Speed, 0.0f);
        }
    }

    // The same through the pointer, held far off the table.
    PutBallsAtStart();
    Press(360, 160);
    ASSERT_EQ(SelectedBall, 0);
    MoveTo(-32768, -32768);
    ASSERT_EQ(CueEnd, (TSmallPoint{-32768, -32768}));
    // From (360, 160) the differences are 33128 and 32928, whose squares add up to 2181717568,
    // just above the largest 32-bit int, so a real gesture can get there too.
    EXPECT_TRUE(ReleaseAndStop(-32768, -32768));
    EXPECT_EQ(Balls[0].Speed, CueSpeed);
    EXPECT_NEAR(Balls[0].Direction, std::atan2(160 + 32768, 360 + 32768), 1e-6);
}

TEST_F(CueAiming, ReleaseThatDoesNotShootRedrawsTheTable) {
    struct Row {
        const char* what;
        QPoint press;
        std::vector<QPoint> moves;
    };
    // None of these may shoot, each for its own reason: length 0, a cue drawn out to 70 and
    // brought back to 0, a squared length of 800, and a cue of 100 with no ball selected. The
    // second row shows that the last position counts, not the longest pull.
    const Row rows[] = {
        {"no movement on a ball", QPoint(360, 160), {}},
        {"moved back to the press point", QPoint(360, 160), {QPoint(430, 160), QPoint(360, 160)}},
        {"short cue", QPoint(360, 160), {QPoint(380, 180)}},
        {"aiming at nothing", QPoint(100, 400), {QPoint(200, 400)}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        PutBallsAtStart();
        Press(row.press.x(), row.press.y());
        for (const QPoint& p : row.moves) {
            MoveTo(p.x(), p.y());
        }
        // Something the release must paint over.
        TableBitmap->SetPixel(5, 5, Marker);
        // The release comes where the pointer last was, as it would with a real mouse.
        const QPoint end = row.moves.empty() ? row.press : row.moves.back();

        EXPECT_FALSE(ReleaseAndStop(end.x(), end.y()));

        EXPECT_FALSE(Aiming);
        // Pixel (5, 5) lies away from all the balls and cues of these rows, so only a redraw of
        // the cloth can have removed the marker.
        EXPECT_EQ(Rgb(TableBitmap->Pixel(5, 5)), Rgb(TableGreen));
        EXPECT_EQ(CountTablePixels(CueColor), 0);
        EXPECT_TRUE(ShowsTablePicture(0, 0, 960, 480));
        for (int i = 0; i < BallCount; ++i) {
            EXPECT_EQ(Balls[i].Speed, 0.0f);
        }
    }
}

TEST_F(CueAiming, EveryButtonAndModifierAimsAndShootsAlike) {
    struct Row {
        const char* what;
        Qt::MouseButton button;
        Qt::KeyboardModifiers mods;
    };
    const Row rows[] = {
        {"left", Qt::LeftButton, {}},
        {"right", Qt::RightButton, {}},
        {"middle", Qt::MiddleButton, {}},
        {"left with Shift", Qt::LeftButton, Qt::ShiftModifier},
        {"right with Ctrl", Qt::RightButton, Qt::ControlModifier},
        {"middle with Alt", Qt::MiddleButton, Qt::AltModifier},
        {"left with Shift+Ctrl+Alt", Qt::LeftButton,
         Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        PutBallsAtStart();
        Press(580, 160, row.button, row.mods);
        EXPECT_TRUE(Aiming);
        EXPECT_EQ(SelectedBall, 2);
        // The move carries the same button and modifiers as the press, so a handler that looked
        // only for the left button would fail in the right and middle rows.
        SendMove(580, 220, row.button, row.mods);
        EXPECT_EQ(CueEnd, (TSmallPoint{580, 220}));
        EXPECT_GT(CountTablePixels(CueColor), 0);
        const TBall before = Balls[2];

        EXPECT_TRUE(ReleaseAndStop(580, 220, row.button, row.mods));

        EXPECT_EQ(Balls[2].Speed, CueSpeed);
        EXPECT_EQ(Balls[2].Direction, static_cast<float>(-HalfPiL));
        ExpectOneFrameFrom(before, Balls[2]);
    }
}

TEST_F(CueAiming, ReleaseWithoutAPressWorksFromTheRecordedCue) {
    Press(360, 160);
    MoveTo(410, 160);
    ASSERT_TRUE(ReleaseAndStop(410, 160));
    ASSERT_FALSE(Aiming);
    // Kept because the second shot must go on from here and not from the start layout: ball 0 goes
    // from 360 to about 358, then to about 356.
    const TBall afterFirst = Balls[0];
    EXPECT_EQ(afterFirst.Direction, static_cast<float>(PiL));

    // No press since: the same cue shoots the same ball again, from where it lies.
    EXPECT_TRUE(ReleaseAndStop(700, 400));
    EXPECT_FALSE(Aiming);
    EXPECT_EQ(SelectedBall, 0);
    EXPECT_EQ(Balls[0].Speed, CueSpeed);
    EXPECT_NEAR(Balls[0].X, afterFirst.X - 2.0f, 1e-4);
    EXPECT_EQ(Balls[0].Y, afterFirst.Y);
}

TEST_F(CueAiming, SpaceResetsTheLayoutAndKeepsTheCueState) {
    struct Row {
        const char* what;
        bool press;
        QPoint at;
    };
    // Ball 0 is moved off its start; a press at (200, 100) aims at it.
    const Row rows[] = {
        {"idle", false, QPoint()},
        {"aiming at a ball", true, QPoint(200, 100)},
        {"aiming at nothing", true, QPoint(100, 400)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Balls[0] = TBall{200, 100, 0.25f, 1.0f};
        Balls[1] = TBall{700, 400, 0.25f, -2.0f};
        // Any position other than 60 will do, so that the reset of the dial can be seen.
        SpeedDial->Setposition(20);
        if (row.press) {
            Press(row.at.x(), row.at.y());
            MoveTo(row.at.x() + 60, row.at.y());
        }
        // The cue state is copied just before the key, so the comparison holds in each row,
        // whatever the rows before it left behind.
        const bool aiming = Aiming;
        const TSmallPoint start = CueStart;
        const TSmallPoint end = CueEnd;
        const std::uint8_t selected = SelectedBall;

        Space();

        for (int i = 0; i < BallCount; ++i) {
            EXPECT_EQ(Balls[i].X, StartLayout[i].X);
            EXPECT_EQ(Balls[i].Y, StartLayout[i].Y);
            EXPECT_EQ(Balls[i].Speed, 0.0f);
            EXPECT_EQ(Balls[i].Direction, 0.0f);
        }
        EXPECT_EQ(SpeedDial->position(), 60);
        EXPECT_EQ(SpeedDial->RawPosition(), 180);
        EXPECT_FALSE(Running);
        EXPECT_EQ(Aiming, aiming);
        EXPECT_EQ(CueStart, start);
        EXPECT_EQ(CueEnd, end);
        EXPECT_EQ(SelectedBall, selected);
        // Redrawn without the cue, balls at their start.
        EXPECT_EQ(CountTablePixels(CueColor), 0);
        EXPECT_EQ(Rgb(TableBitmap->Pixel(200, 100)), Rgb(TableGreen));
        ExpectBallsShownWhereTheyAre();
        EXPECT_TRUE(ShowsTablePicture(0, 0, 960, 480));
        if (row.press) {
            // No release is sent, since the 60 px cue at ball 0 would shoot. Qt Test remembers
            // which buttons it holds down, so that record is cleared by hand, or the next row's
            // press would start with the left button already down.
            QTestPrivate::qtestMouseButtons = Qt::NoButton;
        }
    }
}

TEST_F(CueAiming, AfterSpaceWhileAimingTheCueShootsTheBallFromItsStart) {
    Balls[0] = TBall{200, 100, 0.0f, 0.0f};
    Press(200, 100);
    ASSERT_EQ(SelectedBall, 0);
    MoveTo(260, 100);
    // The ball returns to its start while the aim, the selected ball and the cue's start at (200,
    // 100) stay, so cue and ball are now apart.
    Space();
    ASSERT_EQ(Balls[0].X, StartLayout[0].X);

    MoveTo(270, 100);
    EXPECT_EQ(CueEnd, (TSmallPoint{270, 100}));
    EXPECT_EQ(Rgb(TableBitmap->Pixel(235, 100)), Rgb(CueColor)) << "drawn from the recorded start";
    EXPECT_EQ(Rgb(TableBitmap->Pixel(360, 160)), Rgb(BallColors[0]));

    EXPECT_TRUE(ReleaseAndStop(270, 100));
    // The direction comes from the cue alone: from (270, 100) to (200, 100) is straight left, pi,
    // wherever the ball lies.
    EXPECT_EQ(Balls[0].Direction, static_cast<float>(PiL));
    EXPECT_NEAR(Balls[0].X, StartLayout[0].X - 2.0f, 1e-4);
    EXPECT_EQ(Balls[0].Y, StartLayout[0].Y);
}

TEST_F(CueAiming, OnlyTheSpaceBarActsWhateverTheModifiers) {
    struct Row {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        bool acts;
    };
    const Row rows[] = {
        {"space", Qt::Key_Space, {}, true},
        {"Shift+space", Qt::Key_Space, Qt::ShiftModifier, true},
        {"Ctrl+space", Qt::Key_Space, Qt::ControlModifier, true},
        {"Shift+Ctrl+space", Qt::Key_Space, Qt::ShiftModifier | Qt::ControlModifier, true},
        {"A", Qt::Key_A, {}, false},
        {"Return", Qt::Key_Return, {}, false},
        {"Escape", Qt::Key_Escape, {}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Idle: resets, or leaves the moved ball where it is.
        PutBallsAtStart();
        // Moved off its start, so that a reset and an ignored key give different results.
        Balls[1].X = 650.0f;
        QTest::keyClick(Window(), row.key, row.mods);
        EXPECT_EQ(Balls[1].X, row.acts ? StartLayout[1].X : 650.0f);

        // Running: stops the shot, or lets it go on.
        PutBallsAtStart();
        Press(360, 160);
        MoveTo(410, 160);
        bool runningAfterKey = false;
        // The callback runs while the release is still busy with the shot, which is the only time
        // a key can meet a running shot here.
        EXPECT_TRUE(ReleaseAndStop(410, 160, Qt::LeftButton, {}, [&] {
            QTest::keyClick(Window(), row.key, row.mods);
            // Must be read before the Space call below, which would clear Running and hide whether
            // the key itself had stopped the shot.
            runningAfterKey = Running;
            if (Running) {
                // A key that does not act leaves the shot running, so it is ended here to let the
                // release return.
                Space();
            }
        }));
        EXPECT_EQ(runningAfterKey, !row.acts);
        EXPECT_EQ(Balls[0].Speed, CueSpeed) << "a stopped shot keeps its speed";
    }
}

TEST_F(CueAiming, HeldSpaceStopsTheShotThenResets) {
    Press(360, 160);
    MoveTo(410, 160);
    bool stopped = false;
    EXPECT_TRUE(ReleaseAndStop(410, 160, Qt::LeftButton, {}, [&] {
        KeyDown(Qt::Key_Space, false);
        // All three parts are needed: the shot has stopped, but the ball keeps its speed and is
        // still away from its start, so this key-down has not reset anything.
        stopped = !Running && Balls[0].Speed == CueSpeed && Balls[0].X != StartLayout[0].X;
        // Running is already false, so this repeat takes the idle path and resets, although the
        // release that began the shot has not returned yet.
        KeyDown(Qt::Key_Space, true);
        KeyDown(Qt::Key_Space, true);
    }));
    EXPECT_TRUE(stopped) << "the first key-down only stops the shot";
    // The repeats reset, and the shot's last redraw shows the start layout.
    for (int i = 0; i < BallCount; ++i) {
        EXPECT_EQ(Balls[i].X, StartLayout[i].X);
        EXPECT_EQ(Balls[i].Y, StartLayout[i].Y);
        EXPECT_EQ(Balls[i].Speed, 0.0f);
    }
    ExpectBallsShownWhereTheyAre();
    // Where the ball stood when the shot stopped, left of its start: cloth again.
    EXPECT_EQ(Rgb(TableBitmap->Pixel(344, 160)), Rgb(TableGreen));
    EXPECT_TRUE(ShowsTablePicture(0, 0, 960, 480));

    // Held on after the shot: each repeat resets again.
    Balls[2].Y = 400.0f;
    KeyDown(Qt::Key_Space, true);
    // Ball 2 was moved by hand just before, so only the repeat can have put it back.
    EXPECT_EQ(Balls[2].Y, StartLayout[2].Y);
}

} // namespace
