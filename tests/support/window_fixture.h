#pragma once
// The real main window, created as the program creates it, shown on the
// offscreen platform and driven with mouse and key events.
//
// Fake clocks make the start-up calibration and every frame pause pass at once.
// A shot only ends when an event dispatched inside its loop clears Running, so a
// test that releases a qualifying cue first schedules that event. A watchdog
// clears Running once a shot has run far more frames than any test lets one
// run, so that a shot which never stops fails the test instead of hanging it.
// It counts frames, not seconds: a slow, busy or emulated machine takes longer
// over the same frames but never reaches the bound sooner.

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QObject>
#include <QPixmap>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/Unit1.h"
#include "drawing/table_picture.h"
#include "fake_clocks.h"
#include "platform/forms/application.h"
#include "platform/forms/qt/qt_native.h"
#include "platform/system/clocks.h"
#include "simulation/cycle_counter.h"
#include "simulation/shot_loop.h"
#include "simulation/table.h"
#include "waits.h"

// The shot watchdog. With the stepping clocks the calibration gives 0 ticks per
// microsecond, so each frame of a shot reads the cycle counter exactly twice
// (the pause's first read finds it over, then the read the next pause counts
// from). The longest shot a test runs has a few hundred frames.
inline constexpr long MaxShotFrames = 20000;
struct TShotWatchdog {
    long readsInShot = 0;
    bool fired = false;
};
inline TShotWatchdog ShotWatchdog;

// The stepping cycle counter, counting the reads of the shot under way.
inline std::int64_t WatchedCycleCounter() {
    if (!Running) {
        ShotWatchdog.readsInShot = 0;
    } else if (++ShotWatchdog.readsInShot > 2 * MaxShotFrames) {
        ShotWatchdog.fired = true;
        Running = false;
    }
    return SteppingCycleCounter();
}

inline std::string Rgb(TColor c) {
    std::ostringstream s;
    s << "(" << int(GetRValue(c)) << "," << int(GetGValue(c)) << "," << int(GetBValue(c)) << ")";
    return s.str();
}

// Cue points in failure messages as (x,y), not as their bytes.
inline void PrintTo(const TSmallPoint& p, std::ostream* os) {
    *os << "(" << p.x << "," << p.y << ")";
}

inline TColor PixelOf(const QImage& image, int x, int y) {
    const QColor c = image.pixelColor(x, y);
    return RGB(static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
               static_cast<std::uint8_t>(c.blue()));
}

inline const TColor CushionColor = RGB(64, 0, 0);
// The window's background: the desktop's button-face colour, as the
// application's palette has it now.
inline TColor WindowBackground() {
    const QColor c = QApplication::palette().color(QPalette::Active, QPalette::Button);
    return RGB(static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
               static_cast<std::uint8_t>(c.blue()));
}

class WindowTest : public ::testing::Test {
  protected:
    int destroyCount = 0;

    void SetUp() override {
        ShotWatchdog = {};
        SetClockSources(SteppingTickCount, WatchedCycleCounter);
        BeforeCreate();
        Application->CreateForm(Form1);
        ASSERT_NE(Form1, nullptr);
        const TNotifyEvent original = Form1->OnDestroy;
        Form1->OnDestroy = [this, original](TObject* sender) {
            ++destroyCount;
            if (original) {
                original(sender);
            }
        };
        Form1->Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(QtWindow(Form1->Handle()), WindowSystemWaitMs));

