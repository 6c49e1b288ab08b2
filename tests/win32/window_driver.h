#pragma once
// Drives one of our windows as the system drives it: input posted to the
// window as the system posts it, the window's state asked of the system, and
// what the window shows read back from its pixels. No <windows.h> here: the
// tests that use this also include the simulation's headers, whose clock names
// are Windows' own.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/forms/component.h"
#include "platform/pixels/pixels.h"

// The client area as the window shows it, in screen pixels.
struct TWindowPicture {
    int width = 0;
    int height = 0;
    int dpi = 96;
    std::vector<std::uint32_t> bits; // 0x00RRGGBB words, row by row
    TColor Device(int x, int y) const;
    // A pixel of the program's (96 DPI) client coordinates: the top-left
    // screen pixel of its block.
    TColor At(int x, int y) const;
};

enum class TMouseMessage : std::uint8_t { Move, LeftDown, LeftUp, LeftDoubleClick };
enum class TSystemCommand : std::uint8_t { Minimise, Restore, Close };
// What the system sends when the desktop's colours, settings or theme change.
enum class TDesktopChange : std::uint8_t { SystemColours, Settings, Theme };
// Indices of the system's colours.
inline constexpr int ButtonFaceIndex = 15;
inline constexpr int WindowTextIndex = 8;

class TWindowDriver {
  public:
    explicit TWindowDriver(TWindowHandle window) : window_(window) {}

    bool Exists() const;
    int Dpi() const;
    int ClientWidth() const;
    int ClientHeight() const;
    std::string Caption() const;
    bool HasMinimiseBox() const;
    bool HasMaximiseBox() const;
    bool HasSystemMenu() const;
    bool Resizable() const;
    bool Minimised() const;

    // Posted to the window; `x`, `y` in the program's client pixels, scaled
    // to the screen's. `leftHeld`: the left button is down after the message.
    void PostMouse(TMouseMessage m, int x, int y, bool leftHeld) const;
    void PostKeyDown(std::uint16_t virtualKey) const;
    void PostSystemCommand(TSystemCommand c) const;
    void PostClose() const;
    // Sent as the system sends it to every top-level window.
    void SendDesktopChange(TDesktopChange c) const;

    // Paints the whole client area in one colour behind the program's back
    // (what was there before is gone, and the window does not know it).
    void Smear(TColor colour) const;

    // Whether the window holds the mouse capture.
    bool HasCapture() const;
    // Whether the window has the system's keyboard focus.
    bool HasKeyboardFocus() const;
    // The window loses the system's keyboard focus and gets it back (as when the user
    // switches to another window and back).
    void RefocusWindow() const;
    // Another window of this thread takes the capture, then lets it go.
    void TakeCaptureAway() const;

    TWindowPicture Grab() const;

    // The tools of the window's tooltips: each one's text and its area, in
    // the program's client pixels.
    struct TTooltip {
        std::string text;
        TRect area;
    };
    std::vector<TTooltip> Tooltips() const;

    // Lets the system go on for a moment (between dispatches while waiting
    // for it to map, restore or paint a window).
    static void Idle();

  private:
    TWindowHandle window_;
};

// What assistive technology learns of a window's client area through Active
// Accessibility, asked as a screen reader asks (AccessibleObjectFromWindow).
struct TAccessibleElement {
    long role = 0; // the system's ROLE_SYSTEM_ number
    std::string name;
    std::string value;
    std::string defaultAction;
    std::string description;
    long state = 0;
};
inline constexpr long RoleClient = 10;
inline constexpr long RoleStaticText = 41;
inline constexpr long RoleGraphic = 40;
inline constexpr long RoleSlider = 51;
inline constexpr long RoleLink = 30;
inline constexpr long StateFocused = 0x4;
inline constexpr long StateFocusable = 0x100000;

class TAccessibleClient {
  public:
    explicit TAccessibleClient(TWindowHandle window);
    ~TAccessibleClient();
    TAccessibleClient(const TAccessibleClient&) = delete;
    TAccessibleClient& operator=(const TAccessibleClient&) = delete;

    bool Connected() const { return object_ != nullptr; }
    long ChildCount() const;
    // Child 0 is the client area itself; 1.. its children.
    TAccessibleElement Element(long child) const;
    // The status of put_accValue and accDoDefaultAction (0: done).
    long SetValue(long child, const std::wstring& value) const;
    long DoDefaultAction(long child) const;
    // The child at a point of the client area (program pixels); -1 for none.
    long HitTest(int x, int y) const;
    // Value changes the system reported for this window since the client was made
    // (EVENT_OBJECT_VALUECHANGE), by child; delivered while messages are dispatched.
    static std::vector<long> ValueChanges();
    // Likewise the focus moves (EVENT_OBJECT_FOCUS), by child (0: the client area).
    static std::vector<long> FocusEvents();
    static void ClearEvents();
    // The focused child as get_accFocus gives it (0: the client area); -1 for none.
    long Focus() const;

  private:
    TWindowHandle window_;
    void* object_ = nullptr;
    void* hook_ = nullptr;
};

// The system's colour at an index, and a change of some of them for the
// whole desktop (every window hears of it).
TColor SystemColour(int index);
void SetSystemColours(const std::vector<int>& indices, const std::vector<TColor>& colours);
