// The controls on their form's window: the graphic controls (the paint box,
// the dial), the labels and the image. None has a window of its own.

#include <algorithm>
#include <memory>

#include "platform/forms/graphic_control.h"
#include "platform/forms/native.h"
#include "platform/forms/std_controls.h"

#include "platform/forms/win32/win32_window.h"

namespace {

// Registers a child with the form peer of a parent window, and takes it off
// again; the child's area is painted afresh either way.
class TChildPlace {
  public:
    explicit TChildPlace(TWin32Child* child) : child_(child) {}
    ~TChildPlace() { Leave(); }
    TChildPlace(const TChildPlace&) = delete;
    TChildPlace& operator=(const TChildPlace&) = delete;

    void MoveTo(TWinControl* parent) {
        TWin32Form* form = parent ? TWin32Form::OfWindow(parent->Handle()) : nullptr;
        if (form == form_) {
            return;
        }
        Leave();
        form_ = form;
        if (form_) {
            form_->Attach(child_);
        }
    }
    void Leave() {
        if (form_) {
            form_->Detach(child_);
            form_ = nullptr;
        }
    }
    TWin32Form* Form() const { return form_; }

  private:
    TWin32Child* child_;
    TWin32Form* form_ = nullptr;
};

} // namespace

// ----------------------------------------------------------- graphic controls

class TWin32GraphicControl final : public TGraphicControlPeer, public TWin32Child {
  public:
    explicit TWin32GraphicControl(TGraphicControl& c) : TGraphicControlPeer(c), place_(this) {}
    ~TWin32GraphicControl() override { place_.Leave(); }

    // TGraphicControlPeer
    TWindowHandle Handle() const override { return nullptr; }
    void SetParent(TWinControl& parent) override { place_.MoveTo(&parent); }
    void SetBounds(const TRect& bounds, bool visible) override {
        TWin32Form* form = place_.Form();
        if (form) {
            form->Invalidate(bounds_);
        }
        bounds_ = bounds;
        visible_ = visible;
        if (form) {
            form->Invalidate(bounds_);
        }
    }
    bool Showing() const override {
        const TWin32Form* form = place_.Form();
        return visible_ && !bounds_.IsEmpty() && form && form->Visible();
    }
    void Repaint(const std::vector<TRect>& areas) override {
        TWin32Form* form = place_.Form();
        if (!form || !form->Drawable() || !Shown()) {
            return; // a minimised or hidden window is painted whole when it comes back
        }
        const TBitmap& buffer = PaintRequested();
        HWND hwnd = form->Window();
        HDC dc = GetDC(hwnd);
        if (!dc) {
            return;
        }
        // Drawn outside a paint: on the screen at once, clipped to the control.
        for (const TRect& r : areas) {
            const TRect cut{std::max(r.Left, 0), std::max(r.Top, 0),
                            std::min(r.Right, bounds_.Width()),
                            std::min(r.Bottom, bounds_.Height())};
            if (!cut.IsEmpty()) {
                BlitBitmap(dc, buffer, cut, bounds_.Left + cut.Left, bounds_.Top + cut.Top,
                           form->Scale());
            }
        }
        ReleaseDC(hwnd, dc);
    }
    void AnnounceValue(int) override {
        if (TWin32Form* form = place_.Form()) {
            NotifyValueChange(*form, this);
        }
    }
    void TakeFocus() override {
        if (TWin32Form* form = place_.Form()) {
            NotifyFocus(*form, this);
        }
    }

    // TWin32Child
    TRect Bounds() const override { return bounds_; }
    bool Shown() const override { return visible_ && !bounds_.IsEmpty(); }
    void PaintOn(HDC dc, const TDpiScale& scale, const TRect& area) override {
        const TBitmap& buffer = PaintRequested();
        const TRect part{area.Left - bounds_.Left, area.Top - bounds_.Top,
                         area.Right - bounds_.Left, area.Bottom - bounds_.Top};
        const TRect cut{std::max(part.Left, 0), std::max(part.Top, 0),
                        std::min(part.Right, bounds_.Width()),
                        std::min(part.Bottom, bounds_.Height())};
        if (!cut.IsEmpty()) {
            BlitBitmap(dc, buffer, cut, bounds_.Left + cut.Left, bounds_.Top + cut.Top, scale);
        }
    }
    bool TakesMouse() const override { return true; }
    void Press(TMouseButton b, TShiftState s, int x, int y, bool second) override {
        PointerPressed(b, s, x, y, second);
    }
    void Move(TShiftState s, int x, int y) override { PointerMoved(s, x, y); }
    void Release(TMouseButton b, TShiftState s, int x, int y) override {
        PointerReleased(b, s, x, y);
    }
    void CaptureLost() override { TGraphicControlPeer::CaptureLost(); }
    void Enter() override { PointerEntered(); }
    void Leave() override { PointerLeft(); }
    TAccessibleControl* Accessible() const override { return &Control(); }

