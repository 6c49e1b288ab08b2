// The real main window under a real display server (X11 or Wayland), measured
// with a clock of its own (steady_clock, independent of the time-stamp counter
// the program paces with):
//
//   - start-up: from main() to the first painted window, and how much of it
//     the clock calibration takes;
//   - idle: the process's CPU time against wall time while the event loop
//     waits with no shot running;
//   - the paced shot loop at several dial positions: steps per second against
//     the dial's table, and the frame's own work (eight steps, the event
//     dispatch, PaintBalls and ShowTable: everything but the busy wait), piece
//     by piece;
//   - aiming: a press on the white ball, a few hundred mouse moves (each one
//     redraws the table with the cue and shows it), a release that does not
//     shoot; the move handler's time, each move alone;
//   - peak resident memory.
//
// The program is started as its own main() starts it; the measuring runs as a
// handler nested in the event loop, as a shot started by a mouse release does.
// The figures are written as JSON (plain data, on standard output or to --out
// FILE), progress on standard error; bench/render.py turns the figures of every
// setup into docs/PERFORMANCE.md. Run it under an X server with a window
// manager or under a Wayland compositor (scripts/bench does both).

#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMetaEnum>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPointingDevice>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "drawing/table_picture.h"
#include "platform/forms/application.h"
#include "platform/forms/qt/qt_native.h"
#include "platform/system/clocks.h"
#include "simulation/cycle_counter.h"
#include "simulation/shot_loop.h"
#include "simulation/table.h"

namespace {

using Clock = std::chrono::steady_clock;

double Micros(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::micro>(to - from).count();
}
double Millis(Clock::time_point from, Clock::time_point to) {
    return Micros(from, to) / 1000.0;
}

// ------------------------------------------------------------------ options

struct Options {
    double secondsPerPosition = 5.0;
    double warmupSeconds = 0.5;
    double idleSeconds = 10.0;
    double launchedAt = 0.0; // seconds since the epoch, as the caller's clock read it
    std::vector<int> positions{0, 30, 60, 100};
    bool showProgram = true;     // the program's own ShowTable
    bool showWholeTrial = false; // a trial that copies and repaints the whole picture
    int aimRounds = 2;           // rounds of the aiming path; 0 leaves aiming out
    double aimIntervalMs = 4.0;  // between two aiming moves, the event loop runs
    std::string outPath;         // where to write the figures (standard output if empty)
};

void Usage(const char* name) {
    std::fprintf(stderr,
                 "usage: %s [--seconds S] [--warmup S] [--idle S] [--positions P,P,...]\n"
                 "          [--launched-at EPOCH_SECONDS] [--show program|whole|both]\n"
                 "          [--aim-rounds N] [--aim-interval MS] [--out FILE]\n"
                 "  --seconds    measured seconds of shot at each dial position (default 5)\n"
                 "  --warmup     seconds of each shot left out of the figures (default 0.5)\n"
                 "  --idle       seconds of idle event loop for the CPU figure (default 10;\n"
                 "               0 leaves it out)\n"
                 "  --launched-at  the wall-clock time (seconds since the epoch, e.g. bash's\n"
                 "               $EPOCHREALTIME) just before this program was started\n"
                 "  --positions  dial positions, 0..100 (default 0,30,60,100)\n"
                 "  --show       program: the program's ShowTable; whole: a bench-side trial\n"
                 "               that copies and repaints the whole picture each frame\n"
                 "               (default program)\n"
                 "  --aim-rounds rounds of the aiming path, about 200 moves each (default 2;\n"
                 "               0 leaves aiming out)\n"
                 "  --aim-interval  milliseconds of event loop between two aiming moves\n"
                 "               (default 4: a mouse that reports 250 times a second)\n"
                 "  --out        write the figures (JSON) to FILE, not to standard output\n",
                 name);
}

bool ParseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) {
            return false;
        }
        const std::string value = argv[++i];
        char* end = nullptr;
        if (arg == "--launched-at") {
            o.launchedAt = std::strtod(value.c_str(), &end);
            if (*end != '\0' || !(o.launchedAt > 0.0)) {
                return false;
            }
        } else if (arg == "--seconds" || arg == "--warmup" || arg == "--idle" ||
                   arg == "--aim-interval") {
            const double v = std::strtod(value.c_str(), &end);
            if (*end != '\0' || !(v >= 0.0)) {
                return false;
            }
            (arg == "--seconds"        ? o.secondsPerPosition
             : arg == "--warmup"       ? o.warmupSeconds
             : arg == "--aim-interval" ? o.aimIntervalMs
                                       : o.idleSeconds) = v;
        } else if (arg == "--aim-rounds") {
            const long n = std::strtol(value.c_str(), &end, 10);
            if (value.empty() || *end != '\0' || n < 0 || n > 100) {
                return false;
            }
            o.aimRounds = static_cast<int>(n);
        } else if (arg == "--out") {
            if (value.empty()) {
                return false;
            }
            o.outPath = value;
        } else if (arg == "--positions") {
            o.positions.clear();
            std::stringstream list(value);
            std::string item;
            while (std::getline(list, item, ',')) {
                const long p = std::strtol(item.c_str(), &end, 10);
                if (item.empty() || *end != '\0' || p < 0 || p > 100) {
                    return false;
                }
                o.positions.push_back(static_cast<int>(p));
            }
            if (o.positions.empty()) {
                return false;
            }
        } else if (arg == "--show") {
            o.showProgram = value == "program" || value == "both";
            o.showWholeTrial = value == "whole" || value == "both";
            if (!o.showProgram && !o.showWholeTrial) {
                return false;
            }
        } else {
            return false;
        }
    }
    return o.secondsPerPosition > 0.0;
}

