#pragma once
// A shot: the program's paced shot loop at one dial position, run for a set
// time from inside the event loop as a mouse release starts it. Figures: steps
// per second against the dial's table, and the frame's own work (eight steps,
// the event dispatch, PaintBalls and ShowTable: everything but the busy wait),
// piece by piece.

#include <QJsonObject>
#include <cstdint>
#include <memory>
#include <vector>

#include "common.h"
#include "simulation/shot_loop.h"

// One frame's moments, as the shot view's calls see them.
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

// The main window's own shot view (events, dial, redraw, show), with every
// call timed. It ends the shot from inside the dispatch once the measuring
// time is up, as a press or the space bar would.
class MeasuringShotView final : public TShotView {
  public:
    // `wholePicture`: the trial that shows the whole picture each frame in
    // place of the program's ShowTable.
    explicit MeasuringShotView(bool wholePicture);

    void Begin(Clock::time_point stopAt, std::size_t expectedFrames);
    const std::vector<FrameTimes>& Frames() const { return frames_; }

    void DispatchEvents() override;
    std::uint8_t DialPosition() override;
    void RedrawBalls() override;
    void ShowPicture() override;

  private:
    bool wholePicture_;
    std::unique_ptr<RepaintTimes> repaints_;
    Clock::time_point stopAt_;
    std::vector<FrameTimes> frames_;
};

struct ShotSettings {
    double warmupSeconds = 0.5;   // left out of the figures
    double measuredSeconds = 5.0; // measured after the warm-up
    double workLimitUs = 0.0;     // frames whose work passes it are counted apart
};

// A fresh table as after a release, the white ball struck, the dial at
// `position`; the shot runs until the view ends it. Returns its figures.
QJsonObject RunMeasuredShot(MeasuringShotView& view, int position, const ShotSettings& settings);
