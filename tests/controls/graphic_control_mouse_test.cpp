// The windowless control base as the window system drives it: a double click is
// one click and a press marked as double, as the dial and every other control
// built on the base see it.

#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <vector>

#include "dial_fixture.h"
#include "platform/forms/qt/qt_native.h"

namespace {

// Counts what the base hands a control.
class MouseRecorder : public TGraphicControl {
  public:
    using TGraphicControl::TGraphicControl;
    int clicks = 0;
    std::vector<TShiftState> presses; // the shift state of each press, left button
    int releases = 0;

  protected:
    void MouseDown(TMouseButton Button, TShiftState Shift, int, int) override {
        if (Button == TMouseButton::mbLeft) {
            presses.push_back(Shift);
        }
    }
    void MouseUp(TMouseButton, TShiftState, int, int) override { ++releases; }
    void Click() override { ++clicks; }
};

TEST(GraphicControlMouse, DoubleClickIsOneClickThenAPressMarkedDouble) {
    TestWindow window;
    MouseRecorder control(nullptr);
    control.SetParent(&window);
    control.SetBounds(20, 30, 60, 40);
    QWidget* top = QtWindow(window.Handle());
    top->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(top, WindowSystemWaitMs));
    const QPoint inside = QtWidget(control)->mapTo(top, QPoint(30, 20));

    QTest::mouseDClick(top->windowHandle(), Qt::LeftButton, {}, inside);

    ASSERT_EQ(control.presses.size(), 2u);
    EXPECT_EQ(int(control.presses[0] & ssDouble), 0);
    EXPECT_EQ(int(control.presses[1] & ssDouble), int(ssDouble));
    EXPECT_EQ(control.releases, 2);
    EXPECT_EQ(control.clicks, 1);

    // A plain click after it is a click again.
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, inside);
    EXPECT_EQ(control.clicks, 2);
    top->hide();
}

} // namespace
