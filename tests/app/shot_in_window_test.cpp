// A shot run by a release on the real window, and what the events dispatched
// inside its loop do to it: a stop by the space bar or by a press, a move, a
// nested shot, minimising, and closing the window.

#include "platform/forms/qt/qt_native.h"
#include "window_fixture.h"

namespace {

using ShotInWindow = WindowTest;

// Aims ball 0 with a cue pulled 50 px to the right: a shot to the left.
void AimRedLeft() {
    QTest::mousePress(QtWidget(*Form1->PaintBox1), Qt::LeftButton, {}, QPoint(360, 160));
    QTest::mouseMove(QtWidget(*Form1->PaintBox1), QPoint(410, 160));
}

TEST_F(ShotInWindow, SpaceEndsTheShotAfterItsFrameAndTheBallsKeepTheirSpeed) {
    AimRedLeft();
    const TBall before = Balls[0];
    EXPECT_TRUE(ReleaseAndStop(410, 160));

    EXPECT_FALSE(Running);
    EXPECT_EQ(Balls[0].Speed, CueSpeed);
    EXPECT_EQ(Balls[0].Direction, static_cast<float>(PiL));
    // Exactly one frame of eight steps: none after the stop.
    ExpectOneFrameFrom(before, Balls[0]);
    EXPECT_EQ(Balls[1].Speed, 0.0f);
    EXPECT_EQ(Balls[2].Speed, 0.0f);
    // The last picture shows the balls where the simulation left them.
    ExpectBallsShownWhereTheyAre();
    EXPECT_TRUE(ShowsTablePicture(0, 0, 960, 480));
}

TEST_F(ShotInWindow, PressEndsTheShotAndStopsEveryBall) {
    AimRedLeft();
    const TBall before = Balls[0];
    EXPECT_TRUE(ReleaseAndStop(410, 160, Qt::LeftButton, {}, [] {
        QTest::mousePress(QtWidget(*Form1->PaintBox1), Qt::LeftButton, {}, QPoint(100, 400));
    }));

    EXPECT_FALSE(Running);
    for (int i = 0; i < BallCount; ++i) {
        EXPECT_EQ(Balls[i].Speed, 0.0f);
    }
    ExpectOneFrameFrom(before, Balls[0]);
    EXPECT_TRUE(Aiming);
    EXPECT_EQ(SelectedBall, NoBall);
    EXPECT_EQ(CueStart, (TSmallPoint{100, 400}));
    ExpectBallsShownWhereTheyAre();

    // The press's own release: a cue of no length, nothing more happens.
    EXPECT_FALSE(ReleaseAndStop(100, 400));
    EXPECT_FALSE(Aiming);
}

TEST_F(ShotInWindow, MoveDuringTheShotIsIgnored) {
    AimRedLeft();
    TSmallPoint cueEnd{};
    int cuePixels = -1;
    EXPECT_TRUE(ReleaseAndStop(410, 160, Qt::LeftButton, {}, [&] {
        // Even with a ball selected and the cue held, a running shot draws no cue.
        Aiming = true;
        SelectedBall = 0;
        SendMove(600, 400, Qt::LeftButton);
        cueEnd = CueEnd;
        cuePixels = CountTablePixels(CueColor);
        Space();
    }));
    EXPECT_EQ(cueEnd, (TSmallPoint{410, 160}));
    EXPECT_EQ(cuePixels, 0);
}

TEST_F(ShotInWindow, NestedShotEndsAndThenTheOuterOne) {
    AimRedLeft();
    const TBall redBefore = Balls[0];
    TBall whiteBefore{};
    bool innerRunning = false;
    EXPECT_TRUE(ReleaseAndStop(410, 160, Qt::LeftButton, {}, [&] {
        // Inside the first frame: a whole new cue on the white ball, pulled down.
        Press(580, 160);
        MoveTo(580, 220);
        whiteBefore = Balls[2];
        Later([&] {
            innerRunning = Running;
            Space();
        });
        Release(580, 220);
    }));

    EXPECT_TRUE(innerRunning) << "the release inside the shot did not start a shot of its own";
    EXPECT_FALSE(Running);
    // Red ran one frame and was stopped by the press; white ran one frame of its own.
    EXPECT_EQ(Balls[0].Speed, 0.0f);
    ExpectOneFrameFrom(redBefore, Balls[0]);
    EXPECT_EQ(Balls[2].Speed, CueSpeed);
    EXPECT_EQ(Balls[2].Direction, static_cast<float>(-HalfPiL));
    ExpectOneFrameFrom(whiteBefore, Balls[2]);
    ExpectBallsShownWhereTheyAre();
    EXPECT_TRUE(ShowsTablePicture(0, 0, 960, 480));
}

TEST_F(ShotInWindow, MinimisingDoesNotStopTheShot) {
    AimRedLeft();
    float xAtMinimise = 0.0f;
    float xLater = 0.0f;
    bool runningLater = false;
    bool minimisedLater = false;
    // An event posted during a dispatch may still be handled in that same
    // dispatch: look again at each dispatch until the ball has moved on.
    int looks = 0;
    std::function<void()> look = [&] {
        ++looks;
        if (Balls[0].X == xAtMinimise && looks < 100) {
            Later(look);
            return;
        }
        runningLater = Running;
        minimisedLater = Window()->isMinimized();
        xLater = Balls[0].X;
        Space();
    };
    EXPECT_TRUE(ReleaseAndStop(410, 160, Qt::LeftButton, {}, [&] {
        Window()->showMinimized();
        xAtMinimise = Balls[0].X;
        Later(look);
    }));
    EXPECT_TRUE(minimisedLater);
    EXPECT_TRUE(runningLater);
    EXPECT_NEAR(xLater, xAtMinimise - 2.0f, 1e-4) << "the shot did not go on while minimised";
    EXPECT_FALSE(Running);
    Window()->showNormal();
}

// Closing ends the application, which cannot be undone.
class WindowClose : public OwnApplicationWindowTest {};

TEST_F(WindowClose, CloseWhileIdleEndsTheEventLoop) {
    ASSERT_FALSE(Application->Terminated());
    Form1->Close();
    EXPECT_TRUE(Application->Terminated());
    EXPECT_FALSE(Running);
    EXPECT_EQ(destroyCount, 0) << "the window goes only when the event loop has ended";
    EXPECT_NE(TableBitmap, nullptr);

    Application->Run();
    EXPECT_EQ(destroyCount, 1);
    EXPECT_EQ(TableBitmap, nullptr);
    EXPECT_EQ(SpeedDial, nullptr);
}

TEST_F(WindowClose, CloseDuringAShotEndsItAfterTheFrameThenTheProgram) {
    AimRedLeft();
    const TBall before = Balls[0];
    int destroyedInLoop = -1;
    EXPECT_TRUE(ReleaseAndStop(410, 160, Qt::LeftButton, {}, [&] {
        Form1->Close();
        destroyedInLoop = destroyCount;
    }));
    // The shot loop has returned, with its frame complete and the pictures alive.
    EXPECT_EQ(destroyedInLoop, 0);
    EXPECT_EQ(destroyCount, 0);
    ASSERT_NE(TableBitmap, nullptr);
    EXPECT_FALSE(Running);
    EXPECT_TRUE(Application->Terminated());
    ExpectOneFrameFrom(before, Balls[0]);
    ExpectBallsShownWhereTheyAre();

    Application->Run();
    EXPECT_EQ(destroyCount, 1);
    EXPECT_EQ(TableBitmap, nullptr);
}

} // namespace
