// Showing the table copies only what changed since the last show. What the
// window shows must still be exactly the whole picture after every show: while
// aiming (the cue line comes and goes), on the release, on every frame of a run,
// after a reset and after the window system asks for a repaint.

#include <QPaintEvent>
#include <QScreen>
#include <QWindow>

#include "platform/forms/frame_clock.h"
#include "platform/forms/qt/qt_native.h"
#include "window_fixture.h"

namespace {

// What the window system holds for the paint box's area (the window's backing
// store on the offscreen platform), compared with the table picture.
::testing::AssertionResult ScreenShowsWholePicture() {
    QWidget* window = QtWindow(Form1->Handle());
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

// Counts what reaches the paint box's widget as repaints.
class RepaintCounter : public QObject {
  public:
    explicit RepaintCounter(QWidget* w) : widget_(w) { w->installEventFilter(this); }
    ~RepaintCounter() override { widget_->removeEventFilter(this); }
    int repaints = 0;
    long long pixels = 0; // the area of all repainted regions together
    void Reset() { repaints = 0, pixels = 0; }

  protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == widget_ && e->type() == QEvent::Paint) {
            ++repaints;
            for (const QRect& r : static_cast<QPaintEvent*>(e)->region()) {
                pixels += static_cast<long long>(r.width()) * r.height();
            }
        }
        return false;
    }

  private:
    QWidget* widget_;
};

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
    QtWindow(Form1->Handle())->repaint();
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
    ASSERT_TRUE(QTest::qWaitForWindowExposed(QtWindow(Form1->Handle()), WindowSystemWaitMs));
    // The repaint the window's return asks for.
    QCoreApplication::processEvents();
    EXPECT_TRUE(ScreenShowsWholePicture());
}

TEST_F(ShowChanges, AnAimingMoveRepaintsOnlyTheCueLinesItChanged) {
    RepaintCounter counter(Table());
    Press(580, 160);
    MoveTo(700, 300);
    ASSERT_TRUE(ScreenShowsWholePicture());
    // Table rows and columns a whole-picture repaint would have sent.
    constexpr long long WholeTable = 960LL * 480LL;
    // Short moves and a long diagonal sweep: each repaints about the old and the
    // new line, never the whole table.
    for (const QPoint p : {QPoint(702, 301), QPoint(650, 420), QPoint(20, 470), QPoint(940, 20)}) {
        const std::vector<TColor> before = TablePicture();
        counter.Reset();
        MoveTo(p.x(), p.y());
        const std::vector<TColor> after = TablePicture();
        long long changed = 0;
        for (std::size_t i = 0; i < before.size(); ++i) {
            changed += before[i] != after[i] ? 1 : 0;
        }
        ASSERT_TRUE(ScreenShowsWholePicture()) << "aiming at " << p.x() << "," << p.y();
        EXPECT_EQ(counter.repaints, 1) << "one repaint per move";
        EXPECT_GE(counter.pixels, changed);
        EXPECT_LT(counter.pixels, 4 * changed + 8 * 960) << "aiming at " << p.x() << "," << p.y();
        EXPECT_LT(counter.pixels, WholeTable / 4) << "aiming at " << p.x() << "," << p.y();
    }
    // The release takes the cue away (a qualifying one would shoot: come back first).
    MoveTo(580, 160);
    counter.Reset();
    Release(580, 160);
    EXPECT_TRUE(ScreenShowsWholePicture());
    EXPECT_LT(counter.pixels, WholeTable / 4);
    // A reset moves the balls back: again only what changed.
    Balls[1].X = 120.0f;
    PaintTable();
    ShowTable();
    counter.Reset();
    Space();
    EXPECT_TRUE(ScreenShowsWholePicture());
    EXPECT_LT(counter.pixels, WholeTable / 4);
}

// On Wayland pictures go out once per compositor frame; the offscreen platform
// delivers the window's update requests on a short timer, which stands in for
// the compositor's frames here.
class PacedShowChanges : public ShowChanges {
  protected:
    void SetUp() override {
        ShowChanges::SetUp();
        Form1->FrameClock()->SetPacing(TPacing::WindowFrames);
    }
    // Lets the event loop run until the window's next frame has come.
    static void WaitForFrame() {
        ASSERT_TRUE(QTest::qWaitFor([] { return !Form1->FrameClock()->AwaitingFrame(); },
                                    WindowSystemWaitMs))
            << "no frame came";
    }
};

