// The main window from the keyboard, as a screen-reader user works it: the
// focus starts on the speed dial and Tab and Shift+Tab go between the dial and
// the logo; the dial's keys turn it as a drag would; Enter on the logo opens
// the maker's page once and the space bar keeps its meaning; the focus ring
// shows round the focused control only once a key was pressed, and only on
// the window's background. Keys go where the toolkit sends them: to the
// focused widget.

#include <QAccessible>
#include <QApplication>
#include <QImage>

#include <string>
#include <vector>

#include "opener_stub.h"
#include "platform/forms/qt/qt_native.h"
#include "window_fixture.h"

namespace {

class KeyboardWindow : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Window(), WindowSystemWaitMs));
        startUp = WindowPicture();
        SpeedDial->onChange = [this](TObject*, std::uint8_t p) { changes.push_back(p); };
    }

    // A key pressed and released where the toolkit sends keys: the focus widget.
    static void Key(Qt::Key key, Qt::KeyboardModifiers mods = {}) {
        QTest::keyClick(static_cast<QWidget*>(nullptr), key, mods);
    }
    static void Click(QWidget* w, QPoint at) { QTest::mouseClick(w, Qt::LeftButton, {}, at); }
    static QWidget* DialWidget() { return QtWidget(*SpeedDial); }
    static QWidget* LogoWidget() { return QtWidget(*Form1->Image1); }
    static QImage WindowPicture() { return Window()->grab().toImage(); }
    static QImage DialPicture() { return DialWidget()->grab().toImage(); }
    static QColor Highlight() {
        return QApplication::palette().color(QPalette::Active, QPalette::Highlight);
    }
    static bool FocusedState(QWidget* w) {
        return QAccessible::queryAccessibleInterface(w)->state().focused;
    }

    QImage startUp;
    std::vector<int> changes;
};

TEST_F(KeyboardWindow, FocusStartsOnTheDialAndTabGoesToTheLogoAndBack) {
    struct Step {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        QWidget* focused;
    };
    const std::vector<Step> steps = {
        {"at start-up", Qt::Key_unknown, {}, DialWidget()},
        {"Tab", Qt::Key_Tab, {}, LogoWidget()},
        {"Tab, round to the first", Qt::Key_Tab, {}, DialWidget()},
        {"Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier, LogoWidget()},
        {"Shift+Tab again", Qt::Key_Backtab, Qt::ShiftModifier, DialWidget()},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.key != Qt::Key_unknown) {
            Key(s.key, s.mods);
        }
        // The toolkit's focus, which it reports to assistive technology.
        EXPECT_EQ(QApplication::focusWidget(), s.focused);
        EXPECT_TRUE(FocusedState(s.focused));
        QWidget* other = s.focused == DialWidget() ? LogoWidget() : DialWidget();
        EXPECT_FALSE(FocusedState(other));
        EXPECT_FALSE(FocusedState(Table()));
    }
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(SpeedDial->position(), StartDialPosition);
}

TEST_F(KeyboardWindow, AClickFocusesTheDialOrTheLogoButNotTheTable) {
    const StubOpener opener;
    Click(LogoWidget(), QPoint(10, 10));
    EXPECT_EQ(QApplication::focusWidget(), LogoWidget());
    Click(Table(), QPoint(700, 400));
    EXPECT_EQ(QApplication::focusWidget(), LogoWidget()) << "the table took the focus";
    Click(DialWidget(), QPoint(70, 15));
    EXPECT_EQ(QApplication::focusWidget(), DialWidget());
    ASSERT_TRUE(opener.WaitForOpened(1));
}

