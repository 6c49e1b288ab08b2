// The main window on real Win32 windows (under Wine on a test display): the
// program's own TForm1, shown, driven by mouse and key messages posted to its
// window as the system posts them, its pixels read back from the window.
//
// Fake clocks make the calibration and every frame pause pass at once. What a
// case does in the middle of a shot it posts to the window from the cycle
// counter's frame hook; the shot loop's next dispatch delivers it, as it would
// deliver the user's input. A watchdog stops a shot that runs far more frames
// than any case lets one run, so a shot that never stops fails the case
// instead of hanging it; it counts frames, never time.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "drawing/table_picture.h"
#include "fake_clocks.h"
#include "platform/forms/application.h"
#include "platform/system/clocks.h"
#include "simulation/cycle_counter.h"
#include "simulation/shot_loop.h"
#include "simulation/table.h"
#include "waits.h"
#include "window_driver.h"

namespace {

// ------------------------------------------------------------ clocks, frames

constexpr long MaxShotFrames = 20000;

struct TFrameHook {
    bool inShot = false;
    long reads = 0;     // cycle counter reads of the shot under way, after its first
    long frames = 0;    // frames of the shot under way (or of the last one)
    bool fired = false; // the watchdog stopped a shot
    std::function<void(long frame)> onFrame;
};
TFrameHook Hook;

// The stepping counter, counting a shot's frames. A shot reads it once at its
// start and twice per frame (the pause's end, then the start of the next
// pause); the hook runs at the first of the two, after the frame's dispatch
// and before its redraw. The frame in which Running was cleared still counts.
std::int64_t HookedCycleCounter() {
    if (!Hook.inShot) {
        if (Running) {
            Hook.inShot = true;
            Hook.reads = 0;
            Hook.frames = 0;
        }
        return SteppingCycleCounter();
    }
    if (++Hook.reads % 2 == 1) {
        ++Hook.frames;
        if (Hook.frames > MaxShotFrames) {
            Hook.fired = true;
            Running = false;
        } else if (Hook.onFrame) {
            Hook.onFrame(Hook.frames);
        }
    } else if (!Running) {
        Hook.inShot = false;
    }
    return SteppingCycleCounter();
}

std::string Rgb(TColor c) {
    std::ostringstream s;
    s << "(" << int(GetRValue(c)) << "," << int(GetGValue(c)) << "," << int(GetBValue(c)) << ")";
    return s.str();
}

// Program pixels of a colour within [left, right) x [top, bottom).
int CountIn(const TWindowPicture& g, int left, int top, int right, int bottom, TColor colour) {
    int n = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            n += g.At(x, y) == colour ? 1 : 0;
        }
    }
    return n;
}

const TColor Cushion = RGB(64, 0, 0);
const TColor Green = RGB(0, 144, 0);

// ---------------------------------------------------------------- the fixture

