// Showing the table copies only what changed since the last show. What the
// window shows must still be exactly the whole picture after every show: while
// aiming (the cue line comes and goes), on the release, on every frame of a run,
// after a reset and after the window system asks for a repaint.

#include <QScreen>
#include <QWindow>

#include "window_fixture.h"

namespace {

// What the window system holds for the paint box's area (the window's backing
// store on the offscreen platform), compared with the table picture.
::testing::AssertionResult ScreenShowsWholePicture() {
    QWidget* window = Form1->Handle();
    const QImage shown = window->screen()
                             ->grabWindow(window->winId(), Form1->PaintBox1->Left(),
                                          Form1->PaintBox1->Top(), 960, 480)
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    if (shown.width() != 960 || shown.height() != 480) {
        return ::testing::AssertionFailure()
               << "grabbed " << shown.width() << "x" << shown.height();
    }
    int bad = 0;
    auto failure = ::testing::AssertionFailure();
    for (int y = 0; y < 480; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(shown.constScanLine(y));
        for (int x = 0; x < 960; ++x) {
            const TColor screen = PixelToColor(row[x]);
            const TColor picture = TableBitmap->Pixel(x, y);
            const TColor buffer = Form1->PaintBox1->ShownPixel(x, y);
            if (screen != picture || buffer != picture) {
                if (bad < 5) {
                    failure << "(" << x << "," << y << ") screen " << Rgb(screen) << " buffer "
                            << Rgb(buffer) << " picture " << Rgb(picture) << "; ";
                }
                ++bad;
            }
        }
    }
    if (bad > 0) {
        return failure << bad << " pixels differ";
    }
    return ::testing::AssertionSuccess();
}

class ShowChanges : public WindowTest {};

TEST_F(ShowChanges, WhilePlayingTheWindowAlwaysShowsTheWholePicture) {
    ASSERT_TRUE(ScreenShowsWholePicture()) << "right after start-up";

    // Aiming: the cue line drawn, redrawn elsewhere, pulled back over the ball.
    const int wx = 580, wy = 160;
    Press(wx, wy);
    for (const QPoint p : {QPoint(600, 260), QPoint(500, 300), QPoint(990, 470), QPoint(wx, wy),
                           QPoint(wx + 1, wy + 120)}) {
        MoveTo(p.x(), p.y());
        ASSERT_TRUE(ScreenShowsWholePicture()) << "aiming at " << p.x() << "," << p.y();
    }

    // The release starts a run; every frame's dispatch comes right after the
    // previous frame was shown.
    int frames = 0;
    std::function<void()> check = [&] {
        EXPECT_TRUE(ScreenShowsWholePicture()) << "after frame " << frames;
        if (++frames < 300) {
            Later(check);
        } else {
            Running = false;
        }
    };
    Later(check);
    Release(wx + 1, wy + 120);
    EXPECT_EQ(frames, 300);
    EXPECT_TRUE(ScreenShowsWholePicture()) << "after the run ended";
    EXPECT_NE(Balls[2].Y, StartLayout[2].Y) << "the white ball did not move";

    // A reset, then a repaint the window system asks for.
    Space();
    EXPECT_TRUE(ScreenShowsWholePicture()) << "after the reset";
    Form1->Handle()->repaint();
    EXPECT_TRUE(ScreenShowsWholePicture()) << "after a full repaint";
}

TEST_F(ShowChanges, PicturesDrawnWhileHiddenAreShownWhenTheWindowComesBack) {
    Form1->Hide();
    Press(580, 160);
    MoveTo(700, 400);
    MoveTo(580, 160); // back to the press point: the release shoots nothing
    Release(580, 160);
    ASSERT_FALSE(Running);
    PutBallsAtStart();
    Balls[0].X = 100.5f;
    PaintTable();
    ShowTable();
    Form1->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form1->Handle()));
    // The repaint the window's return asks for.
    QCoreApplication::processEvents();
    EXPECT_TRUE(ScreenShowsWholePicture());
}

} // namespace
