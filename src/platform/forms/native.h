#pragma once
// What a window system provides to the window layer: the one contract between
// the toolkit-neutral half of src/platform/forms and each window system's own
// half (qt/ on Linux, win32/ on Windows; CMake builds exactly one of them, by
// the target system).
//
// The neutral half (component, graphic_control, form, std_controls,
// application, frame_clock, shell) keeps everything that is the same on every
// window system: the controls' settings and bounds, the pixel buffers and
// canvases, the areas drawn but not yet shown, BeginUpdate/EndUpdate, the
// frame clock's pacing, the system-colour indices and ColorToRGB's table, the
// virtual key and shift-state constants, the labels' sizing rule, the logo's
// transparency, when a press becomes a click and when the mouse is held, the
// close handler's protocol, the event loop's end. The window system only puts
// pixels on screen, measures text, reads the desktop's colours and turns its
// own input into the calls below.
//
// Each neutral object owns one peer (an object of a class derived from one of
// the classes here, made by the matching Create... function) and talks to the
// window system only through its virtual functions. The window system talks
// back only through the protected functions of the peer base classes, which
// the neutral half implements beside each class (form.cpp, graphic_control.cpp,
// std_controls.cpp); they are the only door into the objects' private state.
//
// Rules every window system keeps:
// - Everything runs on the one user-interface thread; no call may come from
//   another thread.
// - A peer's virtual functions call back into the neutral half synchronously
//   only where a function below says so: Repaint (PaintRequested), Show and
//   SetClientSize (PaintRequested, where the window system paints at once),
//   Close (CloseRequested), and ProcessMessages and WaitAndDispatch, which run
//   whatever the dispatched events call.
// - Once its neutral object is being destroyed, a peer calls nothing back: the
//   destructor of the peer ends every callback (a form first calls Withdraw()).
// - Coordinates are the window's client pixels at 96 pixels per inch, the
//   origin at the top-left corner; a window system that scales (a desktop at
//   200 %) scales whole pictures, never the coordinates given here.
// - Pixels are our own 32-bit words (pixels.h): 0xFFRRGGBB for pictures, which
//   is the layout of a 32-bit top-down DIB and of Qt's Format_RGB32, so a
//   buffer goes to the screen without conversion; straight ARGB (alpha in the
//   top byte) where a function says so.
//
// Window system headers and our names: every header of this folder and of
// src/platform/pixels compiles after <windows.h>. pixels.h declares RGB,
// GetRValue, GetGValue and GetBValue with their names in parentheses, so
// Windows' macros of those names do not expand there, and where a call meets
// the macro it gives the same value. form.h defines VK_SPACE only where
// <windows.h> did not (its macro has the same value). form.h sets Windows'
// DEFAULT_CHARSET and ANSI_CHARSET macros aside while it declares
// TFontCharset, whose members have Windows' values: after <windows.h> a file
// reads a font's character set as static_cast<BYTE>(font.Charset), as the
// member names expand to Windows' numbers there. shell.h's ShellExecuteA
// takes two arguments: a C++ overload beside Windows' six-argument C
// function, never a clash. A window system's files may include their own
// system's headers before or after ours; none of our headers includes one.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/forms/component.h"
#include "platform/forms/frame_clock.h"
#include "platform/pixels/pixels.h"

class TForm;
class TGraphicControl;
class TImage;
class TLabel;
struct TFont;

// ------------------------------------------------------------- the desktop

// The desktop's own colour for a system colour index (the low byte of
// clWindow, clBtnFace, ... in form.h; Windows' COLOR_ numbers), as a TColor
// (0x00BBGGRR), read afresh at every call; none for an index the desktop has
// no colour for. ColorToRGB calls it only for the indices form.h names.
std::optional<TColor> SystemColor(int index);

// The size of a caption in a font: the advance width of the whole text and
// the height of one line (ascent, descent and leading as the system's text
// output lays it out), in pixels. A label sized to its text takes exactly
// this (an empty caption: width 0, the line's height).
struct TTextExtent {
    int Width = 0;
    int Height = 0;
};
TTextExtent MeasureText(const TFont& font, const std::string& utf8);