class Win32WindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) {
            GTEST_SKIP() << "no X display (DISPLAY is unset): the Win32 window tests need one";
        }
        Hook = {};
        SetClockSources(SteppingTickCount, HookedCycleCounter);
        app_ = std::make_unique<TApplication>();
        app_->Initialize();
        ASSERT_EQ(Application, app_.get());
        Application->CreateForm(Form1);
        ASSERT_NE(Form1, nullptr);
        const TNotifyEvent original = Form1->OnDestroy;
        Form1->OnDestroy = [this, original](TObject* s) {
            ++destroyed_;
            if (original) {
                original(s);
            }
        };
        Form1->Show();
        window_ = std::make_unique<TWindowDriver>(Form1->Handle());
        ASSERT_TRUE(window_->Exists());
        ASSERT_TRUE(WaitUntilShown());
    }

    // The window system maps, restores and exposes a window in its own time
    // (under Wine: when the X server says so). Dispatches until the window
    // shows its cushion and table; the bound only stops a wait for a window
    // that never comes.
    ::testing::AssertionResult WaitUntilShown() const {
        const auto start = std::chrono::steady_clock::now();
        TWindowPicture g;
        while (std::chrono::steady_clock::now() - start <
               std::chrono::milliseconds(WindowSystemWaitMs)) {
            Pump();
            g = Grab();
            if (g.At(10, 250) == Cushion && g.At(100, 100) == Green) {
                return ::testing::AssertionSuccess();
            }
            TWindowDriver::Idle();
        }
        return ::testing::AssertionFailure()
               << "the window shows no cushion and table: client " << g.width << "x" << g.height
               << " at " << g.dpi << " DPI, (10,250) " << Rgb(g.At(10, 250)) << ", (100,100) "
               << Rgb(g.At(100, 100)) << ", minimised " << window_->Minimised();
    }

    void TearDown() override {
        if (!app_) {
            return;
        }
        EXPECT_FALSE(Hook.fired) << "a shot ran " << MaxShotFrames
                                 << " frames without ending; the watchdog stopped it";
        Hook.onFrame = nullptr;
        Application->DestroyForms();
        EXPECT_EQ(destroyed_, 1) << "FormDestroy must run exactly once";
        EXPECT_FALSE(window_->Exists()) << "the window outlives its form";
        Form1 = nullptr;
        app_.reset();
        SetClockSources(SystemTickCount, SystemCycleCounter);
    }

    // Dispatches what is pending, as the shot loop does.
    static void Pump() { Application->ProcessMessages(); }

    // Table coordinates are client coordinates less the paint box's 16.
    void Press(int tx, int ty) const {
        window_->PostMouse(TMouseMessage::LeftDown, tx + 16, ty + 16, true);
    }
    void DoubleClickPress(int tx, int ty) const {
        window_->PostMouse(TMouseMessage::LeftDoubleClick, tx + 16, ty + 16, true);
    }
    void MoveTo(int tx, int ty, bool held = true) const {
        window_->PostMouse(TMouseMessage::Move, tx + 16, ty + 16, held);
    }
    void Release(int tx, int ty) const {
        window_->PostMouse(TMouseMessage::LeftUp, tx + 16, ty + 16, false);
    }
    void PostSpace() const { window_->PostKeyDown(0x20); }

    // Aims at the red ball from its centre and lets go 60 pixels left of it:
    // the ball is sent to the right. The shot runs inside the dispatch of
    // the release, so this returns once the shot has ended.
    void ShootRedRight() {
        Press(360, 160);
        MoveTo(330, 160);
        MoveTo(300, 160);
        Release(300, 160);
        Pump();
    }

    TWindowPicture Grab() const { return window_->Grab(); }

    // The window shows each ball where the simulation has it.
    void ExpectBallsShownWhereTheyAre(const TWindowPicture& g) const {
        for (int i = 0; i < BallCount; ++i) {
            const int x = static_cast<int>(std::nearbyint(Balls[i].X)) + 16;
            const int y = static_cast<int>(std::nearbyint(Balls[i].Y)) + 16;
            EXPECT_EQ(Rgb(g.At(x, y)), Rgb(BallColors[i]))
                << "ball " << i << " at client (" << x << "," << y << ")";
        }
    }

    std::unique_ptr<TWindowDriver> window_;
    int destroyed_ = 0;

  private:
    std::unique_ptr<TApplication> app_;
};

// ------------------------------------------------------------------- the cases

