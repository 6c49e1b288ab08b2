#pragma once
// The paced shot loop: eight simulation steps, then a frame (dispatch the
// window's events, wait out the pause the speed dial sets, redraw, show), until
// something clears Running.
//
// The loop knows the window only through TShotView, which the main window
// implements and the tests fake.

#include <cstdint>

// Keeps the shot loop going. Set only by RunShot; cleared by a press on the
// table, the space bar, closing the window and at start-up.
extern bool Running;

class TShotView {
  public:
    virtual ~TShotView() = default;
    // Handle every pending window event; handlers run nested inside this call.
    virtual void DispatchEvents() = 0;
    // The speed dial's position, read right after the dispatch.
    virtual std::uint8_t DialPosition() = 0;
    // Redraw the moved balls into the table picture (the per-frame redraw).
    virtual void RedrawBalls() = 0;
    // Copy the table picture onto the window.
    virtual void ShowPicture() = 0;
};

inline constexpr int StepsPerFrame = 8;

// The pause between frames for a dial position, in microseconds:
// exp((100 - position) * 0.023) * 1000, to the nearest integer (ties to even).
std::int64_t FramePause(std::uint8_t position);

// Runs one shot; returns at the end of the frame in which Running was found clear.
void RunShot(TShotView& view);
