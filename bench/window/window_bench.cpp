// The real main window under a real display server (X11 or Wayland), measured
// with a clock of its own (steady_clock, independent of the time-stamp counter
// the program paces with). One file pair for each thing it measures:
//
//   - startup: from main() to the first painted window, and how much of it
//     the clock calibration takes;
//   - idle: the process's CPU time against wall time while the event loop
//     waits with no shot running;
//   - aiming: the cue's mouse moves, each one's handler timed;
//   - shot: the paced shot loop at each dial position asked for;
//   - process_figures: CPU time, peak resident memory, process age.
//
// The program starts through its own start function (app/program_start.h);
// the measuring runs as a handler nested in the event loop, as a shot started
// by a mouse release does. The figures are written as JSON (plain data, on
// standard output or to --out FILE), progress on standard error;
// bench/render.py turns the figures of every setup into docs/PERFORMANCE.md.
// Run it under an X server with a window manager or under a Wayland
// compositor (scripts/bench does both).

#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdio>

#include "aiming.h"
#include "common.h"
#include "idle.h"
#include "options.h"
#include "platform/forms/application.h"
#include "process_figures.h"
#include "shot.h"
#include "simulation/cycle_counter.h"
#include "startup.h"
#include "window_access.h"

namespace {

// The window and the screen the bench found itself on.
QJsonObject WindowFigures() {
    const QWidget* window = MainWindowWidget();
    QJsonObject f{{"platform", QGuiApplication::platformName()},
                  {"device_pixel_ratio", window->devicePixelRatioF()},
                  // The client area and the screen, in logical pixels.
                  {"client_size", QJsonArray{window->width(), window->height()}},
                  {"screen_size", QJsonArray{0, 0}}};
    if (const QScreen* screen = window->screen()) {
        f["screen_size"] = QJsonArray{screen->size().width(), screen->size().height()};
    }
    return f;
}

// Everything after the first paint, in the order a user meets it.
void MeasureAfterPaint(const Options& o, QJsonObject& figures) {
    std::fprintf(stderr,
                 "window_bench: %s, device pixel ratio %.2f: painted after %.1f ms; idle for "
                 "%.0f s\n",
                 qPrintable(figures["platform"].toString()),
                 figures["device_pixel_ratio"].toDouble(),
                 figures["startup"].toObject()["main_to_painted_ms"].toDouble(), o.idleSeconds);
    RunEventLoopFor(SettleSeconds);
    figures["idle"] =
        o.idleSeconds > 0.0 ? QJsonValue(MeasureIdle(o.idleSeconds)) : QJsonValue(QJsonValue::Null);
    figures["aiming"] = QJsonValue::Null;
    if (o.aimRounds > 0) {
        std::fprintf(stderr, "window_bench: aiming\n");
        const QJsonObject aim = MeasureAiming({o.aimRounds, o.aimIntervalMs});
        if (!aim["measured"].toBool()) {
            std::fprintf(stderr, "window_bench: aiming not measured: %s\n",
                         qPrintable(aim["error"].toString()));
        }
        figures["aiming"] = aim;
    }
    const ShotSettings shot{o.warmupSeconds, o.secondsPerPosition, o.workLimitUs};
    for (const bool wholePicture : {false, true}) {
        QJsonArray shots;
        if (wholePicture ? o.showWholeTrial : o.showProgram) {
            MeasuringShotView view(wholePicture);
            for (const int position : o.positions) {
                std::fprintf(stderr, "window_bench: %s, dial %d\n",
                             wholePicture ? "whole-picture trial" : "program's ShowTable",
                             position);
                shots.append(RunMeasuredShot(view, position, shot));
            }
        }
        figures[wholePicture ? "whole_trial" : "program"] = shots;
    }
    figures["peak_rss_mib"] = PeakRssMiB();
}

bool Write(const QJsonObject& figures, const std::string& path) {
    const QByteArray text = QJsonDocument(figures).toJson(QJsonDocument::Indented);
    if (path.empty()) {
        return std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stdout) ==
               static_cast<std::size_t>(text.size());
    }
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(text) == text.size() && file.flush();
}

} // namespace

int main(int argc, char** argv) {
    StartupTimes startup;
    startup.main = Clock::now();
    startup.processStartToMainMs = MillisSinceProcessStart();
    const double wallAtMain =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();

    Options options;
    if (!ParseOptions(argc, argv, options)) {
        Usage(argv[0]);
        return 2;
    }
    if (options.launchedAt > 0.0) {
        startup.processStartToMainMs = (wallAtMain - options.launchedAt) * 1e3;
        startup.fromLaunch = true;
    }

    TApplication application;
    StartProgram(application, startup);

    QJsonObject figures{{"seconds_per_position", options.secondsPerPosition},
                        {"warmup_seconds", options.warmupSeconds},
                        {"work_limit_us", options.workLimitUs},
                        {"ticks_per_microsecond", static_cast<qint64>(TicksPerMicrosecond)}};
    bool finished = false;
    QTimer giveUp;
    FirstPaintWatch watch(startup, [&] {
        qApp->removeEventFilter(&watch);
        giveUp.stop();
        const QJsonObject window = WindowFigures();
        for (auto it = window.constBegin(); it != window.constEnd(); ++it) {
            figures[it.key()] = it.value();
        }
        figures["startup"] = StartupFigures(startup);
        MeasureAfterPaint(options, figures);
        finished = true;
        Application->Terminate();
    });
    qApp->installEventFilter(&watch);

    // A window that never gets painted (no window manager, a stuck display
    // server): give up rather than hang.
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, [] {
        std::fprintf(stderr, "window_bench: the window was not painted within 20 s\n");
        Application->Terminate();
    });
    giveUp.start(20000);

    application.Run();
    if (!finished) {
        return 1;
    }
    if (!Write(figures, options.outPath)) {
        std::fprintf(stderr, "window_bench: cannot write %s\n", options.outPath.c_str());
        return 1;
    }
    return 0;
}