TEST_F(Win32WindowTest, StartUpPicture) {
    const int dpi = window_->Dpi();
    EXPECT_EQ(window_->ClientWidth(), 992 * dpi / 96);
    EXPECT_EQ(window_->ClientHeight(), 568 * dpi / 96);
    EXPECT_TRUE(window_->HasMinimiseBox());
    EXPECT_TRUE(window_->HasSystemMenu());
    EXPECT_FALSE(window_->HasMaximiseBox());
    EXPECT_FALSE(window_->Resizable());
    EXPECT_EQ(window_->Caption(), "billiards");

    const TWindowPicture g = Grab();
    struct {
        int x, y;
        TColor colour;
        const char* what;
    } const points[] = {
        {10, 250, Cushion, "left cushion"},        {985, 505, Cushion, "cushion's corner"},
        {15, 250, Cushion, "innermost ring"},      {16, 16, Green, "table's top-left pixel"},
        {975, 495, Green, "table's bottom-right"}, {376, 176, BallColors[0], "red ball"},
        {486, 316, BallColors[1], "blue ball"},    {596, 176, BallColors[2], "white ball"},
    };
    for (const auto& p : points) {
        EXPECT_EQ(Rgb(g.At(p.x, p.y)), Rgb(p.colour))
            << p.what << " at (" << p.x << "," << p.y << ")";
    }
    // The background is the desktop's button face; the captions are in its
    // window-text colour.
    EXPECT_EQ(Rgb(g.At(3, 530)), Rgb(SystemColour(ButtonFaceIndex)));
    EXPECT_GT(CountIn(g, 16, 520, 110, 533, SystemColour(WindowTextIndex)), 20)
        << "\"mouse down on ball\" shows no text pixels";
    // The dial's middle row crosses its ribs: black and its grey.
    EXPECT_GT(CountIn(g, 464, 551, 614, 552, RGB(0, 0, 0)), 0);
    EXPECT_GT(CountIn(g, 464, 551, 614, 552, RGB(192, 192, 192)), 0);
    // The logo's key colour is nowhere: the window shows through.
    EXPECT_EQ(CountIn(g, 888, 528, 967, 547, RGB(253, 253, 253)), 0);
    EXPECT_GT(CountIn(g, 888, 528, 967, 547, SystemColour(ButtonFaceIndex)), 0);
    // The logo's hint is the window's one tooltip, over the logo.
    const auto tips = window_->Tooltips();
    ASSERT_EQ(tips.size(), 1u);
    EXPECT_EQ(tips[0].text, "goto website");
    EXPECT_EQ(tips[0].area, (TRect{888, 528, 888 + 79, 528 + 19}));
}

TEST_F(Win32WindowTest, EachPixelIsAWholeBlockOfTheScreen) {
    const int dpi = window_->Dpi();
    if (const char* want = std::getenv("BILLIARDS_EXPECT_DPI")) {
        ASSERT_EQ(dpi, std::atoi(want)) << "the window does not run at the DPI the run set up";
    }
    if (dpi % 96 != 0) {
        GTEST_SKIP() << "a fractional scale (" << dpi << " DPI) has no whole blocks";
    }
    const int k = dpi / 96;
    const TWindowPicture g = Grab();
    // The table and the cushion, block by block: every screen pixel of a block
    // has the colour of the program's pixel.
    int uneven = 0;
    for (int y = 6; y < 506; ++y) {
        for (int x = 6; x < 986; ++x) {
            const TColor c = g.At(x, y);
            for (int j = 0; j < k; ++j) {
                for (int i = 0; i < k; ++i) {
                    uneven += g.Device(x * k + i, y * k + j) != c ? 1 : 0;
                }
            }
        }
    }
    EXPECT_EQ(uneven, 0) << "screen pixels that differ from their block's program pixel";
    // And the program's pixel is the table picture's.
    int wrong = 0;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 960; ++x) {
            wrong += g.At(x + 16, y + 16) != TableBitmap->Pixel(x, y) ? 1 : 0;
        }
    }
    EXPECT_EQ(wrong, 0) << "window pixels that differ from the table picture";
}

TEST_F(Win32WindowTest, ADragShootsTheBallAndSpaceStopsThenResets) {
    Hook.onFrame = [this](long frame) {
        if (frame == 5) {
            PostSpace();
        }
    };
    Press(360, 160);
    Pump();
    EXPECT_TRUE(window_->HasCapture()) << "a left press captures the mouse";
    EXPECT_TRUE(Aiming);
    EXPECT_EQ(SelectedBall, 0);
    MoveTo(330, 160);
    MoveTo(300, 160);
    Pump();
    // The cue line shows between the press and the pointer.
    EXPECT_EQ(Rgb(Grab().At(320 + 16, 160 + 16)), Rgb(CueColor));
    Release(300, 160);
    Pump();
    EXPECT_FALSE(window_->HasCapture()) << "the release lets the mouse go";
    EXPECT_FALSE(Running);
    EXPECT_EQ(Hook.frames, 6) << "the space bar posted in frame 5 stops the shot after frame 6";
    // Stopped, not reset: the ball went right and keeps its speed.
    EXPECT_GT(Balls[0].X, 360.0f);
    EXPECT_FLOAT_EQ(Balls[0].Speed, 0.25f);
    EXPECT_NEAR(Balls[0].Direction, 0.0f, 1e-6);
    ExpectBallsShownWhereTheyAre(Grab());

    // With nothing running, space resets the layout and shows it.
    PostSpace();
    Pump();
    for (int i = 0; i < BallCount; ++i) {
        EXPECT_EQ(Balls[i].X, StartLayout[i].X);
        EXPECT_EQ(Balls[i].Speed, 0.0f);
    }
    ExpectBallsShownWhereTheyAre(Grab());

    // Only the space bar does anything.
    Balls[1].X = 100.0f;
    window_->PostKeyDown('A');
    window_->PostKeyDown(0x0D);
    Pump();
    EXPECT_EQ(Balls[1].X, 100.0f);
    EXPECT_FALSE(Running);
}

