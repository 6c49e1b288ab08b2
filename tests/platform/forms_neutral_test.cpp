// The window layer's own rules, the same on every window system, against a
// window system that only records (fake_window_system.h).

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "fake_window_system.h"
#include "platform/forms/application.h"
#include "platform/forms/form.h"
#include "platform/forms/frame_clock.h"
#include "platform/forms/std_controls.h"

// ------------------------------------------------------ the fake window system

TFakeDesktop& FakeDesktop() {
    static TFakeDesktop desktop;
    return desktop;
}

std::optional<TColor> SystemColor(int index) {
    FakeDesktop().colourQueries.push_back(index);
    for (const auto& [i, c] : FakeDesktop().colours) {
        if (i == index) {
            return c;
        }
    }
    return std::nullopt;
}

TTextExtent MeasureText(const TFont& font, const std::string& utf8) {
    return TTextExtent{static_cast<int>(utf8.size()) * TFakeDesktop::AdvancePerChar,
                       font.PixelHeight() + 2};
}

std::string ResolvedFontFamily(const TFont& font) {
    return font.Name;
}

std::unique_ptr<TApplicationPeer> CreateApplicationPeer() {
    return std::make_unique<TFakeApplicationPeer>();
}
std::unique_ptr<TFormPeer> CreateFormPeer(TForm& form) {
    return std::make_unique<TFakeFormPeer>(form);
}
std::unique_ptr<TGraphicControlPeer> CreateGraphicControlPeer(TGraphicControl& control) {
    return std::make_unique<TFakeGraphicControlPeer>(control);
}
std::unique_ptr<TLabelPeer> CreateLabelPeer(TLabel&) {
    return std::make_unique<TFakeLabelPeer>();
}
std::unique_ptr<TImagePeer> CreateImagePeer(TImage& image) {
    return std::make_unique<TFakeImagePeer>(image);
}

namespace {

TFakeFormPeer& PeerOf(const TForm& f) {
    return *static_cast<TFakeFormPeer*>(f.Peer());
}
TFakeGraphicControlPeer& PeerOf(const TGraphicControl& c) {
    return *static_cast<TFakeGraphicControlPeer*>(c.Peer());
}
TFakeImagePeer& PeerOf(const TImage& i) {
    return *static_cast<TFakeImagePeer*>(i.Peer());
}

// A control that logs what reaches it.
class TLoggingControl : public TGraphicControl {
  public:
    using TGraphicControl::TGraphicControl;
    std::vector<std::string> log;
    int paints = 0;
    int value = 0;
    bool slider = false;
    // Run by the next release: what a handler may do to the control.
    std::function<void()> onMouseUp;
    // The keys the control takes as its own while it has the focus.
    std::vector<std::uint16_t> ownKeys;

    bool KeyDown(std::uint16_t key, TShiftState) override {
        log.push_back("key " + std::to_string(key));
        return std::find(ownKeys.begin(), ownKeys.end(), key) != ownKeys.end();
    }

    TAccessibleRole AccessibleRole() const override {
        return slider ? TAccessibleRole::Slider : TAccessibleRole::Graphic;
    }
    int AccessibleValue() const override { return value; }

  protected:
    void Paint() override { ++paints; }
    void MouseDown(TMouseButton b, TShiftState s, int x, int y) override {
        log.push_back("down " + Name(b) + ((s & ssDouble) ? " double" : "") + At(x, y));
    }
    void MouseMove(TShiftState, int x, int y) override { log.push_back("move" + At(x, y)); }
    void MouseUp(TMouseButton b, TShiftState, int x, int y) override {
        log.push_back("up " + Name(b) + At(x, y));
        if (onMouseUp) {
            onMouseUp();
        }
    }
    void Click() override { log.push_back("click"); }
    void MouseEnter() override { log.push_back("enter"); }
    void MouseLeave() override { log.push_back("leave"); }

  private:
    static std::string Name(TMouseButton b) {
        return b == TMouseButton::mbLeft ? "left" : b == TMouseButton::mbRight ? "right" : "middle";
    }
    static std::string At(int x, int y) {
        return " " + std::to_string(x) + "," + std::to_string(y);
    }
};

class FormsNeutral : public ::testing::Test {
  protected:
    TForm form{nullptr};
    TLoggingControl* control = new TLoggingControl(&form);

