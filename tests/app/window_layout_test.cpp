// The main window as it stands after start-up: its layout, its state and the
// pixels it shows.

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QWidget>

#include <iostream>
#include <sstream>
#include <vector>

#include "platform/forms/qt/qt_native.h"
#include "window_fixture.h"

namespace {

using WindowLayout = WindowTest;

// Minimum, maximum and current size must all be 992 x 568: equal limits are what keep the window
// from being resized. The caption is read both from the Qt widget and from the form, so the two
// cannot drift apart unnoticed.
TEST_F(WindowLayout, FixedClientAreaCaptionAndButtons) {
    QWidget* w = Window();
    EXPECT_EQ(w->size(), QSize(992, 568));
    EXPECT_EQ(w->minimumSize(), QSize(992, 568));
    EXPECT_EQ(w->maximumSize(), QSize(992, 568));
    EXPECT_EQ(w->windowTitle().toStdString(), "billiards");
    EXPECT_EQ(Form1->Caption(), "billiards");

    const Qt::WindowFlags flags = w->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowContextHelpButtonHint);

    // The whole window, frame included, centred on the screen's available area.
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    // frameGeometry() takes in the decorations while geometry() does not. With an undecorated
    // window 568 high on a screen of 800 the frame runs from row 116 to 683, and its middle (116 +
    // 683) / 2 = 399 is also that of rows 0 to 799. The tolerance of 1 below absorbs the rounding
    // of QRect::center() when the heights or widths differ in parity.
    const QRect frame = w->frameGeometry();
    // Evaluated only when an assertion fails, since gtest streams its message on that path alone.
    // It holds references to the rectangles and the widget, so it must not outlive this test.
    const auto where = [&] {
        std::ostringstream s;
        s << "screen " << avail.x() << "," << avail.y() << " " << avail.width() << "x"
          << avail.height() << ", window frame " << frame.x() << "," << frame.y() << " "
          << frame.width() << "x" << frame.height() << ", client " << w->geometry().x() << ","
          << w->geometry().y();
        return s.str();
    };
    // Where the window is larger than the screen (the offscreen screen is 800 x 800)
    // the platform may keep an edge on screen: only an axis the window fits in is checked.
    if (frame.width() <= avail.width()) {
        EXPECT_NEAR(frame.center().x(), avail.center().x(), 1) << where();
    }
    if (frame.height() <= avail.height()) {
        EXPECT_NEAR(frame.center().y(), avail.center().y(), 1) << where();
    }
    // Without this a screen smaller than the window both ways would skip the two checks above, and
    // the test would pass having checked no centring.
    EXPECT_TRUE(frame.width() <= avail.width() || frame.height() <= avail.height())
        << "the test screen is too small to check the centring at all: " << where();
}

