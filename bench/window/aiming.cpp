#include "aiming.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QMouseEvent>
#include <QPoint>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "common.h"
#include "drawing/table_picture.h"
#include "simulation/shot_loop.h"
#include "simulation/table.h"
#include "window_access.h"

namespace {

// Moves at most this far from the previous pointer position count as short.
constexpr int ShortMovePixels = 8;

// The pointer's path while aiming, in paint-box pixels, from the press point
// back to it (a release there does not shoot). What a hand does: small
// movements while it settles on the ball, a slow pull of the cue, then quick
// sweeps across the table and past its edges (the paint box holds the mouse
// from the press on, so those moves arrive too).
std::vector<QPoint> AimingPath(QPoint press) {
    std::vector<QPoint> path;
    auto lineTo = [&](QPoint to, double step) {
        const QPoint from = path.empty() ? press : path.back();
        const double dx = to.x() - from.x();
        const double dy = to.y() - from.y();
        const int n = std::max(1, static_cast<int>(std::ceil(std::hypot(dx, dy) / step)));
        for (int i = 1; i <= n; ++i) {
            path.emplace_back(from.x() + static_cast<int>(std::lround(dx * i / n)),
                              from.y() + static_cast<int>(std::lround(dy * i / n)));
        }
    };
    // A widening curl around the ball, about 2.5 pixels a move.
    double angle = 0.0;
    for (int i = 1; i <= 60; ++i) {
        const double radius = 3.0 + 0.3 * i;
        angle += 2.5 / radius;
        path.emplace_back(press.x() + static_cast<int>(std::lround(radius * std::cos(angle))),
                          press.y() + static_cast<int>(std::lround(radius * std::sin(angle))));
    }
    // The slow pull, 4 pixels a move.
    lineTo(QPoint(press.x() - 240, press.y() + 200), 4.0);
    // The sweeps, 48 pixels a move, to 20 pixels inside each corner and 60
    // pixels past the left and right edges.
    const int right = TableWidth - 20;
    const int bottom = TableHeight - 20;
    for (const QPoint to :
         {QPoint(right, 20), QPoint(20, bottom), QPoint(right, bottom), QPoint(20, 20),
          QPoint(-60, TableHeight / 2), QPoint(TableWidth + 60, TableHeight / 2)}) {
        lineTo(to, 48.0);
    }
    lineTo(press, 48.0);
    return path;
}

QJsonObject NotMeasured(const std::string& why) {
    return {{"measured", false}, {"error", QString::fromStdString(why)}};
}

std::string At(QPoint p) {
    return "(" + std::to_string(p.x()) + ", " + std::to_string(p.y()) + ")";
}

} // namespace

QJsonObject MeasureAiming(const AimSettings& settings) {
    TPaintBox* box = Form1->PaintBox1;
    QWidget* widget = PaintBoxWidget();
    if (!widget) {
        return NotMeasured("the paint box has no widget");
    }
    // The start layout, shown, as the space bar leaves it.
    Running = false;
    ResetBalls();
    PaintTable();
    ShowTable();
    RunEventLoopFor(0.1);

    const TBall& white = Balls[2];
    const QPoint press(static_cast<int>(std::lround(white.X)),
                       static_cast<int>(std::lround(white.Y)));
    auto send = [widget](QEvent::Type type, QPoint at, Qt::MouseButton button,
                         Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(at), QPointF(widget->mapToGlobal(at)), button, buttons,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &e);
    };
    // Ends the gesture whatever happened: with the cue back at the press
    // point the release cannot start a shot, which nothing here would stop.
    auto release = [&] {
        CueEnd = CueStart;
        send(QEvent::MouseButtonRelease, press, Qt::LeftButton, Qt::NoButton);
    };

    RepaintTimes repaints(widget);
    Clock::time_point t0 = Clock::now();
    send(QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
    const double pressUs = Micros(t0, Clock::now());
    if (!Aiming || SelectedBall != 2) {
        release();
        return NotMeasured("the press at " + At(press) +
                           " did not select the white ball (selected " +
                           std::to_string(SelectedBall) + ")");
    }

    const std::vector<QPoint> path = AimingPath(press);
    std::vector<double> all, shortOnes, longOnes;
    std::vector<Clock::time_point> heldAt;
    std::size_t heldShort = 0;
    QPoint previous = press;
    for (int round = 0; round < settings.rounds; ++round) {
        for (const QPoint at : path) {
            t0 = Clock::now();
            send(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
            const Clock::time_point t1 = Clock::now();
            if (CueEnd !=
                TSmallPoint{static_cast<std::int16_t>(at.x()), static_cast<std::int16_t>(at.y())}) {
                release();
                return NotMeasured("the move to " + At(at) + " did not reach the move handler");
            }
            const double us = Micros(t0, t1);
            const bool isShort = std::max(std::abs(at.x() - previous.x()),
                                          std::abs(at.y() - previous.y())) <= ShortMovePixels;
            all.push_back(us);
            (isShort ? shortOnes : longOnes).push_back(us);
            if (box->HasUnshown()) {
                heldAt.push_back(t1);
                heldShort += isShort ? 1 : 0;
            }
            previous = at;
            // The event loop runs between moves, as between a real mouse's reports.
            RunEventLoopFor(settings.intervalMs / 1000.0);
        }
    }
    t0 = Clock::now();
    release();
    const double releaseUs = Micros(t0, Clock::now());
    // Time for a held picture to go out with the compositor's next frame.
    RunEventLoopFor(0.2);
    if (Aiming || Running) {
        return NotMeasured("the release did not end the gesture");
    }

    // A held move's return -> the paint box's next repaint, which puts that
    // move's picture (or a later one) into the window.
    std::vector<double> toRepaint;
    std::size_t heldNeverShown = 0;
    const std::vector<Clock::time_point>& times = repaints.Times();
    for (const Clock::time_point t : heldAt) {
        const auto next = std::lower_bound(times.begin(), times.end(), t);
        if (next == times.end()) {
            ++heldNeverShown;
        } else {
            toRepaint.push_back(Micros(t, *next));
        }
    }
    return {{"measured", true},
            {"error", ""},
            {"press", QJsonArray{press.x(), press.y()}},
            {"rounds", settings.rounds},
            {"interval_ms", settings.intervalMs},
            {"short_move_px", ShortMovePixels},
            {"moves", static_cast<qint64>(all.size())},
            {"short_moves", static_cast<qint64>(shortOnes.size())},
            {"held", static_cast<qint64>(heldAt.size())},
            {"held_short", static_cast<qint64>(heldShort)},
            {"held_never_shown", static_cast<qint64>(heldNeverShown)},
            // From just before the send to its return, us.
            {"all_us", Percentiles(all)},
            {"short_us", Percentiles(shortOnes)},
            {"long_us", Percentiles(longOnes)},
            {"held_to_repaint_us", Percentiles(toRepaint)},
            {"press_us", pressUs},
            {"release_us", releaseUs}};
}
