// The speed dial under any sequence of what its owner and the user can do to it:
// property writes with any byte values (a pixel ratio of 0, a rib period of 0),
// either orientation, any size from 0 x 0 to a few hundred pixels, presses,
// moves to any 16-bit point and releases, and paint requests. The dial has no
// parent here, so it draws into its own buffer only; no window system is needed.
//
// Checked besides the sanitizers: after every drag move, rawPosition lies within
// [0, rawLimit] whenever rawLimit is not negative, and position follows it; every
// render fires onButtonPaint exactly once and leaves a picture of the dial's size
// that the dial also shows; onChange fires exactly when a move changes position.

#include <algorithm>
#include <cstdint>

#include "controls/rotationBtn_unit.h"
#include "dial.h"
#include "fuzz_input.h"

namespace {

constexpr int MaxOps = 96;

std::uint8_t Byte(FuzzedDataProvider& in) {
    // Zero and the ends often: they are where divisions and limits bite.
    switch (in.ConsumeIntegralInRange(0, 5)) {
    case 0:
        return 0;
    case 1:
        return 255;
    default:
        return in.ConsumeIntegral<std::uint8_t>();
    }
}

int Side(FuzzedDataProvider& in) {
    switch (in.ConsumeIntegralInRange(0, 5)) {
    case 0:
        return in.ConsumeIntegralInRange(-1, 2);
    case 1:
        return in.ConsumeIntegralInRange(0, 400);
    default:
        return in.ConsumeIntegralInRange(0, 160);
    }
}

std::int16_t Point(FuzzedDataProvider& in) {
    if (in.ConsumeBool()) {
        return in.ConsumeIntegralInRange<std::int16_t>(-20, 420);
    }
    return in.ConsumeIntegral<std::int16_t>();
}

TMouseButton Button(FuzzedDataProvider& in) {
    switch (in.ConsumeIntegralInRange(0, 2)) {
    case 0:
        return TMouseButton::mbLeft;
    case 1:
        return TMouseButton::mbRight;
    default:
        return TMouseButton::mbMiddle;
    }
}

// The picture the dial keeps and the one it shows: its size, and the two agree
// at the corners, the centre and along the diagonal.
void CheckPicture(const Dial& d) {
    const TBitmap* bmp = d.ButtonBitmap();
    FUZZ_REQUIRE(bmp != nullptr);
    FUZZ_REQUIRE(bmp->Width() == std::max(d.Width(), 0));
    FUZZ_REQUIRE(bmp->Height() == std::max(d.Height(), 0));
    const int w = bmp->Width(), h = bmp->Height();
    if (w == 0 || h == 0) {
        return;
    }
    const int n = std::max(w, h);
    for (int i = 0; i < n; i += 7) {
        const int x = static_cast<int>(static_cast<long long>(i) * (w - 1) / std::max(n - 1, 1));
        const int y = static_cast<int>(static_cast<long long>(i) * (h - 1) / std::max(n - 1, 1));
        FUZZ_REQUIRE(d.ShownPixel(x, y) == bmp->Pixel(x, y));
    }
    FUZZ_REQUIRE(d.ShownPixel(w - 1, h - 1) == bmp->Pixel(w - 1, h - 1));
    FUZZ_REQUIRE(d.ShownPixel(w - 1, 0) == bmp->Pixel(w - 1, 0));
    FUZZ_REQUIRE(d.ShownPixel(0, h - 1) == bmp->Pixel(0, h - 1));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    Dial dial(nullptr);

    int paints = 0;
    int changes = 0;
    int lastChange = -1;
    bool paintHook = true;
    bool changeHook = true;
    auto assignHooks = [&] {
        dial.onButtonPaint = nullptr;
        dial.onChange = nullptr;
        if (paintHook) {
            dial.onButtonPaint = [&](TObject* sender) {
                FUZZ_REQUIRE(sender == &dial);
                ++paints;
            };
        }
        if (changeHook) {
            dial.onChange = [&](TObject* sender, std::uint8_t position) {
                FUZZ_REQUIRE(sender == &dial);
                FUZZ_REQUIRE(position == dial.position()); // stored before it is reported
                ++changes;
                lastChange = position;
            };
        }
    };
    assignHooks();
    int enters = 0;
    dial.OnEnter = [&](TObject*) { ++enters; };
    dial.OnLeave = [&](TObject*) { ++enters; };

    // Runs a write that must render exactly once (when the hook is there).
    auto renders = [&](auto write) {
        const int before = paints;
        write();
        FUZZ_REQUIRE(paints == before + (paintHook ? 1 : 0));
        CheckPicture(dial);
    };

    for (int op = 0; op < MaxOps && in.remaining_bytes() > 0; ++op) {
        switch (in.ConsumeIntegralInRange(0, 17)) {
        case 0:
            renders([&] { dial.Setorientation(in.ConsumeBool() ? orHorizontal : orVertical); });
            break;
        case 1: {
            const TColor c = in.ConsumeIntegral<TColor>();
            switch (in.ConsumeIntegralInRange(0, 3)) {
            case 0:
                renders([&] { dial.Setbordercolor1(c); });
                break;
            case 1:
                renders([&] { dial.Setbordercolor2(c); });
                break;
            case 2:
                renders([&] { dial.SetBGcolor(c); });
                break;
            default:
                renders([&] { dial.SetnotchColor(c); });
                break;
            }
            break;
        }
        case 2:
            renders([&] { dial.Setborderwidth(Byte(in)); });
            break;
        case 3:
            renders([&] { dial.Setnotchwidth(Byte(in)); });
            break;
        case 4:
            renders([&] { dial.SetnotchSpacing(Byte(in)); });
            break;
        case 5:
            renders([&] { dial.Setposition(Byte(in)); });
            break;
        case 6:
            renders([&] { dial.Setmaximum(Byte(in)); });
            break;
        case 7:
            renders([&] { dial.Setpixelratio(Byte(in)); });
            break;
        case 8:
            switch (in.ConsumeIntegralInRange(0, 2)) {
            case 0:
                dial.SetWidth(Side(in));
                break;
            case 1:
                dial.SetHeight(Side(in));
                break;
            default:
                dial.SetBounds(Point(in), Point(in), Side(in), Side(in));
                break;
            }
            break;
        case 9: {
            const int before = paints;
            const std::int16_t x = Point(in), y = Point(in);
            dial.MouseDown(Button(in), in.ConsumeIntegral<TShiftState>(), x, y);
            FUZZ_REQUIRE(dial.Dragging() && dial.LastX() == x && dial.LastY() == y);
            FUZZ_REQUIRE(paints == before); // a press draws nothing
            break;
        }
        case 10:
        case 11:
        case 12:
        case 13: {
            const int paintsBefore = paints;
            const int changesBefore = changes;
            const bool wasDragging = dial.Dragging();
            const std::uint8_t positionBefore = dial.position();
            dial.MouseMove(in.ConsumeIntegral<TShiftState>(), Point(in), Point(in));
            if (!wasDragging) {
                FUZZ_REQUIRE(paints == paintsBefore && changes == changesBefore);
                break;
            }
            FUZZ_REQUIRE(paints == paintsBefore + (paintHook ? 1 : 0));
            CheckPicture(dial);
            const std::int16_t raw = dial.RawPosition();
            const std::int16_t limit = dial.RawLimit();
            if (limit >= 0) {
                FUZZ_REQUIRE(raw >= 0 && raw <= limit);
                if (dial.pixelratio() != 0) {
                    FUZZ_REQUIRE(dial.position() == raw / dial.pixelratio());
                }
            }
            const bool changed = dial.position() != positionBefore;
            FUZZ_REQUIRE(changes == changesBefore + (changed && changeHook ? 1 : 0));
            if (changed && changeHook) {
                FUZZ_REQUIRE(lastChange == dial.position());
            }
            break;
        }
        case 14: {
            const int before = paints;
            dial.MouseUp(Button(in), in.ConsumeIntegral<TShiftState>(), Point(in), Point(in));
            FUZZ_REQUIRE(!dial.Dragging() && paints == before);
            break;
        }
        case 15:
            if (in.ConsumeBool()) {
                renders([&] { dial.PaintButton(); });
            } else {
                renders([&] { dial.Paint(); });
            }
            break;
        case 16: {
            // The pointer comes and goes; designing silences OnEnter and OnLeave.
            const bool designing = in.ConsumeBool();
            dial.SetDesigning(designing);
            const int before = enters;
            if (in.ConsumeBool()) {
                dial.MouseEnter();
            } else {
                dial.MouseLeave();
            }
            FUZZ_REQUIRE(enters == before + (designing ? 0 : 1));
            break;
        }
        default:
            paintHook = in.ConsumeBool();
            changeHook = in.ConsumeBool();
            assignHooks();
            break;
        }
    }
    return 0;
}
