#pragma once
// TForm: a top-level window with a fixed client size, a fixed single border with
// the system menu and minimise only, centred on the screen when first shown, and
// a canvas on its own surface drawn with our pixel layer. The form keeps its
// surface, its settings and its handlers here; the window itself is its peer's
// (native.h), one per window system.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/component.h"
#include "platform/pixels/pixels.h"

class TFormPeer;

// Who draws the title bar of a form's window. Only some Wayland compositors
// leave it to the program; elsewhere Automatic is always the window system's.
enum class TTitleBarPolicy : std::uint8_t {
    Automatic, // the window system, unless it leaves that to the program
    Own,       // the form itself, above its client area
};

// System colours: not an RGB value but the index of one of the desktop's own
// colours, marked by a set high byte, as the toolkit the program was written
// against numbered them. The window layer looks each up in the application's
// palette whenever it paints (ColorToRGB), so a light, dark or high-contrast
// desktop shows its own colours, also after it switches while the program
// runs. The pixel layer only ever sees the RGB value a lookup gave. The
// indices are Windows' own COLOR_ numbers.
inline constexpr TColor clSystemColor = 0xFF000000u;
inline constexpr TColor clWindow = clSystemColor | 5;
inline constexpr TColor clWindowText = clSystemColor | 8;
inline constexpr TColor clHighlight = clSystemColor | 13;
inline constexpr TColor clHighlightText = clSystemColor | 14;
// The background of forms.
inline constexpr TColor clBtnFace = clSystemColor | 15;
inline constexpr TColor clBtnShadow = clSystemColor | 16;
inline constexpr TColor clGrayText = clSystemColor | 17;
inline constexpr TColor clBtnText = clSystemColor | 18;
inline constexpr TColor clBtnHighlight = clSystemColor | 20;

constexpr bool IsSystemColor(TColor c) {
    return (c & 0xFF000000u) == clSystemColor;
}
// The RGB value of a colour: a system colour as the application's palette has
// it now (black for an index the desktop has no colour for), any other colour
// as it is.
TColor ColorToRGB(TColor c);

// Windows' own character set numbers. <windows.h> defines both names as
// macros; they are set aside here, so in a file that includes it the members
// are reached by their values (static_cast<int>(font.Charset) is the BYTE
// that Windows wants).
#pragma push_macro("DEFAULT_CHARSET")
#pragma push_macro("ANSI_CHARSET")
#undef DEFAULT_CHARSET
#undef ANSI_CHARSET
enum class TFontCharset : std::uint8_t { DEFAULT_CHARSET = 1, ANSI_CHARSET = 0 };

struct TFont {
    std::string Name = "MS Sans Serif";
    int Size = 8; // points; one point is 96/72 pixels here, whatever the screen says
    TColor Color = clWindowText;
    TFontCharset Charset = TFontCharset::DEFAULT_CHARSET;
    // The character height in pixels, rounded as the toolkit does (8 pt -> 11 px).
    int PixelHeight() const { return (Size * 96 + 36) / 72; }
};
#pragma pop_macro("ANSI_CHARSET")
#pragma pop_macro("DEFAULT_CHARSET")

enum class TCloseAction : std::uint8_t { caNone, caHide, caFree, caMinimize };

// Virtual key codes the handlers see: Windows' own numbers. <windows.h>
// defines each of these as a macro of the same value; where it came first,
// its macro stands for ours.
#ifndef VK_SPACE
inline constexpr std::uint16_t VK_TAB = 9;
inline constexpr std::uint16_t VK_RETURN = 13;
inline constexpr std::uint16_t VK_SPACE = 32;
inline constexpr std::uint16_t VK_PRIOR = 33; // Page Up
inline constexpr std::uint16_t VK_NEXT = 34;  // Page Down
inline constexpr std::uint16_t VK_END = 35;
inline constexpr std::uint16_t VK_HOME = 36;
inline constexpr std::uint16_t VK_LEFT = 37;
inline constexpr std::uint16_t VK_UP = 38;
inline constexpr std::uint16_t VK_RIGHT = 39;
inline constexpr std::uint16_t VK_DOWN = 40;
#endif

using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TKeyEvent = std::function<void(TObject* Sender, std::uint16_t& Key, TShiftState Shift)>;