TEST_F(Win32WindowTest, ADragReleasedOutsideTheWindowStillArrives) {
    Hook.onFrame = [this](long frame) {
        if (frame == 3) {
            PostSpace();
        }
    };
    Press(360, 160);
    // Far to the left of the window: with the mouse captured the positions
    // still arrive, negative as they are.
    MoveTo(-100, 160);
    Pump();
    EXPECT_EQ(CueEnd.x, -100);
    EXPECT_EQ(CueEnd.y, 160);
    Release(-100, 160);
    Pump();
    EXPECT_EQ(Hook.frames, 4);
    EXPECT_NEAR(Balls[0].Direction, 0.0f, 1e-6) << "away from the release point";

    // The dial, dragged beyond its right end and released there, stops at its
    // maximum and no longer follows the pointer.
    ASSERT_EQ(SpeedDial->position(), 60);
    window_->PostMouse(TMouseMessage::LeftDown, 500, 550, true);
    window_->PostMouse(TMouseMessage::Move, 1500, 550, true);
    window_->PostMouse(TMouseMessage::LeftUp, 1500, 550, false);
    Pump();
    EXPECT_EQ(SpeedDial->position(), 100);
    EXPECT_FALSE(SpeedDial->Dragging());
    window_->PostMouse(TMouseMessage::Move, 470, 550, false);
    Pump();
    EXPECT_EQ(SpeedDial->position(), 100);
}

TEST_F(Win32WindowTest, CaptureTakenAwayEndsTheHold) {
    ASSERT_EQ(SpeedDial->position(), 60);
    window_->PostMouse(TMouseMessage::LeftDown, 500, 550, true);
    Pump();
    ASSERT_TRUE(window_->HasCapture());
    // Another window takes the mouse, as a menu would: WM_CAPTURECHANGED.
    window_->TakeCaptureAway();
    Pump();
    // A move outside the dial with the button still held no longer reaches it.
    window_->PostMouse(TMouseMessage::Move, 900, 550, true);
    Pump();
    EXPECT_EQ(SpeedDial->position(), 60);
}

TEST_F(Win32WindowTest, DoubleClicksArriveAsTheLinuxBuildHasThem) {
    std::vector<TShiftState> presses;
    int releases = 0;
    Form1->PaintBox1->OnMouseDown = [&](TObject*, TMouseButton, TShiftState s, int, int) {
        presses.push_back(s);
    };
    Form1->PaintBox1->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) {
        ++releases;
    };
    Press(100, 100);
    Release(100, 100);
    DoubleClickPress(100, 100);
    Release(100, 100);
    Pump();
    ASSERT_EQ(presses.size(), 2u);
    EXPECT_FALSE(presses[0] & ssDouble);
    EXPECT_TRUE(presses[1] & ssDouble) << "the second press of a double click is marked";
    EXPECT_TRUE(presses[1] & ssLeft);
    EXPECT_EQ(releases, 2);

    // On the logo a double click is one click.
    int clicks = 0;
    Form1->Image1->OnClick = [&](TObject*) { ++clicks; };
    window_->PostMouse(TMouseMessage::LeftDown, 900, 535, true);
    window_->PostMouse(TMouseMessage::LeftUp, 900, 535, false);
    window_->PostMouse(TMouseMessage::LeftDoubleClick, 900, 535, true);
    window_->PostMouse(TMouseMessage::LeftUp, 900, 535, false);
    Pump();
    EXPECT_EQ(clicks, 1);
    // A press on the logo released away from it is no click.
    window_->PostMouse(TMouseMessage::LeftDown, 900, 535, true);
    window_->PostMouse(TMouseMessage::Move, 700, 535, true);
    window_->PostMouse(TMouseMessage::LeftUp, 700, 535, false);
    Pump();
    EXPECT_EQ(clicks, 1);
}

