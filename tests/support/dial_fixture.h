#pragma once
// Shared pieces of the speed dial tests: a parent window, the dial under test
// (dial.h), a fixture that records its events, and the picture the dial is
// expected to show, built pixel by pixel from the look the dial should have.

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "controls/rotationBtn_unit.h"
#include "dial.h"
#include "platform/forms/qt/qt_native.h"
#include "waits.h"

// A window that can parent controls: a plain top-level QWidget.
class TestWindow : public TWinControl {
  public:
    TestWindow() : TWinControl(nullptr), widget_(std::make_unique<QWidget>()) {
        widget_->resize(400, 300);
    }
    TWindowHandle Handle() const override { return ToHandle(widget_.get()); }

  private:
    std::unique_ptr<QWidget> widget_;
};

// A dial parented to a hidden window (so no paint request of the window system
// interferes with the counts), with its onChange and onButtonPaint recorded in
// order.
class DialTest : public ::testing::Test {
  protected:
    TestWindow window;
    std::unique_ptr<Dial> dial = std::make_unique<Dial>(nullptr);
    int paints = 0;
    std::vector<int> changes;
    std::vector<std::string> log;

    void SetUp() override {
        dial->SetParent(&window);
        dial->onButtonPaint = [this](TObject* sender) {
            EXPECT_EQ(sender, dial.get());
            ++paints;
            log.push_back("paint");
        };
        dial->onChange = [this](TObject* sender, std::uint8_t position) {
            EXPECT_EQ(sender, dial.get());
            // The new value is stored before the event reports it.
            EXPECT_EQ(dial->position(), position);
            changes.push_back(position);
            log.push_back("change " + std::to_string(position));
        };
    }

    // Shows the window, so that mouse input reaches the dial as on a display.
    bool ShowWindow() {
        QtWindow(window.Handle())->show();
        return QTest::qWaitForWindowExposed(QtWindow(window.Handle()), WindowSystemWaitMs);
    }

    // Set up as the main window sets up its dial, standing at 60.
    static void ConfigureAsMainDial(TQor7RotationBtn& d) {
        d.SetBounds(10, 20, 150, 30);
        d.Setorientation(orHorizontal);
        d.Setmaximum(100);
        d.Setpixelratio(3);
        d.SetnotchSpacing(5);
        d.Setnotchwidth(5);
        d.Setposition(60);
    }
};

// "3, 5 to 7" written as {{3, 3}, {5, 7}}.
inline std::vector<int> Lines(std::initializer_list<std::pair<int, int>> ranges) {
    std::vector<int> out;
    for (const auto& [from, to] : ranges) {
        for (int i = from; i <= to; ++i) {
            out.push_back(i);
        }
    }
    return out;
}

// What the dial should show, described as a look rather than as drawing calls.
struct Look {
    int W = 30;
    int H = 120;
    int border = 2;
    TColor bordercolor1 = RGB(64, 64, 64);
    TColor bordercolor2 = RGB(128, 128, 128);
    TColor background = RGB(192, 192, 192);
    TColor notch = clBlack;
    bool vertical = true;
    std::vector<int> ribs; // rows (vertical) or columns (horizontal) carrying a rib
};

struct Picture {
    int W = 0;
    int H = 0;
    std::vector<TColor> pixels;
    TColor& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * W + x]; }
    TColor at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * W + x]; }
};

inline Picture Expected(const Look& look) {
    Picture p{look.W, look.H,
              std::vector<TColor>(static_cast<std::size_t>(look.W) * look.H, look.background)};
    auto set = [&p](int x, int y, TColor c) {
        if (x >= 0 && y >= 0 && x < p.W && y < p.H) {
            p.at(x, y) = c;
        }
    };
    const int W = look.W;
    const int H = look.H;
    // Ring i: first colour along the top (from x = i + 1 to the right edge) and
    // the left (from y = i down to one short of the bottom); then the second
    // colour along the bottom (from x = i to one short of the right edge) and the
    // right (from y = i + 1 to the bottom).
    for (int i = 0; i < look.border; ++i) {
        for (int x = i + 1; x <= W - 1 - i; ++x) {
            set(x, i, look.bordercolor1);
        }
        for (int y = i; y <= H - 2 - i; ++y) {
            set(i, y, look.bordercolor1);
        }
        for (int x = i; x <= W - 2 - i; ++x) {
            set(x, H - 1 - i, look.bordercolor2);
        }
        for (int y = i + 1; y <= H - 1 - i; ++y) {
            set(W - 1 - i, y, look.bordercolor2);
        }
    }
    // A rib spans the inside of the border across the direction of travel.
    const int b = look.border;
    for (int c : look.ribs) {
        if (look.vertical) {
            for (int x = b; x < W - b; ++x) {
                set(x, c, look.notch);
            }
        } else {
            for (int y = b; y < H - b; ++y) {
                set(c, y, look.notch);
            }
        }
    }
    return p;
}

