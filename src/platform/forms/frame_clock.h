#pragma once
// When what the controls of one window drew may go to the window system.
//
// On X11 the server takes each repaint as it comes and holds none of our
// buffers, so pictures go out at once. A Wayland compositor holds the buffer
// it was given until it has composed it, and shows at most one picture per
// frame of the screen anyway: handing it a picture for every frame of a fast
// shot only fills its queue, and then the toolkit stalls the program until a
// buffer comes back. There a control keeps drawing into its own buffer at full
// pace, and what it drew goes out together, once per compositor frame (the
// window's update request, which the toolkit delivers after the compositor's
// frame callback).

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <vector>

class QWidget;
class QWindow;

enum class TPacing : std::uint8_t {
    Immediate,    // every picture goes out at once
    WindowFrames, // at most one picture per frame of the window system
};

class TFrameClock final : public QObject {
  public:
    // Paces the pictures of the top-level window that holds `window`.
    explicit TFrameClock(QWidget* window);
    ~TFrameClock() override;

    // Frame pacing on Wayland, immediate elsewhere.
    static TPacing DefaultPacing();

    TPacing Pacing() const { return pacing_; }
    void SetPacing(TPacing pacing);

    // True when a picture may go to the window system now.
    bool MayShow() const { return pacing_ == TPacing::Immediate || !awaitingFrame_; }
    // Call after a picture went out: with frame pacing, the next one waits for
    // the window's next frame.
    void Shown();
    bool AwaitingFrame() const { return awaitingFrame_; }

    // What goes out when the next frame comes: each attached owner (a control)
    // gives the call that puts its held-back pictures on screen. The clock knows
    // nothing else of it.
    void Attach(const void* owner, std::function<void()> showUnshown);
    void Detach(const void* owner);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Watch();
    void FrameCame();

    QWidget* window_;
    QPointer<QWindow> watched_;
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
