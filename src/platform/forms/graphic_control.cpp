#include "platform/forms/graphic_control.h"

#include <algorithm>
#include <memory>

#include "platform/forms/frame_clock.h"
#include "platform/forms/native.h"

// ----------------------------------------------------------- TGraphicControl

TGraphicControl::TGraphicControl(TComponent* AOwner)
    : TComponent(AOwner), canvas_([this] { return buffer_.Surface(); }) {
    canvas_.OnChange = [this](const TRect& r) { CanvasChanged(r); };
}

TGraphicControl::~TGraphicControl() {
    if (TFrameClock* clock = Clock()) {
        clock->Detach(this);
    }
    if (parent_) {
        parent_->RemoveKeyboardControl(this);
    }
    // Takes the control off its parent's window.
    peer_.reset();
}

TWindowHandle TGraphicControl::Handle() const {
    return peer_ ? peer_->Handle() : nullptr;
}

void TGraphicControl::SetParent(TWinControl* AParent) {
    if (AParent == parent_) {
        return;
    }
    if (TFrameClock* clock = Clock()) {
        clock->Detach(this);
    }
    if (parent_) {
        parent_->RemoveKeyboardControl(this);
    }
    parent_ = AParent;
    unshown_.clear();
    if (parent_) {
        parent_->AddKeyboardControl(this);
    }
    if (TFrameClock* clock = Clock()) {
        clock->Attach(this, [this] { ShowUnshown(); });
    }
    if (!parent_) {
        peer_.reset();
        return;
    }
    if (!peer_) {
        peer_ = CreateGraphicControlPeer(*this);
    }
    peer_->SetParent(*parent_);
    UpdateGeometry();
}

void TGraphicControl::UpdateGeometry() {
    if (!peer_) {
        return;
    }
    peer_->SetBounds(TRect{left_, top_, left_ + std::max(width_, 0), top_ + std::max(height_, 0)},
                     visible_ && width_ > 0 && height_ > 0);
}

bool TGraphicControl::Showing() const {
    return peer_ && peer_->Showing();
}

void TGraphicControl::ResizeBuffer() {
    buffer_.SetSize(width_, height_);
}

void TGraphicControl::SetLeft(int value) {
    left_ = value;
    UpdateGeometry();
}
void TGraphicControl::SetTop(int value) {
    top_ = value;
    UpdateGeometry();
}
void TGraphicControl::SetWidth(int value) {
    width_ = value;
    ResizeBuffer();
    UpdateGeometry();
}
void TGraphicControl::SetHeight(int value) {
    height_ = value;
    ResizeBuffer();
    UpdateGeometry();
}
void TGraphicControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    left_ = ALeft;
    top_ = ATop;
    width_ = AWidth;
    height_ = AHeight;
    ResizeBuffer();
    UpdateGeometry();
}

void TGraphicControl::SetVisible(bool value) {
    visible_ = value;
    UpdateGeometry();
    DropFocusIfUnable();
}

void TGraphicControl::SetEnabled(bool value) {
    enabled_ = value;
    DropFocusIfUnable();
}

void TGraphicControl::SetTabStop(bool value) {
    tabStop_ = value;
    DropFocusIfUnable();
}

void TGraphicControl::SetTabOrder(int index) {
    if (parent_) {
        parent_->SetTabOrder(this, index);
    }
}

void TGraphicControl::DropFocusIfUnable() {
    if (Focused() && !CanFocus()) {
        parent_->FocusControl(nullptr);
    }
}

TRect TGraphicControl::KeyboardBounds() const {
    return TRect{left_, top_, left_ + std::max(width_, 0), top_ + std::max(height_, 0)};
}

bool TGraphicControl::CanFocus() const {
    return tabStop_ && parent_ && visible_ && enabled_ && width_ > 0 && height_ > 0;
}

void TGraphicControl::FocusChanged(bool focused) {
    if (focused && peer_) {
        peer_->TakeFocus();
    }
}

TColor TGraphicControl::ShownPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= buffer_.Width() || y >= buffer_.Height()) {
        return 0;
    }
    return buffer_.Pixel(x, y);
}

void TGraphicControl::CanvasChanged(const TRect& r) {
    // Whatever changed the value also drew it: assistive technology hears of
    // each new value once, however it came about (a drag, a property write, a
    // value set from outside).
    if (peer_ && AccessibleRole() == TAccessibleRole::Slider) {
        const int value = AccessibleValue();
        if (value != announcedValue_) {
            announcedValue_ = value;
            peer_->AnnounceValue(value);
        }
    }
    // Inside Paint() the paint event shows the buffer itself.
    if (painting_ || !Showing()) {
        return;
    }
    // Held-back areas pile up while a compositor takes its time; the list stays
    // short by merging, and showing a little more than was drawn is always right.
    constexpr std::size_t MaxUnshown = 64;
    AddArea(unshown_, r, MaxUnshown);
    ShowUnshown();
}

