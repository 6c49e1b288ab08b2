#pragma once
// The speed dial: a ribbed wheel seen from the side, turned by dragging along its
// length. It knows nothing of billiards; its owner reads `position`.

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/forms/graphic_control.h"
#include "platform/pixels/pixels.h"

enum Torientation : std::uint8_t { orHorizontal = 0, orVertical = 1 };

using TRotationChange = std::function<void(TObject* sender, std::uint8_t position)>;
using TonButtonPaint = std::function<void(TObject* sender)>;

class TQor7RotationBtn : public TGraphicControl {
  public:
    explicit TQor7RotationBtn(TComponent* AOwner);
    ~TQor7RotationBtn() override;

    // Every write of a property below redraws the control at once; event writes
    // only store the callback.

    Torientation orientation() const { return Forientation; }
    void Setorientation(Torientation v);

    // Events: callbacks bound to an object; empty means unassigned.
    TNotifyEvent OnEnter;
    TNotifyEvent OnLeave;
    TRotationChange onChange;
    TonButtonPaint onButtonPaint;

    bool visible() const { return Visible(); }
    void Setvisible(bool v) { SetVisible(v); }
    bool enabled() const { return Enabled(); }
    void Setenabled(bool v) { SetEnabled(v); }

    TColor bordercolor1() const { return Fbordercolor1; }
    void Setbordercolor1(TColor v);
    TColor bordercolor2() const { return Fbordercolor2; }
    void Setbordercolor2(TColor v);
    TColor BGcolor() const { return FBGcolor; }
    void SetBGcolor(TColor v);
    std::uint8_t borderwidth() const { return Fborderwidth; }
    void Setborderwidth(std::uint8_t v);
    std::uint8_t notchwidth() const { return Fnotchwidth; }
    void Setnotchwidth(std::uint8_t v);
    std::uint8_t notchSpacing() const { return FnotchSpacing; }
    void SetnotchSpacing(std::uint8_t v);
    TColor notchColor() const { return FnotchColor; }
    void SetnotchColor(TColor v);
    std::uint8_t position() const { return Fposition; }
    void Setposition(std::uint8_t v);
    std::uint8_t maximum() const { return Fmaximum; }
    void Setmaximum(std::uint8_t v);
    std::uint8_t pixelratio() const { return Fpixelratio; }
    void Setpixelratio(std::uint8_t v);

    // Builds the whole picture in buttonBitmap and puts it on the control's area
    // in one copy.
    void PaintButton();

    // To assistive technology a slider over `position`, 0 to `maximum`. A value
    // set from there moves the dial as a drag to that position would: clamped to
    // the range, drawn at once, and `onChange` fired only when `position`
    // changes.
    TAccessibleRole AccessibleRole() const override { return TAccessibleRole::Slider; }
    int AccessibleValue() const override { return Fposition; }
    int AccessibleMinimum() const override { return 0; }
    int AccessibleMaximum() const override { return Fmaximum; }
    void SetAccessibleValue(int value) override;

    // The keyboard, while the dial has the focus, as on a native slider: the
    // arrows move the position by one (Right and Up forward, Left and Down
    // back, in either orientation), Page Up and Page Down by ten, Home and
    // End to 0 and `maximum`. Each goes the way a value set from outside
    // goes (above): clamped, drawn at once, `onChange` once per change.
    bool KeyDown(std::uint16_t key, TShiftState shift) override;
    static constexpr int PageStep = 10;

    // Read-only views of the private state, for tests.
    const TBitmap* ButtonBitmap() const { return buttonBitmap.get(); }
    bool Dragging() const { return dragging; }
    std::int16_t LastX() const { return lastX; }
    std::int16_t LastY() const { return lastY; }
    std::int16_t RawPosition() const { return rawPosition; }
    std::int16_t RawLimit() const { return rawLimit; }

  protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseEnter() override;
    void MouseLeave() override;

  private:
    Torientation Forientation = orVertical;
    TColor Fbordercolor1 = 0;
    TColor Fbordercolor2 = 0;
    TColor FBGcolor = 0;
    std::uint8_t Fborderwidth = 0;
    std::uint8_t Fnotchwidth = 0;
    std::uint8_t FnotchSpacing = 0;
    TColor FnotchColor = 0;
    std::uint8_t Fposition = 0;
    std::uint8_t Fmaximum = 0;
    std::uint8_t Fpixelratio = 0;

    std::unique_ptr<TBitmap> buttonBitmap;
    bool dragging = false;
    std::int16_t lastX = 0;
    std::int16_t lastY = 0;
    std::int16_t rawPosition = 0;
    std::int16_t rawLimit = 0;
};
