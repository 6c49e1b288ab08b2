#pragma once
// The base of the toolkit layer the program is written against, hosted on Qt 6
// Widgets: components with an owner and a component state, and the windowless
// control base TGraphicControl.
//
// A TGraphicControl is hosted by a small child QWidget of its parent's window.
// Its Canvas draws into the control's own pixel buffer and puts what was drawn
// on screen (a synchronous repaint of that area), also outside a paint event:
// at once, or, where the window's frame clock paces pictures, with the window's
// next frame. When the window system asks for the area to be redrawn, the
// virtual Paint() runs and its result is shown.

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/pixels/pixels.h"

class QWidget;
class TFrameClock;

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

// A control that has a window of its own and can parent other controls.
class TWinControl : public TComponent {
public:
    using TComponent::TComponent;
    // The widget that hosts this control's children.
    virtual QWidget* Handle() const = 0;
    // Paces the pictures of the controls on this window; none: at once.
    virtual TFrameClock* FrameClock() const { return nullptr; }
};

class TGraphicControl : public TComponent {
public:
    explicit TGraphicControl(TComponent* AOwner);
    ~TGraphicControl() override;

    // The parent window on whose surface the control shows. Until it has one,
    // nothing of it is on screen and its Canvas draws only into its buffer.
    TWinControl* Parent() const { return parent_; }
    void SetParent(TWinControl* AParent);

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    virtual void SetLeft(int value);
    virtual void SetTop(int value);
    virtual void SetWidth(int value);
    virtual void SetHeight(int value);
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);

    bool Visible() const { return visible_; }
    void SetVisible(bool value);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool value);

    // Draws onto the control's area; coordinates are the control's own.
    TCanvas* Canvas() { return &canvas_; }

    // The hosting widget (for tests and the window layer).
    QWidget* Widget() const;

    // The pixels the control shows now, in control coordinates.
    TColor ShownPixel(int x, int y) const;
    const TBitmap& ShownPicture() const { return buffer_; }

    // Between these two, what the Canvas draws is collected and put on screen in
    // one synchronous repaint at EndUpdate, instead of one repaint per drawing.
    void BeginUpdate();
    void EndUpdate();

    // Puts on screen what was drawn but held back (by BeginUpdate or by the
    // window's frame clock), if the frame clock allows it now.
    void ShowUnshown();
    // Whether something drawn is still waiting to go on screen.
    bool HasUnshown() const { return !unshown_.empty(); }

protected:
    // What the window system calls when the control's area must be redrawn.
    virtual void Paint() {}

    virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseMove(TShiftState Shift, int X, int Y);
    virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
    // The pointer entered or left the control.
    virtual void MouseEnter() {}
    virtual void MouseLeave() {}
    // A press and release of the left button on the control.
    virtual void Click() {}

private:
    friend class TGraphicControlWidget;
    void CanvasChanged(const TRect& r);
    TFrameClock* Clock() const;
    void ResizeBuffer();
    void UpdateGeometry();

    TWinControl* parent_ = nullptr;
    int left_ = 0;
    int top_ = 0;
    int width_ = 0;
    int height_ = 0;
    bool visible_ = true;
    bool enabled_ = true;
    bool painting_ = false;       // inside Paint(): draw into the buffer only
    bool showingCanvas_ = false;  // our own synchronous repaint: show the buffer as it is
    int updateDepth_ = 0;
    std::vector<TRect> unshown_;  // drawn but not yet on screen
    TBitmap buffer_;
    TCanvas canvas_;
    QWidget* widget_ = nullptr; // owned by Qt's parent chain once parented
};
