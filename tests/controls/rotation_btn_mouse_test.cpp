// The dial driven through the window system: mouse events sent to its widget on
// a shown window, and the pointer's entering and leaving it.

#include <QCoreApplication>
#include <QEnterEvent>
#include <QEvent>
#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <string>
#include <vector>

#include "dial_fixture.h"
#include "platform/forms/qt/qt_native.h"

namespace {

// A dial that shows the phase of the main dial at a given travel through
// property writes alone: with a ratio of 1 and a limit of 255, writing a
// position sets the travel to it.
class ReferenceDial {
  public:
    ReferenceDial() {
        dial_.SetBounds(0, 0, 150, 30);
        dial_.Setorientation(orHorizontal);
        dial_.Setmaximum(255);
        dial_.Setpixelratio(1);
    }
    // The main dial's picture at rawPosition raw (limit 302).
    Picture At(int raw) {
        dial_.Setposition(static_cast<std::uint8_t>(255 - (302 - raw)));
        return PictureOf(dial_);
    }

  private:
    TQor7RotationBtn dial_{nullptr};
};

TEST_F(DialTest, DragWithTheMouseOnAShownWindowTurnsTheDialPixelByPixel) {
    ConfigureAsMainDial(*dial);
    ASSERT_TRUE(ShowWindow());
    QWidget* top = QtWindow(window.Handle());
    QWidget* w = QtWidget(*dial);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible());
    ReferenceDial reference;

    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, QPoint(75, 15));
    ASSERT_TRUE(dial->Dragging()) << "the press did not reach the dial";
    EXPECT_EQ(dial->LastX(), 75);

    QTest::mouseMove(w, QPoint(76, 15));
    ASSERT_EQ(dial->RawPosition(), 181) << "the move did not reach the dial";
    EXPECT_TRUE(ShowsPicture(*dial, Expected(MainDialLook(MainDialRibsAt181()))));
    // What the widget puts on screen is that same picture.
    const QImage screen = w->grab().toImage();
    ASSERT_EQ(screen.width(), 150);
    ASSERT_EQ(screen.height(), 30);
    const Picture want = Expected(MainDialLook(MainDialRibsAt181()));
    int differ = 0;
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 150; ++x) {
            differ += PixelToColor(screen.pixel(x, y)) != want.at(x, y) ? 1 : 0;
        }
    }
    EXPECT_EQ(differ, 0);

    // Then pixel by pixel to the right, back to the left past the start, with a
    // stretch outside the dial (the drag keeps going there).
    std::vector<int> path;
    for (int x = 77; x <= 92; ++x) {
        path.push_back(x);
    }
    for (int x = 91; x >= -40; --x) {
        path.push_back(x);
    }
    changes.clear();
    std::vector<int> wantChanges;
    int position = 60;
    for (int x : path) {
        SCOPED_TRACE("pointer at " + std::to_string(x));
        const int before = paints;
        QTest::mouseMove(w, QPoint(x, 15));
        const int raw = 180 + (x - 75);
        ASSERT_EQ(dial->RawPosition(), raw);
        EXPECT_GE(paints, before + 1);
        if (raw / 3 != position) {
            position = raw / 3;
            wantChanges.push_back(position);
        }
        EXPECT_EQ(dial->position(), position);
        EXPECT_TRUE(ShowsPicture(*dial, reference.At(raw)));
        if (raw == 190 || raw == 170) { // a whole rib period from the start
            EXPECT_TRUE(ShowsPicture(*dial, Expected(MainDialLook(MainDialRibsAt180()))));
        }
    }
    EXPECT_EQ(changes, wantChanges);

    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, QPoint(-40, 15));
    EXPECT_FALSE(dial->Dragging());
    const int rawAfter = dial->RawPosition();
    const int paintsAfter = paints;
    QTest::mouseMove(w, QPoint(100, 15)); // no button held any more
    EXPECT_EQ(dial->RawPosition(), rawAfter);
    EXPECT_EQ(paints, paintsAfter);
    top->hide();
}

TEST_F(DialTest, OnlyTheLeftButtonKeepsTheDragGoingOutsideTheDial) {
    ConfigureAsMainDial(*dial);
    ASSERT_TRUE(ShowWindow());
    QWidget* top = QtWindow(window.Handle());
    // Sent to the window as a display sends them; the toolkit routes them.
    QWindow* display = top->windowHandle();
    auto at = [this, top](int x, int y) { return QtWidget(*dial)->mapTo(top, QPoint(x, y)); };
    struct Row {
        const char* what;
        Qt::MouseButton button;
        bool holdsTheMouse;
    };
    const Row rows[] = {
        {"left", Qt::LeftButton, true},
        {"right", Qt::RightButton, false},
        {"middle", Qt::MiddleButton, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        dial->Setposition(60);
        QTest::mousePress(display, row.button, {}, at(75, 15));
        ASSERT_TRUE(dial->Dragging()) << "the press did not reach the dial";
        QTest::mouseMove(display, at(80, 15));
        ASSERT_EQ(dial->RawPosition(), 185) << "a move over the dial did not arrive";

        QTest::mouseMove(display, at(120, 60)); // below the dial, in the window
        EXPECT_EQ(dial->RawPosition(), row.holdsTheMouse ? 225 : 185);
        QTest::mouseMove(display, at(-40, 15)); // left of the window
        EXPECT_EQ(dial->RawPosition(), row.holdsTheMouse ? 65 : 185);
        QTest::mouseRelease(display, row.button, {}, at(-40, 15));
        // Without the mouse held for it, the dial never hears of the release.
        EXPECT_EQ(dial->Dragging(), !row.holdsTheMouse);

        if (!row.holdsTheMouse) {
            // Back over the dial, the pointer turns it on from where it was last
            // heard of, until a release reaches the dial.
            QTest::mouseMove(display, at(90, 15));
            EXPECT_EQ(dial->RawPosition(), 195);
            QTest::mouseClick(display, row.button, {}, at(90, 15));
            EXPECT_FALSE(dial->Dragging());
        }
    }
    top->hide();
}

TEST_F(DialTest, EnterAndLeaveAreReportedOnlyOutsideDesign) {
    std::vector<std::string> seen;
    dial->OnEnter = [&](TObject* sender) {
        EXPECT_EQ(sender, dial.get());
        seen.push_back("enter");
    };
    dial->OnLeave = [&](TObject* sender) {
        EXPECT_EQ(sender, dial.get());
        seen.push_back("leave");
    };
    QWidget* w = QtWidget(*dial);
    ASSERT_NE(w, nullptr);
    auto sendEnterAndLeave = [w] {
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(w, &enter);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(w, &leave);
    };

    sendEnterAndLeave();
    EXPECT_EQ(seen, (std::vector<std::string>{"enter", "leave"}));

    dial->SetDesigning(true);
    sendEnterAndLeave();
    dial->MouseEnter();
    dial->MouseLeave();
    EXPECT_EQ(seen, (std::vector<std::string>{"enter", "leave"}));
    // The change event has no such guard.
    dial->Press(15, 60);
    dial->MoveTo(15, 50);
    EXPECT_EQ(changes, std::vector<int>{1});

    dial->SetDesigning(false);
    dial->OnEnter = nullptr;
    dial->OnLeave = nullptr;
    sendEnterAndLeave(); // unassigned: nothing to call
    EXPECT_EQ(seen.size(), 2u);
}

} // namespace
