#include "controls/rotationBtn_unit.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/forms/form.h"

namespace {

// Raw travel and its limit live in signed 16 bits and wrap there, as the stored
// values always have; the sums are formed in int so that nothing overflows on
// the way.
constexpr std::int16_t Wrap16(int v) {
    return static_cast<std::int16_t>(v);
}

// Distance along the cylinder's surface from its leading edge to line c, for a
// cylinder of radius r seen from the side: the arc whose cosine is (r - c) / r.
// Lines run from 0 to 2r, so the square root never sees a negative number.
std::int16_t ArcLength(std::int16_t c, std::int16_t r) {
    double theta = 0.0;
    if (c == r) {
        theta = std::numbers::pi / 2;
    } else {
        const int d = r - c;
        const int s2 = r * r - d * d;
        const double s = std::sqrt(static_cast<double>(s2));
        theta = std::atan(s / static_cast<double>(d));
        if (d < 0) {
            theta += std::numbers::pi;
        }
    }
    // Through a wide integer first: a very long control's arc would not fit 16 bits.
    return Wrap16(static_cast<int>(std::nearbyint(r * theta)));
}

// Whether line c of the cylinder carries a rib. A zero period would leave no
// room for a rib anyway (its width is 0 too), so it draws none rather than divide.
bool IsRib(int phase, std::int16_t a, int period, int notchWidth) {
    if (period == 0) {
        return false;
    }
    return (phase + a) % period < notchWidth;
}

} // namespace

TQor7RotationBtn::TQor7RotationBtn(TComponent* AOwner) : TGraphicControl(AOwner) {
    SetWidth(30);
    SetHeight(120);
    Forientation = orVertical;
    Fborderwidth = 2;
    Fbordercolor1 = RGB(64, 64, 64);
    Fbordercolor2 = RGB(128, 128, 128);
    FBGcolor = RGB(192, 192, 192);
    FnotchColor = clBlack;
    Fnotchwidth = 5;
    FnotchSpacing = 5;
    Fpixelratio = 10;
    Fmaximum = 10;
    rawLimit = 105;
    // A slider is reached by the keyboard.
    SetTabStop(true);
}

TQor7RotationBtn::~TQor7RotationBtn() {
    buttonBitmap.reset();
}

void TQor7RotationBtn::Setorientation(Torientation v) {
    const int w = Width();
    const int h = Height();
    if ((v == orHorizontal && w < h) || (v == orVertical && w > h)) {
        SetHeight(w);
        SetWidth(h);
    }
    Forientation = v;
    PaintButton();
}

void TQor7RotationBtn::Setbordercolor1(TColor v) {
    Fbordercolor1 = v;
    PaintButton();
}

void TQor7RotationBtn::Setbordercolor2(TColor v) {
    Fbordercolor2 = v;
    PaintButton();
}

void TQor7RotationBtn::SetBGcolor(TColor v) {
    FBGcolor = v;
    PaintButton();
}

void TQor7RotationBtn::Setborderwidth(std::uint8_t v) {
    // Only the width is looked at, whichever way the wheel turns.
    Fborderwidth = (v < Width() / 2) ? v : 0;
    PaintButton();
}

void TQor7RotationBtn::Setnotchwidth(std::uint8_t v) {
    Fnotchwidth = v;
    PaintButton();
}

void TQor7RotationBtn::SetnotchSpacing(std::uint8_t v) {
    FnotchSpacing = v;
    PaintButton();
}

void TQor7RotationBtn::SetnotchColor(TColor v) {
    FnotchColor = v;
    PaintButton();
}

void TQor7RotationBtn::Setposition(std::uint8_t v) {
    // Not checked against maximum: the next drag move brings it back in range.
    Fposition = v;
    rawPosition = Wrap16(v * Fpixelratio);
    PaintButton();
}

void TQor7RotationBtn::Setmaximum(std::uint8_t v) {
    Fmaximum = v;
    if (v < Fposition) {
        Fposition = v;
        rawPosition = Wrap16(v * Fpixelratio);
    }
    rawLimit = Wrap16(Fpixelratio * (v + 1) - 1);
    PaintButton();
}

void TQor7RotationBtn::Setpixelratio(std::uint8_t v) {
    Fpixelratio = v;
    // Whatever part of a step the last drag left over is dropped.
    rawPosition = Wrap16(Fposition * v);
    rawLimit = Wrap16(v * (Fmaximum + 1) - 1);
    PaintButton();
}

void TQor7RotationBtn::Paint() {
    PaintButton();
}

void TQor7RotationBtn::MouseDown(TMouseButton, TShiftState, int X, int Y) {
    dragging = true;
    lastX = Wrap16(X);
    lastY = Wrap16(Y);
}

