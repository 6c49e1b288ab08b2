// The window in the desktop's colours: its background is the palette's button
// face, its captions and signs the palette's window text, on light, dark and
// high-contrast desktops, and again when the desktop switches while the
// program runs, also in the middle of a shot. What has colours of its own (the
// table, its cushion, the balls, the dial and the logo) looks the same in
// every one.

#include <QGuiApplication>
#include <QLabel>
#include <QPalette>
#include <QScreen>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/forms/qt/qt_native.h"
#include "window_fixture.h"

namespace {

struct Scheme {
    const char* name;
    TColor buttonFace;
    TColor window; // differs from the button face: the face is what the form shows
    TColor windowText;
};

const Scheme Light{"light", RGB(246, 245, 244), RGB(222, 221, 218), RGB(0, 0, 0)};
const Scheme Dark{"dark", RGB(49, 54, 59), RGB(50, 50, 50), RGB(239, 240, 241)};
const Scheme HighContrast{"high contrast", RGB(0, 0, 0), RGB(16, 16, 16), RGB(255, 255, 0)};

QColor Q(TColor c) {
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

QPalette PaletteOf(const Scheme& s) {
    QPalette p(Q(s.buttonFace), Q(s.window));
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(g, QPalette::Button, Q(s.buttonFace));
        p.setColor(g, QPalette::Window, Q(s.window));
        p.setColor(g, QPalette::WindowText, Q(s.windowText));
    }
    return p;
}

// Whether `c` lies between `a` and `b` in every channel, as an antialiased
// edge of text in `b` on `a` does.
bool Between(TColor c, TColor a, TColor b) {
    const auto in = [](int v, int x, int y) {
        return v >= std::min(x, y) - 2 && v <= std::max(x, y) + 2;
    };
    return in(GetRValue(c), GetRValue(a), GetRValue(b)) &&
           in(GetGValue(c), GetGValue(a), GetGValue(b)) &&
           in(GetBValue(c), GetBValue(a), GetBValue(b));
}

int Distance(TColor a, TColor b) {
    return std::abs(GetRValue(a) - GetRValue(b)) + std::abs(GetGValue(a) - GetGValue(b)) +
           std::abs(GetBValue(a) - GetBValue(b));
}

class DesktopColours : public WindowTest {
  protected:
    void SetUp() override {
        saved_ = QApplication::palette();
        WindowTest::SetUp();
    }
    void TearDown() override {
        WindowTest::TearDown();
        QApplication::setPalette(saved_);
    }
    // Switches the desktop to `s` and waits until the window has shown it (a
    // repaint goes on screen with the window's next frame); gives up after a
    // few seconds, and the checks that follow then say what is wrong.
    static void Use(const Scheme& s) {
        QApplication::setPalette(PaletteOf(s));
        WaitUntilShown(s);
    }
    static void WaitUntilShown(const Scheme& s) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!ShowsBackground(s) && std::chrono::steady_clock::now() < giveUp) {
            QTest::qWait(5);
        }
    }
    // What the window system was given, not a fresh rendering: a window that
    // failed to repaint shows its old colours here.
    static QImage OnScreen() {
        return QGuiApplication::primaryScreen()
            ->grabWindow(Window()->winId())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
    static bool ShowsBackground(const Scheme& s) {
        return PixelOf(OnScreen(), 2, 2) == s.buttonFace;
    }

    // The whole window as it stands on screen in `s`.
    static void ExpectWindowIn(const Scheme& s) {
        SCOPED_TRACE(s.name);
        const QImage image = OnScreen();
        ASSERT_EQ(image.size(), QSize(992, 568));

        // The background, around the cushion and between the controls.
        int bad = 0;
        for (const QRect& r :
             {QRect(0, 0, 992, 6), QRect(0, 506, 992, 6), QRect(0, 0, 6, 568),
              QRect(986, 0, 6, 568), QRect(160, 512, 36, 56), QRect(645, 512, 237, 56)}) {
            for (int y = r.top(); y <= r.bottom(); ++y) {
                for (int x = r.left(); x <= r.right(); ++x) {
                    bad += PixelOf(image, x, y) != s.buttonFace ? 1 : 0;
                }
            }
        }
        EXPECT_EQ(bad, 0) << "background pixels not in the button face " << Rgb(s.buttonFace)
                          << ", e.g. " << Rgb(PixelOf(image, 2, 2));

        // Captions and signs: text in the window-text colour on the button face,
        // with nothing of any other colour.
        struct Caption {
            const char* what;
            TLabel* label;
        };
        for (const Caption& c : {Caption{"Label1", Form1->Label1}, Caption{"Label4", Form1->Label4},
                                 Caption{"Label5", Form1->Label5}, Caption{"Label6", Form1->Label6},
                                 Caption{"Label7", Form1->Label7}}) {
            SCOPED_TRACE(c.what);
            const QRect r = QtLabel(*c.label)->geometry();
            int strange = 0;
            int nearText = 0;
            TColor closest = s.buttonFace;
            for (int y = r.top(); y <= r.bottom(); ++y) {
                for (int x = r.left(); x <= r.right(); ++x) {
                    const TColor p = PixelOf(image, x, y);
                    strange += Between(p, s.buttonFace, s.windowText) ? 0 : 1;
                    nearText += Distance(p, s.windowText) < Distance(p, s.buttonFace) ? 1 : 0;
                    if (Distance(p, s.windowText) < Distance(closest, s.windowText)) {
                        closest = p;
                    }
                }
            }
            EXPECT_EQ(strange, 0) << "pixels neither text nor background";
            EXPECT_GT(nearText, 0)
                << "no text in " << Rgb(s.windowText) << "; closest " << Rgb(closest);
        }
        // The signs are big enough for their strokes to be solid text colour.
        bool solid = false;
        const QRect plus = QtLabel(*Form1->Label6)->geometry();
        for (int y = plus.top(); y <= plus.bottom(); ++y) {
            for (int x = plus.left(); x <= plus.right(); ++x) {
                solid = solid || PixelOf(image, x, y) == s.windowText;
            }
        }
        EXPECT_TRUE(solid) << "the \"+\" has no pixel in " << Rgb(s.windowText);

        // What has colours of its own keeps them.
        EXPECT_EQ(Rgb(PixelOf(image, 10, 250)), Rgb(CushionColor));
        EXPECT_EQ(Rgb(PixelOf(image, 500, 8)), Rgb(CushionColor));
        int table = 0;
        for (int y = 16; y < 496; ++y) {
            for (int x = 16; x < 976; ++x) {
                table += PixelOf(image, x, y) != TableBitmap->Pixel(x - 16, y - 16) ? 1 : 0;
            }
        }
        EXPECT_EQ(table, 0) << "table pixels not as in the table picture";
        EXPECT_EQ(Rgb(PixelOf(image, 16 + 470, 16 + 300)), Rgb(BallColors[1]));
        int dial = 0;
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 150; ++x) {
                dial += PixelOf(image, 464 + x, 536 + y) != SpeedDial->ShownPixel(x, y) ? 1 : 0;
            }
        }
        EXPECT_EQ(dial, 0) << "dial pixels not as the dial drew them";
        EXPECT_EQ(Rgb(SpeedDial->ShownPixel(3, 15)), Rgb(SpeedDial->notchColor()));
        EXPECT_EQ(Rgb(SpeedDial->ShownPixel(4, 15)), Rgb(SpeedDial->BGcolor()));
        const TBitmap& logo = Form1->Image1->Picture();
        const TColor key = logo.Pixel(0, 18);
        int wrongLogo = 0;
        for (int y = 0; y < 19; ++y) {
            for (int x = 0; x < 79; ++x) {
                const TColor c = logo.Pixel(x, y);
                wrongLogo += PixelOf(image, 888 + x, 528 + y) != (c == key ? s.buttonFace : c);
            }
        }
        EXPECT_EQ(wrongLogo, 0)
            << "logo pixels neither the logo's nor, where clear, the background";
    }

  private:
    QPalette saved_;
};