    void SetUp() override {
        FakeDesktop() = TFakeDesktop{};
        form.SetClientSize(200, 100);
        control->SetParent(&form);
        control->SetBounds(10, 20, 40, 30);
        form.Show();
    }
    TFakeGraphicControlPeer& Peer() { return PeerOf(*control); }
};

} // namespace

// ------------------------------------------------------------ what goes on screen

TEST_F(FormsNeutral, DrawingGoesOnScreenAtOnceAndOnlyWhileShowing) {
    TCanvas& c = *control->Canvas();
    c.Brush.Color = RGB(1, 2, 3);
    c.FillRect(TRect{0, 0, 5, 5});
    ASSERT_EQ(Peer().repaints.size(), 1u);
    EXPECT_EQ(Peer().repaints[0], (std::vector<TRect>{{0, 0, 5, 5}}));
    // Shown as drawn: our own repaint does not run Paint().
    EXPECT_EQ(Peer().shownWhileRepainting, 40);
    EXPECT_EQ(control->paints, 0);

    Peer().onScreen = false;
    c.FillRect(TRect{5, 5, 9, 9});
    EXPECT_EQ(Peer().repaints.size(), 1u) << "drawn while not on screen";
    EXPECT_FALSE(control->HasUnshown());

    // The window system's own paint asks the control to draw.
    EXPECT_EQ(&Peer().PaintRequested(), &control->ShownPicture());
    EXPECT_EQ(control->paints, 1);
}

TEST_F(FormsNeutral, BetweenBeginAndEndUpdateOneRepaintShowsEverything) {
    TCanvas& c = *control->Canvas();
    control->BeginUpdate();
    control->BeginUpdate();
    c.FillRect(TRect{0, 0, 2, 2});
    c.FillRect(TRect{30, 20, 32, 22});
    control->EndUpdate();
    EXPECT_TRUE(Peer().repaints.empty()) << "shown before the outer EndUpdate";
    control->EndUpdate();
    ASSERT_EQ(Peer().repaints.size(), 1u);
    EXPECT_EQ(Peer().repaints[0], (std::vector<TRect>{{0, 0, 2, 2}, {30, 20, 32, 22}}));
    control->EndUpdate(); // one too many changes nothing
    EXPECT_EQ(Peer().repaints.size(), 1u);
}

TEST_F(FormsNeutral, WithFramePacingTheNextPictureWaitsForTheWindowsFrame) {
    form.FrameClock()->SetPacing(TPacing::WindowFrames);
    TCanvas& c = *control->Canvas();
    c.FillRect(TRect{0, 0, 1, 1});
    EXPECT_EQ(Peer().repaints.size(), 1u);
    EXPECT_EQ(PeerOf(form).frameRequests, 1);
    c.FillRect(TRect{1, 1, 2, 2});
    c.FillRect(TRect{2, 2, 3, 3});
    EXPECT_EQ(Peer().repaints.size(), 1u) << "went out before the frame";
    PeerOf(form).FrameCame();
    ASSERT_EQ(Peer().repaints.size(), 2u);
    EXPECT_EQ(Peer().repaints[1], (std::vector<TRect>{{1, 1, 2, 2}, {2, 2, 3, 3}}));
    // What the frame showed waits for the next one, once.
    EXPECT_EQ(PeerOf(form).frameRequests, 2);
    EXPECT_TRUE(form.FrameClock()->AwaitingFrame());
    // Back to pictures at once: what was held goes out now.
    c.FillRect(TRect{3, 3, 4, 4});
    form.FrameClock()->SetPacing(TPacing::Immediate);
    EXPECT_EQ(Peer().repaints.size(), 3u);
    EXPECT_FALSE(form.FrameClock()->AwaitingFrame());
}

