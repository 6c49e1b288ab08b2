#pragma once
// The windowless control base of the toolkit layer the program is written
// against.
//
// A TGraphicControl keeps its own pixel buffer. Its Canvas draws into that
// buffer and puts what was drawn on screen (a synchronous repaint of that
// area), also outside a paint event: at once, or, where the window's frame
// clock paces pictures, with the window's next frame. When the window system
// asks for the area to be redrawn, the virtual Paint() runs and its result is
// shown. What the window system does for it (host it on the parent's window,
// show the buffer, deliver the mouse) is its peer's part, declared in
// native.h; the bookkeeping here is the same on every window system.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/component.h"
#include "platform/pixels/pixels.h"

class TFrameClock;
class TGraphicControlPeer;

class TGraphicControl : public TComponent, public TAccessibleControl, public TKeyboardControl {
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

    // Whether the keyboard reaches the control (Tab, and the focus a left
    // press gives it); none by default, as a picture takes no keys.
    bool TabStop() const { return tabStop_; }
    void SetTabStop(bool value);
    // Its place in its window's tab order (0: first).
    void SetTabOrder(int index);
    bool Focused() const { return parent_ && parent_->FocusedControl() == this; }

    // TKeyboardControl
    TRect KeyboardBounds() const override;
    bool CanFocus() const override;
    bool KeyDown(std::uint16_t, TShiftState) override { return false; }
    void FocusChanged(bool focused) override;

    bool AccessibleFocusable() const override { return CanFocus(); }
    bool AccessibleFocused() const override { return Focused(); }

    // What assistive technology calls the control; a control that is more than
    // a picture overrides the other hooks as well.
    std::string AccessibleName() const override { return accessibleName_; }
    void SetAccessibleName(const std::string& name) { accessibleName_ = name; }

    // Draws onto the control's area; coordinates are the control's own.
    TCanvas* Canvas() { return &canvas_; }

    // The window system's part of the control; none while it has no parent.
    TGraphicControlPeer* Peer() const { return peer_.get(); }
    // The window that hosts the control on its parent's, if the window system
    // gives it one of its own (for tests and the window layer); else none.
    TWindowHandle Handle() const;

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
    friend class TGraphicControlPeer;
    void CanvasChanged(const TRect& r);
    TFrameClock* Clock() const;
    void ResizeBuffer();
    void UpdateGeometry();
    bool Showing() const;
    // A control that can no longer take the focus lets go of it.
    void DropFocusIfUnable();

    TWinControl* parent_ = nullptr;
    int left_ = 0;
    int top_ = 0;
    int width_ = 0;
    int height_ = 0;
    bool visible_ = true;
    bool enabled_ = true;
    bool tabStop_ = false;
    bool painting_ = false;      // inside Paint(): draw into the buffer only
    bool showingCanvas_ = false; // our own synchronous repaint: show the buffer as it is
    int updateDepth_ = 0;
    std::vector<TRect> unshown_; // drawn but not yet on screen
    TBitmap buffer_;
    TCanvas canvas_;
    std::string accessibleName_;
    int announcedValue_ = 0; // the value assistive technology last heard of
    std::unique_ptr<TGraphicControlPeer> peer_;
};
