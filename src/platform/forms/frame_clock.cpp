#include "platform/forms/frame_clock.h"

#include <algorithm>
#include <utility>

TFrameClock::TFrameClock(TPacing pacing, std::function<bool()> requestFrame)
    : requestFrame_(std::move(requestFrame)), pacing_(pacing) {}

void TFrameClock::SetPacing(TPacing pacing) {
    pacing_ = pacing;
    if (pacing_ == TPacing::Immediate && awaitingFrame_) {
        Flush();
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
    if (!requestFrame_ || !requestFrame_()) {
        return; // no window yet: nothing went out to wait for
    }
    awaitingFrame_ = true;
}

void TFrameClock::FrameCame() {
    if (awaitingFrame_) {
        Flush();
    }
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

void TFrameClock::Flush() {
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