        context_ = std::make_unique<QObject>();
    }

    void TearDown() override {
        // Drops whatever a failed test left scheduled.
        context_.reset();
        EXPECT_FALSE(ShotWatchdog.fired)
            << "a shot ran " << MaxShotFrames << " frames without ending; the watchdog stopped it";
        // A test that stopped half-way must not leave a button held for the next.
        QTestPrivate::qtestMouseButtons = Qt::NoButton;
        Application->DestroyForms();
        EXPECT_EQ(destroyCount, 1) << "FormDestroy must run exactly once";
        EXPECT_EQ(TableBitmap, nullptr);
        Form1 = nullptr;
        SetClockSources(SystemTickCount, SystemCycleCounter);
    }

    // Runs before the window is created (to dirty the state it must reset).
    virtual void BeforeCreate() {}

    static QWidget* Table() { return QtWidget(*Form1->PaintBox1); }
    static QWidget* Window() { return QtWindow(Form1->Handle()); }

    static void Press(int x, int y, Qt::MouseButton button = Qt::LeftButton,
                      Qt::KeyboardModifiers mods = {}) {
        QTest::mousePress(Table(), button, mods, QPoint(x, y));
    }
    // A move with the button QTest holds from the last press.
    static void MoveTo(int x, int y) { QTest::mouseMove(Table(), QPoint(x, y)); }
    // A move delivered as it is, with no button required (QTest only moves the
    // cursor when it holds none).
    static void SendMove(int x, int y, Qt::MouseButtons buttons = Qt::NoButton,
                         Qt::KeyboardModifiers mods = {}) {
        QWidget* w = Table();
        QMouseEvent e(QEvent::MouseMove, QPointF(x, y), QPointF(w->mapToGlobal(QPoint(x, y))),
                      Qt::NoButton, buttons, mods);
        QApplication::sendEvent(w, &e);
    }
    static void Release(int x, int y, Qt::MouseButton button = Qt::LeftButton,
                        Qt::KeyboardModifiers mods = {}) {
        QTest::mouseRelease(Table(), button, mods, QPoint(x, y));
    }
    static void Space(Qt::KeyboardModifiers mods = {}) {
        QTest::keyClick(Window(), Qt::Key_Space, mods);
    }
    // A key-down as the window system sends it while a key is held.
    static void KeyDown(Qt::Key key, bool autoRepeat, Qt::KeyboardModifiers mods = {}) {
        QKeyEvent e(QEvent::KeyPress, key, mods,
                    key == Qt::Key_Space ? QStringLiteral(" ") : QString(), autoRepeat);
        QApplication::sendEvent(Window(), &e);
    }

    // Mouse input as a display delivers it: sent to the window, where the toolkit
    // routes it to the widget under the pointer, or to the one it holds the mouse
    // for while a button is down, and turns a quick second press into a double
    // click. Points are in paint-box coordinates and may lie outside the window.
    static QPoint OnWindow(int x, int y) { return Table()->mapTo(Window(), QPoint(x, y)); }
    static void WindowPress(int x, int y, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mousePress(Window()->windowHandle(), button, {}, OnWindow(x, y));
    }
    static void WindowMove(int x, int y) {
        QTest::mouseMove(Window()->windowHandle(), OnWindow(x, y));
    }
    static void WindowRelease(int x, int y, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseRelease(Window()->windowHandle(), button, {}, OnWindow(x, y));
    }

    // Runs `what` at the next event dispatch (inside a shot loop, its next frame).
    void Later(std::function<void()> what) { QTimer::singleShot(0, context_.get(), what); }

    // Runs `release` with a stop scheduled for the next dispatch, so a shot that
    // the release starts ends after its first frame. Returns whether a shot was
    // running when the stop came; when no shot starts, the stop is dropped.
    static bool ShotStoppedAfter(
        const std::function<void()>& release, std::function<void()> stop = [] { Space(); }) {
        QObject once;
        bool ran = false;
        QTimer::singleShot(0, &once, [&ran, stop] {
            ran = Running;
            stop();
        });
        release();
        return ran;
    }
    static bool ReleaseAndStop(
        int x, int y, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers mods = {},
        std::function<void()> stop = [] { Space(); }) {
        return ShotStoppedAfter([&] { Release(x, y, button, mods); }, std::move(stop));
    }

    static void PutBallsAtStart() {
        for (int i = 0; i < BallCount; ++i) {
            Balls[i] = StartLayout[i];
        }
    }

    // The paint box shows exactly the table picture over the given area
    // (paint-box coordinates).
    static ::testing::AssertionResult ShowsTablePicture(int left, int top, int right, int bottom) {
        int bad = 0;
        auto failure = ::testing::AssertionFailure();
        for (int y = std::max(top, 0); y < std::min(bottom, 480); ++y) {
            for (int x = std::max(left, 0); x < std::min(right, 960); ++x) {
                const TColor shown = Form1->PaintBox1->ShownPixel(x, y);
                const TColor picture = TableBitmap->Pixel(x, y);
                if (shown != picture) {
                    if (bad < 5) {
                        failure << "(" << x << "," << y << ") shows " << Rgb(shown)
                                << ", picture has " << Rgb(picture) << "; ";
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

    // The paint box shows the table picture around each ball, and the picture
    // has each ball's colour at its centre.
    static void ExpectBallsShownWhereTheyAre() {
        for (int i = 0; i < BallCount; ++i) {
            SCOPED_TRACE("ball " + std::to_string(i));
            const int cx = static_cast<int>(std::nearbyint(Balls[i].X));
            const int cy = static_cast<int>(std::nearbyint(Balls[i].Y));
            EXPECT_EQ(Rgb(TableBitmap->Pixel(cx, cy)), Rgb(BallColors[i]));
            EXPECT_TRUE(ShowsTablePicture(cx - 20, cy - 20, cx + 20, cy + 20));
        }
    }

    static std::vector<TColor> TablePicture() {
        std::vector<TColor> out;
        out.reserve(static_cast<std::size_t>(TableBitmap->Width()) * TableBitmap->Height());
        for (int y = 0; y < TableBitmap->Height(); ++y) {
            for (int x = 0; x < TableBitmap->Width(); ++x) {
                out.push_back(TableBitmap->Pixel(x, y));
            }
        }
        return out;
    }

    static int CountTablePixels(TColor colour) {
        int n = 0;
        for (int y = 0; y < TableBitmap->Height(); ++y) {
            for (int x = 0; x < TableBitmap->Width(); ++x) {
                n += TableBitmap->Pixel(x, y) == colour ? 1 : 0;
            }
        }
        return n;
    }

  private:
    std::unique_ptr<QObject> context_;
};

// One frame of a struck ball: eight steps of 0.25 along its heading.
inline void ExpectOneFrameFrom(const TBall& before, const TBall& after) {
    const long double d = after.Direction;
    EXPECT_NEAR(after.X, before.X + 2.0L * std::cos(d), 1e-3);
    EXPECT_NEAR(after.Y, before.Y + 2.0L * std::sin(d), 1e-3);
}

// For tests that end the application, which cannot be undone: the window runs
// on an application object of its own.
class OwnApplicationWindowTest : public WindowTest {
  protected:
    void SetUp() override {
        saved_ = Application;
        Application = nullptr;
        own_ = std::make_unique<TApplication>();
        own_->Initialize();
        ASSERT_EQ(Application, own_.get());
        WindowTest::SetUp();
    }
    void TearDown() override {
        WindowTest::TearDown();
        own_.reset();
        Application = saved_;
    }

  private:
    TApplication* saved_ = nullptr;
    std::unique_ptr<TApplication> own_;
};