TEST_F(Win32WindowTest, MinimiseAndRestoreInTheMiddleOfAShot) {
    // The window system minimises and restores in its own time (under Wine the
    // X window manager has its say): each step waits, frame by frame, until
    // the window is seen in the state asked for, letting the system go on
    // between frames meanwhile.
    enum class TPhase { Shooting, MinimiseAsked, Down, RestoreAsked, Up } phase = TPhase::Shooting;
    long downAt = 0;
    long upAt = 0;
    float xWhenDown = 0;
    float xBeforeRestore = 0;
    bool downBeforeRestore = false;
    Hook.onFrame = [&](long frame) {
        if (phase != TPhase::Shooting && phase != TPhase::Up) {
            TWindowDriver::Idle();
        }
        switch (phase) {
        case TPhase::Shooting:
            if (frame == 3) {
                window_->PostSystemCommand(TSystemCommand::Minimise);
                phase = TPhase::MinimiseAsked;
            }
            break;
        case TPhase::MinimiseAsked:
            if (window_->Minimised()) {
                downAt = frame;
                xWhenDown = Balls[0].X;
                phase = TPhase::Down;
            }
            break;
        case TPhase::Down:
            if (frame >= downAt + 20) {
                xBeforeRestore = Balls[0].X;
                downBeforeRestore = window_->Minimised();
                window_->PostSystemCommand(TSystemCommand::Restore);
                phase = TPhase::RestoreAsked;
            }
            break;
        case TPhase::RestoreAsked:
            if (!window_->Minimised()) {
                upAt = frame;
                PostSpace();
                phase = TPhase::Up;
            }
            break;
        case TPhase::Up:
            break;
        }
    };
    ShootRedRight();
    EXPECT_FALSE(Running);
    ASSERT_EQ(phase, TPhase::Up) << "the window was not minimised and restored during the shot";
    EXPECT_EQ(Hook.frames, upAt + 1);
    // The shot went on while the window was down.
    EXPECT_TRUE(downBeforeRestore);
    EXPECT_GT(xBeforeRestore, xWhenDown);
    ASSERT_TRUE(WaitUntilShown());
    // Restored, the window shows the balls where they ended.
    const TWindowPicture g = Grab();
    ExpectBallsShownWhereTheyAre(g);
    EXPECT_EQ(Rgb(g.At(10, 250)), Rgb(Cushion));
}

TEST_F(Win32WindowTest, CloseInTheMiddleOfAShotEndsAfterItsFrame) {
    bool picturesInLastFrame = false;
    Hook.onFrame = [&](long frame) {
        if (frame == 4) {
            window_->PostClose();
        }
        if (frame == 5) {
            picturesInLastFrame = window_->Exists() && TableBitmap != nullptr;
        }
    };
    ShootRedRight();
    EXPECT_FALSE(Running);
    EXPECT_EQ(Hook.frames, 5) << "the close in frame 5's dispatch ends the shot after frame 5";
    EXPECT_TRUE(picturesInLastFrame) << "the frame after the close still had its pictures";
    EXPECT_TRUE(Application->Terminated()) << "the close records the request to end";
    EXPECT_EQ(destroyed_, 0) << "nothing is destroyed before the message loop has ended";
    EXPECT_TRUE(window_->Exists());
}

TEST_F(Win32WindowTest, CloseEndsTheMessageLoop) {
    // The close button's message, waiting for the loop.
    window_->PostSystemCommand(TSystemCommand::Close);
    Application->Run();
    EXPECT_EQ(destroyed_, 1);
    EXPECT_FALSE(window_->Exists());
}

