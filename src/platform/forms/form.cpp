#include "platform/forms/form.h"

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
    if (OnKeyDown) {
        OnKeyDown(this, key, shift);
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
