#pragma once
// What the window bench's measurements share: the bench's own clock, the
// percentiles every distribution is written as, running the event loop for a
// while, and the paint box's repaint times.
//
// Every figure is written once, where it is measured, into the JSON object
// that goes out (plain data: bench/render.py turns it into the page). Times are
// in microseconds or milliseconds as the key says; shares are fractions of one.

#include <QJsonObject>
#include <QObject>
#include <chrono>
#include <vector>

class QEvent;
class QWidget;

// steady_clock: independent of the time-stamp counter the program paces with.
using Clock = std::chrono::steady_clock;

double Micros(Clock::time_point from, Clock::time_point to);
double Millis(Clock::time_point from, Clock::time_point to);

// Nearest-rank p50, p90, p99, the largest and the mean of `values` (all 0 for none).
QJsonObject Percentiles(std::vector<double> values);

// Runs the event loop for `seconds`, as between a user's actions.
void RunEventLoopFor(double seconds);

// When a widget starts each repaint. On Wayland, where a picture may wait for
// the compositor's next frame, the paint box's repaint is what puts it into
// the window, from an event handled in some later dispatch.
class RepaintTimes : public QObject {
  public:
    explicit RepaintTimes(QWidget* widget);
    ~RepaintTimes() override;
    RepaintTimes(const RepaintTimes&) = delete;
    RepaintTimes& operator=(const RepaintTimes&) = delete;
    const std::vector<Clock::time_point>& Times() const { return times_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget* widget_;
    std::vector<Clock::time_point> times_;
};
