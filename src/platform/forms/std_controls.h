#pragma once
// The standard controls of the main window's layout: the paint box, labels and
// the image. Their settings and rules live here; each has a peer of the window
// system (native.h) that puts it on screen.

#include <functional>
#include <memory>
#include <string>

#include "platform/forms/form.h"
#include "platform/forms/graphic_control.h"

class TImagePeer;
class TLabelPeer;

using TMouseEvent =
    std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;

// A windowless area that its handlers draw on. A press captures the mouse for
// it until the button comes up, so moves outside it still arrive.
class TPaintBox : public TGraphicControl {
  public:
    using TGraphicControl::TGraphicControl;

    TNotifyEvent OnPaint;
    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;

  protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
};

// A caption in a font, sized to its text, on the parent's background.
class TLabel : public TComponent {
  public:
    explicit TLabel(TComponent* AOwner);
    ~TLabel() override;

    void SetParent(TWinControl* AParent);
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);
    // Applies a font; the label resizes itself when AutoSize is on.
    void SetFont(const TFont& font);
    const TFont& Font() const { return font_; }
    bool AutoSize = true;

    // The window that shows the caption, if the window system gives it one.
    TWindowHandle Handle() const;
    TLabelPeer* Peer() const { return peer_.get(); }
    // The face the window system actually gave for the font's name.
    std::string ResolvedFamily() const;

    // For assistive technology: the control this label is the caption of (it
    // is then read as that control's label), or none.
    void SetFocusControl(TGraphicControl* control);
    // For assistive technology: leaves the label out of what it reads (a sign
    // beside a control that says nothing the control does not say itself).
    // The label shows on screen as ever.
    void SetAccessibleHidden(bool hidden);
    // For assistive technology: how the caption is said where its signs read
    // badly aloud ("<space>"). The caption on screen stays as it is.
    void SetAccessibleDescription(const std::string& description);

  private:
    void Apply();
    int left_ = 0;
    int top_ = 0;
    int width_ = 0;
    int height_ = 0;
    std::string caption_;
    TFont font_;
    std::unique_ptr<TLabelPeer> peer_;
};

// A picture at its natural size, optionally transparent (the colour of its
// bottom-left pixel is left undrawn), with a hint and a click.
class TImage : public TComponent, public TAccessibleControl, public TKeyboardControl {
  public:
    explicit TImage(TComponent* AOwner);
    ~TImage() override;

    // To assistive technology a link named by its hint, pressed as a click.
    TAccessibleRole AccessibleRole() const override { return TAccessibleRole::Link; }
    std::string AccessibleName() const override { return hint_; }
    bool HasAccessibleAction() const override { return true; }
    void DoAccessibleAction() override;
    bool AccessibleFocusable() const override { return CanFocus(); }
    bool AccessibleFocused() const override { return Focused(); }

    // A link is a tab stop: the keyboard reaches it, and Enter clicks it.
    bool TabStop() const { return tabStop_; }
    void SetTabStop(bool value);
    void SetTabOrder(int index);
    bool Focused() const { return parent_ && parent_->FocusedControl() == this; }
    TRect KeyboardBounds() const override {
        return TRect{left_, top_, left_ + width_, top_ + height_};
    }
    bool CanFocus() const override;
    // Enter runs OnClick, once per key press. Every other key is none of the
    // image's, the space bar too: that is the window's own command.
    bool KeyDown(std::uint16_t key, TShiftState shift) override;
    void FocusChanged(bool focused) override;

    void SetParent(TWinControl* AParent);
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }

    // Takes a copy of the picture; with AutoSize the control takes its size.
    void SetPicture(const TBitmap& picture);
    const TBitmap& Picture() const { return picture_; }
    bool AutoSize = false;
    bool Transparent = false;

    const std::string& Hint() const { return hint_; }
    void SetHint(const std::string& hint);
    // The hint shows whatever the window's hint setting is.
    bool ParentShowHint = false;
    bool ShowHint = true;

    TNotifyEvent OnClick;

    // The window that shows the picture, if the window system gives it one.
    TWindowHandle Handle() const;
    TImagePeer* Peer() const { return peer_.get(); }

  private:
    friend class TImagePeer;
    void UpdateGeometry();
    // Hands the peer the picture as it is to be shown.
    void Refresh();
    int left_ = 0;
    int top_ = 0;
    int width_ = 105;
    int height_ = 105;
    TWinControl* parent_ = nullptr;
    bool tabStop_ = true;
    TBitmap picture_;
    std::string hint_;
    bool clicked_ = false; // a left press on the image, not yet released
    std::unique_ptr<TImagePeer> peer_;
};