// Compares what the dial shows, and its own picture, with the expected one,
// naming the first few pixels that differ.
inline ::testing::AssertionResult ShowsPicture(const TQor7RotationBtn& d, const Picture& want) {
    if (d.Width() != want.W || d.Height() != want.H) {
        return ::testing::AssertionFailure() << "size " << d.Width() << "x" << d.Height()
                                             << ", expected " << want.W << "x" << want.H;
    }
    const TBitmap* bmp = d.ButtonBitmap();
    if (bmp == nullptr || bmp->Width() != want.W || bmp->Height() != want.H) {
        return ::testing::AssertionFailure() << "the dial's own picture is missing or mis-sized";
    }
    int bad = 0;
    auto failure = ::testing::AssertionFailure();
    for (int y = 0; y < want.H; ++y) {
        for (int x = 0; x < want.W; ++x) {
            const TColor shown = d.ShownPixel(x, y);
            const TColor own = bmp->Pixel(x, y);
            if (shown != want.at(x, y) || own != want.at(x, y)) {
                if (bad < 8) {
                    failure << "(" << x << "," << y << ") shown 0x" << std::hex << shown
                            << " own 0x" << own << " expected 0x" << want.at(x, y) << std::dec
                            << "; ";
                }
                ++bad;
            }
        }
    }
    if (bad > 0) {
        return failure << bad << " pixels differ";
    }
    return ::testing::AssertionSuccess();
}

// The rows (vertical) or columns (horizontal) shown in the notch colour along
// the middle of the dial: a readable first view of where the ribs are.
inline std::vector<int> ShownRibs(const TQor7RotationBtn& d) {
    std::vector<int> out;
    if (d.orientation() == orVertical) {
        for (int y = 0; y < d.Height(); ++y) {
            if (d.ShownPixel(d.Width() / 2, y) == d.notchColor()) {
                out.push_back(y);
            }
        }
    } else {
        for (int x = 0; x < d.Width(); ++x) {
            if (d.ShownPixel(x, d.Height() / 2) == d.notchColor()) {
                out.push_back(x);
            }
        }
    }
    return out;
}

// The main window's dial at rawPosition 180 and at 181.
inline const std::vector<int>& MainDialRibsAt180() {
    static const std::vector<int> ribs =
        Lines({{3, 3},     {5, 6},     {10, 11},   {15, 17},   {21, 24},   {29, 32},  {37, 40},
               {46, 50},   {55, 59},   {65, 69},   {75, 79},   {85, 89},   {95, 99},  {104, 108},
               {113, 117}, {122, 124}, {129, 131}, {136, 137}, {141, 142}, {145, 146}});
    return ribs;
}
inline const std::vector<int>& MainDialRibsAt181() {
    static const std::vector<int> ribs =
        Lines({{3, 3},     {6, 7},     {10, 12},   {16, 18},   {22, 25},   {30, 33},  {38, 41},
               {47, 51},   {56, 60},   {66, 70},   {76, 80},   {86, 90},   {96, 100}, {105, 109},
               {114, 117}, {122, 125}, {130, 132}, {136, 138}, {142, 143}, {146, 146}});
    return ribs;
}
inline Look MainDialLook(std::vector<int> ribs) {
    Look look;
    look.W = 150;
    look.H = 30;
    look.vertical = false;
    look.ribs = std::move(ribs);
    return look;
}

// The picture a dial shows now, to compare another dial with it.
inline Picture PictureOf(const TQor7RotationBtn& d) {
    Picture p{d.Width(), d.Height(),
              std::vector<TColor>(static_cast<std::size_t>(d.Width()) * d.Height())};
    for (int y = 0; y < p.H; ++y) {
        for (int x = 0; x < p.W; ++x) {
            p.at(x, y) = d.ShownPixel(x, y);
        }
    }
    return p;
}