TFrameClock* TGraphicControl::Clock() const {
    return parent_ ? parent_->FrameClock() : nullptr;
}

void TGraphicControl::ShowUnshown() {
    if (unshown_.empty() || updateDepth_ > 0) {
        return;
    }
    if (!Showing()) {
        // Shown again later, the whole area is painted from the buffer.
        unshown_.clear();
        return;
    }
    TFrameClock* clock = Clock();
    if (clock && !clock->MayShow()) {
        return; // goes out with the window's next frame
    }
    const std::vector<TRect> areas = std::move(unshown_);
    unshown_.clear();
    showingCanvas_ = true;
    peer_->Repaint(areas);
    showingCanvas_ = false;
    if (clock) {
        clock->Shown();
    }
}

void TGraphicControl::BeginUpdate() {
    ++updateDepth_;
}

void TGraphicControl::EndUpdate() {
    if (updateDepth_ == 0 || --updateDepth_ > 0) {
        return;
    }
    ShowUnshown();
}

void TGraphicControl::MouseDown(TMouseButton, TShiftState, int, int) {}
void TGraphicControl::MouseMove(TShiftState, int, int) {}
void TGraphicControl::MouseUp(TMouseButton, TShiftState, int, int) {}

// ------------------------------------------------ what the window system calls

const TBitmap& TGraphicControlPeer::PaintRequested() {
    TGraphicControl& c = control_;
    if (!c.showingCanvas_) {
        // The window system wants the area back: let the control redraw it.
        c.painting_ = true;
        c.Paint();
        c.painting_ = false;
    }
    return c.buffer_;
}

// The control holds the mouse only from a left press until the left button
// comes up; input of the other buttons reaches it only while the pointer is
// over it. A disabled control gets none.
namespace {
bool Inside(const TGraphicControl& c, int x, int y) {
    return x >= 0 && y >= 0 && x < c.Width() && y < c.Height();
}
} // namespace

void TGraphicControlPeer::PointerPressed(TMouseButton button, TShiftState shift, int x, int y,
                                         bool second) {
    TGraphicControl& c = control_;
    if (!c.enabled_ || !(holdsMouse_ || Inside(c, x, y))) {
        return;
    }
    if (button == TMouseButton::mbLeft) {
        // A left press focuses a control that takes the keyboard, as a native
        // slider's does.
        if (c.CanFocus()) {
            c.parent_->FocusControl(&c);
        }
        holdsMouse_ = true;
        // The second press of a double click starts no click, so a double
        // click is one click.
        clicked_ = !second;
    }
    const auto s = static_cast<TShiftState>(shift | (second ? ssDouble : 0));
    c.MouseDown(button, s, x, y);
}

void TGraphicControlPeer::PointerMoved(TShiftState shift, int x, int y) {
    if (!(shift & ssLeft)) {
        // The left button came up where we did not hear of it.
        holdsMouse_ = false;
        clicked_ = false;
    }
    TGraphicControl& c = control_;
    if (c.enabled_ && (holdsMouse_ || Inside(c, x, y))) {
        c.MouseMove(shift, x, y);
    }
}

void TGraphicControlPeer::PointerReleased(TMouseButton button, TShiftState shift, int x, int y) {
    TGraphicControl& c = control_;
    const bool delivers = c.enabled_ && (holdsMouse_ || Inside(c, x, y));
    const bool left = button == TMouseButton::mbLeft;
    const bool click = left && clicked_ && Inside(c, x, y);
    if (left) {
        // Before the handler: it may run a nested event loop that sees new presses.
        holdsMouse_ = false;
        clicked_ = false;
    }
    if (!delivers) {
        return;
    }
    // The handler may take the control off its parent or destroy it, and with
    // it this peer: then there is nothing left to click.
    const std::weak_ptr<bool> alive = lifetime_;
    c.MouseUp(button, shift, x, y);
    if (click && !alive.expired()) {
        c.Click();
    }
}

void TGraphicControlPeer::CaptureLost() {
    holdsMouse_ = false;
    clicked_ = false;
}

void TGraphicControlPeer::PointerEntered() {
    control_.MouseEnter();
}

void TGraphicControlPeer::PointerLeft() {
    control_.MouseLeave();
}