// ------------------------------------------------------------------ process figures

double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double PeakRssMiB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0; // ru_maxrss is in KiB on Linux
}

// Milliseconds from the process's creation to now, from the kernel's start time
// in clock ticks since boot: as coarse as the tick (10 ms here). Negative if
// it cannot be read.
double MillisSinceProcessStart() {
    std::ifstream stat("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos) {
        return -1.0;
    }
    // After the command name: state is field 3, starttime field 22.
    std::istringstream rest(text.substr(close + 2));
    std::string field;
    unsigned long long startTicks = 0;
    for (int f = 3; f <= 22 && rest >> field; ++f) {
        if (f == 22) {
            startTicks = std::strtoull(field.c_str(), nullptr, 10);
        }
    }
    timespec boot{};
    clock_gettime(CLOCK_BOOTTIME, &boot);
    const double nowMs =
        static_cast<double>(boot.tv_sec) * 1e3 + static_cast<double>(boot.tv_nsec) / 1e6;
    const double startMs =
        static_cast<double>(startTicks) * 1e3 / static_cast<double>(sysconf(_SC_CLK_TCK));
    return startTicks == 0 ? -1.0 : nowMs - startMs;
}

// ------------------------------------------------------------------ start-up

// The calibration is the only reader of the tick count during start-up: its
// first and last reads bracket it.
bool tickCountRead = false;
Clock::time_point firstTickCountRead;
Clock::time_point lastTickCountRead;

std::uint32_t TimedTickCount() {
    const std::uint32_t ticks = SystemTickCount();
    const Clock::time_point now = Clock::now();
    if (!tickCountRead) {
        tickCountRead = true;
        firstTickCountRead = now;
    }
    lastTickCountRead = now;
    return ticks;
}

struct StartupFigures {
    double processStartToMainMs = -1.0;
    bool fromLaunch = false; // processStartToMainMs taken from the caller's launch time
    Clock::time_point main;
    Clock::time_point initialised;
    Clock::time_point formCreated;
    Clock::time_point exposed;
    Clock::time_point firstPaintEvent;
    Clock::time_point painted;
    bool sawExpose = false;
    QRect firstPaintRect;
    double peakRssMiB = 0.0;
};

// Watches for the main window's first expose and first paint; once the paint is
// done (the next turn of the event loop), starts the measuring.
class FirstPaintWatch : public QObject {
  public:
    FirstPaintWatch(StartupFigures& figures, std::function<void()> whenPainted)
        : figures_(figures), whenPainted_(std::move(whenPainted)) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && !figures_.sawExpose) {
            if (auto* window = qobject_cast<QWindow*>(watched); window && window->isExposed()) {
                figures_.sawExpose = true;
                figures_.exposed = Clock::now();
            }
        } else if (event->type() == QEvent::Paint && !armed_ && Form1 &&
                   watched == QtWindow(Form1->Handle())) {
            armed_ = true;
            figures_.firstPaintEvent = Clock::now();
            figures_.firstPaintRect = static_cast<QPaintEvent*>(event)->rect();
            // The form's paint, its children's and the flush to the X server
            // all finish before the event loop turns again.
            QTimer::singleShot(0, [this] {
                figures_.painted = Clock::now();
                whenPainted_();
            });
        }
        return false;
    }

  private:
    StartupFigures& figures_;
    std::function<void()> whenPainted_;
    bool armed_ = false;
};

// ------------------------------------------------------------------ idle

struct IdleFigures {
    double wallSeconds = 0.0;
    double cpuSeconds = 0.0;
    std::map<int, int> eventsByType; // what woke the process, if anything did
};

// Counts every event the application delivers: an idle window should see none
// but the timer that ends the measuring.
class EventCounter : public QObject {
  public:
    explicit EventCounter(std::map<int, int>& counts) : counts_(counts) {}

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        ++counts_[static_cast<int>(event->type())];
        return false;
    }

  private:
    std::map<int, int>& counts_;
};

void RunEventLoopFor(double seconds) {
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(seconds * 1000.0), &loop, &QEventLoop::quit);
    loop.exec();
}

