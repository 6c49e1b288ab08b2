// The logo link: a click hands the maker's address to the desktop's opener and
// touches nothing else, also while a shot runs.

#include <QDesktopServices>
#include <QEvent>
#include <QObject>
#include <QUrl>

#include <vector>

#include "window_fixture.h"

namespace {

// Stands in for the browser: records what the desktop would have opened.
class UrlCatcher : public QObject {
    Q_OBJECT
  public:
    std::vector<QUrl> urls;
  public slots:
    void open(const QUrl& url) { urls.push_back(url); }
};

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
    void TearDown() override {
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        WindowTest::TearDown();
    }
    // Stands in for the browser once registered as the handler of http addresses.
    UrlCatcher catcher;
    void CatchUrls() { QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "open"); }
    static void ClickLogo(Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseClick(Form1->Image1->Widget(), button, {}, QPoint(40, 9));
    }
};

TEST_F(LogoLink, ClickOpensTheAddressAndChangesNothing) {
    // A state that is not the start one, to see that nothing resets it.
    Press(360, 160);
    MoveTo(420, 180);
    SpeedDial->Setposition(35);
    const State before = State::Now();

    // The opener as the platform provides it (it fails here, quietly).
    ClickLogo();
    EXPECT_TRUE(State::Now() == before);

    CatchUrls();
    ClickLogo();
    ASSERT_EQ(catcher.urls.size(), 1u);
    const QUrl url = catcher.urls.front();
    EXPECT_EQ(url.toString().toStdString(), WebPageAddress);
    EXPECT_EQ(url.scheme().toStdString(), "http");
    EXPECT_EQ(url.path().toStdString(), "/math/");
    EXPECT_FALSE(url.host().isEmpty());
    EXPECT_TRUE(State::Now() == before);

    // Only a left click is a click.
    ClickLogo(Qt::RightButton);
    EXPECT_EQ(catcher.urls.size(), 1u);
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
    CatchUrls();
    QWidget* logo = Form1->Image1->Widget();
    const MouseEventLog seen(logo);

    // Sent to the window as a display sends it: two quick presses there.
    QTest::mouseDClick(Window()->windowHandle(), Qt::LeftButton, {},
                       logo->mapTo(Window(), QPoint(40, 9)));

    ASSERT_EQ(seen.types,
              (std::vector<QEvent::Type>{QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                         QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}))
        << "the logo did not get the double click as a display delivers it";
    EXPECT_EQ(catcher.urls.size(), 1u);

    // The next click is a click again.
    ClickLogo();
    EXPECT_EQ(catcher.urls.size(), 2u);
}

TEST_F(LogoLink, ShotGoesOnAfterAClick) {
    CatchUrls();
    Press(360, 160);
    MoveTo(410, 160);
    bool runningAfterClick = false;
    EXPECT_TRUE(ReleaseAndStop(410, 160, Qt::LeftButton, {}, [&] {
        ClickLogo();
        runningAfterClick = Running;
        Space();
    }));
    EXPECT_TRUE(runningAfterClick);
    EXPECT_EQ(catcher.urls.size(), 1u);
    EXPECT_EQ(Balls[0].Speed, CueSpeed);
}

} // namespace

#include "logo_test.moc"
