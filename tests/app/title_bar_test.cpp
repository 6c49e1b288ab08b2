// The title bar the window draws itself where a Wayland compositor leaves that
// to the program: caption, minimise and close, no maximise, and the window
// keeps its fixed size whatever is done to the bar.

#include "platform/forms/title_bar.h"
#include "window_fixture.h"

namespace {

// The close button ends the application: an application object of its own.
class OwnTitleBar : public OwnApplicationWindowTest {
  protected:
    void TearDown() override {
        OwnApplicationWindowTest::TearDown();
        TForm::TitleBarPolicy = TTitleBarPolicy::Automatic;
    }
    void BeforeCreate() override { TForm::TitleBarPolicy = TTitleBarPolicy::Own; }

    static TTitleBar* Bar() { return Form1->TitleBar(); }
    static QPoint Middle(TTitleBar::TButton b) { return Bar()->ButtonRect(b).center(); }
    static QSize FixedClientAndBar() { return QSize(992, 568 + TTitleBar::BarHeight); }
};

TEST_F(OwnTitleBar, SitsAboveTheUnchangedClientAreaAndNamesTheWindow) {
    ASSERT_NE(Bar(), nullptr);
    QWidget* top = Form1->TopLevel();
    EXPECT_TRUE(top->windowFlags() & Qt::FramelessWindowHint) << "no second title bar";
    EXPECT_EQ(top->size(), FixedClientAndBar());
    EXPECT_EQ(top->minimumSize(), top->maximumSize()) << "the window cannot be resized";
    EXPECT_EQ(Window()->size(), QSize(992, 568));
    EXPECT_EQ(Window()->mapTo(top, QPoint(0, 0)), QPoint(0, TTitleBar::BarHeight));
    EXPECT_EQ(top->windowTitle(), QStringLiteral("billiards"));
    // The client area is laid out and painted as without the bar: the cushion
    // at its usual place, the table inside.
    const QImage client = Window()->grab().toImage();
    EXPECT_EQ(Rgb(PixelOf(client, 10, 250)), Rgb(CushionColor));
    EXPECT_EQ(Rgb(PixelOf(client, 100, 100)), Rgb(RGB(0, 144, 0)));
}

TEST_F(OwnTitleBar, HasExactlyTwoButtonsAtItsRightEndAndNoMaximise) {
    // Along the whole bar only the minimise and the close button answer.
    std::vector<TTitleBar::TButton> seen;
    for (int x = 0; x < Bar()->width(); ++x) {
        const TTitleBar::TButton b = Bar()->ButtonAt(QPoint(x, TTitleBar::BarHeight / 2));
        if (b != TTitleBar::TButton::None && (seen.empty() || seen.back() != b)) {
            seen.push_back(b);
        }
    }
    EXPECT_EQ(seen, (std::vector{TTitleBar::TButton::Minimise, TTitleBar::TButton::Close}));
    EXPECT_EQ(Bar()->ButtonRect(TTitleBar::TButton::Close).right(), Bar()->width() - 1);

    // A double click on the bar, which maximises other windows, leaves this one be.
    QTest::mouseDClick(Bar(), Qt::LeftButton, {}, QPoint(200, 10));
    QCoreApplication::processEvents();
    EXPECT_FALSE(Form1->TopLevel()->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(Form1->TopLevel()->size(), FixedClientAndBar());
}

TEST_F(OwnTitleBar, MinimiseActsOnReleaseOverTheButtonOnly) {
    QWidget* top = Form1->TopLevel();
    // Pressed, then released elsewhere: nothing.
    QTest::mousePress(Bar(), Qt::LeftButton, {}, Middle(TTitleBar::TButton::Minimise));
    QTest::mouseRelease(Bar(), Qt::LeftButton, {}, QPoint(200, 10));
    EXPECT_FALSE(top->isMinimized());
    // The right button does not press buttons.
    QTest::mouseClick(Bar(), Qt::RightButton, {}, Middle(TTitleBar::TButton::Minimise));
    EXPECT_FALSE(top->isMinimized());
    QTest::mouseClick(Bar(), Qt::LeftButton, {}, Middle(TTitleBar::TButton::Minimise));
    EXPECT_TRUE(top->isMinimized());
    EXPECT_FALSE(Application->Terminated());
    top->showNormal();
}

TEST_F(OwnTitleBar, CloseRunsTheCloseHandlerAndEndsTheProgram) {
    Running = true; // as if a shot ran: the close handler clears it
    QTest::mouseClick(Bar(), Qt::LeftButton, {}, Middle(TTitleBar::TButton::Close));
    EXPECT_FALSE(Running);
    EXPECT_TRUE(Application->Terminated());
    EXPECT_EQ(destroyCount, 0) << "the window goes only when the event loop has ended";
    Application->Run();
    EXPECT_EQ(destroyCount, 1);
}

TEST_F(OwnTitleBar, KeysStillReachTheWindow) {
    Balls[2].X = 100.0f;
    Space(); // not running: a reset
    EXPECT_EQ(Balls[2].X, StartLayout[2].X);
}

} // namespace
