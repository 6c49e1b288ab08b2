#include "platform/forms/std_controls.h"

#include <algorithm>

#include "platform/forms/native.h"

// ------------------------------------------------------------------ TPaintBox

void TPaintBox::Paint() {
    // Calling an empty std::function throws, so a paint box without this handler must skip the
    // call; the mouse methods below test for the same reason.
    if (OnPaint) {
        OnPaint(this);
    }
}

void TPaintBox::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (OnMouseDown) {
        OnMouseDown(this, Button, Shift, X, Y);
    }
}

void TPaintBox::MouseMove(TShiftState Shift, int X, int Y) {
    if (OnMouseMove) {
        OnMouseMove(this, Shift, X, Y);
    }
}

void TPaintBox::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (OnMouseUp) {
        OnMouseUp(this, Button, Shift, X, Y);
    }
}

// --------------------------------------------------------------------- TLabel

TLabel::TLabel(TComponent* AOwner) : TComponent(AOwner) {}

TLabel::~TLabel() = default;

void TLabel::SetParent(TWinControl* AParent) {
    if (!peer_) {
        peer_ = CreateLabelPeer(*this);
    }
    peer_->SetParent(AParent);
    Apply();
}

void TLabel::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    left_ = ALeft;
    top_ = ATop;
    width_ = AWidth;
    height_ = AHeight;
    // With AutoSize on, Apply replaces the width and height just stored, and only the position
    // lasts.
    Apply();
}

void TLabel::SetCaption(const std::string& caption) {
    caption_ = caption;
    Apply();
}

void TLabel::SetFont(const TFont& font) {
    font_ = font;
    Apply();
}

TWindowHandle TLabel::Handle() const {
    return peer_ ? peer_->Handle() : nullptr;
}

std::string TLabel::ResolvedFamily() const {
    return ResolvedFontFamily(font_);
}

void TLabel::SetFocusControl(TGraphicControl* control) {
    if (peer_) {
        peer_->SetFocusControl(control ? control->Handle() : nullptr);
    }
}

void TLabel::SetAccessibleHidden(bool hidden) {
    if (peer_) {
        peer_->SetAccessibleHidden(hidden);
    }
}

void TLabel::SetAccessibleDescription(const std::string& description) {
    if (peer_) {
        peer_->SetAccessibleDescription(description);
    }
}

void TLabel::Apply() {
    // Sized to the text: as wide as the caption's advance, one line high.
    if (AutoSize) {
        const TTextExtent extent = MeasureText(font_, caption_);
        width_ = extent.Width;
        height_ = extent.Height;
    }
    if (peer_) {
        peer_->Update(caption_, font_, TRect{left_, top_, left_ + width_, top_ + height_});
    }
}

// --------------------------------------------------------------------- TImage

TImage::TImage(TComponent* AOwner) : TComponent(AOwner) {}

TImage::~TImage() {
    if (parent_) {
        parent_->RemoveKeyboardControl(this);
    }
}

void TImage::SetTabStop(bool value) {
    tabStop_ = value;
    if (Focused() && !CanFocus()) {
        parent_->FocusControl(nullptr);
    }
}

void TImage::SetTabOrder(int index) {
    if (parent_) {
        parent_->SetTabOrder(this, index);
    }
}

bool TImage::CanFocus() const {
    return tabStop_ && parent_ && width_ > 0 && height_ > 0;
}

bool TImage::KeyDown(std::uint16_t key, TShiftState) {
    if (key != VK_RETURN) {
        return false;
    }
    if (OnClick) {
        OnClick(this);
    }
    return true;
}

void TImage::FocusChanged(bool focused) {
    if (focused && peer_) {
        peer_->TakeFocus();
    }
}

void TImage::DoAccessibleAction() {
    if (OnClick) {
        OnClick(this);
    }
}

TWindowHandle TImage::Handle() const {
    return peer_ ? peer_->Handle() : nullptr;
}

void TImage::SetParent(TWinControl* AParent) {
    if (AParent != parent_) {
        if (parent_) {
            parent_->RemoveKeyboardControl(this);
        }
        parent_ = AParent;
        if (parent_) {
            parent_->AddKeyboardControl(this);
        }
    }
    if (!peer_) {
        peer_ = CreateImagePeer(*this);
    }
    peer_->SetParent(AParent);
    peer_->SetHint(hint_);
    UpdateGeometry();
    Refresh();
}

void TImage::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    left_ = ALeft;
    top_ = ATop;
    width_ = AWidth;
    height_ = AHeight;
    UpdateGeometry();
}

void TImage::SetPicture(const TBitmap& picture) {
    picture_.SetSize(picture.Width(), picture.Height());
    for (int y = 0; y < picture.Height(); ++y) {
        std::copy(picture.ScanLine(y), picture.ScanLine(y) + picture.Width(), picture_.ScanLine(y));
    }
    UpdateGeometry();
    Refresh();
}

void TImage::SetHint(const std::string& hint) {
    hint_ = hint;
    if (peer_) {
        peer_->SetHint(hint_);
    }
}

void TImage::UpdateGeometry() {
    if (AutoSize && picture_.Width() > 0 && picture_.Height() > 0) {
        width_ = picture_.Width();
        height_ = picture_.Height();
    }
    if (peer_) {
        peer_->SetBounds(TRect{left_, top_, left_ + width_, top_ + height_});
    }
}

void TImage::Refresh() {
    if (!peer_) {
        return;
    }
    const int w = picture_.Width();
    const int h = picture_.Height();
    TBitmap shown(w, h);
    if (w > 0 && h > 0) {
        // Every pixel of the bottom-left pixel's colour lets the window show
        // through; every other colour is drawn.
        const std::uint32_t key = picture_.ScanLine(h - 1)[0] | 0xFF000000u;
        for (int y = 0; y < h; ++y) {
            const std::uint32_t* from = picture_.ScanLine(y);
            std::uint32_t* to = shown.ScanLine(y);
            for (int x = 0; x < w; ++x) {
                const std::uint32_t p = from[x] | 0xFF000000u;
                to[x] = Transparent && p == key ? 0u : p;
            }
        }
    }
    peer_->SetPicture(shown);
}

// ------------------------------------------------ what the window system calls

void TImagePeer::PointerPressed(TMouseButton button, bool second) {
    // The second press of a double click starts no click: the image has no
    // double-click event, so a double click is one click.
    if (button == TMouseButton::mbLeft && image_.CanFocus()) {
        image_.parent_->FocusControl(&image_);
    }
    if (button == TMouseButton::mbLeft && !second) {
        image_.clicked_ = true;
    }
}

void TImagePeer::PointerReleased(TMouseButton button, bool inside) {
    if (button != TMouseButton::mbLeft) {
        return;
    }
    const bool click = image_.clicked_ && inside;
    image_.clicked_ = false;
    if (click && image_.OnClick) {
        image_.OnClick(&image_);
    }
}