  private:
    TChildPlace place_;
    TRect bounds_;
    bool visible_ = false;
};

std::unique_ptr<TGraphicControlPeer> CreateGraphicControlPeer(TGraphicControl& control) {
    return std::make_unique<TWin32GraphicControl>(control);
}

// --------------------------------------------------------------------- labels

namespace {

// The font a TFont names, at a number of dots per inch. The face goes to the
// system by name: Windows has "MS Sans Serif" and Arial, and Wine brings faces
// for both. A negative height asks for the character height, which is what
// the font's size gives.
HFONT MakeFont(const TFont& f, int dpi) {
    const std::wstring face = Widen(f.Name);
    LOGFONTW lf{};
    lf.lfHeight = -MulDiv(f.PixelHeight(), dpi, 96);
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = static_cast<BYTE>(f.Charset); // numbered as the system numbers them
    lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
    lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    lf.lfQuality = DEFAULT_QUALITY;
    lf.lfPitchAndFamily = DEFAULT_PITCH | FF_SWISS;
    face.copy(lf.lfFaceName, LF_FACESIZE - 1);
    return CreateFontIndirectW(&lf);
}

// Runs `f` with the font selected into a memory device context at 96 dots per
// inch: the program's pixels.
template <class F> void WithFont(const TFont& font, F f) {
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) {
        return;
    }
    HFONT h = MakeFont(font, 96);
    HGDIOBJ old = SelectObject(dc, h);
    f(dc);
    SelectObject(dc, old);
    DeleteObject(h);
    DeleteDC(dc);
}

} // namespace

TTextExtent MeasureText(const TFont& font, const std::string& utf8) {
    TTextExtent extent;
    const std::wstring text = Widen(utf8);
    WithFont(font, [&](HDC dc) {
        TEXTMETRICW tm{};
        GetTextMetricsW(dc, &tm);
        SIZE size{0, 0};
        if (!text.empty()) {
            GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
        }
        extent.Width = size.cx;
        extent.Height = tm.tmHeight;
    });
    return extent;
}

std::string ResolvedFontFamily(const TFont& font) {
    std::wstring face;
    WithFont(font, [&](HDC dc) {
        wchar_t name[LF_FACESIZE] = {};
        GetTextFaceW(dc, LF_FACESIZE, name);
        face = name;
    });
    return Narrow(face);
}

class TWin32Label final : public TLabelPeer, public TWin32Child {
  public:
    explicit TWin32Label(TLabel&) : place_(this) {}
    ~TWin32Label() override {
        place_.Leave();
        DropFont();
    }

    // TLabelPeer
    TWindowHandle Handle() const override { return nullptr; }
    void SetParent(TWinControl* parent) override { place_.MoveTo(parent); }
    void Update(const std::string& caption, const TFont& font, const TRect& bounds) override {
        TWin32Form* form = place_.Form();
        if (form) {
            form->Invalidate(bounds_);
        }
        caption_ = caption;
        font_ = font;
        bounds_ = bounds;
        DropFont();
        if (form) {
            form->Invalidate(bounds_);
        }
    }

    // TWin32Child
    TRect Bounds() const override { return bounds_; }
    bool Shown() const override { return !bounds_.IsEmpty(); }
    void PaintOn(HDC dc, const TDpiScale& scale, const TRect&) override {
        const std::wstring text = Widen(caption_);
        if (text.empty()) {
            return;
        }
        if (!font_handle_ || fontDpi_ != scale.dpi) {
            DropFont();
            font_handle_ = MakeFont(font_, scale.dpi);
            fontDpi_ = scale.dpi;
        }
        const RECT r = scale.ToDevice(bounds_);
        HGDIOBJ old = SelectObject(dc, font_handle_);
        // No background of its own: the form shows between the letters.
        SetBkMode(dc, TRANSPARENT);
        // A system colour is looked up at every paint: a changed desktop shows.
        SetTextColor(dc, ColorToRGB(font_.Color));
        SetTextAlign(dc, TA_LEFT | TA_TOP | TA_NOUPDATECP);
        ExtTextOutW(dc, r.left, r.top, ETO_CLIPPED, &r, text.c_str(),
                    static_cast<UINT>(text.size()), nullptr);
        SelectObject(dc, old);
    }
    bool IsText() const override { return true; }
    std::string Text() const override { return caption_; }
    bool AccessibleHidden() const override { return hidden_; }
    // Active Accessibility has no relation between a label and its control:
    // a client names a control from its own name, which the dial has.
    void SetFocusControl(TWindowHandle) override {}
    void SetAccessibleHidden(bool hidden) override { hidden_ = hidden; }
    void SetAccessibleDescription(const std::string& d) override { description_ = d; }
    std::string Description() const override { return description_; }
    void DpiChanged() override { DropFont(); }