TEST_F(Win32WindowTest, SystemColourChangeInTheMiddleOfAShot) {
    const std::vector<int> indices = {ButtonFaceIndex, WindowTextIndex};
    const std::vector<TColor> before = {SystemColour(ButtonFaceIndex),
                                        SystemColour(WindowTextIndex)};
    const std::vector<TColor> changed = {RGB(40, 40, 40), RGB(255, 255, 0)};
    Hook.onFrame = [&](long frame) {
        if (frame == 3) {
            // Every window hears of it (WM_SYSCOLORCHANGE); the loop's next
            // dispatch repaints.
            SetSystemColours(indices, changed);
        } else if (frame == 8) {
            PostSpace();
        }
    };
    ShootRedRight();
    const TWindowPicture g = Grab();
    SetSystemColours(indices, before);
    Pump();
    EXPECT_EQ(Hook.frames, 9);
    EXPECT_EQ(Rgb(g.At(3, 530)), Rgb(changed[0])) << "the background is the new button face";
    EXPECT_GT(CountIn(g, 16, 520, 110, 533, changed[1]), 20)
        << "the captions are in the new window-text colour";
    // The table, the cushion and the dial keep theirs.
    EXPECT_EQ(Rgb(g.At(10, 250)), Rgb(Cushion));
    EXPECT_EQ(Rgb(g.At(100, 100)), Rgb(Green));
    EXPECT_GT(CountIn(g, 464, 551, 614, 552, RGB(192, 192, 192)), 0);
    ExpectBallsShownWhereTheyAre(g);
}

// Whatever of the desktop changed, the window draws itself again, also in the
// middle of a shot: here what it showed was wiped without its knowledge, so
// only its own repaint brings the picture back.
TEST_F(Win32WindowTest, DesktopChangesRepaintInTheMiddleOfAShot) {
    const struct {
        TDesktopChange change;
        const char* name;
    } cases[] = {{TDesktopChange::SystemColours, "WM_SYSCOLORCHANGE"},
                 {TDesktopChange::Settings, "WM_SETTINGCHANGE"},
                 {TDesktopChange::Theme, "WM_THEMECHANGED"}};
    const TColor smear = RGB(1, 2, 3);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Hook.onFrame = [&](long frame) {
            if (frame == 3) {
                window_->Smear(smear);
                window_->SendDesktopChange(c.change);
            } else if (frame == 6) {
                PostSpace();
            }
        };
        ShootRedRight();
        EXPECT_EQ(Hook.frames, 7);
        Pump();
        const TWindowPicture g = Grab();
        EXPECT_EQ(CountIn(g, 0, 0, 992, 568, smear), 0);
        EXPECT_EQ(Rgb(g.At(3, 530)), Rgb(SystemColour(ButtonFaceIndex)));
        EXPECT_EQ(Rgb(g.At(10, 250)), Rgb(Cushion));
        EXPECT_GT(CountIn(g, 16, 520, 110, 533, SystemColour(WindowTextIndex)), 20);
        ExpectBallsShownWhereTheyAre(g);
        // Back to the start for the next case.
        PostSpace();
        Pump();
    }
}

