// Which mouse input reaches the paint box while a button is down. A left press
// holds the mouse for it until that button comes up: the cue follows the pointer
// off the table and a release anywhere shoots. With another button the paint box
// hears of the pointer only while it is over the table. The events go to the
// window, as a display sends them, and the toolkit routes them.

#include <vector>

#include "window_fixture.h"

namespace {

using MouseCapture = WindowTest;

TEST_F(MouseCapture, OnlyTheLeftButtonFollowsThePointerOffTheTable) {
    const QPoint below(580, 600);   // below the window
    const QPoint cushion(580, 488); // on the cushion frame, in the window
    const QPoint table(580, 300);   // over the table
    const QPoint back(580, 350);    // over the table again
    struct Row {
        const char* what;
        Qt::MouseButton button;
        std::vector<QPoint> path; // after the first move, to `table`
        QPoint cueEnd;
        bool shoots;
    };
    const Row rows[] = {
        {"left, released below the window", Qt::LeftButton, {below}, below, true},
        {"left, released on the cushion", Qt::LeftButton, {cushion}, cushion, true},
        {"right, released below the window", Qt::RightButton, {below}, table, false},
        {"right, released on the cushion", Qt::RightButton, {cushion}, table, false},
        {"middle, released below the window", Qt::MiddleButton, {below}, table, false},
        {"right, off the table and back", Qt::RightButton, {below, back}, back, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        PutBallsAtStart();
        WindowPress(580, 160, row.button);
        ASSERT_TRUE(Aiming) << "the press did not reach the paint box";
        ASSERT_EQ(SelectedBall, 2);
        WindowMove(table.x(), table.y());
        ASSERT_EQ(CueEnd, (TSmallPoint{580, 300})) << "a move over the table did not arrive";

        std::vector<TColor> beforeLastMove;
        for (const QPoint& p : row.path) {
            beforeLastMove = TablePicture();
            WindowMove(p.x(), p.y());
        }
        EXPECT_EQ(CueEnd, (TSmallPoint{static_cast<std::int16_t>(row.cueEnd.x()),
                                       static_cast<std::int16_t>(row.cueEnd.y())}));
        // Drawn to the table's bottom edge only when the cue end lies below it.
        EXPECT_EQ(Rgb(TableBitmap->Pixel(580, 479)),
                  Rgb(row.cueEnd.y() > 479 ? CueColor : TableGreen));
        if (row.cueEnd != row.path.back()) {
            EXPECT_TRUE(TablePicture() == beforeLastMove) << "a move off the table redrew it";
        }

        const QPoint end = row.path.back();
        const bool shot = ShotStoppedAfter([&] { WindowRelease(end.x(), end.y(), row.button); });

        EXPECT_EQ(shot, row.shoots);
        if (row.shoots) {
            EXPECT_FALSE(Aiming);
            EXPECT_EQ(Balls[2].Speed, CueSpeed);
            // Pulled straight down: the ball goes straight up.
            EXPECT_EQ(Balls[2].Direction, static_cast<float>(-HalfPiL));
        } else {
            // The release never reached the paint box, so it is still aiming.
            EXPECT_TRUE(Aiming);
            EXPECT_EQ(Balls[2].Speed, 0.0f);
            EXPECT_EQ(Balls[2].X, StartLayout[2].X);
            EXPECT_EQ(Balls[2].Y, StartLayout[2].Y);
        }
    }
}

} // namespace
