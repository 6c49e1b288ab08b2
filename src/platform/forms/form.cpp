#include "platform/forms/form.h"

#include <algorithm>

#include "platform/forms/frame_clock.h"
#include "platform/forms/native.h"

TTitleBarPolicy TForm::TitleBarPolicy = TTitleBarPolicy::Automatic;

TForm::TForm(TComponent* AOwner)
    : TWinControl(AOwner), canvas_([this] { return surface_.Surface(); }) {
    peer_ = CreateFormPeer(*this);
    frameClock_ = std::make_unique<TFrameClock>(peer_->DefaultPacing(),
                                                [this] { return peer_->RequestFrame(); });
    canvas_.OnChange = [this](const TRect& r) { CanvasChanged(r); };
    SetColor(clBtnFace);
}

TForm::~TForm() {
    peer_->Withdraw();
    // The owned controls go first, while the window still exists.
    while (!Components().empty()) {
        delete Components().back();
    }
    frameClock_.reset();
    peer_.reset(); // the window, with whatever the window system made for it
}

TWindowHandle TForm::Handle() const {
    return peer_->Handle();
}

TWindowHandle TForm::TopLevel() const {
    return peer_->TopLevel();
}

void TForm::SetCaption(const std::string& caption) {
    caption_ = caption;
    peer_->SetCaption(caption_);
}

void TForm::SetClientSize(int width, int height) {
    clientWidth_ = width;
    clientHeight_ = height;
    surface_.SetSize(width, height);
    peer_->SetClientSize(width, height);
}

void TForm::SetColor(TColor color) {
    color_ = color;
    // The background is ours to fill (HandlePaint), looked up at every paint.
    peer_->Invalidate();
}

void TForm::SetIcon(const TBitmap& icon) {
    peer_->SetIcon(icon);
}

void TForm::PaletteChanged() {
    peer_->Invalidate();
}

// The system colours the program knows; ColorToRGB asks the desktop for these.
namespace {
constexpr TColor KnownSystemColors[] = {
    clWindow,    clWindowText, clHighlight, clHighlightText, clBtnFace,
    clBtnShadow, clGrayText,   clBtnText,   clBtnHighlight,
};
} // namespace

TColor ColorToRGB(TColor c) {
    if (!IsSystemColor(c)) {
        return c & 0x00FFFFFFu;
    }
    for (const TColor known : KnownSystemColors) {
        if (known == c) {
            if (const std::optional<TColor> rgb = SystemColor(static_cast<int>(c & 0xFFu))) {
                return *rgb & 0x00FFFFFFu;
            }
            break;
        }
    }
    return clBlack;
}

void TForm::Show() {
    const bool first = !centred_;
    centred_ = true;
    peer_->Show(first);
    // A screen reader names the first control at once, as in any dialog.
    if (!focused_) {
        SelectNext(true);
    }
}

void TForm::Hide() {
    peer_->Hide();
}

bool TForm::Visible() const {
    return peer_->Visible();
}

void TForm::Close() {
    peer_->Close();
}

void TForm::DoCreate() {
    if (OnCreate) {
        OnCreate(this);
    }
}

void TForm::DoDestroy() {
    if (destroyed_) {
        return;
    }
    destroyed_ = true;
    if (OnDestroy) {
        OnDestroy(this);
    }
}

bool TForm::HandleCloseRequest() {
    // The main window frees itself by default, which ends the application.
    TCloseAction action = TCloseAction::caFree;
    if (OnClose) {
        OnClose(this, action);
    }
    if (action == TCloseAction::caNone) {
        return false;
    }
    if (action == TCloseAction::caMinimize) {
        peer_->Minimise();
        return false;
    }
    if (EndsApplication) {
        EndsApplication();
    } else {
        Hide();
    }
    return true;
}

void TForm::HandleKeyDown(std::uint16_t key, TShiftState shift) {
    if ((KeyPreview || !focused_) && OnKeyDown) {
        OnKeyDown(this, key, shift);
    }
    // What the handler leaves goes on to the window's own handling.
    if (key == 0) {
        return;
    }
    if (key == VK_TAB && (shift & (ssCtrl | ssAlt)) == 0) {
        ShowFocusRing();
        SelectNext((shift & ssShift) == 0);
        return;
    }
    if (focused_ && focused_->KeyDown(key, shift)) {
        // The control may have gone in its handler; whatever has the focus now
        // shows the ring.
        ShowFocusRing();
    }
}

// ------------------------------------------------------------------- focus

void TForm::AddKeyboardControl(TKeyboardControl* c) {
    if (c && std::find(keyboardControls_.begin(), keyboardControls_.end(), c) ==
                 keyboardControls_.end()) {
        keyboardControls_.push_back(c);
    }
}

void TForm::RemoveKeyboardControl(TKeyboardControl* c) {
    keyboardControls_.erase(std::remove(keyboardControls_.begin(), keyboardControls_.end(), c),
                            keyboardControls_.end());
    if (focused_ == c) {
        // The control is going: its ring goes with it, and nothing has the focus.
        focused_ = nullptr;
        if (focusRingShown_) {
            peer_->Invalidate();
        }
    }
}

void TForm::SetTabOrder(TKeyboardControl* c, int index) {
    const auto it = std::find(keyboardControls_.begin(), keyboardControls_.end(), c);
    if (it == keyboardControls_.end()) {
        return;
    }
    keyboardControls_.erase(it);
    const int n = static_cast<int>(keyboardControls_.size());
    const int at = std::clamp(index, 0, n);
    keyboardControls_.insert(keyboardControls_.begin() + at, c);
}