// Assistive technology sees the window named by its caption, the captions as
// static text, the table as a graphic, the dial as a slider it can set (within
// the dial's range) and the logo as a link whose default action is its click.
TEST_F(Win32WindowTest, ActiveAccessibility) {
    int clicks = 0;
    Form1->Image1->OnClick = [&](TObject*) { ++clicks; };
    TAccessibleClient client(Form1->Handle());
    ASSERT_TRUE(client.Connected()) << "no IAccessible for the client area";
    const TAccessibleElement self = client.Element(0);
    EXPECT_EQ(self.role, RoleClient);
    EXPECT_EQ(self.name, "billiards");

    std::map<long, std::vector<long>> byRole; // role: children
    std::vector<std::string> texts;
    const long n = client.ChildCount();
    for (long i = 1; i <= n; ++i) {
        const TAccessibleElement e = client.Element(i);
        byRole[e.role].push_back(i);
        if (e.role == RoleStaticText) {
            texts.push_back(e.name);
            // The caption with signs has a spoken form besides; the others none.
            EXPECT_EQ(e.description,
                      e.name == "<space> to STOP / RESET" ? "Space: stop or reset" : "")
                << e.name;
        }
    }
    // The captions, without the signs "+" and "-", which only repeat what
    // the slider's value says.
    EXPECT_EQ(byRole[RoleStaticText].size(), 5u);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "<space> to STOP / RESET"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "speed"), texts.end());
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "+"), texts.end());
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "-"), texts.end());
    ASSERT_EQ(byRole[RoleGraphic].size(), 1u);
    EXPECT_EQ(client.Element(byRole[RoleGraphic][0]).name, "billiards table");
    EXPECT_EQ(client.HitTest(500, 300), byRole[RoleGraphic][0]) << "the table's place";
    ASSERT_EQ(byRole[RoleSlider].size(), 1u);
    ASSERT_EQ(byRole[RoleLink].size(), 1u);
    const long dial = byRole[RoleSlider][0];
    const long logo = byRole[RoleLink][0];
    EXPECT_EQ(client.Element(dial).name, "speed");
    EXPECT_EQ(client.Element(dial).value, "60");
    EXPECT_EQ(client.Element(logo).name, "goto website");
    EXPECT_EQ(client.Element(logo).defaultAction, "Jump");

    // Values set from outside go through the dial's own clamped path.
    const struct {
        const wchar_t* value;
        bool accepted;
        int position;
    } values[] = {{L"75", true, 75}, {L"500", true, 100}, {L"-3", true, 0}, {L"abc", false, 0}};
    for (const auto& v : values) {
        const long status = client.SetValue(dial, v.value);
        EXPECT_EQ(status == 0, v.accepted) << "put_accValue " << static_cast<int>(v.value[0]);
        EXPECT_EQ(SpeedDial->position(), v.position);
        EXPECT_EQ(client.Element(dial).value, std::to_string(v.position));
    }
    Pump();
    EXPECT_FALSE(TAccessibleClient::ValueChanges().empty())
        << "no EVENT_OBJECT_VALUECHANGE for the dial";
    for (const long child : TAccessibleClient::ValueChanges()) {
        EXPECT_EQ(child, dial);
    }
    // The link's action opens the address once, as a click does.
    EXPECT_EQ(client.DoDefaultAction(logo), 0);
    EXPECT_EQ(clicks, 1);
    EXPECT_NE(client.DoDefaultAction(byRole[RoleGraphic][0]), 0) << "the table has no action";
    EXPECT_EQ(clicks, 1);
}