class TForm : public TWinControl {
  public:
    explicit TForm(TComponent* AOwner);
    ~TForm() override;

    // The client area: the parent of the form's controls.
    TWindowHandle Handle() const override;
    // The top-level window: the client area itself, or the frame that holds
    // the form's own title bar and the client area.
    TWindowHandle TopLevel() const;
    // Read when a form is created.
    static TTitleBarPolicy TitleBarPolicy;
    TFrameClock* FrameClock() const override { return frameClock_.get(); }
    // The window system's part of the form.
    TFormPeer* Peer() const { return peer_.get(); }

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);

    int ClientWidth() const { return clientWidth_; }
    int ClientHeight() const { return clientHeight_; }
    // Fixes the client area: the window cannot be resized or maximised.
    void SetClientSize(int width, int height);

    TColor Color() const { return color_; }
    void SetColor(TColor color);

    // The window's icon: a square picture whose stored words are straight
    // ARGB, alpha in the top byte (0 transparent, 255 opaque).
    void SetIcon(const TBitmap& icon);

    TFont Font;
    bool KeyPreview = false;

    // Draws on the window's own surface; what is drawn outside a paint goes on
    // screen at once.
    TCanvas* Canvas() { return &canvas_; }

    // The keyboard focus. The controls that can take it do so in their tab
    // order, by Tab and Shift+Tab (round from the last to the first), by a
    // left press on them, and when the window is shown with none focused (the
    // first of them). Keys go to the window's key handler first when
    // KeyPreview is on; what it leaves, Tab aside, goes to the focused control.
    void AddKeyboardControl(TKeyboardControl* c) override;
    void RemoveKeyboardControl(TKeyboardControl* c) override;
    void SetTabOrder(TKeyboardControl* c, int index) override;
    void FocusControl(TKeyboardControl* c) override;
    TKeyboardControl* FocusedControl() const override { return focused_; }
    // Moves the focus to the next control that can take it (or the previous).
    void SelectNext(bool forward);
    // The focus ring shows round the focused control only once the keyboard
    // has been used to move the focus or to work a control: until then every
    // picture is what a mouse user sees. It is drawn on the window's
    // background, FocusRingGap pixels out from the control, one pixel wide, in
    // the desktop's highlight colour.
    bool FocusRingShown() const { return focusRingShown_; }
    static constexpr int FocusRingGap = 1;
    // The area the ring of a control with these bounds covers, gap included.
    static TRect FocusRingOuter(const TRect& bounds);

    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;
    TNotifyEvent OnPaint;
    TCloseEvent OnClose;
    TKeyEvent OnKeyDown;

    // Shows the window (centred on the screen the first time).
    void Show();
    void Hide();
    bool Visible() const;
    // Asks the window to close, as the close button does.
    void Close();

    // Run by the application object: after construction, and at shut-down.
    void DoCreate();
    void DoDestroy();
    // Set by the application object on its main window: what closing it does
    // instead of hiding it (recording the request to end). The form itself
    // knows nothing of the application.
    std::function<void()> EndsApplication;

    // Runs the close handler; true if the window may close.
    bool HandleCloseRequest();
    void HandleKeyDown(std::uint16_t key, TShiftState shift);
    void HandlePaint(const TRect& area);

  private:
    friend class TFormPeer;
    void CanvasChanged(const TRect& r);
    void ShowFocusRing();
    void DrawFocusRing();
    // Draws again, and shows, the ring's area round a control: the ring or
    // the background it leaves.
    void RedrawFocusRing(const TRect& bounds);
    // The desktop's colours changed: everything in a system colour repaints.
    void PaletteChanged();

    std::string caption_;
    int clientWidth_ = 0;
    int clientHeight_ = 0;
    TColor color_ = clBtnFace;
    bool centred_ = false;
    bool painting_ = false;
    bool showingCanvas_ = false;
    bool destroyed_ = false;
    bool focusRingShown_ = false;
    std::vector<TKeyboardControl*> keyboardControls_; // in tab order
    TKeyboardControl* focused_ = nullptr;
    TBitmap surface_;
    TCanvas canvas_;
    std::unique_ptr<TFormPeer> peer_;
    std::unique_ptr<TFrameClock> frameClock_;
};
