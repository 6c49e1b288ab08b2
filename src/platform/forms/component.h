#pragma once
// The root of the toolkit layer the program is written against: objects,
// components with an owner and a component state, windowed controls that can
// parent others, and the types the events carry. No toolkit header or type in
// this folder's headers: each window system's own types stay in its folder
// (qt/, win32/), behind native.h.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/pixels/pixels.h"

class TFrameClock;

// A window as the window system knows it: an HWND on Windows, the QWidget on
// Qt. Opaque here; only the window system's own code looks inside.
using TWindowHandle = struct TWindowHandleOpaque*;

class TObject {
  public:
    virtual ~TObject() = default;
};

// Events are callbacks bound to an object; empty means unassigned.
using TNotifyEvent = std::function<void(TObject* Sender)>;

enum class TMouseButton : std::uint8_t { mbLeft, mbRight, mbMiddle };

// Modifier keys and mouse buttons held, as bit flags.
using TShiftState = std::uint8_t;
inline constexpr TShiftState ssShift = 1 << 0;
inline constexpr TShiftState ssAlt = 1 << 1;
inline constexpr TShiftState ssCtrl = 1 << 2;
inline constexpr TShiftState ssLeft = 1 << 3;
inline constexpr TShiftState ssRight = 1 << 4;
inline constexpr TShiftState ssMiddle = 1 << 5;
// The press is the second of a double click.
inline constexpr TShiftState ssDouble = 1 << 6;

using TComponentState = std::uint32_t;
inline constexpr TComponentState csLoading = 1 << 0;
inline constexpr TComponentState csDestroying = 1 << 3;
inline constexpr TComponentState csDesigning = 1 << 4;

class TComponent : public TObject {
  public:
    explicit TComponent(TComponent* AOwner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const { return owner_; }
    TComponentState ComponentState() const { return componentState_; }
    // For tests and designers: marks the component as being designed.
    void SetDesigning(bool designing);

    // Components the owner destroys with itself (those not destroyed before).
    const std::vector<TComponent*>& Components() const { return components_; }

  private:
    void RemoveComponent(TComponent* c);
    TComponent* owner_ = nullptr;
    TComponentState componentState_ = 0;
    std::vector<TComponent*> components_;
};

// What assistive technology (a screen reader, a switch-access tool, a test
// robot) learns of a control that draws itself: the toolkit sees only pixels
// there. A control tells what it is through these hooks; the window layer turns
// them into the toolkit's accessibility interfaces.
enum class TAccessibleRole : std::uint8_t { Graphic, Slider, Link };

class TAccessibleControl {
  public:
    virtual ~TAccessibleControl() = default;
    virtual TAccessibleRole AccessibleRole() const { return TAccessibleRole::Graphic; }
    virtual std::string AccessibleName() const { return {}; }
    // A slider's value and its range.
    virtual int AccessibleValue() const { return 0; }
    virtual int AccessibleMinimum() const { return 0; }
    virtual int AccessibleMaximum() const { return 0; }
    // A value asked for from outside: the control takes it as its user's own
    // gesture would give it, or ignores it.
    virtual void SetAccessibleValue(int) {}
    // The one thing a press on the control does, if it does something.
    virtual bool HasAccessibleAction() const { return false; }
    virtual void DoAccessibleAction() {}
    // Whether the keyboard can reach the control, and whether it holds the
    // keyboard focus of its window now.
    virtual bool AccessibleFocusable() const { return false; }
    virtual bool AccessibleFocused() const { return false; }
};

// A control the keyboard reaches. Its window keeps the focus and the order of
// these controls (TForm); the control says where it lies, whether it can take
// the focus, and which keys are its own.
class TKeyboardControl {
  public:
    virtual ~TKeyboardControl() = default;
    // Where the control lies on its window: the focus ring goes round it.
    virtual TRect KeyboardBounds() const = 0;
    // A tab stop that is on a window, visible and enabled.
    virtual bool CanFocus() const = 0;
    // A key went down while the control has the focus and the window's own
    // handler left it: true if the key is one of the control's own (even where
    // it changes nothing, as an arrow at the end of a slider).
    virtual bool KeyDown(std::uint16_t key, TShiftState shift) = 0;
    // The control gained the focus (true) or lost it: the window system hears
    // of it, and through it assistive technology.
    virtual void FocusChanged(bool focused) = 0;
};

// A control that has a window of its own and can parent other controls.
class TWinControl : public TComponent {
  public:
    using TComponent::TComponent;
    // The window that hosts this control's children.
    virtual TWindowHandle Handle() const = 0;
    // Paces the pictures of the controls on this window; none: at once.
    virtual TFrameClock* FrameClock() const { return nullptr; }

    // The keyboard focus among the controls on this window, in their tab order
    // (the order they came, unless moved). A window that keeps no focus of its
    // own ignores these.
    virtual void AddKeyboardControl(TKeyboardControl*) {}
    virtual void RemoveKeyboardControl(TKeyboardControl*) {}
    virtual void SetTabOrder(TKeyboardControl*, int) {}
    virtual void FocusControl(TKeyboardControl*) {}
    virtual TKeyboardControl* FocusedControl() const { return nullptr; }
};
