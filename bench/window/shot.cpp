#include "shot.h"

#include <algorithm>

#include "app/Unit1.h"
#include "drawing/table_picture.h"
#include "platform/forms/application.h"
#include "simulation/cycle_counter.h"
#include "simulation/table.h"
#include "window_access.h"

MeasuringShotView::MeasuringShotView(bool wholePicture)
    : wholePicture_(wholePicture), repaints_(std::make_unique<RepaintTimes>(PaintBoxWidget())) {}

void MeasuringShotView::Begin(Clock::time_point stopAt, std::size_t expectedFrames) {
    stopAt_ = stopAt;
    frames_.clear();
    frames_.reserve(expectedFrames);
}

void MeasuringShotView::DispatchEvents() {
    FrameTimes f;
    const std::size_t repaintsBefore = repaints_->Times().size();
    f.dispatchStart = Clock::now();
    Application->ProcessMessages();
    f.dispatchEnd = Clock::now();
    if (repaints_->Times().size() > repaintsBefore) {
        f.repaintInDispatch = true;
        f.repaintStart = repaints_->Times()[repaintsBefore];
    }
    if (f.dispatchEnd >= stopAt_) {
        Running = false;
    }
    frames_.push_back(f);
}

std::uint8_t MeasuringShotView::DialPosition() {
    const std::uint8_t p = SpeedDial->position();
    frames_.back().dialRead = Clock::now();
    return p;
}

void MeasuringShotView::RedrawBalls() {
    frames_.back().paintStartCycles = ReadCycleCounter();
    frames_.back().paintStart = Clock::now();
    PaintBalls();
    frames_.back().paintEnd = Clock::now();
}

void MeasuringShotView::ShowPicture() {
    if (wholePicture_) {
        // The trial: the whole picture copied onto the paint box, one
        // synchronous repaint of all of it, whatever changed.
        Form1->PaintBox1->Canvas()->Draw(0, 0, *TableBitmap);
    } else {
        ShowTable();
    }
    frames_.back().showEnd = Clock::now();
    frames_.back().held = Form1->PaintBox1->HasUnshown();
}

namespace {

Clock::duration Seconds(double s) {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
}

double Share(double part, double whole) {
    return whole > 0 ? part / whole : 0.0;
}

} // namespace

QJsonObject RunMeasuredShot(MeasuringShotView& view, int position, const ShotSettings& settings) {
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
    const double total = settings.warmupSeconds + settings.measuredSeconds;
    const auto expected =
        static_cast<std::size_t>(total * 1e6 / static_cast<double>(pause) * 1.2) + 64;
    const Clock::time_point start = Clock::now();
    view.Begin(start + Seconds(total), expected);
    RunShot(view);

    const double tableStepsPerSecond = StepsPerFrame * 1e6 / static_cast<double>(pause);
    QJsonObject r{{"position", position},
                  {"pause_us", static_cast<qint64>(pause)},
                  {"table_steps_per_s", tableStepsPerSecond}};

    const std::vector<FrameTimes>& f = view.Frames();
    const Clock::time_point measureFrom = start + Seconds(settings.warmupSeconds);
    std::size_t first = 0;
    while (first < f.size() && f[first].paintStart < measureFrom) {
        ++first;
    }
    if (f.size() < first + 3) {
        r["frames"] = 0;
        r["error"] = "fewer than three frames after the warm-up";
        return r;
    }
    const std::size_t last = f.size() - 1;
    const std::size_t frames = last - first;
    const double spanUs = Micros(f[first].paintStart, f[last].paintStart);

    std::vector<double> work, steps, dispatch, paint, show, rest, repaint;
    double workSum = 0, showSum = 0, overLimitWork = 0, overLimitShow = 0;
    std::size_t overruns = 0, held = 0, overLimit = 0;
    double lostUs = 0, lateUs = 0;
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
        if (w > settings.workLimitUs) {
            ++overLimit;
            overLimitWork += w;
            overLimitShow += s;
        }
    }
    const auto count = static_cast<double>(work.size());
    r["achieved_steps_per_s"] = StepsPerFrame * static_cast<double>(frames) * 1e6 / spanUs;
    r["frames"] = static_cast<qint64>(frames);
    r["work_us"] = Percentiles(work);
    r["steps_us"] = Percentiles(steps);
    r["dispatch_us"] = Percentiles(dispatch);
    r["paint_balls_us"] = Percentiles(paint);
    r["show_us"] = Percentiles(show);
    r["work_without_show_us"] = Percentiles(rest);
    // From the start of a repaint in the dispatch to the dispatch's end: an
    // upper bound of what putting a held picture into the window cost.
    r["repaint_us"] = Percentiles(repaint);
    r["frames_with_repaint"] = static_cast<qint64>(repaint.size());
    // Frames whose work took longer than the pause, and the wall time they ran past it.
    r["overrun_share"] = Share(static_cast<double>(overruns), count);
    r["lost_share"] = Share(lostUs, spanUs);
    // Wall time waits ended after their target: the process was not running
    // when the pause ran out.
    r["late_share"] = Share(lateUs, spanUs);
    r["show_share_of_work"] = Share(showSum, workSum);
    r["frames_over_limit"] = static_cast<qint64>(overLimit);
    r["over_limit_show_share"] = Share(overLimitShow, overLimitWork);
    r["held_share"] = Share(static_cast<double>(held), count);
    r["measured_ticks_per_us"] =
        static_cast<double>(f[last].paintStartCycles - f[first].paintStartCycles) / spanUs;
    return r;
}