// The name of the face the window system actually uses for the font (its
// substitute where the named face is missing), for tests and diagnostics.
std::string ResolvedFontFamily(const TFont& font);

// --------------------------------------------------------- the application

// The event loop of the window system. Made once, by TApplication's
// constructor; destroyed after every form and control is gone.
class TApplicationPeer {
  public:
    virtual ~TApplicationPeer() = default;
    // Starts the window system's side of the program (connects to the display,
    // registers window classes...), once, before any form is made. The
    // program has no command line. `desktopName` is the name the desktop
    // knows the program by (its desktop entry's file name, on Wayland the
    // window's app id); empty: the system's default.
    virtual void Initialize(std::u16string_view desktopName) = 0;
    // Dispatches every event already pending (input, paints, close requests,
    // timers), running their handlers nested inside this call, and returns
    // when none is left. Never waits for new events.
    virtual void ProcessMessages() = 0;
    // Waits until at least one event arrives or WakeUp() is called, then
    // dispatches what is pending, as ProcessMessages() does.
    virtual void WaitAndDispatch() = 0;
    // Makes a WaitAndDispatch() that waits now, or the next one, return soon
    // (called when the application is told to end, maybe from a handler).
    virtual void WakeUp() = 0;
};
std::unique_ptr<TApplicationPeer> CreateApplicationPeer();

// ----------------------------------------------------------------- a form

// A top-level window with a client area. What the client area shows is the
// form's surface (a TBitmap of the client size), which the neutral half keeps.
class TFormPeer {
  public:
    explicit TFormPeer(TForm& form) : form_(form) {}
    virtual ~TFormPeer() = default;
    TFormPeer(const TFormPeer&) = delete;
    TFormPeer& operator=(const TFormPeer&) = delete;

    // The client area, which parents the form's controls.
    virtual TWindowHandle Handle() const = 0;
    // The top-level window (the client area itself where the window system
    // draws the frame, or the window that holds a title bar of our own).
    virtual TWindowHandle TopLevel() const = 0;

    // The title, UTF-8.
    virtual void SetCaption(const std::string& caption) = 0;
    // Fixes the client area at this size (the window around it follows): no
    // resizing by the user, no maximising.
    virtual void SetClientSize(int width, int height) = 0;
    // The window's icon; `icon`'s words are straight ARGB.
    virtual void SetIcon(const TBitmap& icon) = 0;

    // The whole client area is to be painted again soon, through
    // PaintRequested (a colour changed). Returns at once.
    virtual void Invalidate() = 0;
    // Puts `area` of the surface on screen now, synchronously, without asking
    // PaintRequested to draw it: what the form's canvas drew outside a paint.
    // Does nothing while the window is not visible.
    virtual void Repaint(const TRect& area) = 0;

    // Shows the window, raised and with the keyboard focus. The first time
    // (`first`), the window is centred on the available area (the work area)
    // of its screen, frame included, also without a window manager.
    virtual void Show(bool first) = 0;
    virtual void Hide() = 0;
    virtual void Minimise() = 0;
    virtual bool Visible() const = 0;
    // Asks the window to close as its close button does: ends, maybe at once
    // inside this call, in CloseRequested().
    virtual void Close() = 0;
    // The form is going: from now on call nothing back, and take the window
    // off the screen. The window itself goes with the peer, after the form's
    // controls (which may still reach their parent's Handle() until then).
    virtual void Withdraw() = 0;

    // The pacing a new form's pictures start with: WindowFrames where the
    // window system composes at most one picture per frame and holds our
    // buffers (Wayland), Immediate elsewhere.
    virtual TPacing DefaultPacing() const = 0;
    // Asks for the window's next frame: the window system then calls
    // FrameCame() once that frame comes, or when the window is exposed,
    // hidden or restored, whichever comes first. False when the window is not
    // on screen, so there is nothing to wait for (then FrameCame need not come).
    virtual bool RequestFrame() = 0;

