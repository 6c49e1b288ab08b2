#pragma once
// When what the controls of one window drew may go to the window system.
//
// On X11 and on Windows the window system takes each repaint as it comes and
// holds none of our buffers, so pictures go out at once. A Wayland compositor
// holds the buffer it was given until it has composed it, and shows at most
// one picture per frame of the screen anyway: handing it a picture for every
// frame of a fast shot only fills its queue, and then the toolkit stalls the
// program until a buffer comes back. There a control keeps drawing into its
// own buffer at full pace, and what it drew goes out together, once per frame
// of the window (which the window system announces: FrameCame()).
//
// The clock itself knows no window system: the form that owns it asks its
// window for the next frame (the request given to the constructor) and tells
// the clock when that frame came.

#include <cstdint>
#include <functional>
#include <vector>

enum class TPacing : std::uint8_t {
    Immediate,    // every picture goes out at once
    WindowFrames, // at most one picture per frame of the window system
};

class TFrameClock final {
  public:
    // `requestFrame` asks the window for its next frame, which must later end
    // in a call of FrameCame(); it returns false when there is no window on
    // screen yet to wait for.
    TFrameClock(TPacing pacing, std::function<bool()> requestFrame);
    TFrameClock(const TFrameClock&) = delete;
    TFrameClock& operator=(const TFrameClock&) = delete;

    TPacing Pacing() const { return pacing_; }
    void SetPacing(TPacing pacing);

    // True when a picture may go to the window system now.
    bool MayShow() const { return pacing_ == TPacing::Immediate || !awaitingFrame_; }
    // Call after a picture went out: with frame pacing, the next one waits for
    // the window's next frame.
    void Shown();
    bool AwaitingFrame() const { return awaitingFrame_; }

    // The frame asked for came (or the window was exposed, hidden or restored,
    // which ends any wait): everything held back goes out now. Nothing happens
    // when no frame was awaited.
    void FrameCame();

    // What goes out when the next frame comes: each attached owner (a control)
    // gives the call that puts its held-back pictures on screen. The clock knows
    // nothing else of it.
    void Attach(const void* owner, std::function<void()> showUnshown);
    void Detach(const void* owner);

  private:
    void Flush();

    std::function<bool()> requestFrame_;
    TPacing pacing_;
    bool awaitingFrame_ = false;
    bool flushing_ = false;
    bool shownWhileFlushing_ = false;
    struct TClient {
        const void* owner;
        std::function<void()> showUnshown;
    };
    std::vector<TClient> clients_;
};
