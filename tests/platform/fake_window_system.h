#pragma once
// A window system that only records: the peers of native.h for the window
// layer's toolkit-neutral half, so that its rules (what goes on screen when,
// which mouse input reaches a control, when a press is a click, the logo's
// keying, the labels' size) are tested without any toolkit or display, on
// every system the program builds for.

#include <string>
#include <vector>

#include "platform/forms/native.h"

// What every fake peer reports to.
struct TFakeDesktop {
    // Asked for by ColorToRGB: index -> colour; indices not listed have none.
    std::vector<std::pair<int, TColor>> colours;
    std::vector<int> colourQueries;
    // A caption's extent: 6 pixels per byte, one line of the font's pixel height + 2.
    static constexpr int AdvancePerChar = 6;
};
TFakeDesktop& FakeDesktop();

class TFakeFormPeer final : public TFormPeer {
  public:
    using TFormPeer::TFormPeer;
    TWindowHandle Handle() const override { return nullptr; }
    TWindowHandle TopLevel() const override { return nullptr; }
    void SetCaption(const std::string& c) override { caption = c; }
    void SetClientSize(int, int) override {}
    void SetIcon(const TBitmap& icon) override { iconWidth = icon.Width(); }
    void Invalidate() override { ++invalidations; }
    void Repaint(const TRect& area) override { repaints.push_back(area); }
    void Show(bool first) override {
        visible = true;
        shownFirst.push_back(first);
    }
    void Hide() override { visible = false; }
    void Minimise() override { ++minimised; }
    bool Visible() const override { return visible; }
    void Close() override { CloseRequested(); }
    void Withdraw() override {}
    TPacing DefaultPacing() const override { return TPacing::Immediate; }
    bool RequestFrame() override {
        ++frameRequests;
        return visible;
    }

    // The window system's side, as a test drives it.
    using TFormPeer::CloseRequested;
    using TFormPeer::FrameCame;
    using TFormPeer::KeyPressed;
    using TFormPeer::PaintRequested;
    using TFormPeer::SystemColorsChanged;

    bool visible = false;
    std::string caption;
    int iconWidth = 0;
    int invalidations = 0;
    int minimised = 0;
    int frameRequests = 0;
    std::vector<bool> shownFirst;
    std::vector<TRect> repaints;
};

class TFakeGraphicControlPeer final : public TGraphicControlPeer {
  public:
    using TGraphicControlPeer::TGraphicControlPeer;
    TWindowHandle Handle() const override { return nullptr; }
    void SetParent(TWinControl&) override {}
    void SetBounds(const TRect& b, bool v) override {
        bounds = b;
        visible = v;
    }
    bool Showing() const override { return visible && onScreen; }
    void Repaint(const std::vector<TRect>& areas) override {
        repaints.push_back(areas);
        // A window system may ask for the area inside our own repaint.
        shownWhileRepainting = PaintRequested().Width();
    }
    void AnnounceValue(int value) override { announced.push_back(value); }
    void TakeFocus() override { ++focusTaken; }

    using TGraphicControlPeer::CaptureLost;
    using TGraphicControlPeer::PaintRequested;
    using TGraphicControlPeer::PointerEntered;
    using TGraphicControlPeer::PointerLeft;
    using TGraphicControlPeer::PointerMoved;
    using TGraphicControlPeer::PointerPressed;
    using TGraphicControlPeer::PointerReleased;

    TRect bounds;
    bool visible = false;
    bool onScreen = true; // the parent window is shown
    int shownWhileRepainting = 0;
    std::vector<std::vector<TRect>> repaints;
    std::vector<int> announced;
    int focusTaken = 0;
};

class TFakeLabelPeer final : public TLabelPeer {
  public:
    TWindowHandle Handle() const override { return nullptr; }
    void SetParent(TWinControl*) override {}
    void Update(const std::string& c, const TFont&, const TRect& b) override {
        caption = c;
        bounds = b;
    }
    void SetFocusControl(TWindowHandle) override {}
    void SetAccessibleHidden(bool h) override { hidden = h; }
    void SetAccessibleDescription(const std::string&) override {}
    std::string caption;
    TRect bounds;
    bool hidden = false;
};

class TFakeImagePeer final : public TImagePeer {
  public:
    using TImagePeer::TImagePeer;
    TWindowHandle Handle() const override { return nullptr; }
    void SetParent(TWinControl*) override {}
    void SetBounds(const TRect& b) override { bounds = b; }
    void SetPicture(const TBitmap& argb) override {
        picture.SetSize(argb.Width(), argb.Height());
        for (int y = 0; y < argb.Height(); ++y) {
            for (int x = 0; x < argb.Width(); ++x) {
                picture.ScanLine(y)[x] = argb.ScanLine(y)[x];
            }
        }
    }
    void SetHint(const std::string& h) override { hint = h; }
    void TakeFocus() override { ++focusTaken; }

    using TImagePeer::PointerPressed;
    using TImagePeer::PointerReleased;

    TRect bounds;
    TBitmap picture;
    std::string hint;
    int focusTaken = 0;
};

class TFakeApplicationPeer final : public TApplicationPeer {
  public:
    void Initialize(std::u16string_view) override {}
    void ProcessMessages() override {}
    void WaitAndDispatch() override {}
    void WakeUp() override {}
};