  protected:
    TForm& Form() const { return form_; }
    // The window system wants `area` of the client area drawn: the form fills
    // it with its colour and runs its paint handler, unless the repaint is our
    // own (Repaint above), and returns the surface to show in that area.
    const TBitmap& PaintRequested(const TRect& area);
    // The close button, the system menu, a key or the taskbar asked the window
    // to close: runs the close handler and records the request to end, or
    // hides or minimises the window, as the handler's action says. The window
    // itself must stay: refuse the system's own close.
    void CloseRequested();
    // A key went down while the window has the focus: `key` is the virtual
    // key code (Windows' VK_ numbers; 32 for the space bar, 'A'..'Z' and
    // '0'..'9' for letters and digits, 0 for a key without one), `shift` the
    // modifiers held (ssShift, ssAlt, ssCtrl).
    void KeyPressed(std::uint16_t key, TShiftState shift);
    // The desktop's colours changed (light to dark, a high-contrast scheme):
    // everything drawn in a system colour is drawn again. Also in the middle of
    // a shot, whose loop dispatches events.
    void SystemColorsChanged();
    // The frame asked for by RequestFrame() came.
    void FrameCame();

  private:
    TForm& form_;
};
// Made by the form's constructor, before any other call.
std::unique_ptr<TFormPeer> CreateFormPeer(TForm& form);

// ----------------------------------------------------- a windowless control

// Puts a TGraphicControl on its parent's window: the control's buffer shows in
// its bounds, its mouse input comes back through the calls below, and
// assistive technology reaches it (its TAccessibleControl hooks). Made when
// the control gets a parent, destroyed when it loses it or is destroyed.
class TGraphicControlPeer {
  public:
    explicit TGraphicControlPeer(TGraphicControl& control) : control_(control) {}
    virtual ~TGraphicControlPeer() = default;
    TGraphicControlPeer(const TGraphicControlPeer&) = delete;
    TGraphicControlPeer& operator=(const TGraphicControlPeer&) = delete;

    // The window that hosts the control, where the window system gives it one
    // of its own (a child window); none where it draws straight on the parent.
    virtual TWindowHandle Handle() const = 0;
    // Moves the control onto `parent`'s window (its Handle()).
    virtual void SetParent(TWinControl& parent) = 0;
    // Where the control lies on its parent, and whether it shows at all (it
    // does not with an empty size).
    virtual void SetBounds(const TRect& bounds, bool visible) = 0;
    // True while the control's area is on screen: visible, on a parent window
    // that is shown (a minimised window counts as shown).
    virtual bool Showing() const = 0;
    // Puts these areas of the control's buffer (control coordinates, inside
    // its bounds) on screen now, synchronously. The window system may call
    // PaintRequested() inside; it then shows the buffer as it is.
    virtual void Repaint(const std::vector<TRect>& areas) = 0;
    // Tells assistive technology that the slider's value is now `value`
    // (called once per change, only for controls whose role is Slider).
    virtual void AnnounceValue(int value) = 0;
    // The control now holds its window's keyboard focus (TForm keeps which
    // one does): the window system makes it the focus it reports, so that
    // assistive technology hears of the move and finds the control focused.
    virtual void TakeFocus() = 0;

  protected:
    TGraphicControl& Control() const { return control_; }
    // The window system wants the control's area drawn: runs the control's
    // Paint() (unless the repaint is our own, from Repaint above) and returns
    // the buffer to show.
    const TBitmap& PaintRequested();
    // Mouse input over the control, in control coordinates. Send every press,
    // move and release that the window system delivers to the control's area,
    // and, while a left press on the control is held (the control captures the
    // mouse: SetCapture on Windows), those outside it too; the neutral half
    // decides what reaches the control. `second` marks the second press of a
    // double click. `shift` carries the modifiers and the buttons held after
    // the event (ssLeft, ssRight, ssMiddle). A release of the left button
    // inside the control after a press that was not the second of a double
    // click is a click.
    void PointerPressed(TMouseButton button, TShiftState shift, int x, int y, bool second);
    void PointerMoved(TShiftState shift, int x, int y);
    void PointerReleased(TMouseButton button, TShiftState shift, int x, int y);
    // The left button came up where the window system did not tell us (the
    // capture was taken away: WM_CAPTURECHANGED on Windows).
    void CaptureLost();
    // The pointer entered or left the control's area.
    void PointerEntered();
    void PointerLeft();