  private:
    void DropFont() {
        if (font_handle_) {
            DeleteObject(font_handle_);
            font_handle_ = nullptr;
        }
    }
    TChildPlace place_;
    std::string caption_;
    TFont font_;
    TRect bounds_;
    HFONT font_handle_ = nullptr;
    int fontDpi_ = 0;
    bool hidden_ = false;
    std::string description_;
};

std::unique_ptr<TLabelPeer> CreateLabelPeer(TLabel& label) {
    return std::make_unique<TWin32Label>(label);
}

// --------------------------------------------------------------------- images

class TWin32Image final : public TImagePeer, public TWin32Child {
  public:
    explicit TWin32Image(TImage& image) : TImagePeer(image), place_(this) {}
    ~TWin32Image() override { place_.Leave(); }

    // TImagePeer
    TWindowHandle Handle() const override { return nullptr; }
    void SetParent(TWinControl* parent) override {
        place_.MoveTo(parent);
        Changed();
    }
    void SetBounds(const TRect& bounds) override {
        if (TWin32Form* form = place_.Form()) {
            form->Invalidate(bounds_);
        }
        bounds_ = bounds;
        Changed();
    }
    void SetPicture(const TBitmap& argb) override {
        picture_.SetSize(argb.Width(), argb.Height());
        for (int y = 0; y < argb.Height(); ++y) {
            std::copy(argb.ScanLine(y), argb.ScanLine(y) + argb.Width(), picture_.ScanLine(y));
        }
        Changed();
    }
    void SetHint(const std::string& hint) override {
        hint_ = hint;
        Changed();
    }
    void TakeFocus() override {
        if (TWin32Form* form = place_.Form()) {
            NotifyFocus(*form, this);
        }
    }

    // TWin32Child
    TRect Bounds() const override { return bounds_; }
    bool Shown() const override { return !bounds_.IsEmpty(); }
    void PaintOn(HDC dc, const TDpiScale& scale, const TRect&) override {
        const int w = std::min(picture_.Width(), bounds_.Width());
        const int h = std::min(picture_.Height(), bounds_.Height());
        TWin32Form* form = place_.Form();
        if (w <= 0 || h <= 0 || !form) {
            return;
        }
        // Where the picture is clear the form shows: its background colour,
        // the only thing the form draws under its controls.
        const std::uint32_t under = ColorToPixel(ColorToRGB(FormColor()));
        TBitmap shown(w, h);
        for (int y = 0; y < h; ++y) {
            const std::uint32_t* from = picture_.ScanLine(y);
            std::uint32_t* to = shown.ScanLine(y);
            for (int x = 0; x < w; ++x) {
                to[x] = (from[x] >> 24) == 0 ? under : (from[x] | 0xFF000000u);
            }
        }
        BlitBitmap(dc, shown, TRect{0, 0, w, h}, bounds_.Left, bounds_.Top, scale);
    }
    bool TakesMouse() const override { return true; }
    void Press(TMouseButton b, TShiftState, int, int, bool second) override {
        PointerPressed(b, second);
    }
    void Release(TMouseButton b, TShiftState, int x, int y) override {
        PointerReleased(b, x >= 0 && y >= 0 && x < bounds_.Width() && y < bounds_.Height());
    }
    TAccessibleControl* Accessible() const override { return &Image(); }
    std::string Hint() const override { return hint_; }

  private:
    TColor FormColor() const {
        const TWin32Form* form = place_.Form();
        if (!form) {
            return clBtnFace;
        }
        for (TComponent* c = &Image(); c; c = c->Owner()) {
            if (auto* f = dynamic_cast<TForm*>(c); f && f->Handle() == form->Handle()) {
                return f->Color();
            }
        }
        return clBtnFace;
    }
    void Changed() {
        if (TWin32Form* form = place_.Form()) {
            form->Invalidate(bounds_);
            form->UpdateTooltips();
        }
    }
    TChildPlace place_;
    TRect bounds_;
    TBitmap picture_;
    std::string hint_;
};

std::unique_ptr<TImagePeer> CreateImagePeer(TImage& image) {
    return std::make_unique<TWin32Image>(image);
}
