// A windowless control on Qt: a small child widget of its parent's window that
// shows the control's buffer and hands the mouse on.

#include <QEnterEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QWidget>

#include "platform/forms/graphic_control.h"
#include "platform/forms/native.h"
#include "platform/forms/qt/accessibility.h"
#include "platform/forms/qt/qt_bridge.h"
#include "platform/forms/qt/qt_native.h"

class TQtGraphicControlPeer;

class TGraphicControlWidget : public QWidget, public TAccessibleHost {
  public:
    TGraphicControlWidget(TQtGraphicControlPeer* peer, TGraphicControl* control, QWidget* parent)
        : QWidget(parent), peer_(peer), control_(control) {
        // The control paints every pixel of its area itself.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        setMouseTracking(true);
    }
    ~TGraphicControlWidget() override;
    void Detach() {
        peer_ = nullptr;
        control_ = nullptr;
    }
    TAccessibleControl* AccessibleControl() const override { return control_; }

  protected:
    void paintEvent(QPaintEvent* e) override;
    // Qt sends this widget all mouse input while any button that went down on it
    // is held; the control decides what reaches it.
    void mousePressEvent(QMouseEvent* e) override { Press(e, false); }
    // The second press of a double click.
    void mouseDoubleClickEvent(QMouseEvent* e) override { Press(e, true); }
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

  private:
    void Press(QMouseEvent* e, bool second);
    TQtGraphicControlPeer* peer_;
    TGraphicControl* control_;
};

class TQtGraphicControlPeer final : public TGraphicControlPeer {
  public:
    explicit TQtGraphicControlPeer(TGraphicControl& control) : TGraphicControlPeer(control) {}
    ~TQtGraphicControlPeer() override {
        if (widget_) {
            TGraphicControlWidget* w = widget_;
            w->Detach();
            widget_ = nullptr;
            delete w; // takes it out of the parent window's children
        }
    }

    TWindowHandle Handle() const override { return ToHandle(widget_); }

    void SetParent(TWinControl& parent) override {
        QWidget* window = QtWindow(parent.Handle());
        if (!widget_) {
            widget_ = new TGraphicControlWidget(this, &Control(), window);
        } else {
            widget_->setParent(window);
        }
    }

    void SetBounds(const TRect& bounds, bool visible) override {
        if (widget_) {
            widget_->setGeometry(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
            widget_->setVisible(visible);
        }
    }

    bool Showing() const override { return widget_ && widget_->isVisible(); }

    void Repaint(const std::vector<TRect>& areas) override {
        if (!widget_) {
            return;
        }
        QRegion region;
        for (const TRect& r : areas) {
            region += QRect(r.Left, r.Top, r.Width(), r.Height());
        }
        widget_->repaint(region);
    }

    void AnnounceValue(int value) override { AnnounceAccessibleValue(widget_, value); }

    void TakeFocus() override {
        if (widget_) {
            // The window's focus widget: keys reach it first and, as it takes
            // none, go on to the window; the toolkit tells assistive
            // technology of the move, and again when the window is activated.
            widget_->setFocus(Qt::OtherFocusReason);
        }
    }

    // The widget went with its parent window before the control let go of it.
    void WidgetGone() { widget_ = nullptr; }

    using TGraphicControlPeer::PaintRequested;
    using TGraphicControlPeer::PointerEntered;
    using TGraphicControlPeer::PointerLeft;
    using TGraphicControlPeer::PointerMoved;
    using TGraphicControlPeer::PointerPressed;
    using TGraphicControlPeer::PointerReleased;

  private:
    TGraphicControlWidget* widget_ = nullptr;
};

TGraphicControlWidget::~TGraphicControlWidget() {
    if (peer_) {
        peer_->WidgetGone();
    }
}

void TGraphicControlWidget::paintEvent(QPaintEvent* e) {
    if (!peer_) {
        return;
    }
    const TBitmap& buffer = peer_->PaintRequested();
    QPainter painter(this);
    const QImage image = WrapBitmap(buffer);
    // Rectangle by rectangle: the bounding rectangle of a few small areas far
    // apart would be most of the control.
    for (const QRect& r : e->region()) {
        painter.drawImage(r, image, r);
    }
}

void TGraphicControlWidget::Press(QMouseEvent* e, bool second) {
    if (!peer_ || !IsControlButton(e->button())) {
        return;
    }
    const QPoint p = e->position().toPoint();
    peer_->PointerPressed(ToMouseButton(e->button()), ToShiftState(e->modifiers(), e->buttons()),
                          p.x(), p.y(), second);
}

void TGraphicControlWidget::mouseMoveEvent(QMouseEvent* e) {
    if (!peer_) {
        return;
    }
    const QPoint p = e->position().toPoint();
    peer_->PointerMoved(ToShiftState(e->modifiers(), e->buttons()), p.x(), p.y());
}

void TGraphicControlWidget::mouseReleaseEvent(QMouseEvent* e) {
    if (!peer_ || !IsControlButton(e->button())) {
        return;
    }
    const QPoint p = e->position().toPoint();
    peer_->PointerReleased(ToMouseButton(e->button()), ToShiftState(e->modifiers(), e->buttons()),
                           p.x(), p.y());
}

void TGraphicControlWidget::enterEvent(QEnterEvent*) {
    if (peer_) {
        peer_->PointerEntered();
    }
}

void TGraphicControlWidget::leaveEvent(QEvent*) {
    if (peer_) {
        peer_->PointerLeft();
    }
}

std::unique_ptr<TGraphicControlPeer> CreateGraphicControlPeer(TGraphicControl& control) {
    return std::make_unique<TQtGraphicControlPeer>(control);
}

QWidget* QtWidget(const TGraphicControl& control) {
    return QtWindow(control.Handle());
}