IdleFigures MeasureIdle(double seconds) {
    IdleFigures r;
    EventCounter counter(r.eventsByType);
    qApp->installEventFilter(&counter);
    const double cpu0 = CpuSeconds();
    const Clock::time_point t0 = Clock::now();
    RunEventLoopFor(seconds);
    r.wallSeconds = Micros(t0, Clock::now()) / 1e6;
    r.cpuSeconds = CpuSeconds() - cpu0;
    qApp->removeEventFilter(&counter);
    return r;
}

// ------------------------------------------------------------------ the shot

struct FrameTimes {
    Clock::time_point dispatchStart;
    Clock::time_point dispatchEnd;
    Clock::time_point dialRead;
    Clock::time_point paintStart; // right after the wait
    Clock::time_point paintEnd;
    Clock::time_point showEnd;
    std::int64_t paintStartCycles = 0;
    // The show only updated the paint box's own buffer: the window gets the
    // picture later, with the window system's next frame (the frame clock's
    // pacing on Wayland), from an event handled in some later dispatch.
    bool held = false;
    // The paint box was repainted during this frame's dispatch (a held picture
    // going out), starting at repaintStart.
    bool repaintInDispatch = false;
    Clock::time_point repaintStart;
};

// When the paint box's widget starts each repaint. On Wayland, where a
// picture may wait for the compositor's next frame, that is the repaint that
// puts it into the window, from an event handled in some later dispatch.
class RepaintTimes : public QObject {
  public:
    explicit RepaintTimes(QWidget* widget) : widget_(widget) { widget_->installEventFilter(this); }
    ~RepaintTimes() override { widget_->removeEventFilter(this); }
    const std::vector<Clock::time_point>& Times() const { return times_; }

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            times_.push_back(Clock::now());
        }
        return false;
    }

  private:
    QWidget* widget_;
    std::vector<Clock::time_point> times_;
};

// The main window's own shot view (events, dial, redraw, show), with every
// call timed. It ends the shot from inside the dispatch once the measuring
// time is up, as a press or the space bar would.
class MeasuringShotView final : public TShotView {
  public:
    explicit MeasuringShotView(bool wholePicture)
        : wholePicture_(wholePicture), repaints_(QtWidget(*Form1->PaintBox1)) {}

    void Begin(Clock::time_point stopAt, std::size_t expectedFrames) {
        stopAt_ = stopAt;
        frames_.clear();
        frames_.reserve(expectedFrames);
    }
    const std::vector<FrameTimes>& Frames() const { return frames_; }

    void DispatchEvents() override {
        FrameTimes f;
        const std::size_t repaintsBefore = repaints_.Times().size();
        f.dispatchStart = Clock::now();
        Application->ProcessMessages();
        f.dispatchEnd = Clock::now();
        if (repaints_.Times().size() > repaintsBefore) {
            f.repaintInDispatch = true;
            f.repaintStart = repaints_.Times()[repaintsBefore];
        }
        if (f.dispatchEnd >= stopAt_) {
            Running = false;
        }
        frames_.push_back(f);
    }
    std::uint8_t DialPosition() override {
        const std::uint8_t p = SpeedDial->position();
        frames_.back().dialRead = Clock::now();
        return p;
    }
    void RedrawBalls() override {
        frames_.back().paintStartCycles = ReadCycleCounter();
        frames_.back().paintStart = Clock::now();
        PaintBalls();
        frames_.back().paintEnd = Clock::now();
    }
    void ShowPicture() override {
        if (wholePicture_) {
            // The trial: the whole 960 x 480 picture copied onto the paint box,
            // one synchronous repaint of all of it, whatever changed.
            Form1->PaintBox1->Canvas()->Draw(0, 0, *TableBitmap);
        } else {
            ShowTable();
        }
        frames_.back().showEnd = Clock::now();
        frames_.back().held = Form1->PaintBox1->HasUnshown();
    }

  private:
    bool wholePicture_;
    RepaintTimes repaints_;
    Clock::time_point stopAt_;
    std::vector<FrameTimes> frames_;
};

struct Percentiles {
    double p50 = 0, p90 = 0, p99 = 0, max = 0, mean = 0;
};

// Nearest-rank percentiles.
Percentiles Summarise(std::vector<double> v) {
    Percentiles p;
    if (v.empty()) {
        return p;
    }
    std::sort(v.begin(), v.end());
    auto rank = [&](double q) {
        const auto i = static_cast<std::size_t>(std::ceil(q * static_cast<double>(v.size())));
        return v[std::min(v.size() - 1, i == 0 ? 0 : i - 1)];
    };
    p.p50 = rank(0.50);
    p.p90 = rank(0.90);
    p.p99 = rank(0.99);
    p.max = v.back();
    double sum = 0;
    for (double x : v) {
        sum += x;
    }
    p.mean = sum / static_cast<double>(v.size());
    return p;
}