TEST_F(WindowLayout, ControlBounds) {
    struct Row {
        const char* name;
        QWidget* widget;
        QRect bounds;
    };
    const Row rows[] = {
        {"PaintBox1", QtWidget(*Form1->PaintBox1), QRect(16, 16, 960, 480)},
        {"Image1", QtWidget(*Form1->Image1), QRect(888, 528, 79, 19)},
        {"SpeedDial", QtWidget(*SpeedDial), QRect(464, 536, 150, 30)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_NE(row.widget, nullptr);
        EXPECT_EQ(row.widget->parentWidget(), Window());
        EXPECT_EQ(row.widget->geometry(), row.bounds);
        EXPECT_TRUE(row.widget->isVisible());
    }
    EXPECT_EQ(QRect(Form1->PaintBox1->Left(), Form1->PaintBox1->Top(), Form1->PaintBox1->Width(),
                    Form1->PaintBox1->Height()),
              QRect(16, 16, 960, 480));
    EXPECT_EQ(QRect(Form1->Image1->Left(), Form1->Image1->Top(), Form1->Image1->Width(),
                    Form1->Image1->Height()),
              QRect(888, 528, 79, 19));
    EXPECT_EQ(QRect(SpeedDial->Left(), SpeedDial->Top(), SpeedDial->Width(), SpeedDial->Height()),
              QRect(464, 536, 150, 30));
    EXPECT_EQ(SpeedDial->orientation(), orHorizontal);
    EXPECT_EQ(SpeedDial->Parent(), Form1);
    EXPECT_EQ(SpeedDial->Owner(), Form1);
}

TEST_F(WindowLayout, LabelsSitAtTheirPlacesWithTheirCaptions) {
    // The sizes follow the fonts fontconfig finds on this machine, so only sane
    // ranges are checked; the place and the text are exact.
    struct Row {
        const char* name;
        TLabel* label;
        int left;
        int top;
        const char* caption;
        int nominalWidth;
        int minHeight;
        int maxHeight;
    };
    const Row rows[] = {
        {"Label1", Form1->Label1, 16, 520, "mouse down on ball", 94, 11, 16},
        {"Label2", Form1->Label2, 16, 536, "move mouse to draw  cue", 122, 11, 16},
        {"Label3", Form1->Label3, 16, 552, "mouse up to move ball", 106, 11, 16},
        {"Label4", Form1->Label4, 200, 520, "<space> to STOP / RESET", 132, 11, 16},
        {"Label5", Form1->Label5, 512, 512, "speed", 29, 11, 16},
        {"Label6", Form1->Label6, 624, 536, "+", 16, 27, 40},
        {"Label7", Form1->Label7, 448, 536, "-", 9, 27, 40},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_NE(row.label, nullptr);
        QLabel* q = QtLabel(*row.label);
        ASSERT_NE(q, nullptr);
        std::cout << row.name << " \"" << row.caption << "\": " << row.label->Width() << "x"
                  << row.label->Height() << " in " << row.label->ResolvedFamily() << "\n";
        EXPECT_EQ(row.label->Caption(), row.caption);
        EXPECT_EQ(q->text().toStdString(), row.caption);
        EXPECT_EQ(row.label->Left(), row.left);
        EXPECT_EQ(row.label->Top(), row.top);
        EXPECT_EQ(q->geometry(), QRect(row.left, row.top, row.label->Width(), row.label->Height()));
        EXPECT_EQ(q->parentWidget(), Window());
        EXPECT_TRUE(q->isVisible());
        EXPECT_GE(row.label->Height(), row.minHeight);
        EXPECT_LE(row.label->Height(), row.maxHeight);
        EXPECT_GE(row.label->Width(), row.nominalWidth / 2);
        EXPECT_LE(row.label->Width(), row.nominalWidth * 2);
        EXPECT_FALSE(row.label->ResolvedFamily().empty());
    }
}

TEST_F(WindowLayout, OnlyTheLogoHasAHint) {
    ASSERT_NE(QtWidget(*Form1->Image1), nullptr);
    EXPECT_EQ(QtWidget(*Form1->Image1)->toolTip().toStdString(), "goto website");
    EXPECT_EQ(Form1->Image1->Hint(), "goto website");
    EXPECT_TRUE(Window()->toolTip().isEmpty());
    for (QWidget* child : Window()->findChildren<QWidget*>()) {
        if (child != QtWidget(*Form1->Image1)) {
            EXPECT_TRUE(child->toolTip().isEmpty())
                << child->metaObject()->className() << " has " << child->toolTip().toStdString();
        }
    }
}

// Start-up must reset whatever state the globals held before.
class WindowStartUp : public WindowTest {
  protected:
    // Has to happen before the window is created, as the test looks at what start-up makes of
    // these values. Both flags are set and no ball field is zero, so a speed, direction or flag
    // that start-up forgets to clear shows up.
    void BeforeCreate() override {
        Running = true;
        Aiming = true;
        for (TBall& b : Balls) {
            b = TBall{1.5f, 2.5f, 0.25f, 1.0f};
        }
    }
};

TEST_F(WindowStartUp, BallsAtStartDialAt60FlagsClear) {
    for (int i = 0; i < BallCount; ++i) {
        SCOPED_TRACE("ball " + std::to_string(i));
        EXPECT_EQ(Balls[i].X, StartLayout[i].X);
        EXPECT_EQ(Balls[i].Y, StartLayout[i].Y);
        EXPECT_EQ(Balls[i].Speed, 0.0f);
        EXPECT_EQ(Balls[i].Direction, 0.0f);
    }
    ASSERT_NE(SpeedDial, nullptr);
    EXPECT_EQ(SpeedDial->position(), 60);
    EXPECT_EQ(SpeedDial->maximum(), 100);
    // The dial has two readings: 60 on the scale that ends at 100, and 180 raw. The rib columns in
    // DialStandsAt60 hold for this raw value only.
    EXPECT_EQ(SpeedDial->RawPosition(), 180);
    EXPECT_FALSE(Running);
    EXPECT_FALSE(Aiming);

    ASSERT_NE(TableBitmap, nullptr);
    EXPECT_EQ(TableBitmap->Width(), 960);
    EXPECT_EQ(TableBitmap->Height(), 480);
    const int spriteSizes[4] = {30, 30, 30, 34};
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(Sprites[i], nullptr);
        EXPECT_EQ(Sprites[i]->Width(), spriteSizes[i]);
        EXPECT_EQ(Sprites[i]->Height(), spriteSizes[i]);
    }
}