void TQor7RotationBtn::MouseMove(TShiftState, int X, int Y) {
    if (!dragging) {
        return;
    }
    // Cut to 16 bits first, as lastX and lastY were: the difference then always
    // fits an int, whatever coordinates arrive.
    const std::int16_t dx = Wrap16(Wrap16(X) - lastX);
    const std::int16_t dy = Wrap16(Wrap16(Y) - lastY);
    lastX = Wrap16(X);
    lastY = Wrap16(Y);

    // Moving the pointer up turns a vertical wheel forward.
    if (Forientation == orHorizontal) {
        rawPosition = Wrap16(rawPosition + dx);
    } else {
        rawPosition = Wrap16(rawPosition - dy);
    }
    if (rawPosition < 0) {
        rawPosition = 0;
    } else if (rawPosition > rawLimit) {
        rawPosition = rawLimit;
    }

    // With a ratio of 0 no position can be derived from the travel: the wheel
    // still turns on screen, but the position stays where it was.
    if (Fpixelratio != 0) {
        const auto q = static_cast<std::uint8_t>(rawPosition / Fpixelratio);
        if (q != Fposition) {
            Fposition = q;
            if (onChange) {
                onChange(this, q);
            }
        }
    }

    // Every move redraws, so the ribs follow the pointer pixel by pixel.
    PaintButton();
}

void TQor7RotationBtn::SetAccessibleValue(int value) {
    // With a ratio of 0 no drag moves the position, so neither does this.
    if (Fpixelratio == 0) {
        return;
    }
    const auto q = static_cast<std::uint8_t>(std::clamp(value, 0, static_cast<int>(Fmaximum)));
    if (q == Fposition) {
        return;
    }
    Setposition(q);
    if (onChange) {
        onChange(this, q);
    }
}

bool TQor7RotationBtn::KeyDown(std::uint16_t key, TShiftState) {
    const int at = Fposition;
    switch (key) {
    case VK_RIGHT:
    case VK_UP:
        SetAccessibleValue(at + 1);
        return true;
    case VK_LEFT:
    case VK_DOWN:
        SetAccessibleValue(at - 1);
        return true;
    case VK_PRIOR:
        SetAccessibleValue(at + PageStep);
        return true;
    case VK_NEXT:
        SetAccessibleValue(at - PageStep);
        return true;
    case VK_HOME:
        SetAccessibleValue(0);
        return true;
    case VK_END:
        SetAccessibleValue(Fmaximum);
        return true;
    default:
        return false;
    }
}

void TQor7RotationBtn::MouseUp(TMouseButton, TShiftState, int, int) {
    dragging = false;
}

void TQor7RotationBtn::MouseEnter() {
    if (OnEnter && (ComponentState() & csDesigning) == 0) {
        OnEnter(this);
    }
}

void TQor7RotationBtn::MouseLeave() {
    if (OnLeave && (ComponentState() & csDesigning) == 0) {
        OnLeave(this);
    }
}

void TQor7RotationBtn::PaintButton() {
    if (!buttonBitmap) {
        buttonBitmap = std::make_unique<TBitmap>();
        buttonBitmap->PixelFormat = TPixelFormat::pf32bit;
    }
    if (buttonBitmap->Width() != Width()) {
        buttonBitmap->SetWidth(Width());
    }
    if (buttonBitmap->Height() != Height()) {
        buttonBitmap->SetHeight(Height());
    }

    TCanvas& canvas = *buttonBitmap->Canvas();
    const std::int16_t W = Wrap16(buttonBitmap->Width());
    const std::int16_t H = Wrap16(buttonBitmap->Height());
    const int b = Fborderwidth;

    canvas.Brush.Color = FBGcolor;
    canvas.Brush.Style = TBrushStyle::bsSolid;
    canvas.FillRect(TRect{0, 0, W, H});

    canvas.Pen.Width = 1;

    // Bevel: each ring darker along the top and left, lighter along the bottom
    // and right. The top-right corner goes to the first colour and the
    // bottom-left to the second, as a line leaves out its end pixel.
    for (int i = 0; i < b; ++i) {
        canvas.Pen.Color = Fbordercolor1;
        canvas.MoveTo(W - 1 - i, i);
        canvas.LineTo(i, i);
        canvas.LineTo(i, H - 1 - i);
        canvas.Pen.Color = Fbordercolor2;
        canvas.LineTo(W - 1 - i, H - 1 - i);
        canvas.LineTo(W - 1 - i, i);
    }

    // Ribs lie evenly on the cylinder's surface, so on screen they crowd together
    // towards both ends. Their phase follows the travel so they move with the
    // pointer: rightwards for a horizontal wheel, upwards for a vertical one.
    canvas.Pen.Color = FnotchColor;
    const int period = FnotchSpacing + Fnotchwidth;
    const int x0 = b;
    const int y0 = b;
    const int x1 = W - b;
    const int y1 = H - b;
    if (Forientation == orVertical) {
        const auto r = static_cast<std::int16_t>(H / 2);
        const int phase = rawPosition;
        for (int c = y0; c <= y1 - 1; ++c) {
            if (IsRib(phase, ArcLength(static_cast<std::int16_t>(c), r), period, Fnotchwidth)) {
                canvas.MoveTo(x0, c);
                canvas.LineTo(x1, c);
            }
        }
    } else {
        const auto r = static_cast<std::int16_t>(W / 2);
        const int phase = Wrap16(rawLimit - rawPosition);
        for (int c = x0; c <= x1 - 1; ++c) {
            if (IsRib(phase, ArcLength(static_cast<std::int16_t>(c), r), period, Fnotchwidth)) {
                canvas.MoveTo(c, y0);
                canvas.LineTo(c, y1);
            }
        }
    }

    // The picture is complete here but not yet on screen.
    if (onButtonPaint) {
        onButtonPaint(this);
    }
    Canvas()->Draw(0, 0, *buttonBitmap);
}