struct ShotFigures {
    int position = 0;
    std::int64_t pauseUs = 0;
    double tableStepsPerSecond = 0;
    double achievedStepsPerSecond = 0;
    std::size_t frames = 0;
    Percentiles work, steps, dispatch, paintBalls, show, workWithoutShow;
    // From the start of a repaint in the dispatch to the dispatch's end: an
    // upper bound of what putting a held picture into the window cost.
    Percentiles repaint;
    std::size_t framesWithRepaint = 0;
    double overrunShare = 0;     // frames whose work took longer than the pause
    double lostShare = 0;        // wall time those frames ran past their pause
    double lateShare = 0;        // wall time waits ended after their target (the
                                 // process was not running when the pause ran out)
    double showShareOfWork = 0;  // sum of ShowTable over sum of work
    double over250ShowShare = 0; // the same over the frames whose work passed 250 us
    std::size_t framesOver250 = 0;
    double heldShare = 0; // frames whose picture the show held back
    double measuredTicksPerMicrosecond = 0;
};

constexpr double WorkTargetUs = 250.0;
constexpr double SettleSeconds = 1.0;

ShotFigures RunMeasuredShot(MeasuringShotView& view, int position, const Options& o) {
    // A fresh table as after a release, with the white ball struck up and left.
    for (int i = 0; i < BallCount; ++i) {
        Balls[i] = StartLayout[i];
    }
    Balls[2].Speed = CueSpeed;
    Balls[2].Direction = VectorAngle(-3.0f, -1.0f);
    SpeedDial->Setposition(static_cast<std::uint8_t>(position));
    PaintTable();
    ShowTable();

    const std::int64_t pause = FramePause(static_cast<std::uint8_t>(position));
    const double total = o.warmupSeconds + o.secondsPerPosition;
    const auto expected =
        static_cast<std::size_t>(total * 1e6 / static_cast<double>(pause) * 1.2) + 64;
    const Clock::time_point start = Clock::now();
    view.Begin(
        start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(total)),
        expected);
    RunShot(view);

    ShotFigures r;
    r.position = position;
    r.pauseUs = pause;
    r.tableStepsPerSecond = StepsPerFrame * 1e6 / static_cast<double>(pause);

    const std::vector<FrameTimes>& f = view.Frames();
    const Clock::time_point measureFrom =
        start +
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(o.warmupSeconds));
    std::size_t first = 0;
    while (first < f.size() && f[first].paintStart < measureFrom) {
        ++first;
    }
    if (f.size() < first + 3) {
        return r;
    }
    const std::size_t last = f.size() - 1;
    r.frames = last - first;
    const double spanUs = Micros(f[first].paintStart, f[last].paintStart);
    r.achievedStepsPerSecond = StepsPerFrame * static_cast<double>(r.frames) * 1e6 / spanUs;
    r.measuredTicksPerMicrosecond =
        static_cast<double>(f[last].paintStartCycles - f[first].paintStartCycles) / spanUs;

    std::vector<double> work, steps, dispatch, paint, show, rest, repaint;
    double workSum = 0, showSum = 0, over250Work = 0, over250Show = 0;
    std::size_t overruns = 0;
    std::size_t held = 0;
    double lostUs = 0;
    double lateUs = 0;
    for (std::size_t k = first; k < last; ++k) {
        const FrameTimes& a = f[k];
        const FrameTimes& b = f[k + 1];
        const double w = Micros(a.paintStart, b.dialRead);
        const double s = Micros(a.paintEnd, a.showEnd);
        work.push_back(w);
        paint.push_back(Micros(a.paintStart, a.paintEnd));
        show.push_back(s);
        steps.push_back(Micros(a.showEnd, b.dispatchStart));
        dispatch.push_back(Micros(b.dispatchStart, b.dialRead));
        rest.push_back(w - s);
        held += a.held ? 1 : 0;
        if (b.repaintInDispatch) {
            repaint.push_back(Micros(b.repaintStart, b.dispatchEnd));
        }
        const double p = Micros(a.paintStart, b.paintStart);
        lateUs += std::max(0.0, p - std::max(w, static_cast<double>(pause)));
        workSum += w;
        showSum += s;
        if (w > static_cast<double>(pause)) {
            ++overruns;
            lostUs += w - static_cast<double>(pause);
        }
        if (w > WorkTargetUs) {
            ++r.framesOver250;
            over250Work += w;
            over250Show += s;
        }
    }
    r.work = Summarise(work);
    r.steps = Summarise(steps);
    r.dispatch = Summarise(dispatch);
    r.paintBalls = Summarise(paint);
    r.show = Summarise(show);
    r.workWithoutShow = Summarise(rest);
    r.repaint = Summarise(repaint);
    r.framesWithRepaint = repaint.size();
    r.overrunShare = static_cast<double>(overruns) / static_cast<double>(work.size());
    r.heldShare = static_cast<double>(held) / static_cast<double>(work.size());
    r.lostShare = lostUs / spanUs;
    r.lateShare = lateUs / spanUs;
    r.showShareOfWork = showSum / workSum;
    r.over250ShowShare = over250Work > 0 ? over250Show / over250Work : 0.0;
    return r;
}

