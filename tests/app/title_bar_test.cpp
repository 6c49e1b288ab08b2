// The title bar the window draws itself where a Wayland compositor leaves that
// to the program: caption, minimise and close, no maximise, and the window
// keeps its fixed size whatever is done to the bar.

#include <QCursor>
#include <QPalette>

#include "platform/forms/qt/qt_native.h"
#include "platform/forms/qt/title_bar.h"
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

    static TTitleBar* Bar() { return QtTitleBar(*Form1); }
    static QPoint Middle(TTitleBar::TButton b) { return Bar()->ButtonRect(b).center(); }
    static QSize FixedClientAndBar() { return QSize(992, 568 + TTitleBar::BarHeight); }
};

TEST_F(OwnTitleBar, SitsAboveTheUnchangedClientAreaAndNamesTheWindow) {
    ASSERT_NE(Bar(), nullptr);
    QWidget* top = QtWindow(Form1->TopLevel());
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
    EXPECT_FALSE(QtWindow(Form1->TopLevel())->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(QtWindow(Form1->TopLevel())->size(), FixedClientAndBar());
}

TEST_F(OwnTitleBar, MinimiseActsOnReleaseOverTheButtonOnly) {
    QWidget* top = QtWindow(Form1->TopLevel());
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

// The bar in the desktop's colours: its own background in the window colour,
// the caption in the window-text colour, on a light and on a dark desktop.
TEST_F(OwnTitleBar, TakesItsColoursFromTheDesktop) {
    const QPalette saved = QApplication::palette();
    struct Row {
        const char* what;
        QColor window;
        QColor text;
    };
    for (const Row& row : {Row{"light", QColor(246, 245, 244), QColor(46, 52, 54)},
                           Row{"dark", QColor(48, 48, 48), QColor(255, 255, 255)}}) {
        SCOPED_TRACE(row.what);
        QPalette p(row.window, row.window);
        p.setColor(QPalette::WindowText, row.text);
        QApplication::setPalette(p);
        QCoreApplication::processEvents();
        const QImage bar = Bar()->grab().toImage();
        EXPECT_EQ(bar.pixelColor(4, 4), row.window) << "the bar's own background";
        // The caption: some pixels in the text colour (bold, so solid strokes),
        // around the middle of the bar.
        int text = 0;
        for (int y = 0; y < bar.height(); ++y) {
            for (int x = bar.width() / 2 - 40; x < bar.width() / 2 + 40; ++x) {
                text += bar.pixelColor(x, y) == row.text ? 1 : 0;
            }
        }
        EXPECT_GT(text, 0) << "no caption in the text colour";
        // Each button: its icon in the text colour at the middle of its circle,
        // on a circle that differs from the bar.
        for (TTitleBar::TButton b : {TTitleBar::TButton::Minimise, TTitleBar::TButton::Close}) {
            const QPoint c = Middle(b);
            const QColor circle = bar.pixelColor(c.x() - 9, c.y() - 1);
            EXPECT_NE(circle, row.window) << "no circle behind the button";
            EXPECT_LT(std::abs(circle.lightness() - row.window.lightness()), 64)
                << "the circle stands out from the bar more than a flat button does";
        }
        const QColor cross = bar.pixelColor(Middle(TTitleBar::TButton::Close));
        EXPECT_LT(std::abs(cross.red() - row.text.red()) +
                      std::abs(cross.green() - row.text.green()) +
                      std::abs(cross.blue() - row.text.blue()),
                  12)
            << "the cross is not in the text colour";
    }
    QApplication::setPalette(saved);
}

// Back from minimised with the pointer resting on a button: that button is lit
// at once, before any move, and no press survives the minimising.
TEST_F(OwnTitleBar, HoverIsRightWhenTheWindowComesBack) {
    QWidget* top = QtWindow(Form1->TopLevel());
    const QImage unlit = Bar()->grab().toImage();
    QTest::mouseMove(Bar(), Middle(TTitleBar::TButton::Minimise));
    QTest::mouseClick(Bar(), Qt::LeftButton, {}, Middle(TTitleBar::TButton::Minimise));
    ASSERT_TRUE(top->isMinimized());
    EXPECT_EQ(Bar()->Pressed(), TTitleBar::TButton::None);
    EXPECT_EQ(Bar()->Hovered(), TTitleBar::TButton::None) << "lit while minimised";

    // The pointer now rests on the close button; the window comes back.
    QCursor::setPos(Bar()->mapToGlobal(Middle(TTitleBar::TButton::Close)));
    top->showNormal();
    QCoreApplication::processEvents();
    EXPECT_EQ(Bar()->Hovered(), TTitleBar::TButton::Close);
    EXPECT_EQ(Bar()->Pressed(), TTitleBar::TButton::None);
    const QImage lit = Bar()->grab().toImage();
    const QPoint closeRim = Middle(TTitleBar::TButton::Close) + QPoint(-9, -1);
    const QPoint minimiseRim = Middle(TTitleBar::TButton::Minimise) + QPoint(-9, -1);
    EXPECT_NE(lit.pixelColor(closeRim), unlit.pixelColor(closeRim)) << "close not lit";
    EXPECT_EQ(lit.pixelColor(minimiseRim), unlit.pixelColor(minimiseRim)) << "minimise still lit";

    // And it leaves when the pointer does.
    QCursor::setPos(Bar()->mapToGlobal(QPoint(200, 10)));
    QTest::mouseMove(Bar(), QPoint(200, 10));
    EXPECT_EQ(Bar()->Hovered(), TTitleBar::TButton::None);

    // Off the window altogether, then minimised and back: nothing lit.
    QCursor::setPos(top->mapToGlobal(QPoint(top->width() + 50, top->height() + 50)));
    top->showMinimized();
    top->showNormal();
    QCoreApplication::processEvents();
    EXPECT_EQ(Bar()->Hovered(), TTitleBar::TButton::None);
}

TEST_F(OwnTitleBar, KeysStillReachTheWindow) {
    Balls[2].X = 100.0f;
    Space(); // not running: a reset
    EXPECT_EQ(Balls[2].X, StartLayout[2].X);
}

} // namespace