// Keeps the window's frames from coming while it exists: the window's update
// requests (its frames) are dropped before the frame clock sees them; exposes
// still pass and are counted.
class FramesHeldBack : public QObject {
  public:
    explicit FramesHeldBack(QWindow* window) : window_(window) {
        window_->installEventFilter(this);
    }
    ~FramesHeldBack() override { window_->removeEventFilter(this); }
    int dropped = 0;
    int exposes = 0;

  protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o != window_) {
            return false;
        }
        if (e->type() == QEvent::UpdateRequest) {
            ++dropped;
            return true;
        }
        exposes += e->type() == QEvent::Expose ? 1 : 0;
        return false;
    }

  private:
    QWindow* window_;
};

TEST_F(PacedShowChanges, PicturesDrawnBetweenFramesGoOutTogetherWithTheNextFrame) {
    RepaintCounter counter(Table());
    Press(580, 160);
    MoveTo(700, 300); // the first picture goes out at once
    EXPECT_EQ(counter.repaints, 1);
    ASSERT_TRUE(Form1->FrameClock()->AwaitingFrame());
    ASSERT_TRUE(ScreenShowsWholePicture());
    // Until the frame comes, moves are drawn into the paint box but held back.
    // The frame is kept away meanwhile, however long the moves take.
    {
        FramesHeldBack held(Window()->windowHandle());
        for (int i = 1; i <= 20; ++i) {
            MoveTo(700 - 10 * i, 300 + 5 * i);
        }
        EXPECT_EQ(counter.repaints, 1 + held.exposes);
    }
    EXPECT_TRUE(Form1->PaintBox1->HasUnshown());
    EXPECT_TRUE(ShowsTablePicture(0, 0, 960, 480)) << "the paint box's own picture is current";
    Window()->windowHandle()->requestUpdate();
    WaitForFrame();
    EXPECT_EQ(counter.repaints, 2) << "all the held-back moves in one repaint";
    EXPECT_FALSE(Form1->PaintBox1->HasUnshown());
    EXPECT_TRUE(ScreenShowsWholePicture());
    MoveTo(580, 160);
    Release(580, 160);
}

// A shot does not wait for the window's frames: with none coming at all it
// still runs all its frames, each drawn into the paint box and held back; the
// last picture goes out with the first frame that comes after it.
TEST_F(PacedShowChanges, AFastShotIsNotHeldUpAndItsLastPictureGoesOut) {
    RepaintCounter counter(Table());
    Press(596 - 16, 176 - 16);
    MoveTo(580, 260);
    ASSERT_TRUE(Form1->FrameClock()->AwaitingFrame()) << "the aiming picture went out";
    int frames = 0;
    std::vector<TBall> whiteBallAtFrame;
    std::function<void()> count = [&] {
        whiteBallAtFrame.push_back(Balls[2]);
        if (++frames < 400) {
            Later(count);
        } else {
            Running = false;
        }
    };
    Later(count);
    counter.Reset();
    {
        FramesHeldBack held(Window()->windowHandle());
        Release(580, 260);
        ASSERT_EQ(frames, 400);
        // Only a frame of the window puts a picture out (an expose counts as one).
        EXPECT_LE(counter.repaints, held.exposes);
    }
    ASSERT_EQ(whiteBallAtFrame.size(), 400u);
    EXPECT_NE(whiteBallAtFrame.back().Y, whiteBallAtFrame.front().Y)
        << "the white ball did not move";
    EXPECT_TRUE(Form1->PaintBox1->HasUnshown());
    EXPECT_TRUE(ShowsTablePicture(0, 0, 960, 480)) << "the paint box holds the last frame";
    // The frame that was dropped leaves the clock waiting; the window's next one ends the wait.
    Window()->windowHandle()->requestUpdate();
    WaitForFrame();
    EXPECT_FALSE(Form1->PaintBox1->HasUnshown());
    EXPECT_TRUE(ScreenShowsWholePicture()) << "the last frame of the run is on screen";
}

TEST_F(PacedShowChanges, AWindowThatComesBackIsNotLeftWaitingForALostFrame) {
    Press(580, 160);
    MoveTo(700, 300);
    ASSERT_TRUE(Form1->FrameClock()->AwaitingFrame());
    // Hidden and shown again before its frame came: the expose ends the wait.
    Form1->Hide();
    Form1->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(QtWindow(Form1->Handle()), WindowSystemWaitMs));
    QCoreApplication::processEvents();
    MoveTo(650, 320);
    WaitForFrame();
    EXPECT_TRUE(ScreenShowsWholePicture());
    MoveTo(580, 160);
    Release(580, 160);
}

} // namespace