// ------------------------------------------------------------------ aiming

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
    // The sweeps, 48 pixels a move.
    for (const QPoint to : {QPoint(940, 20), QPoint(20, 460), QPoint(940, 460), QPoint(20, 20),
                            QPoint(-60, 240), QPoint(1020, 240)}) {
        lineTo(to, 48.0);
    }
    lineTo(press, 48.0);
    return path;
}

// Moves at most this far from the previous pointer position count as short.
constexpr int ShortMovePixels = 8;

struct AimFigures {
    bool measured = false;
    std::string error; // why it was not measured
    QPoint press;
    std::size_t moves = 0, shortMoves = 0, held = 0, heldShort = 0, heldNeverShown = 0;
    Percentiles all, shortOnes, longOnes; // send -> the handler returned, us
    Percentiles heldToRepaint;            // a held move's return -> the next repaint, us
    double pressUs = 0, releaseUs = 0;
};

AimFigures MeasureAiming(const Options& o) {
    AimFigures r;
    TPaintBox* box = Form1->PaintBox1;
    QWidget* widget = QtWidget(*box);
    if (!widget) {
        r.error = "the paint box has no widget";
        return r;
    }
    // The start layout, shown, as the space bar leaves it.
    Running = false;
    ResetBalls();
    PaintTable();
    ShowTable();
    RunEventLoopFor(0.1);

    const TBall& white = Balls[2];
    r.press =
        QPoint(static_cast<int>(std::lround(white.X)), static_cast<int>(std::lround(white.Y)));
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
        send(QEvent::MouseButtonRelease, r.press, Qt::LeftButton, Qt::NoButton);
    };

    RepaintTimes repaints(widget);
    Clock::time_point t0 = Clock::now();
    send(QEvent::MouseButtonPress, r.press, Qt::LeftButton, Qt::LeftButton);
    r.pressUs = Micros(t0, Clock::now());
    if (!Aiming || SelectedBall != 2) {
        r.error = "the press at (" + std::to_string(r.press.x()) + ", " +
                  std::to_string(r.press.y()) + ") did not select the white ball (selected " +
                  std::to_string(SelectedBall) + ")";
        release();
        return r;
    }

    const std::vector<QPoint> path = AimingPath(r.press);
    std::vector<double> all, shortOnes, longOnes;
    std::vector<Clock::time_point> heldAt;
    QPoint previous = r.press;
    for (int round = 0; round < o.aimRounds; ++round) {
        for (const QPoint at : path) {
            t0 = Clock::now();
            send(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
            const Clock::time_point t1 = Clock::now();
            if (CueEnd !=
                TSmallPoint{static_cast<std::int16_t>(at.x()), static_cast<std::int16_t>(at.y())}) {
                r.error = "the move to (" + std::to_string(at.x()) + ", " + std::to_string(at.y()) +
                          ") did not reach the move handler";
                release();
                return r;
            }
            const double us = Micros(t0, t1);
            const bool isShort = std::max(std::abs(at.x() - previous.x()),
                                          std::abs(at.y() - previous.y())) <= ShortMovePixels;
            all.push_back(us);
            (isShort ? shortOnes : longOnes).push_back(us);
            if (box->HasUnshown()) {
                heldAt.push_back(t1);
                r.heldShort += isShort ? 1 : 0;
            }
            previous = at;
            // The event loop runs between moves, as between a real mouse's reports.
            RunEventLoopFor(o.aimIntervalMs / 1000.0);
        }
    }
    t0 = Clock::now();
    release();
    r.releaseUs = Micros(t0, Clock::now());
    // Time for a held picture to go out with the compositor's next frame.
    RunEventLoopFor(0.2);
    if (Aiming || Running) {
        r.error = "the release did not end the gesture";
        return r;
    }

    std::vector<double> toRepaint;
    const std::vector<Clock::time_point>& times = repaints.Times();
    for (const Clock::time_point t : heldAt) {
        const auto next = std::lower_bound(times.begin(), times.end(), t);
        if (next == times.end()) {
            ++r.heldNeverShown;
        } else {
            toRepaint.push_back(Micros(t, *next));
        }
    }
    r.moves = all.size();
    r.shortMoves = shortOnes.size();
    r.held = heldAt.size();
    r.all = Summarise(all);
    r.shortOnes = Summarise(shortOnes);
    r.longOnes = Summarise(longOnes);
    r.heldToRepaint = Summarise(toRepaint);
    r.measured = true;
    return r;
}

// ------------------------------------------------------------------ report