  private:
    TGraphicControl& control_;
    // Outlives this peer only in weak references: a handler run by a release
    // may take the control off its window, which destroys the peer.
    std::shared_ptr<bool> lifetime_ = std::make_shared<bool>(true);
    bool holdsMouse_ = false; // a left press on the control, its release not yet seen
    bool clicked_ = false;    // that press can still end in a click
};
std::unique_ptr<TGraphicControlPeer> CreateGraphicControlPeer(TGraphicControl& control);

// ------------------------------------------------------------------ a label

// Shows a label's caption on its parent's background (the label has no
// background of its own), in its font, left and top aligned, clipped to its
// bounds, plain text (no mnemonics, no markup). The text colour is
// ColorToRGB(font.Color), looked up again whenever the desktop's colours
// change. Labels take no mouse input and no focus.
class TLabelPeer {
  public:
    virtual ~TLabelPeer() = default;
    virtual TWindowHandle Handle() const = 0;
    // Moves the label onto `parent`'s window; none: off every window.
    virtual void SetParent(TWinControl* parent) = 0;
    // What to show, where: called whenever any of it changed.
    virtual void Update(const std::string& caption, const TFont& font, const TRect& bounds) = 0;
    // For assistive technology: the label names the control hosted by
    // `control` (its window, where the window system gives it one; none: no
    // control), as a caption beside a field does.
    virtual void SetFocusControl(TWindowHandle control) = 0;
    // For assistive technology: the label is left out of the window's
    // accessible tree (it only repeats what the control it stands by says).
    virtual void SetAccessibleHidden(bool hidden) = 0;
    // For assistive technology: a spoken form of the caption (UTF-8; empty:
    // none), told beside the caption, which stays as it is on screen.
    virtual void SetAccessibleDescription(const std::string& description) = 0;
};
std::unique_ptr<TLabelPeer> CreateLabelPeer(TLabel& label);

// ---------------------------------------------------------------- an image

// Shows a picture at the image's top-left corner, with a hint (a tooltip)
// while the pointer rests on it, whatever the window's hint setting is. The
// pointer keeps its normal shape.
class TImagePeer {
  public:
    explicit TImagePeer(TImage& image) : image_(image) {}
    virtual ~TImagePeer() = default;
    TImagePeer(const TImagePeer&) = delete;
    TImagePeer& operator=(const TImagePeer&) = delete;

    virtual TWindowHandle Handle() const = 0;
    // Moves the image onto `parent`'s window; none: off every window.
    virtual void SetParent(TWinControl* parent) = 0;
    virtual void SetBounds(const TRect& bounds) = 0;
    // The picture to show, its words straight ARGB: alpha 0 where the window
    // shows through (already keyed out by the neutral half), 255 elsewhere.
    virtual void SetPicture(const TBitmap& argb) = 0;
    // The tooltip text, UTF-8; empty: none.
    virtual void SetHint(const std::string& hint) = 0;
    // As TGraphicControlPeer::TakeFocus.
    virtual void TakeFocus() = 0;

  protected:
    TImage& Image() const { return image_; }
    // Mouse buttons over the image: a left press (not the second of a double
    // click) and the release of that button over the image run OnClick. A
    // left press also gives the image the keyboard focus.
    void PointerPressed(TMouseButton button, bool second);
    void PointerReleased(TMouseButton button, bool inside);

  private:
    TImage& image_;
};
std::unique_ptr<TImagePeer> CreateImagePeer(TImage& image);
