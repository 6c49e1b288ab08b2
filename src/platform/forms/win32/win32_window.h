#pragma once
// The form's window on Win32: one top-level window whose client area holds
// every control of the form. The controls have no windows of their own: the
// form's window paints them, hands them the mouse and answers for them to
// assistive technology, as the toolkit the program was written against did
// for its windowless controls.
//
// The program works in pixels at 96 dots per inch. On a screen of more (the
// process is DPI-aware), the window is larger by dpi / 96: at 192 each of the
// program's pixels is an exact 2 x 2 block, and the mouse's positions come
// back divided by the same factor.
//
// Include after our own headers: windows_api.h takes away Windows' macros
// that clash with our names.

#include <string>
#include <vector>

#include "platform/forms/component.h"
#include "platform/forms/form.h"
#include "platform/forms/native.h"
#include "platform/pixels/pixels.h"

#include "platform/forms/win32/windows_api.h"

// Our opaque window handles are HWNDs.
inline HWND ToHwnd(TWindowHandle h) {
    return reinterpret_cast<HWND>(h);
}
inline TWindowHandle ToHandle(HWND h) {
    return reinterpret_cast<TWindowHandle>(h);
}

// The window's dots per inch against the program's 96.
struct TDpiScale {
    int dpi = 96;
    // A program coordinate (or an edge) on the screen: the edges of
    // neighbouring areas stay neighbours.
    int ToDevice(int v) const { return MulDiv(v, dpi, 96); }
    // The program pixel that holds a screen pixel (rounded down, also below 0).
    int ToProgram(int v) const {
        const long long n = static_cast<long long>(v) * 96;
        const long long q = n / dpi;
        return static_cast<int>((n % dpi != 0 && n < 0) ? q - 1 : q);
    }
    RECT ToDevice(const TRect& r) const {
        return RECT{ToDevice(r.Left), ToDevice(r.Top), ToDevice(r.Right), ToDevice(r.Bottom)};
    }
    // The program pixels a screen rectangle touches.
    TRect ToProgram(const RECT& r) const {
        return TRect{ToProgram(r.left), ToProgram(r.top), ToProgram(r.right - 1) + 1,
                     ToProgram(r.bottom - 1) + 1};
    }
};

// Copies `part` of the bitmap (its own coordinates; cut to it) to the device
// context with the part's top-left at program pixel (x, y) of the client area,
// each pixel as a block of the scale.
void BlitBitmap(HDC dc, const TBitmap& bitmap, TRect part, int x, int y, const TDpiScale& scale);

std::wstring Widen(const std::string& utf8);
std::string Narrow(const std::wstring& utf16);

// The window's dots per inch (the system's where it does not say).
int WindowDpi(HWND hwnd);

// Once per process, before the first window: DPI awareness, the common
// controls, the window class.
void EnsureWin32Setup();

// What the form's window needs of one of its controls.
class TWin32Child {
  public:
    virtual ~TWin32Child() = default;
    // Where the control lies, in program pixels of the client area.
    virtual TRect Bounds() const = 0;
    virtual bool Shown() const = 0;
    // Draws the control; `area` (client coordinates) is what needs it.
    virtual void PaintOn(HDC dc, const TDpiScale& scale, const TRect& area) = 0;
    // Whether mouse input goes to the control at all.
    virtual bool TakesMouse() const { return false; }
    // Mouse input in the control's own coordinates; `second`: the second
    // press of a double click.
    virtual void Press(TMouseButton, TShiftState, int, int, bool) {}
    virtual void Move(TShiftState, int, int) {}
    virtual void Release(TMouseButton, TShiftState, int, int) {}
    virtual void CaptureLost() {}
    virtual void Enter() {}
    virtual void Leave() {}
    // For assistive technology: the control's hooks, or for a label its text.
    virtual TAccessibleControl* Accessible() const { return nullptr; }
    virtual bool IsText() const { return false; }
    virtual std::string Text() const { return {}; }
    // Left out of the accessible children (a label that only repeats what the
    // control beside it says).
    virtual bool AccessibleHidden() const { return false; }
    // A spoken form of a label's text, if it has one.
    virtual std::string Description() const { return {}; }
    // A hint, shown as a tooltip.
    virtual std::string Hint() const { return {}; }
    // The window's DPI changed: drop what was made for the old one.
    virtual void DpiChanged() {}
};

class TWin32Form final : public TFormPeer {
  public:
    explicit TWin32Form(TForm& form);
    ~TWin32Form() override;

    TWindowHandle Handle() const override { return ToHandle(hwnd_); }
    TWindowHandle TopLevel() const override { return ToHandle(hwnd_); }
    void SetCaption(const std::string& caption) override;
    void SetClientSize(int width, int height) override;
    void SetIcon(const TBitmap& icon) override;
    void Invalidate() override;
    void Repaint(const TRect& area) override;
    void Show(bool first) override;
    void Hide() override;
    void Minimise() override;
    bool Visible() const override;
    void Close() override;
    void Withdraw() override;
    TPacing DefaultPacing() const override { return TPacing::Immediate; }
    // GDI keeps none of our buffers: every picture goes out at once.
    bool RequestFrame() override { return false; }

    HWND Window() const { return hwnd_; }
    const TDpiScale& Scale() const { return scale_; }
    const std::string& Caption() const { return caption_; }
    const std::vector<TWin32Child*>& Children() const { return children_; }
    // On screen: shown and not minimised.
    bool Drawable() const;

    void Attach(TWin32Child* c);
    void Detach(TWin32Child* c);
    void Invalidate(const TRect& r);
    void UpdateTooltips();

    // The form peer of a window, if it is one of ours.
    static TWin32Form* OfWindow(TWindowHandle handle);
    LRESULT Handle(UINT msg, WPARAM w, LPARAM l);

    // The window's accessible object, once asked for (accessibility.cpp).
    void* accessible = nullptr;

  private:
    void Paint();
    void Mouse(UINT msg, WPARAM w, LPARAM l);
    TWin32Child* ChildAt(int x, int y) const;
    void ApplyClientSize();

    HWND hwnd_ = nullptr;
    TDpiScale scale_;
    std::string caption_;
    int clientWidth_ = 0;
    int clientHeight_ = 0;
    bool withdrawn_ = false;
    HICON icon_ = nullptr;
    HWND tooltip_ = nullptr;
    std::vector<TWin32Child*> children_; // in paint order
    TWin32Child* mouseHolder_ = nullptr; // a left press, not yet released
    TWin32Child* hover_ = nullptr;
    bool trackingLeave_ = false;
};

// The answer to WM_GETOBJECT (accessibility.cpp).
LRESULT AnswerGetObject(TWin32Form& form, WPARAM w, LPARAM l);
// Lets go of the window's accessible object when the window goes.
void ReleaseAccessible(TWin32Form& form);
// Tells listeners that a control's value changed.
void NotifyValueChange(TWin32Form& form, const TWin32Child* child);
// Tells listeners that the keyboard focus is on a control now (none: on the
// client area itself), while the window has the system's focus.
void NotifyFocus(TWin32Form& form, const TWin32Child* child);