struct Results {
    std::string platform;
    double devicePixelRatio = 0;
    QSize clientSize; // the main window's client area, in its own (logical) pixels
    QSize screenSize; // the screen, in logical pixels
    StartupFigures startup;
    double calibrationMs = 0;
    Clock::time_point calibrationStart;
    Clock::time_point calibrationEnd;
    IdleFigures idle;
    AimFigures aim;
    bool aimRun = false;
    std::vector<ShotFigures> program;
    std::vector<ShotFigures> wholeTrial;
    double peakRssMiB = 0;
    std::int64_t ticksPerMicrosecond = 0;
};

// ------------------------------------------------------------------ data

// The figures as JSON: plain data, no presentation. bench/render.py turns them
// into docs/PERFORMANCE.md. Times in microseconds or milliseconds as the key
// says; shares as fractions of one.
using Field = std::pair<std::string, std::string>;

std::string Num(double v) {
    if (!std::isfinite(v)) {
        return "null";
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.9g", v);
    return text;
}
std::string Int(long long v) {
    return std::to_string(v);
}
std::string Bool(bool v) {
    return v ? "true" : "false";
}
std::string Str(const std::string& s) {
    std::string out = "\"";
    for (const char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", static_cast<unsigned>(c));
            out += esc;
        } else {
            out += c;
        }
    }
    return out + "\"";
}
std::string Obj(const std::vector<Field>& fields) {
    std::string out = "{";
    for (const auto& [key, value] : fields) {
        out += (out.size() > 1 ? ", " : "") + Str(key) + ": " + value;
    }
    return out + "}";
}
std::string Arr(const std::vector<std::string>& items) {
    std::string out = "[";
    for (const std::string& item : items) {
        out += (out.size() > 1 ? ", " : "") + item;
    }
    return out + "]";
}
std::string Pct(const Percentiles& p) {
    return Obj({{"p50", Num(p.p50)},
                {"p90", Num(p.p90)},
                {"p99", Num(p.p99)},
                {"max", Num(p.max)},
                {"mean", Num(p.mean)}});
}

double ShareOf(std::size_t part, std::size_t whole) {
    return whole ? 100.0 * static_cast<double>(part) / static_cast<double>(whole) : 0.0;
}

std::string ShotData(const ShotFigures& s) {
    return Obj({{"position", Int(s.position)},
                {"pause_us", Int(s.pauseUs)},
                {"table_steps_per_s", Num(s.tableStepsPerSecond)},
                {"achieved_steps_per_s", Num(s.achievedStepsPerSecond)},
                {"frames", Int(static_cast<long long>(s.frames))},
                {"work_us", Pct(s.work)},
                {"steps_us", Pct(s.steps)},
                {"dispatch_us", Pct(s.dispatch)},
                {"paint_balls_us", Pct(s.paintBalls)},
                {"show_us", Pct(s.show)},
                {"work_without_show_us", Pct(s.workWithoutShow)},
                {"repaint_us", Pct(s.repaint)},
                {"frames_with_repaint", Int(static_cast<long long>(s.framesWithRepaint))},
                {"overrun_share", Num(s.overrunShare)},
                {"lost_share", Num(s.lostShare)},
                {"late_share", Num(s.lateShare)},
                {"show_share_of_work", Num(s.showShareOfWork)},
                {"frames_over_250", Int(static_cast<long long>(s.framesOver250))},
                {"over_250_show_share", Num(s.over250ShowShare)},
                {"held_share", Num(s.heldShare)},
                {"measured_ticks_per_us", Num(s.measuredTicksPerMicrosecond)}});
}

// The headline figures, the same keys the window bench has always written, so
// that a report can set them beside an older build's.
std::string Summary(const Results& r) {
    const StartupFigures& s = r.startup;
    const double withoutCalibration = Millis(s.main, s.painted) - r.calibrationMs;
    std::vector<Field> f{{"platform", Str(r.platform)},
                         {"device_pixel_ratio", Num(r.devicePixelRatio)},
                         {"startup_main_ms", Num(withoutCalibration)}};
    if (s.processStartToMainMs >= 0 && s.fromLaunch) {
        f.emplace_back("startup_launch_ms", Num(s.processStartToMainMs + withoutCalibration));
    }
    f.emplace_back("calibration_ms", Num(r.calibrationMs));
    f.emplace_back("rss_startup_mib", Num(s.peakRssMiB));
    f.emplace_back("rss_peak_mib", Num(r.peakRssMiB));
    if (r.idle.wallSeconds > 0.0) {
        f.emplace_back("idle_cpu_percent", Num(100.0 * r.idle.cpuSeconds / r.idle.wallSeconds));
    }
    if (r.aimRun && r.aim.measured) {
        const AimFigures& a = r.aim;
        f.emplace_back("aim_moves", Int(static_cast<long long>(a.moves)));
        f.emplace_back("aim_p50_us", Num(a.all.p50));
        f.emplace_back("aim_p99_us", Num(a.all.p99));
        f.emplace_back("aim_max_us", Num(a.all.max));
        f.emplace_back("aim_held_percent", Num(ShareOf(a.held, a.moves)));
    }
    for (const ShotFigures& w : r.program) {
        const std::string k = "dial." + std::to_string(w.position) + ".";
        f.emplace_back(k + "pace", Num(w.achievedStepsPerSecond / w.tableStepsPerSecond));
        f.emplace_back(k + "frames", Int(static_cast<long long>(w.frames)));
        f.emplace_back(k + "work_p50_us", Num(w.work.p50));
        f.emplace_back(k + "work_p99_us", Num(w.work.p99));
        f.emplace_back(k + "show_p50_us", Num(w.show.p50));
        f.emplace_back(k + "show_p99_us", Num(w.show.p99));
        f.emplace_back(k + "held_percent", Num(w.heldShare * 100.0));
        if (w.framesWithRepaint > 0) {
            f.emplace_back(k + "repaint_p50_us", Num(w.repaint.p50));
            f.emplace_back(k + "repaint_p99_us", Num(w.repaint.p99));
        }
    }
    return Obj(f);
}