void TForm::FocusControl(TKeyboardControl* c) {
    if (c == focused_ || (c && !c->CanFocus())) {
        return;
    }
    TKeyboardControl* old = focused_;
    focused_ = c;
    if (old) {
        old->FocusChanged(false);
        RedrawFocusRing(old->KeyboardBounds());
    }
    if (c) {
        c->FocusChanged(true);
        RedrawFocusRing(c->KeyboardBounds());
    }
}

void TForm::SelectNext(bool forward) {
    const auto n = static_cast<std::ptrdiff_t>(keyboardControls_.size());
    if (n == 0) {
        return;
    }
    const auto it = std::find(keyboardControls_.begin(), keyboardControls_.end(), focused_);
    // From nothing focused, forward starts at the first and backward at the last.
    std::ptrdiff_t i =
        it == keyboardControls_.end() ? (forward ? -1 : n) : it - keyboardControls_.begin();
    for (std::ptrdiff_t step = 0; step < n; ++step) {
        i = ((forward ? i + 1 : i - 1) % n + n) % n;
        if (keyboardControls_[static_cast<std::size_t>(i)]->CanFocus()) {
            FocusControl(keyboardControls_[static_cast<std::size_t>(i)]);
            return;
        }
    }
}

TRect TForm::FocusRingOuter(const TRect& b) {
    constexpr int d = FocusRingGap + 1;
    return TRect{b.Left - d, b.Top - d, b.Right + d, b.Bottom + d};
}

void TForm::ShowFocusRing() {
    if (focusRingShown_) {
        return;
    }
    focusRingShown_ = true;
    if (focused_) {
        RedrawFocusRing(focused_->KeyboardBounds());
    }
}

void TForm::DrawFocusRing() {
    if (!focusRingShown_ || !focused_) {
        return;
    }
    const TRect r = FocusRingOuter(focused_->KeyboardBounds());
    TCanvas& c = canvas_;
    const TBrush saved = c.Brush;
    c.Brush.Color = ColorToRGB(clHighlight);
    c.Brush.Style = TBrushStyle::bsSolid;
    c.FillRect(TRect{r.Left, r.Top, r.Right, r.Top + 1});
    c.FillRect(TRect{r.Left, r.Bottom - 1, r.Right, r.Bottom});
    c.FillRect(TRect{r.Left, r.Top + 1, r.Left + 1, r.Bottom - 1});
    c.FillRect(TRect{r.Right - 1, r.Top + 1, r.Right, r.Bottom - 1});
    c.Brush = saved;
}

void TForm::RedrawFocusRing(const TRect& b) {
    if (!focusRingShown_ || !peer_->Visible()) {
        return; // nothing of it is on screen; a later paint draws it whole
    }
    const TRect o = FocusRingOuter(b);
    // Four strips round the control, never the control itself: on a window
    // system that paints the controls over the window's surface, the surface
    // under a control must not reach the screen.
    const TRect strips[] = {
        {o.Left, o.Top, o.Right, b.Top},
        {o.Left, b.Bottom, o.Right, o.Bottom},
        {o.Left, b.Top, b.Left, b.Bottom},
        {b.Right, b.Top, o.Right, b.Bottom},
    };
    for (const TRect& strip : strips) {
        const TRect cut{std::max(strip.Left, 0), std::max(strip.Top, 0),
                        std::min(strip.Right, clientWidth_), std::min(strip.Bottom, clientHeight_)};
        if (cut.IsEmpty()) {
            continue;
        }
        HandlePaint(cut);
        showingCanvas_ = true;
        peer_->Repaint(cut);
        showingCanvas_ = false;
    }
}

void TForm::HandlePaint(const TRect& area) {
    // The window system has cleared the background; then the paint handler draws.
    TCanvas& c = canvas_;
    const TBrush saved = c.Brush;
    painting_ = true;
    c.Brush.Color = ColorToRGB(color_);
    c.Brush.Style = TBrushStyle::bsSolid;
    c.FillRect(area);
    c.Brush = saved;
    if (OnPaint) {
        OnPaint(this);
    }
    DrawFocusRing();
    painting_ = false;
}

void TForm::CanvasChanged(const TRect& r) {
    if (painting_ || !peer_ || !peer_->Visible()) {
        return;
    }
    // Shows what was drawn as it is; a paint from the window system would
    // redraw the whole surface instead.
    showingCanvas_ = true;
    peer_->Repaint(r);
    showingCanvas_ = false;
}

// ------------------------------------------------ what the window system calls

const TBitmap& TFormPeer::PaintRequested(const TRect& area) {
    if (!form_.showingCanvas_) {
        form_.HandlePaint(area);
    }
    return form_.surface_;
}

void TFormPeer::CloseRequested() {
    // The window stays until the application has left its event loop; the
    // close only runs the handler and records the request to end.
    form_.HandleCloseRequest();
}

void TFormPeer::KeyPressed(std::uint16_t key, TShiftState shift) {
    form_.HandleKeyDown(key, shift);
}

void TFormPeer::SystemColorsChanged() {
    form_.PaletteChanged();
}

void TFormPeer::FrameCame() {
    if (form_.frameClock_) {
        form_.frameClock_->FrameCame();
    }
}
