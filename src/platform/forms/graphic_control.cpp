#include "platform/forms/graphic_control.h"

#include <QEnterEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QWidget>

#include <algorithm>

#include "platform/forms/accessibility.h"
#include "platform/forms/frame_clock.h"
#include "platform/forms/qt_bridge.h"

// ---------------------------------------------------- the hosting child widget

class TGraphicControlWidget : public QWidget, public TAccessibleHost {
  public:
    TGraphicControlWidget(TGraphicControl* control, QWidget* parent)
        : QWidget(parent), control_(control) {
        // The control paints every pixel of its area itself.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        setMouseTracking(true);
    }
    ~TGraphicControlWidget() override {
        if (control_) {
            control_->widget_ = nullptr;
        }
    }
    void Detach() { control_ = nullptr; }
    TAccessibleControl* AccessibleControl() const override { return control_; }

  protected:
    void paintEvent(QPaintEvent* e) override {
        if (!control_) {
            return;
        }
        TGraphicControl& c = *control_;
        if (!c.showingCanvas_) {
            // The window system wants the area back: let the control redraw it.
            c.painting_ = true;
            c.Paint();
            c.painting_ = false;
        }
        QPainter painter(this);
        const QImage image = WrapBitmap(c.buffer_);
        // Rectangle by rectangle: the bounding rectangle of a few small areas far
        // apart would be most of the control.
        for (const QRect& r : e->region()) {
            painter.drawImage(r, image, r);
        }
    }
    // Qt sends this widget all mouse input while any button that went down on it
    // is held. The control holds the mouse only from a left press until the left
    // button comes up; input of the other buttons reaches it only while the
    // pointer is over it.
    bool Reaches(const QPoint& p) const { return holdsMouse_ || rect().contains(p); }
    bool Delivers(const QPoint& p) const { return control_ && control_->enabled_ && Reaches(p); }

    void mousePressEvent(QMouseEvent* e) override { Press(e, 0); }
    // The second press of a double click: a press marked as double, which starts
    // no click, so a double click is one click.
    void mouseDoubleClickEvent(QMouseEvent* e) override { Press(e, ssDouble); }
    void Press(QMouseEvent* e, TShiftState doubleFlag) {
        const QPoint p = e->position().toPoint();
        if (!Delivers(p)) {
            return;
        }
        if (e->button() == Qt::LeftButton) {
            holdsMouse_ = true;
            clicked_ = doubleFlag == 0;
        }
        const auto shift =
            static_cast<TShiftState>(ToShiftState(e->modifiers(), e->buttons()) | doubleFlag);
        control_->MouseDown(ToMouseButton(e->button()), shift, p.x(), p.y());
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (!(e->buttons() & Qt::LeftButton)) {
            // The left button came up where we did not hear of it.
            holdsMouse_ = false;
            clicked_ = false;
        }
        const QPoint p = e->position().toPoint();
        if (Delivers(p)) {
            control_->MouseMove(ToShiftState(e->modifiers(), e->buttons()), p.x(), p.y());
        }
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        const QPoint p = e->position().toPoint();
        const bool delivers = Delivers(p);
        const bool left = e->button() == Qt::LeftButton;
        const bool click = left && clicked_ && rect().contains(p);
        if (left) {
            // Before the handler: it may run a nested event loop that sees new presses.
            holdsMouse_ = false;
            clicked_ = false;
        }
        if (!delivers) {
            return;
        }
        TGraphicControl* c = control_;
        c->MouseUp(ToMouseButton(e->button()), ToShiftState(e->modifiers(), e->buttons()), p.x(),
                   p.y());
        if (control_ && click) {
            control_->Click();
        }
    }
    void enterEvent(QEnterEvent*) override {
        if (control_) {
            control_->MouseEnter();
        }
    }
    void leaveEvent(QEvent*) override {
        if (control_) {
            control_->MouseLeave();
        }
    }

  private:
    TGraphicControl* control_;
    bool holdsMouse_ = false; // a left press on the control, its release not yet seen
    bool clicked_ = false;    // that press can still end in a click
};

// ----------------------------------------------------------- TGraphicControl

TGraphicControl::TGraphicControl(TComponent* AOwner)
    : TComponent(AOwner), canvas_([this] { return buffer_.Surface(); }) {
    canvas_.OnChange = [this](const TRect& r) { CanvasChanged(r); };
}

