#include "platform/forms/frame_clock.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <utility>

#include "platform/forms/qt_bridge.h"

TFrameClock::TFrameClock(QWidget* window) : window_(window), pacing_(DefaultPacing()) {}

TFrameClock::~TFrameClock() {
    if (watched_) {
        watched_->removeEventFilter(this);
    }
}

TPacing TFrameClock::DefaultPacing() {
    return OnWayland() ? TPacing::WindowFrames : TPacing::Immediate;
}

void TFrameClock::SetPacing(TPacing pacing) {
    pacing_ = pacing;
    if (pacing_ == TPacing::Immediate && awaitingFrame_) {
        FrameCame();
    }
}

void TFrameClock::Shown() {
    if (pacing_ == TPacing::Immediate) {
        return;
    }
    if (flushing_) {
        shownWhileFlushing_ = true; // one wait for all the controls of this frame
        return;
    }
    Watch();
    if (!watched_) {
        return; // no window yet: nothing went out to wait for
    }
    awaitingFrame_ = true;
    watched_->requestUpdate();
}

void TFrameClock::Attach(const void* owner, std::function<void()> showUnshown) {
    for (TClient& c : clients_) {
        if (c.owner == owner) {
            c.showUnshown = std::move(showUnshown);
            return;
        }
    }
    clients_.push_back(TClient{owner, std::move(showUnshown)});
}

void TFrameClock::Detach(const void* owner) {
    clients_.erase(std::remove_if(clients_.begin(), clients_.end(),
                                  [owner](const TClient& c) { return c.owner == owner; }),
                   clients_.end());
}

void TFrameClock::Watch() {
    QWindow* window = window_ ? window_->window()->windowHandle() : nullptr;
    if (window == watched_) {
        return;
    }
    if (watched_) {
        watched_->removeEventFilter(this);
    }
    watched_ = window;
    if (watched_) {
        watched_->installEventFilter(this);
    }
}

bool TFrameClock::eventFilter(QObject* watched, QEvent* event) {
    // The update request comes with the compositor's next frame. An expose
    // also ends the wait: a window that was hidden, minimised or whose frames
    // stopped gets no frame for the picture it was last given, and is
    // repainted in full from the controls' buffers when it shows again.
    if (watched == watched_ && awaitingFrame_ &&
        (event->type() == QEvent::UpdateRequest || event->type() == QEvent::Expose)) {
        FrameCame();
    }
    return false; // the toolkit handles both as usual
}

void TFrameClock::FrameCame() {
    awaitingFrame_ = false;
    flushing_ = true;
    shownWhileFlushing_ = false;
    // By owner, looked up afresh each time: a handler run by a repaint could
    // create or destroy a control.
    std::vector<const void*> owners;
    owners.reserve(clients_.size());
    for (const TClient& c : clients_) {
        owners.push_back(c.owner);
    }
    for (const void* owner : owners) {
        for (const TClient& c : clients_) {
            if (c.owner == owner) {
                // A copy: the call may detach this very client.
                const std::function<void()> show = c.showUnshown;
                show();
                break;
            }
        }
    }
    flushing_ = false;
    if (shownWhileFlushing_) {
        Shown();
    }
}