TEST_F(KeyboardWindow, TheDialsKeysTurnItAsADragWould) {
    // The picture of the dial dragged to each position, from 60.
    auto draggedTo = [](int pixels) {
        SpeedDial->Setposition(StartDialPosition);
        QTest::mousePress(DialWidget(), Qt::LeftButton, {}, QPoint(75, 15));
        QTest::mouseMove(DialWidget(), QPoint(75 + pixels, 15));
        QTest::mouseRelease(DialWidget(), Qt::LeftButton, {}, QPoint(75 + pixels, 15));
        return std::make_pair(static_cast<int>(SpeedDial->position()), DialPicture());
    };
    struct Case {
        const char* what;
        Qt::Key key;
        int pixels; // the drag to the same place
        int position;
    };
    const std::vector<Case> cases = {
        {"Right", Qt::Key_Right, 3, 61},     {"Left", Qt::Key_Left, -3, 59},
        {"Up", Qt::Key_Up, 3, 61},           {"Down", Qt::Key_Down, -3, 59},
        {"Page Up", Qt::Key_PageUp, 30, 70}, {"Page Down", Qt::Key_PageDown, -30, 50},
        {"Home", Qt::Key_Home, -180, 0},     {"End", Qt::Key_End, 120, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto [position, picture] = draggedTo(c.pixels);
        ASSERT_EQ(position, c.position) << "no drag to compare with";
        SpeedDial->Setposition(StartDialPosition);
        // Clicked for the focus (a press and release without a move).
        Click(DialWidget(), QPoint(75, 15));
        changes.clear();
        Key(c.key);
        EXPECT_EQ(SpeedDial->position(), c.position);
        EXPECT_EQ(changes, (std::vector<int>{c.position}));
        EXPECT_EQ(DialPicture(), picture);
    }
    // At the end a further step changes nothing.
    changes.clear();
    const QImage atEnd = DialPicture();
    Key(Qt::Key_Right);
    EXPECT_EQ(SpeedDial->position(), 100);
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(DialPicture(), atEnd);
}

TEST_F(KeyboardWindow, EnterOnTheLogoOpensThePageOnceAndTheSpaceBarOnlyStopsOrResets) {
    const StubOpener opener;
    Key(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), LogoWidget());
    SpeedDial->Setposition(35);
    Balls[0].X = 100;
    // The space bar is the window's: it resets the table, and opens nothing.
    Key(Qt::Key_Space);
    EXPECT_EQ(SpeedDial->position(), StartDialPosition);
    EXPECT_EQ(Balls[0].X, StartLayout[0].X);
    // No other key does anything on the logo.
    for (const Qt::Key k : {Qt::Key_A, Qt::Key_Right, Qt::Key_End, Qt::Key_Escape}) {
        Key(k);
    }
    EXPECT_EQ(SpeedDial->position(), StartDialPosition);
    Key(Qt::Key_Return);
    ASSERT_TRUE(opener.WaitForOpened(1)) << "Enter did not open the page";
    EXPECT_EQ(opener.Opened(), std::string(WebPageAddress) + "\n")
        << "opened other than once, by Enter alone";
    EXPECT_EQ(QApplication::focusWidget(), LogoWidget());
}

// The start-up picture again after what a mouse user does: no ring anywhere.
TEST_F(KeyboardWindow, NoFocusRingBeforeAKeyWasPressed) {
    const StubOpener opener;
    Click(DialWidget(), QPoint(75, 15));
    Click(LogoWidget(), QPoint(10, 10));
    Click(Table(), QPoint(700, 400));
    Space();
    EXPECT_FALSE(Form1->FocusRingShown());
    EXPECT_EQ(WindowPicture(), startUp) << "the mouse user's picture changed";
    ASSERT_TRUE(opener.WaitForOpened(1));
}

// After a key the picture differs from start-up in exactly the ring: a
// one-pixel outline one pixel out from the control, in the highlight colour.
TEST_F(KeyboardWindow, TheRingGoesRoundTheFocusedControlOnTheWindowsBackground) {
    struct Case {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        TRect control;
    };
    const std::vector<Case> cases = {
        {"the logo, by Tab", Qt::Key_Tab, {}, TRect{888, 528, 967, 547}},
        {"the dial, by Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier, TRect{464, 536, 614, 566}},
    };
    const QColor background = startUp.pixelColor(470, 534);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Key(c.key, c.mods);
        const QImage now = WindowPicture();
        ASSERT_EQ(now.size(), startUp.size());
        const TRect ring{c.control.Left - 2, c.control.Top - 2, c.control.Right + 2,
                         c.control.Bottom + 2};
        int wrong = 0;
        for (int y = 0; y < now.height(); ++y) {
            for (int x = 0; x < now.width(); ++x) {
                const bool inRing =
                    x >= ring.Left && x < ring.Right && y >= ring.Top && y < ring.Bottom;
                const bool onOutline = inRing && (x == ring.Left || x == ring.Right - 1 ||
                                                  y == ring.Top || y == ring.Bottom - 1);
                if (onOutline) {
                    EXPECT_EQ(startUp.pixelColor(x, y), background)
                        << "the ring covers more than the window's background at " << x << "," << y;
                }
                const QColor want = onOutline ? Highlight() : startUp.pixelColor(x, y);
                if (now.pixelColor(x, y) != want && ++wrong <= 5) {
                    ADD_FAILURE() << "(" << x << "," << y << ") shows "
                                  << now.pixelColor(x, y).name().toStdString() << ", expected "
                                  << want.name().toStdString();
                }
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

} // namespace