TGraphicControl::~TGraphicControl() {
    if (TFrameClock* clock = Clock()) {
        clock->Detach(this);
    }
    if (widget_) {
        auto* w = static_cast<TGraphicControlWidget*>(widget_);
        w->Detach();
        widget_ = nullptr;
        delete w; // takes it out of the parent window's children
    }
}

QWidget* TGraphicControl::Widget() const {
    return widget_;
}

void TGraphicControl::SetParent(TWinControl* AParent) {
    if (AParent == parent_) {
        return;
    }
    if (TFrameClock* clock = Clock()) {
        clock->Detach(this);
    }
    parent_ = AParent;
    unshown_.clear();
    if (TFrameClock* clock = Clock()) {
        clock->Attach(this, [this] { ShowUnshown(); });
    }
    if (!parent_) {
        if (widget_) {
            auto* w = static_cast<TGraphicControlWidget*>(widget_);
            w->Detach();
            widget_ = nullptr;
            delete w;
        }
        return;
    }
    if (!widget_) {
        widget_ = new TGraphicControlWidget(this, parent_->Handle());
    } else {
        widget_->setParent(parent_->Handle());
    }
    UpdateGeometry();
}

void TGraphicControl::UpdateGeometry() {
    if (!widget_) {
        return;
    }
    widget_->setGeometry(left_, top_, std::max(width_, 0), std::max(height_, 0));
    widget_->setVisible(visible_ && width_ > 0 && height_ > 0);
}

void TGraphicControl::ResizeBuffer() {
    buffer_.SetSize(width_, height_);
}

void TGraphicControl::SetLeft(int value) {
    left_ = value;
    UpdateGeometry();
}
void TGraphicControl::SetTop(int value) {
    top_ = value;
    UpdateGeometry();
}
void TGraphicControl::SetWidth(int value) {
    width_ = value;
    ResizeBuffer();
    UpdateGeometry();
}
void TGraphicControl::SetHeight(int value) {
    height_ = value;
    ResizeBuffer();
    UpdateGeometry();
}
void TGraphicControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    left_ = ALeft;
    top_ = ATop;
    width_ = AWidth;
    height_ = AHeight;
    ResizeBuffer();
    UpdateGeometry();
}

void TGraphicControl::SetVisible(bool value) {
    visible_ = value;
    UpdateGeometry();
}

void TGraphicControl::SetEnabled(bool value) {
    enabled_ = value;
}

TColor TGraphicControl::ShownPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= buffer_.Width() || y >= buffer_.Height()) {
        return 0;
    }
    return buffer_.Pixel(x, y);
}

void TGraphicControl::CanvasChanged(const TRect& r) {
    // Whatever changed the value also drew it.
    AnnounceAccessibleValue(widget_, *this, announcedValue_);
    // Inside Paint() the paint event shows the buffer itself.
    if (painting_ || !widget_ || !widget_->isVisible()) {
        return;
    }
    // Held-back areas pile up while a compositor takes its time; the list stays
    // short by merging, and showing a little more than was drawn is always right.
    constexpr std::size_t MaxUnshown = 64;
    AddArea(unshown_, r, MaxUnshown);
    ShowUnshown();
}

TFrameClock* TGraphicControl::Clock() const {
    return parent_ ? parent_->FrameClock() : nullptr;
}

void TGraphicControl::ShowUnshown() {
    if (unshown_.empty() || updateDepth_ > 0) {
        return;
    }
    if (!widget_ || !widget_->isVisible()) {
        // Shown again later, the whole area is painted from the buffer.
        unshown_.clear();
        return;
    }
    TFrameClock* clock = Clock();
    if (clock && !clock->MayShow()) {
        return; // goes out with the window's next frame
    }
    QRegion region;
    for (const TRect& r : unshown_) {
        region += QRect(r.Left, r.Top, r.Width(), r.Height());
    }
    unshown_.clear();
    showingCanvas_ = true;
    widget_->repaint(region);
    showingCanvas_ = false;
    if (clock) {
        clock->Shown();
    }
}

void TGraphicControl::BeginUpdate() {
    ++updateDepth_;
}

void TGraphicControl::EndUpdate() {
    if (updateDepth_ == 0 || --updateDepth_ > 0) {
        return;
    }
    ShowUnshown();
}

void TGraphicControl::MouseDown(TMouseButton, TShiftState, int, int) {}
void TGraphicControl::MouseMove(TShiftState, int, int) {}
void TGraphicControl::MouseUp(TMouseButton, TShiftState, int, int) {}