std::string Data(const Results& r, const Options& o) {
    const StartupFigures& s = r.startup;
    const double toPainted = Millis(s.main, s.painted);
    std::vector<Field> startup{
        {"from_launch", Bool(s.fromLaunch)},
        {"to_main_ms", s.processStartToMainMs >= 0 ? Num(s.processStartToMainMs) : "null"},
        {"main_to_initialised_ms", Num(Millis(s.main, s.initialised))},
        {"to_form_created_ms", Num(Millis(s.initialised, s.formCreated))},
        {"calibration_ms", Num(r.calibrationMs)},
        {"main_to_painted_ms", Num(toPainted)},
        {"without_calibration_ms", Num(toPainted - r.calibrationMs)},
        {"to_exposed_ms", s.sawExpose ? Num(Millis(s.formCreated, s.exposed)) : "null"},
        {"to_first_paint_ms", Num(Millis(s.sawExpose ? s.exposed : s.formCreated, s.painted))},
        {"first_paint_rect", Arr({Int(s.firstPaintRect.width()), Int(s.firstPaintRect.height()),
                                  Int(s.firstPaintRect.x()), Int(s.firstPaintRect.y())})},
        {"rss_mib", Num(s.peakRssMiB)}};
    if (r.calibrationMs > 0) {
        startup.emplace_back("layout_ms", Num(Millis(s.initialised, r.calibrationStart)));
        startup.emplace_back("form_create_after_calibration_ms",
                             Num(Millis(r.calibrationEnd, s.formCreated)));
    }
    std::string idle = "null";
    if (r.idle.wallSeconds > 0.0) {
        std::vector<Field> events;
        const QMetaEnum types = QMetaEnum::fromType<QEvent::Type>();
        for (const auto& [type, count] : r.idle.eventsByType) {
            const char* name = types.valueToKey(type);
            events.emplace_back(name ? name : std::to_string(type), Int(count));
        }
        idle = Obj({{"wall_s", Num(r.idle.wallSeconds)},
                    {"cpu_s", Num(r.idle.cpuSeconds)},
                    {"settle_s", Num(SettleSeconds)},
                    {"events", Obj(events)}});
    }
    std::string aim = "null";
    if (r.aimRun) {
        const AimFigures& a = r.aim;
        aim = Obj({{"measured", Bool(a.measured)},
                   {"error", Str(a.error)},
                   {"press", Arr({Int(a.press.x()), Int(a.press.y())})},
                   {"rounds", Int(o.aimRounds)},
                   {"interval_ms", Num(o.aimIntervalMs)},
                   {"short_move_px", Int(ShortMovePixels)},
                   {"moves", Int(static_cast<long long>(a.moves))},
                   {"short_moves", Int(static_cast<long long>(a.shortMoves))},
                   {"held", Int(static_cast<long long>(a.held))},
                   {"held_short", Int(static_cast<long long>(a.heldShort))},
                   {"held_never_shown", Int(static_cast<long long>(a.heldNeverShown))},
                   {"all_us", Pct(a.all)},
                   {"short_us", Pct(a.shortOnes)},
                   {"long_us", Pct(a.longOnes)},
                   {"held_to_repaint_us", Pct(a.heldToRepaint)},
                   {"press_us", Num(a.pressUs)},
                   {"release_us", Num(a.releaseUs)}});
    }
    std::vector<std::string> program, whole;
    for (const ShotFigures& w : r.program) {
        program.push_back(ShotData(w));
    }
    for (const ShotFigures& w : r.wholeTrial) {
        whole.push_back(ShotData(w));
    }
    return Obj({{"platform", Str(r.platform)},
                {"device_pixel_ratio", Num(r.devicePixelRatio)},
                {"client_size", Arr({Int(r.clientSize.width()), Int(r.clientSize.height())})},
                {"screen_size", Arr({Int(r.screenSize.width()), Int(r.screenSize.height())})},
                {"seconds_per_position", Num(o.secondsPerPosition)},
                {"warmup_seconds", Num(o.warmupSeconds)},
                {"ticks_per_microsecond", Int(r.ticksPerMicrosecond)},
                {"startup", Obj(startup)},
                {"idle", idle},
                {"aiming", aim},
                {"program", Arr(program)},
                {"whole_trial", Arr(whole)},
                {"peak_rss_mib", Num(r.peakRssMiB)},
                {"summary", Summary(r)}}) +
           "\n";
}

} // namespace