// The keyboard, as a screen reader's user works the window: the focus starts
// on the dial, Tab goes to the logo and round; the dial's keys move it, Enter
// on the logo clicks it once and the space bar only stops or resets; each move
// of the focus is an EVENT_OBJECT_FOCUS and get_accFocus names the control;
// the focus ring shows only after a key, round the control, on the background.
TEST_F(Win32WindowTest, KeyboardFocusKeysAndTheFocusRing) {
    int clicks = 0;
    Form1->Image1->OnClick = [&](TObject*) { ++clicks; };
    TAccessibleClient client(Form1->Handle());
    ASSERT_TRUE(client.Connected());
    long dial = -1;
    long logo = -1;
    for (long i = 1; i <= client.ChildCount(); ++i) {
        const long role = client.Element(i).role;
        dial = role == RoleSlider ? i : dial;
        logo = role == RoleLink ? i : logo;
    }
    ASSERT_GT(dial, 0);
    ASSERT_GT(logo, 0);
    const TColor face = SystemColour(ButtonFaceIndex);
    const TColor highlight = SystemColour(13);
    struct Ring {
        TRect control;
        // Outline, gap and control pixels, program coordinates.
        std::vector<std::pair<int, int>> outline() const {
            const TRect o{control.Left - 2, control.Top - 2, control.Right + 2, control.Bottom + 2};
            return {{o.Left, o.Top},
                    {o.Right - 1, o.Bottom - 1},
                    {(o.Left + o.Right) / 2, o.Top},
                    {(o.Left + o.Right) / 2, o.Bottom - 1},
                    {o.Left, (o.Top + o.Bottom) / 2},
                    {o.Right - 1, (o.Top + o.Bottom) / 2}};
        }
        std::pair<int, int> gap() const { return {control.Left - 1, control.Top - 1}; }
    };
    const Ring dialRing{TRect{464, 536, 614, 566}};
    const Ring logoRing{TRect{888, 528, 967, 547}};
    auto ringShown = [&](const TWindowPicture& g, const Ring& r) {
        int on = 0;
        for (const auto& [x, y] : r.outline()) {
            on += g.At(x, y) == highlight ? 1 : 0;
            EXPECT_TRUE(g.At(x, y) == highlight || g.At(x, y) == face)
                << "(" << x << "," << y << ") " << Rgb(g.At(x, y));
        }
        EXPECT_EQ(Rgb(g.At(r.gap().first, r.gap().second)), Rgb(face)) << "the gap";
        EXPECT_TRUE(on == 0 || on == 6) << "a part of a ring";
        return on == 6;
    };
    auto key = [&](std::uint16_t vk) {
        window_->PostKeyDown(vk);
        Pump();
    };

    EXPECT_EQ(Form1->FocusedControl(), static_cast<TKeyboardControl*>(SpeedDial));
    EXPECT_NE(client.Element(dial).state & StateFocusable, 0);
    EXPECT_NE(client.Element(logo).state & StateFocusable, 0);
    EXPECT_EQ(client.Element(1).state & StateFocusable, 0) << "a caption";
    const bool systemFocus = window_->HasKeyboardFocus();
    if (systemFocus) {
        EXPECT_EQ(client.Focus(), dial);
        EXPECT_NE(client.Element(dial).state & StateFocused, 0);
        EXPECT_EQ(client.Element(0).state & StateFocused, 0);
        // The window getting the system's focus back says which control holds the keyboard.
        TAccessibleClient::ClearEvents();
        window_->RefocusWindow();
        Pump();
        EXPECT_EQ(TAccessibleClient::FocusEvents(), std::vector<long>{dial});
    } else {
        ADD_FAILURE() << "the window does not have the system's keyboard focus";
    }

    // A mouse user's pictures: no ring, also after a click on the dial.
    window_->PostMouse(TMouseMessage::LeftDown, 540, 551, true);
    window_->PostMouse(TMouseMessage::LeftUp, 540, 551, false);
    Pump();
    EXPECT_FALSE(ringShown(Grab(), dialRing));
    EXPECT_FALSE(ringShown(Grab(), logoRing));

    TAccessibleClient::ClearEvents();
    key(0x27); // Right
    EXPECT_EQ(SpeedDial->position(), 61);
    EXPECT_TRUE(ringShown(Grab(), dialRing));
    EXPECT_FALSE(ringShown(Grab(), logoRing));
    const struct {
        std::uint16_t vk;
        int position;
    } steps[] = {{0x21, 71}, {0x23, 100}, {0x27, 100}, {0x22, 90}, {0x24, 0}, {0x25, 0}, {0x26, 1}};
    for (const auto& s : steps) {
        key(s.vk);
        EXPECT_EQ(SpeedDial->position(), s.position) << "key " << s.vk;
    }
    // One value change per change of the position: 61, 71, 100, 90, 0, 1.
    EXPECT_EQ(TAccessibleClient::ValueChanges(), std::vector<long>(6, dial));

    TAccessibleClient::ClearEvents();
    key(0x09); // Tab
    EXPECT_EQ(Form1->FocusedControl(), static_cast<TKeyboardControl*>(Form1->Image1));
    EXPECT_FALSE(ringShown(Grab(), dialRing));
    EXPECT_TRUE(ringShown(Grab(), logoRing));
    if (systemFocus) {
        EXPECT_EQ(client.Focus(), logo);
        EXPECT_EQ(TAccessibleClient::FocusEvents(), std::vector<long>{logo});
    }
    key(0x20); // the space bar resets the table and does not click the logo
    EXPECT_EQ(SpeedDial->position(), StartDialPosition);
    EXPECT_EQ(clicks, 0);
    key(0x0D); // Enter
    EXPECT_EQ(clicks, 1);
    key(0x09); // round to the dial
    EXPECT_EQ(Form1->FocusedControl(), static_cast<TKeyboardControl*>(SpeedDial));
    EXPECT_TRUE(ringShown(Grab(), dialRing));
    // A click on the logo focuses it (and clicks it).
    window_->PostMouse(TMouseMessage::LeftDown, 900, 535, true);
    window_->PostMouse(TMouseMessage::LeftUp, 900, 535, false);
    Pump();
    EXPECT_EQ(Form1->FocusedControl(), static_cast<TKeyboardControl*>(Form1->Image1));
    EXPECT_EQ(clicks, 2);
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