TEST_F(DesktopColours, WindowShowsEachDesktopsColours) {
    // Switched one after the other while the window is up, and back again.
    for (const Scheme* s : {&Light, &Dark, &HighContrast, &Light}) {
        Use(*s);
        ExpectWindowIn(*s);
    }
}

TEST_F(DesktopColours, ThePaintersOwnColoursStay) {
    // The dial's own colours are not the desktop's.
    const TColor dialBackground = SpeedDial->BGcolor();
    const TColor notches = SpeedDial->notchColor();
    const std::vector<TColor> table = TablePicture();
    Use(Dark);
    EXPECT_EQ(SpeedDial->BGcolor(), dialBackground);
    EXPECT_EQ(SpeedDial->notchColor(), notches);
    EXPECT_TRUE(TablePicture() == table);
}

class DarkFromTheStart : public DesktopColours {
  protected:
    void BeforeCreate() override { QApplication::setPalette(PaletteOf(Dark)); }
};

TEST_F(DarkFromTheStart, WindowComesUpDark) {
    WaitUntilShown(Dark);
    ExpectWindowIn(Dark);
}

// A shot in which the desktop switches to dark at the third dispatch. In the
// switched shot the window is looked at as soon as its background shows dark,
// and the shot is stopped there; the plain shot is stopped after as many
// dispatches. Returns the balls and the picture a shot leaves.
struct ShotResult {
    TBall balls[BallCount];
    std::vector<TColor> picture;
    int dispatches;
};

