// The logo link: a click hands the maker's address to the desktop's opener and
// touches nothing else, also while a shot runs.

#include <QEvent>
#include <QObject>
#include <QUrl>

#include <string>
#include <vector>

#include "opener_stub.h"
#include "platform/forms/qt/qt_native.h"
#include "window_fixture.h"

namespace {

struct State {
    TBall balls[BallCount];
    bool running;
    bool aiming;
    TSmallPoint cueStart;
    TSmallPoint cueEnd;
    std::uint8_t selected;
    std::uint8_t dial;
    std::vector<TColor> picture;

    static State Now() {
        State s{{Balls[0], Balls[1], Balls[2]}, Running, Aiming, CueStart, CueEnd, SelectedBall,
                SpeedDial->position(),          {}};
        for (int y = 0; y < TableBitmap->Height(); ++y) {
            for (int x = 0; x < TableBitmap->Width(); ++x) {
                s.picture.push_back(TableBitmap->Pixel(x, y));
            }
        }
        return s;
    }
    bool operator==(const State& o) const {
        for (int i = 0; i < BallCount; ++i) {
            if (balls[i].X != o.balls[i].X || balls[i].Y != o.balls[i].Y ||
                balls[i].Speed != o.balls[i].Speed || balls[i].Direction != o.balls[i].Direction) {
                return false;
            }
        }
        return running == o.running && aiming == o.aiming && cueStart == o.cueStart &&
               cueEnd == o.cueEnd && selected == o.selected && dial == o.dial &&
               picture == o.picture;
    }
};

class LogoLink : public WindowTest {
  protected:
    void SetUp() override {
        // Should the opener reach a real desktop, it starts nothing.
        qputenv("BROWSER", "true");
        WindowTest::SetUp();
    }
    // How many times the stub opener was started with the maker's address, once
    // every opener started so far has finished; -1 if it got anything else.
    // Waits for at least `atLeast` openings, then counts them all.
    static int OpenedPages(const StubOpener& opener, std::size_t atLeast) {
        EXPECT_TRUE(opener.WaitForOpened(atLeast)) << "fewer openings than " << atLeast;
        const std::string opened = opener.Opened();
        const std::string line = std::string(WebPageAddress) + "\n";
        int n = 0;
        for (std::size_t at = 0; at < opened.size(); at += line.size(), ++n) {
            if (opened.compare(at, line.size(), line) != 0) {
                ADD_FAILURE() << "the opener got: " << opened;
                return -1;
            }
        }
        return n;
    }
    static void ClickLogo(Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseClick(QtWidget(*Form1->Image1), button, {}, QPoint(40, 9));
    }
};

TEST_F(LogoLink, ClickOpensTheAddressAndChangesNothing) {
    // A state that is not the start one, to see that nothing resets it.
    Press(360, 160);
    MoveTo(420, 180);
    SpeedDial->Setposition(35);
    const State before = State::Now();

    // The desktop's own opener, whatever it does here.
    ClickLogo();
    EXPECT_TRUE(State::Now() == before);

    const StubOpener opener;
    ClickLogo();
    EXPECT_EQ(OpenedPages(opener, 1), 1);
    const QUrl url(QString::fromUtf8(WebPageAddress));
    EXPECT_EQ(url.scheme().toStdString(), "http");
    EXPECT_EQ(url.path().toStdString(), "/math/");
    EXPECT_FALSE(url.host().isEmpty());
    EXPECT_TRUE(State::Now() == before);

    // Only a left click is a click.
    ClickLogo(Qt::RightButton);
    EXPECT_EQ(OpenedPages(opener, 1), 1);
}

// Records the mouse events that reach a widget.
class MouseEventLog : public QObject {
  public:
    explicit MouseEventLog(QWidget* w) { w->installEventFilter(this); }
    std::vector<QEvent::Type> types;

  protected:
    bool eventFilter(QObject*, QEvent* e) override {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            types.push_back(e->type());
            break;
        default:
            break;
        }
        return false;
    }
};

TEST_F(LogoLink, DoubleClickOpensThePageOnce) {
    const StubOpener opener;
    QWidget* logo = QtWidget(*Form1->Image1);
    const MouseEventLog seen(logo);

    // Sent to the window as a display sends it: two quick presses there.
    QTest::mouseDClick(Window()->windowHandle(), Qt::LeftButton, {},
                       logo->mapTo(Window(), QPoint(40, 9)));

    ASSERT_EQ(seen.types,
              (std::vector<QEvent::Type>{QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                         QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}))
        << "the logo did not get the double click as a display delivers it";
    EXPECT_EQ(OpenedPages(opener, 1), 1);

    // The next click is a click again.
    ClickLogo();
    EXPECT_EQ(OpenedPages(opener, 2), 2);
}

TEST_F(LogoLink, ShotGoesOnAfterAClick) {
    const StubOpener opener;
    Press(360, 160);
    MoveTo(410, 160);
    bool runningAfterClick = false;
    EXPECT_TRUE(ReleaseAndStop(410, 160, Qt::LeftButton, {}, [&] {
        ClickLogo();
        runningAfterClick = Running;
        Space();
    }));
    EXPECT_TRUE(runningAfterClick);
    EXPECT_EQ(OpenedPages(opener, 1), 1);
    EXPECT_EQ(Balls[0].Speed, CueSpeed);
}

} // namespace