TEST(FrameClock, AFrameFlushesEachAttachedOwnerOnceAndAWindowlessRequestWaitsForNothing) {
    bool onScreen = false;
    int requests = 0;
    TFrameClock clock(TPacing::WindowFrames, [&] {
        ++requests;
        return onScreen;
    });
    clock.Shown();
    EXPECT_FALSE(clock.AwaitingFrame()) << "no window to wait for";
    onScreen = true;
    std::vector<std::string> shown;
    int a = 0;
    int b = 0;
    clock.Attach(&a, [&] {
        shown.push_back("a");
        clock.Shown(); // a control showing during the flush
    });
    clock.Attach(&b, [&] {
        shown.push_back("b");
        clock.Shown();
    });
    clock.FrameCame();
    EXPECT_TRUE(shown.empty()) << "a frame nobody waited for";
    clock.Shown();
    ASSERT_TRUE(clock.AwaitingFrame());
    clock.FrameCame();
    EXPECT_EQ(shown, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(requests, 3) << "one request for everything shown during the flush";
    clock.Detach(&a);
    clock.FrameCame();
    EXPECT_EQ(shown, (std::vector<std::string>{"a", "b", "b"}));
}

// ------------------------------------------------------------------ the mouse

TEST_F(FormsNeutral, WhichMouseInputReachesTheControl) {
    struct Case {
        const char* name;
        std::function<void(TFakeGraphicControlPeer&)> input;
        std::vector<std::string> reached;
    };
    const TMouseButton L = TMouseButton::mbLeft;
    const TMouseButton R = TMouseButton::mbRight;
    const Case cases[] = {
        {"a left click",
         [&](auto& p) {
             p.PointerPressed(L, ssLeft, 5, 6, false);
             p.PointerReleased(L, 0, 5, 6);
         },
         {"down left 5,6", "up left 5,6", "click"}},
        {"a left press dragged out: held, released outside without a click",
         [&](auto& p) {
             p.PointerPressed(L, ssLeft, 5, 6, false);
             p.PointerMoved(ssLeft, 60, -4);
             p.PointerReleased(L, 0, 60, -4);
         },
         {"down left 5,6", "move 60,-4", "up left 60,-4"}},
        {"moves outside without a press", [&](auto& p) { p.PointerMoved(0, 45, 10); }, {}},
        {"a right press is not held",
         [&](auto& p) {
             p.PointerPressed(R, ssRight, 5, 6, false);
             p.PointerMoved(ssRight, 50, 6);
             p.PointerReleased(R, 0, 50, 6);
         },
         {"down right 5,6"}},
        {"the second press of a double click is marked and clicks no more",
         [&](auto& p) {
             p.PointerPressed(L, ssLeft, 5, 6, false);
             p.PointerReleased(L, 0, 5, 6);
             p.PointerPressed(L, ssLeft, 5, 6, true);
             p.PointerReleased(L, 0, 5, 6);
         },
         {"down left 5,6", "up left 5,6", "click", "down left double 5,6", "up left 5,6"}},
        {"a lost capture ends the hold",
         [&](auto& p) {
             p.PointerPressed(L, ssLeft, 5, 6, false);
             p.CaptureLost();
             p.PointerReleased(L, 0, 60, 6);
         },
         {"down left 5,6"}},
        {"a move without the left button ends a hold the release of which was missed",
         [&](auto& p) {
             p.PointerPressed(L, ssLeft, 5, 6, false);
             p.PointerMoved(0, 60, 6);
             p.PointerReleased(L, 0, 5, 6);
         },
         {"down left 5,6", "up left 5,6"}},
        {"enter and leave",
         [&](auto& p) {
             p.PointerEntered();
             p.PointerLeft();
         },
         {"enter", "leave"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        control->log.clear();
        c.input(Peer());
        EXPECT_EQ(control->log, c.reached);
        Peer().CaptureLost(); // each case starts with nothing held
    }
    control->SetEnabled(false);
    control->log.clear();
    Peer().PointerPressed(L, ssLeft, 5, 6, false);
    Peer().PointerReleased(L, 0, 5, 6);
    EXPECT_TRUE(control->log.empty()) << "a disabled control got input";
}

TEST_F(FormsNeutral, AReleaseWhoseHandlerTakesTheControlAwayClicksNothing) {
    control->onMouseUp = [this] { control->SetParent(nullptr); };
    Peer().PointerPressed(TMouseButton::mbLeft, ssLeft, 5, 6, false);
    TFakeGraphicControlPeer& peer = Peer();
    peer.PointerReleased(TMouseButton::mbLeft, 0, 5, 6);
    EXPECT_EQ(control->log, (std::vector<std::string>{"down left 5,6", "up left 5,6"}));
    EXPECT_EQ(control->Peer(), nullptr);
}

TEST_F(FormsNeutral, ASliderTellsEachNewValueOnce) {
    control->slider = true;
    TCanvas& c = *control->Canvas();
    control->value = 3;
    c.FillRect(TRect{0, 0, 1, 1});
    c.FillRect(TRect{0, 0, 1, 1});
    control->value = 4;
    c.FillRect(TRect{0, 0, 1, 1});
    EXPECT_EQ(Peer().announced, (std::vector<int>{3, 4}));
}

// ------------------------------------------------------------------- the form

TEST_F(FormsNeutral, FormPaintsItsColourUnderItsHandlerAndShowsCanvasDrawingAtOnce) {
    FakeDesktop().colours = {{15, RGB(10, 20, 30)}};
    std::vector<TColor> seen;
    form.OnPaint = [&](TObject* sender) {
        EXPECT_EQ(sender, &form);
        seen.push_back(form.Canvas()->Pixel(3, 3));
    };
    const TBitmap& surface = PeerOf(form).PaintRequested(TRect{0, 0, 10, 10});
    EXPECT_EQ(seen, (std::vector<TColor>{RGB(10, 20, 30)}));
    EXPECT_EQ(surface.Pixel(9, 9), RGB(10, 20, 30));
    EXPECT_EQ(surface.Pixel(10, 10), clWhite) << "painted outside the area asked for";
    EXPECT_TRUE(PeerOf(form).repaints.empty()) << "a paint repainted itself";

    form.Canvas()->Brush.Color = clBlack;
    form.Canvas()->FillRect(TRect{50, 50, 60, 55});
    EXPECT_EQ(PeerOf(form).repaints, (std::vector<TRect>{{50, 50, 60, 55}}));
    form.Hide();
    form.Canvas()->FillRect(TRect{0, 0, 1, 1});
    EXPECT_EQ(PeerOf(form).repaints.size(), 1u);
    form.Show();
    EXPECT_EQ(PeerOf(form).shownFirst, (std::vector<bool>{true, false})) << "centred once";
}

TEST_F(FormsNeutral, CloseRunsTheHandlerAndDoesWhatItsActionSays) {
    struct Case {
        TCloseAction action;
        bool ends;
        bool visible;
        int minimised;
    };
    const Case cases[] = {
        {TCloseAction::caFree, true, true, 0},
        {TCloseAction::caHide, true, true, 0},
        {TCloseAction::caNone, false, true, 0},
        {TCloseAction::caMinimize, false, true, 1},
    };
    for (const Case& c : cases) {
        int ends = 0;
        form.EndsApplication = [&] { ++ends; };
        form.OnClose = [&](TObject*, TCloseAction& action) {
            EXPECT_EQ(action, TCloseAction::caFree) << "the main window's default";
            action = c.action;
        };
        PeerOf(form).minimised = 0;
        form.Close();
        EXPECT_EQ(ends, c.ends ? 1 : 0) << static_cast<int>(c.action);
        EXPECT_EQ(PeerOf(form).visible, c.visible) << "the window went before the loop ended";
        EXPECT_EQ(PeerOf(form).minimised, c.minimised);
    }
    // Without an application to end, the window hides.
    form.EndsApplication = nullptr;
    form.OnClose = nullptr;
    form.Close();
    EXPECT_FALSE(form.Visible());
}

TEST(SystemColours, OnlyTheKnownIndicesAreAskedForAndAMissingOneIsBlack) {
    FakeDesktop() = TFakeDesktop{};
    FakeDesktop().colours = {{8, RGB(1, 2, 3)}, {3, RGB(9, 9, 9)}};
    EXPECT_EQ(ColorToRGB(clWindowText), RGB(1, 2, 3));
    EXPECT_EQ(ColorToRGB(clBtnFace), clBlack) << "the desktop has none";
    EXPECT_EQ(ColorToRGB(clSystemColor | 3), clBlack) << "an index the program does not know";
    EXPECT_EQ(FakeDesktop().colourQueries, (std::vector<int>{8, 15}));
    EXPECT_EQ(ColorToRGB(RGB(200, 100, 50) | 0x01000000u), RGB(200, 100, 50));
}

// ------------------------------------------------------------ labels and image

TEST(Label, SizesItselfToItsCaptionUnlessToldNotTo) {
    TForm form(nullptr);
    TLabel label(nullptr);
    label.SetParent(&form);
    label.SetBounds(16, 520, 1, 1);
    label.SetCaption("speed");
    EXPECT_EQ(label.Width(), 5 * TFakeDesktop::AdvancePerChar);
    EXPECT_EQ(label.Height(), 11 + 2);
    auto& peer = *static_cast<TFakeLabelPeer*>(label.Peer());
    EXPECT_EQ(peer.caption, "speed");
    EXPECT_EQ(peer.bounds, (TRect{16, 520, 16 + 30, 520 + 13}));
    label.AutoSize = false;
    label.SetBounds(1, 2, 3, 4);
    label.SetCaption("longer caption");
    EXPECT_EQ(peer.bounds, (TRect{1, 2, 4, 6}));
}

TEST(Image, TransparentLeavesOutExactlyTheBottomLeftColour) {
    TForm form(nullptr);
    TImage image(nullptr);
    image.SetParent(&form);
    image.AutoSize = true;
    TBitmap picture(3, 2);
    picture.SetPixel(0, 0, RGB(255, 255, 255));
    picture.SetPixel(1, 0, RGB(254, 254, 254));
    picture.SetPixel(2, 0, RGB(253, 253, 253));
    picture.SetPixel(0, 1, RGB(253, 253, 253)); // the bottom-left pixel
    picture.SetPixel(1, 1, RGB(96, 0, 0));
    picture.SetPixel(2, 1, RGB(253, 253, 252));
    for (const bool transparent : {false, true}) {
        image.Transparent = transparent;
        image.SetPicture(picture);
        const TBitmap& shown = PeerOf(image).picture;
        ASSERT_EQ(shown.Width(), 3);
        EXPECT_EQ(PeerOf(image).bounds, (TRect{0, 0, 3, 2})) << "not sized to its picture";
        const std::uint32_t keyed = transparent ? 0u : 0xFFFDFDFDu;
        EXPECT_EQ(shown.ScanLine(0)[0], 0xFFFFFFFFu);
        EXPECT_EQ(shown.ScanLine(0)[1], 0xFFFEFEFEu);
        EXPECT_EQ(shown.ScanLine(0)[2], keyed);
        EXPECT_EQ(shown.ScanLine(1)[0], keyed);
        EXPECT_EQ(shown.ScanLine(1)[1], 0xFF600000u);
        EXPECT_EQ(shown.ScanLine(1)[2], 0xFFFDFDFCu);
    }
}

TEST(Image, AClickIsALeftPressAndItsReleaseOverTheImage) {
    TForm form(nullptr);
    TImage image(nullptr);
    image.SetParent(&form);
    int clicks = 0;
    image.OnClick = [&](TObject* sender) {
        EXPECT_EQ(sender, &image);
        ++clicks;
    };
    TFakeImagePeer& peer = PeerOf(image);
    const TMouseButton L = TMouseButton::mbLeft;
    peer.PointerPressed(L, false);
    peer.PointerReleased(L, true);
    EXPECT_EQ(clicks, 1);
    peer.PointerPressed(L, false);
    peer.PointerReleased(L, false);
    EXPECT_EQ(clicks, 1) << "released away from the image";
    peer.PointerPressed(L, false);
    peer.PointerReleased(L, true);
    peer.PointerPressed(L, true); // the second press of a double click
    peer.PointerReleased(L, true);
    EXPECT_EQ(clicks, 2) << "a double click is one click";
    peer.PointerPressed(TMouseButton::mbRight, false);
    peer.PointerReleased(TMouseButton::mbRight, true);
    EXPECT_EQ(clicks, 2);
    image.DoAccessibleAction();
    EXPECT_EQ(clicks, 3);
}

// ------------------------------------------------------------- keyboard focus

namespace {

constexpr TColor Face = RGB(10, 20, 30);
constexpr TColor Highlight = RGB(0, 120, 215);

// A window with two controls that take the keyboard (a graphic control and an
// image) and one that does not, between them.
class KeyboardFocus : public ::testing::Test {
  protected:
    TForm form{nullptr};
    TLoggingControl* first = new TLoggingControl(&form);
    TLoggingControl* plain = new TLoggingControl(&form);
    TImage* link = new TImage(&form);
    std::vector<int> handled; // the keys the window's key handler saw
    int clicks = 0;

    void SetUp() override {
        FakeDesktop() = TFakeDesktop{};
        FakeDesktop().colours = {{15, Face}, {13, Highlight}};
        form.SetClientSize(200, 100);
        first->SetParent(&form);
        first->SetBounds(10, 20, 40, 30);
        first->SetTabStop(true);
        first->ownKeys = {VK_LEFT};
        plain->SetParent(&form);
        plain->SetBounds(60, 20, 40, 30);
        link->SetParent(&form);
        link->SetBounds(120, 20, 30, 10);
        link->OnClick = [this](TObject*) { ++clicks; };
        form.KeyPreview = true;
        form.OnKeyDown = [this](TObject*, std::uint16_t& key, TShiftState) {
            handled.push_back(key);
            if (key == 'Z') {
                key = 0; // taken by the window's handler
            }
        };
        form.Show();
    }
    void Key(std::uint16_t key, TShiftState shift = 0) { PeerOf(form).KeyPressed(key, shift); }
    TKeyboardControl* Focused() const { return form.FocusedControl(); }
    // The window's surface as a paint of the whole client area leaves it.
    TColor Painted(int x, int y) {
        return PeerOf(form).PaintRequested(TRect{0, 0, 200, 100}).Pixel(x, y);
    }
};

bool Overlaps(const TRect& a, const TRect& b) {
    return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

} // namespace

TEST_F(KeyboardFocus, TabGoesRoundTheControlsThatCanTakeTheFocusInTheirOrder) {
    EXPECT_EQ(Focused(), first) << "shown with nothing focused: the first control";
    EXPECT_EQ(PeerOf(*first).focusTaken, 1);
    struct Step {
        const char* what;
        std::function<void()> act;
        TKeyboardControl* focused;
    };
    const std::vector<Step> steps = {
        {"Tab, past the control that takes no focus", [&] { Key(VK_TAB); }, link},
        {"Tab, round to the first", [&] { Key(VK_TAB); }, first},
        {"Shift+Tab, round to the last", [&] { Key(VK_TAB, ssShift); }, link},
        {"Ctrl+Tab is not ours", [&] { Key(VK_TAB, ssCtrl); }, link},
        {"Alt+Tab is the desktop's", [&] { Key(VK_TAB, ssAlt); }, link},
        {"a hidden control is passed by",
         [&] {
             first->SetVisible(false);
             Key(VK_TAB);
         },
         link},
        {"and so is a disabled one",
         [&] {
             first->SetVisible(true);
             first->SetEnabled(false);
             Key(VK_TAB);
         },
         link},
        {"the order moved",
         [&] {
             first->SetEnabled(true);
             plain->SetTabStop(true);
             link->SetTabOrder(0);
             Key(VK_TAB);
         },
         first},
        {"the next in the new order", [&] { Key(VK_TAB); }, plain},
        {"and round", [&] { Key(VK_TAB); }, link},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        handled.clear();
        step.act();
        EXPECT_EQ(Focused(), step.focused);
        EXPECT_EQ(handled, (std::vector<int>{VK_TAB})) << "the window's handler sees Tab first";
    }
    EXPECT_EQ(PeerOf(*link).focusTaken, 3) << "told once per move onto it";
    EXPECT_TRUE(first->log.empty()) << "Tab reached a control";
}

TEST_F(KeyboardFocus, KeysGoToTheWindowsHandlerFirstAndWhatItLeavesToTheFocusedControl) {
    ASSERT_EQ(Focused(), first);
    Key('Z');
    Key(VK_LEFT, ssShift);
    Key(VK_SPACE);
    EXPECT_EQ(handled, (std::vector<int>{'Z', VK_LEFT, VK_SPACE}));
    EXPECT_EQ(first->log, (std::vector<std::string>{"key 37", "key 32"}));

    // Without key preview the focused control has the keys to itself.
    form.KeyPreview = false;
    handled.clear();
    Key(VK_LEFT);
    EXPECT_TRUE(handled.empty());
    // With nothing focused they go to the window.
    form.FocusControl(nullptr);
    Key(VK_LEFT);
    EXPECT_EQ(handled, (std::vector<int>{VK_LEFT}));
}

TEST_F(KeyboardFocus, EnterClicksAFocusedImageOnceAndNoOtherKeyDoes) {
    Key(VK_TAB);
    ASSERT_EQ(Focused(), link);
    for (const std::uint16_t key :
         std::vector<std::uint16_t>{VK_SPACE, 'A', VK_LEFT, VK_HOME, 27}) {
        Key(key);
    }
    EXPECT_EQ(clicks, 0);
    Key(VK_RETURN);
    EXPECT_EQ(clicks, 1);
    Key(VK_RETURN, ssShift);
    EXPECT_EQ(clicks, 2);
    // The window's handler may take Enter for itself.
    form.OnKeyDown = [](TObject*, std::uint16_t& key, TShiftState) { key = 0; };
    Key(VK_RETURN);
    EXPECT_EQ(clicks, 2);
}

TEST_F(KeyboardFocus, ALeftPressFocusesAControlThatTakesTheKeyboard) {
    const TMouseButton L = TMouseButton::mbLeft;
    PeerOf(*link).PointerPressed(L, false);
    EXPECT_EQ(Focused(), link);
    PeerOf(*first).PointerPressed(TMouseButton::mbRight, ssRight, 5, 5, false);
    EXPECT_EQ(Focused(), link) << "a right press";
    PeerOf(*plain).PointerPressed(L, ssLeft, 5, 5, false);
    EXPECT_EQ(Focused(), link) << "a press on a control that takes no focus";
    PeerOf(*first).PointerPressed(L, ssLeft, 5, 5, false);
    EXPECT_EQ(Focused(), first);
    EXPECT_EQ(first->log.back(), "down left 5,5") << "the press goes on to the control";
    EXPECT_FALSE(form.FocusRingShown()) << "the mouse shows no focus ring";
}

TEST_F(KeyboardFocus, AControlThatCanNoLongerTakeTheFocusLetsGoOfIt) {
    struct Case {
        const char* what;
        std::function<void(TLoggingControl*)> act;
    };
    const std::vector<Case> cases = {
        {"hidden", [](TLoggingControl* c) { c->SetVisible(false); }},
        {"disabled", [](TLoggingControl* c) { c->SetEnabled(false); }},
        {"no tab stop", [](TLoggingControl* c) { c->SetTabStop(false); }},
        {"off the window", [](TLoggingControl* c) { c->SetParent(nullptr); }},
        {"destroyed", [](TLoggingControl* c) { delete c; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* control = new TLoggingControl(&form);
        control->SetParent(&form);
        control->SetBounds(10, 60, 20, 20);
        control->SetTabStop(true);
        form.FocusControl(control);
        ASSERT_EQ(Focused(), control);
        c.act(control);
        EXPECT_EQ(Focused(), nullptr);
        Key(VK_TAB);
        EXPECT_NE(Focused(), nullptr);
        EXPECT_NE(Focused(), static_cast<TKeyboardControl*>(control));
    }
}

TEST_F(KeyboardFocus, TheRingShowsOnlyOnceTheKeyboardWasUsedAndNeverOverAControl) {
    // `first` lies at (10, 20)-(50, 50): its ring one pixel out, after a gap of one.
    const auto ring = [&](int x, int y) { return Painted(x, y); };
    struct Step {
        const char* what;
        std::function<void()> act;
        bool shown;
    };
    const std::vector<Step> steps = {
        {"shown", [] {}, false},
        {"a key of the window's, not the control's", [&] { Key(VK_SPACE); }, false},
        {"a key the window's handler took", [&] { Key('Z'); }, false},
        {"a key no one takes", [&] { Key('Q'); }, false},
        {"a key of the control's", [&] { Key(VK_LEFT); }, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        PeerOf(form).repaints.clear();
        step.act();
        EXPECT_EQ(form.FocusRingShown(), step.shown);
        EXPECT_EQ(ring(8, 18), step.shown ? Highlight : Face);
        EXPECT_EQ(ring(51, 50), step.shown ? Highlight : Face);
        EXPECT_EQ(ring(9, 19), Face) << "the gap";
        EXPECT_EQ(ring(7, 17), Face) << "outside the ring";
        for (const TRect& r : PeerOf(form).repaints) {
            for (TGraphicControl* c :
                 {static_cast<TGraphicControl*>(first), static_cast<TGraphicControl*>(plain)}) {
                EXPECT_FALSE(Overlaps(r, c->KeyboardBounds()))
                    << "the window's surface shown over a control";
            }
        }
    }
    // Shown at once when it appears, and taken away where the focus leaves.
    EXPECT_FALSE(PeerOf(form).repaints.empty());
    Key(VK_TAB);
    EXPECT_EQ(form.Canvas()->Pixel(8, 18), Face) << "the ring stayed where the focus left";
    EXPECT_EQ(form.Canvas()->Pixel(118, 18), Highlight) << "no ring where the focus went";
    // From the first key on it stays, also for a focus a press moved.
    PeerOf(*first).PointerPressed(TMouseButton::mbLeft, ssLeft, 1, 1, false);
    EXPECT_EQ(ring(8, 18), Highlight);
    EXPECT_EQ(ring(118, 18), Face);
}