class DesktopColoursInAShot : public DesktopColours {
  protected:
    ShotResult Shot(bool switchToDark, int stopAt) {
        Space(); // the start layout, drawn afresh
        Press(360, 160);
        MoveTo(410, 160);
        int dispatches = 0;
        std::function<void()> everyDispatch;
        everyDispatch = [&] {
            ++dispatches;
            if (!Running) {
                return;
            }
            if (switchToDark && dispatches == 3) {
                QApplication::setPalette(PaletteOf(Dark));
            }
            const bool stop =
                switchToDark ? dispatches > 3 && ShowsBackground(Dark) : dispatches == stopAt;
            if (stop) {
                if (switchToDark) {
                    ExpectWindowIn(Dark);
                    EXPECT_TRUE(Running) << "the shot stopped";
                }
                Space();
                return;
            }
            Later(everyDispatch);
        };
        Later(everyDispatch);
        Release(410, 160);
        EXPECT_FALSE(Running);
        ShotResult r{{Balls[0], Balls[1], Balls[2]}, TablePicture(), dispatches};
        return r;
    }
};

TEST_F(DesktopColoursInAShot, SwitchRepaintsTheWindowAndLeavesTheShotAlone) {
    Use(Light);
    const ShotResult switched = Shot(true, 0);
    ASSERT_FALSE(ShotWatchdog.fired)
        << "the window never showed the dark background during the shot";
    ExpectWindowIn(Dark);
    Use(Light);
    const ShotResult plain = Shot(false, switched.dispatches);
    ASSERT_EQ(plain.dispatches, switched.dispatches);
    for (int i = 0; i < BallCount; ++i) {
        SCOPED_TRACE("ball " + std::to_string(i));
        EXPECT_EQ(switched.balls[i].X, plain.balls[i].X);
        EXPECT_EQ(switched.balls[i].Y, plain.balls[i].Y);
        EXPECT_EQ(switched.balls[i].Speed, plain.balls[i].Speed);
        EXPECT_EQ(switched.balls[i].Direction, plain.balls[i].Direction);
    }
    EXPECT_NE(plain.balls[0].X, StartLayout[0].X) << "the ball did not move";
    EXPECT_TRUE(switched.picture == plain.picture) << "the table's picture changed";
}

} // namespace