using WindowPixels = WindowTest;

// Checks every pixel of the window area [left, right) x [top, bottom) that
// `select` accepts against `expected`, naming the first few that differ.
template <class Select, class Expected>
::testing::AssertionResult Region(const QImage& image, int left, int top, int right, int bottom,
                                  Select select, Expected expected) {
    // Counts every differing pixel, while the message lists the first six. If the area is empty or
    // `select` accepts nothing, the count stays 0 and the result is success. Both callbacks
    // receive window coordinates, so a caller comparing with a bitmap subtracts the place of the
    // control itself.
    int bad = 0;
    auto failure = ::testing::AssertionFailure();
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            if (!select(x, y)) {
                continue;
            }
            const TColor got = PixelOf(image, x, y);
            const TColor want = expected(x, y);
            if (got != want) {
                if (bad < 6) {
                    failure << "(" << x << "," << y << ") " << Rgb(got) << " expected " << Rgb(want)
                            << "; ";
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

TEST_F(WindowPixels, CushionBandSurroundsTheTable) {
    const QImage image = Window()->grab().toImage();
    // The coordinates below are client pixels. On a scaled display grab() returns a larger image,
    // and each of them would then point at the wrong place.
    ASSERT_EQ(image.size(), QSize(992, 568));
    // The table covers columns 16 to 975 (16 + 960 - 1) and rows 16 to 495. Cutting it out of the
    // area 6..985 x 6..505 leaves a band 10 pixels wide on each side.
    const auto outsideTable = [](int x, int y) { return x < 16 || x > 975 || y < 16 || y > 495; };
    const auto all = [](int, int) { return true; };
    const auto cushion = [](int, int) { return CushionColor; };

    // The whole band, 6..985 x 6..505 around the paint box: corners, edges and
    // the innermost ring against the table included.
    EXPECT_TRUE(Region(image, 6, 6, 986, 506, outsideTable, cushion));
    for (const QPoint p : {QPoint(6, 6), QPoint(985, 6), QPoint(6, 505), QPoint(985, 505),
                           QPoint(15, 200), QPoint(976, 200), QPoint(400, 15), QPoint(400, 496)}) {
        EXPECT_EQ(Rgb(PixelOf(image, p.x(), p.y())), Rgb(CushionColor)) << p.x() << "," << p.y();
    }
    // The band does not reach into the table: columns 16 and 975, rows 16 and
    // 495 are the table's.
    for (const QPoint p : {QPoint(16, 200), QPoint(975, 200), QPoint(400, 16), QPoint(400, 495)}) {
        EXPECT_EQ(Rgb(PixelOf(image, p.x(), p.y())), Rgb(TableGreen)) << p.x() << "," << p.y();
    }

    // The window's background around it, and in the gaps between the controls.
    const auto background = [](int, int) { return WindowBackground(); };
    // The first four strips form the 6 pixel border around the band; the lower one stops before
    // row 512, where Label5 begins. The last two lie between controls: columns 160 to 195 end
    // short of Label4 at 200, and 645 to 881 fit between Label6, nominally ending at 640, and the
    // logo at 888. Label widths depend on the font, so these gaps need their slack.
    EXPECT_TRUE(Region(image, 0, 0, 992, 6, all, background));
    EXPECT_TRUE(Region(image, 0, 506, 992, 512, all, background));
    EXPECT_TRUE(Region(image, 0, 0, 6, 568, all, background));
    EXPECT_TRUE(Region(image, 986, 0, 992, 568, all, background));
    EXPECT_TRUE(Region(image, 160, 512, 196, 568, all, background));
    EXPECT_TRUE(Region(image, 645, 512, 882, 568, all, background));
}

TEST_F(WindowPixels, TableShowsThePictureWithTheBalls) {
    const QImage image = Window()->grab().toImage();
    ASSERT_EQ(image.size(), QSize(992, 568));
    const auto all = [](int, int) { return true; };
    // This proves only that the window shows TableBitmap, whatever is in it. The single points
    // below check the content against fixed colours, so a wrong picture shown faithfully still
    // fails.
    EXPECT_TRUE(Region(image, 16, 16, 976, 496, all,
                       [](int x, int y) { return TableBitmap->Pixel(x - 16, y - 16); }));
    for (const QPoint p :
         {QPoint(16, 16), QPoint(975, 16), QPoint(16, 495), QPoint(975, 495), QPoint(496, 256)}) {
        EXPECT_EQ(Rgb(PixelOf(image, p.x(), p.y())), Rgb(TableGreen)) << p.x() << "," << p.y();
    }
    for (int i = 0; i < BallCount; ++i) {
        // Ball positions are relative to the table, hence the 16; the cast drops any fraction. The
        // point 16 to the right must be bare cloth, so the start layout may not have another ball
        // there.
        const int x = 16 + static_cast<int>(StartLayout[i].X);
        const int y = 16 + static_cast<int>(StartLayout[i].Y);
        EXPECT_EQ(Rgb(PixelOf(image, x, y)), Rgb(BallColors[i])) << "ball " << i;
        // Just outside the disc the cloth shows again.
        EXPECT_EQ(Rgb(PixelOf(image, x + 16, y)), Rgb(TableGreen)) << "ball " << i;
    }
}

TEST_F(WindowPixels, DialStandsAt60) {
    const QImage image = Window()->grab().toImage();
    // A precondition: at another raw position the ribs fall on other columns, and the list below
    // would report a long row of misleading differences.
    ASSERT_EQ(SpeedDial->RawPosition(), 180);
    const auto all = [](int, int) { return true; };
    EXPECT_TRUE(Region(image, 464, 536, 614, 566, all,
                       [](int x, int y) { return SpeedDial->ShownPixel(x - 464, y - 536); }));

    // Where the ribs of a wheel turned to 180 fall, along the middle row.
    std::vector<bool> rib(150, false);
    // Each pair is the first and last column of a rib, both included: {29, 32} marks four columns.
    // Ribs are five wide in the middle and narrow towards the ends, as on a wheel seen from the
    // front. Only the first pair names its type; the loop deduces that of the others from it.
    for (const auto& [from, to] :
         {std::pair{3, 3}, {5, 6},     {10, 11},   {15, 17},   {21, 24},   {29, 32},  {37, 40},
          {46, 50},        {55, 59},   {65, 69},   {75, 79},   {85, 89},   {95, 99},  {104, 108},
          {113, 117},      {122, 124}, {129, 131}, {136, 137}, {141, 142}, {145, 146}}) {
        for (int c = from; c <= to; ++c) {
            rib[static_cast<std::size_t>(c)] = true;
        }
    }
    // If both colours were the same, the column check would pass wherever the ribs were.
    ASSERT_NE(SpeedDial->notchColor(), SpeedDial->BGcolor());
    // Leaves out the two outermost columns at each end; the comparison with ShownPixel above
    // covers those. Column 3, the first rib, is column 467 of the window.
    for (int c = 2; c < 148; ++c) {
        const TColor want =
            rib[static_cast<std::size_t>(c)] ? SpeedDial->notchColor() : SpeedDial->BGcolor();
        EXPECT_EQ(Rgb(PixelOf(image, 464 + c, 536 + 15)), Rgb(want)) << "column " << c;
    }
}

TEST_F(WindowPixels, LogoLetsTheBackgroundThroughItsKeyColour) {
    const QImage image = Window()->grab().toImage();
    const TBitmap& logo = Form1->Image1->Picture();
    ASSERT_EQ(logo.Width(), 79);
    ASSERT_EQ(logo.Height(), 19);
    // The key is read from the bottom left pixel of the picture, row 18 of 19, and each pixel of
    // that colour has to show the window's background.
    const TColor key = logo.Pixel(0, 18);
    EXPECT_EQ(Rgb(key), Rgb(RGB(253, 253, 253)));
    int drawn = 0;
    for (int y = 0; y < 19; ++y) {
        for (int x = 0; x < 79; ++x) {
            drawn += logo.Pixel(x, y) != key ? 1 : 0;
        }
    }
    // A picture made up of the key colour alone would satisfy the comparison below with nothing
    // but background, so at least one other pixel is required.
    EXPECT_GT(drawn, 0) << "the logo shows nothing";
    const auto all = [](int, int) { return true; };
    EXPECT_TRUE(Region(image, 888, 528, 967, 547, all, [&](int x, int y) {
        const TColor c = logo.Pixel(x - 888, y - 528);
        return c == key ? WindowBackground() : c;
    }));
}

} // namespace