int main(int argc, char** argv) {
    Results results;
    results.startup.main = Clock::now();
    results.startup.processStartToMainMs = MillisSinceProcessStart();

    const double wallAtMain =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();

    Options options;
    if (!ParseOptions(argc, argv, options)) {
        Usage(argv[0]);
        return 2;
    }
    if (options.launchedAt > 0.0) {
        results.startup.processStartToMainMs = (wallAtMain - options.launchedAt) * 1e3;
        results.startup.fromLaunch = true;
    }

    // As the program's main() does, with the tick count timed so the
    // calibration inside FormCreate can be told apart.
    TApplication application;
    Application->Initialize();
    results.startup.initialised = Clock::now();
    SetClockSources(TimedTickCount, SystemCycleCounter);
    Application->CreateForm(Form1);
    results.startup.formCreated = Clock::now();
    SetClockSources(SystemTickCount, SystemCycleCounter);
    results.calibrationMs = tickCountRead ? Millis(firstTickCountRead, lastTickCountRead) : 0.0;
    results.calibrationStart = firstTickCountRead;
    results.calibrationEnd = lastTickCountRead;
    results.ticksPerMicrosecond = TicksPerMicrosecond;

    bool finished = false;
    QTimer giveUp;
    FirstPaintWatch watch(results.startup, [&] {
        qApp->removeEventFilter(&watch);
        giveUp.stop();
        results.startup.peakRssMiB = PeakRssMiB();
        results.platform = QGuiApplication::platformName().toStdString();
        results.devicePixelRatio = QtWindow(Form1->Handle())->devicePixelRatioF();
        results.clientSize = QtWindow(Form1->Handle())->size();
        if (const QScreen* screen = QtWindow(Form1->Handle())->screen()) {
            results.screenSize = screen->size();
        }
        std::fprintf(stderr,
                     "window_bench: %s, device pixel ratio %.2f: painted after %.1f ms; idle for "
                     "%.0f s\n",
                     results.platform.c_str(), results.devicePixelRatio,
                     Millis(results.startup.main, results.startup.painted), options.idleSeconds);
        // Let the window manager finish with the new window (focus, frame,
        // properties) before the idle figure is taken.
        RunEventLoopFor(SettleSeconds);
        if (options.idleSeconds > 0.0) {
            results.idle = MeasureIdle(options.idleSeconds);
        }
        if (options.aimRounds > 0) {
            std::fprintf(stderr, "window_bench: aiming\n");
            results.aimRun = true;
            results.aim = MeasureAiming(options);
            if (!results.aim.measured) {
                std::fprintf(stderr, "window_bench: aiming not measured: %s\n",
                             results.aim.error.c_str());
            }
        }

        for (int pass = 0; pass < 2; ++pass) {
            const bool wholePicture = pass == 1;
            if ((wholePicture && !options.showWholeTrial) ||
                (!wholePicture && !options.showProgram)) {
                continue;
            }
            MeasuringShotView view(wholePicture);
            for (int position : options.positions) {
                std::fprintf(stderr, "window_bench: %s, dial %d\n",
                             wholePicture ? "whole-picture trial" : "program's ShowTable",
                             position);
                (wholePicture ? results.wholeTrial : results.program)
                    .push_back(RunMeasuredShot(view, position, options));
            }
        }
        results.peakRssMiB = PeakRssMiB();
        finished = true;
        Application->Terminate();
    });
    qApp->installEventFilter(&watch);

    // A window that never gets painted (no window manager, a stuck X server):
    // give up rather than hang.
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, [] {
        std::fprintf(stderr, "window_bench: the window was not painted within 20 s\n");
        Application->Terminate();
    });
    giveUp.start(20000);

    Application->Run();
    if (!finished) {
        return 1;
    }
    const std::string data = Data(results, options);
    if (options.outPath.empty()) {
        std::fputs(data.c_str(), stdout);
    } else {
        std::FILE* out = std::fopen(options.outPath.c_str(), "w");
        if (!out || std::fputs(data.c_str(), out) < 0 || std::fclose(out) != 0) {
            std::fprintf(stderr, "window_bench: cannot write %s\n", options.outPath.c_str());
            return 1;
        }
    }
    return 0;
}
