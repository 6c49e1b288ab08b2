#include "startup.h"

#include <QEvent>
#include <QJsonArray>
#include <QPaintEvent>
#include <QTimer>
#include <QWindow>
#include <cstdint>

#include "app/Unit1.h"
#include "app/program_start.h"
#include "process_figures.h"
#include "window_access.h"

namespace {

// Where the timed tick count leaves its reads: set for the start, and only
// the calibration reads the tick count then.
StartupTimes* timesOfStart = nullptr;

std::uint32_t TimedTickCount() {
    const std::uint32_t ticks = SystemTickCount();
    const Clock::time_point now = Clock::now();
    if (!timesOfStart->calibrated) {
        timesOfStart->calibrated = true;
        timesOfStart->calibrationStart = now;
    }
    timesOfStart->calibrationEnd = now;
    return ticks;
}

} // namespace

void StartProgram(TApplication& application, StartupTimes& times) {
    timesOfStart = &times;
    StartApplication(application, TStartClocks{TimedTickCount, SystemCycleCounter});
    times.initialised = Clock::now();
    CreateMainWindow();
    times.formCreated = Clock::now();
    // From here on the program reads its clocks as it always does.
    SetClockSources(SystemTickCount, SystemCycleCounter);
    timesOfStart = nullptr;
}

QJsonObject StartupFigures(const StartupTimes& t) {
    const double calibrationMs = t.calibrated ? Millis(t.calibrationStart, t.calibrationEnd) : 0.0;
    const double toPainted = Millis(t.main, t.painted);
    QJsonObject f{
        {"from_launch", t.fromLaunch},
        {"to_main_ms", t.processStartToMainMs >= 0 ? QJsonValue(t.processStartToMainMs)
                                                   : QJsonValue(QJsonValue::Null)},
        {"main_to_initialised_ms", Millis(t.main, t.initialised)},
        {"to_form_created_ms", Millis(t.initialised, t.formCreated)},
        {"calibration_ms", calibrationMs},
        {"main_to_painted_ms", toPainted},
        {"without_calibration_ms", toPainted - calibrationMs},
        {"to_exposed_ms",
         t.sawExpose ? QJsonValue(Millis(t.formCreated, t.exposed)) : QJsonValue(QJsonValue::Null)},
        {"to_first_paint_ms", Millis(t.sawExpose ? t.exposed : t.formCreated, t.painted)},
        {"first_paint_rect", QJsonArray{t.firstPaintRect.width(), t.firstPaintRect.height(),
                                        t.firstPaintRect.x(), t.firstPaintRect.y()}},
        {"rss_mib", t.rssMiB}};
    if (calibrationMs > 0) {
        f["layout_ms"] = Millis(t.initialised, t.calibrationStart);
        f["form_create_after_calibration_ms"] = Millis(t.calibrationEnd, t.formCreated);
    }
    return f;
}

FirstPaintWatch::FirstPaintWatch(StartupTimes& times, std::function<void()> whenPainted)
    : times_(times), whenPainted_(std::move(whenPainted)) {}

bool FirstPaintWatch::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Expose && !times_.sawExpose) {
        if (auto* window = qobject_cast<QWindow*>(watched); window && window->isExposed()) {
            times_.sawExpose = true;
            times_.exposed = Clock::now();
        }
    } else if (event->type() == QEvent::Paint && !armed_ && Form1 &&
               watched == MainWindowWidget()) {
        armed_ = true;
        times_.firstPaintRect = static_cast<QPaintEvent*>(event)->rect();
        // The form's paint, its children's and the flush to the display server
        // all finish before the event loop turns again.
        QTimer::singleShot(0, [this] {
            times_.painted = Clock::now();
            times_.rssMiB = PeakRssMiB();
            whenPainted_();
        });
    }
    return false;
}
