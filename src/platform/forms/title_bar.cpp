#include "platform/forms/title_bar.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWindow>

#include <cstring>

#include "platform/forms/qt_bridge.h"

#ifdef BILLIARDS_HAVE_WAYLAND_CLIENT
#include <wayland-client.h>
#endif

namespace {

constexpr int ButtonWidth = 34;
const QColor BarColour(222, 222, 222);
const QColor CaptionColour(32, 32, 32);
const QColor HoverColour(200, 200, 200);
const QColor PressColour(176, 176, 176);
const QColor CloseHoverColour(224, 64, 64);

} // namespace

TTitleBar::TTitleBar(QWidget* window) : QWidget(window) {
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QRect TTitleBar::ButtonRect(TButton button) const {
    switch (button) {
    case TButton::Close:
        return QRect(width() - ButtonWidth, 0, ButtonWidth, height());
    case TButton::Minimise:
        return QRect(width() - 2 * ButtonWidth, 0, ButtonWidth, height());
    case TButton::None:
        break;
    }
    return QRect();
}

TTitleBar::TButton TTitleBar::ButtonAt(const QPoint& p) const {
    for (TButton b : {TButton::Minimise, TButton::Close}) {
        if (ButtonRect(b).contains(p)) {
            return b;
        }
    }
    return TButton::None;
}

void TTitleBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), BarColour);
    p.setPen(QColor(180, 180, 180));
    p.drawLine(0, height() - 1, width() - 1, height() - 1);

    const QRect captionArea(ButtonWidth * 2, 0, width() - ButtonWidth * 4, height() - 1);
    p.setPen(CaptionColour);
    p.drawText(captionArea, Qt::AlignCenter, window()->windowTitle());

    p.setRenderHint(QPainter::Antialiasing);
    for (TButton b : {TButton::Minimise, TButton::Close}) {
        const QRect r = ButtonRect(b).adjusted(0, 0, 0, -1);
        if (b == pressed_ && b == hovered_) {
            p.fillRect(r, PressColour);
        } else if (b == hovered_) {
            p.fillRect(r, b == TButton::Close ? CloseHoverColour : HoverColour);
        }
        const QPointF c = QRectF(r).center();
        QPen pen(b == TButton::Close && b == hovered_ ? Qt::white : CaptionColour, 1.5);
        p.setPen(pen);
        if (b == TButton::Minimise) {
            p.drawLine(QPointF(c.x() - 5, c.y() + 4), QPointF(c.x() + 5, c.y() + 4));
        } else {
            p.drawLine(QPointF(c.x() - 5, c.y() - 5), QPointF(c.x() + 5, c.y() + 5));
            p.drawLine(QPointF(c.x() - 5, c.y() + 5), QPointF(c.x() + 5, c.y() - 5));
        }
    }
}

void TTitleBar::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) {
        return;
    }
    pressed_ = ButtonAt(e->position().toPoint());
    if (pressed_ == TButton::None) {
        // The compositor moves the window; it knows where it may go.
        if (QWindow* w = window()->windowHandle()) {
            w->startSystemMove();
        }
    }
    update();
}

void TTitleBar::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) {
        return;
    }
    const TButton pressed = pressed_;
    pressed_ = TButton::None;
    update();
    // A button acts when released over itself, as buttons do.
    if (pressed == TButton::None || ButtonAt(e->position().toPoint()) != pressed) {
        return;
    }
    if (pressed == TButton::Minimise) {
        window()->showMinimized();
    } else {
        window()->close();
    }
}

void TTitleBar::mouseMoveEvent(QMouseEvent* e) {
    const TButton now = ButtonAt(e->position().toPoint());
    if (now != hovered_) {
        hovered_ = now;
        update();
    }
}

// A double click on a title bar maximises elsewhere; this window keeps its size.
void TTitleBar::mouseDoubleClickEvent(QMouseEvent* e) {
    e->accept();
}

void TTitleBar::leaveEvent(QEvent*) {
    hovered_ = TButton::None;
    update();
}

bool NeedsOwnTitleBar() {
    if (!OnWayland()) {
        return false;
    }
#ifdef BILLIARDS_HAVE_WAYLAND_CLIENT
    // Qt 6.4 offers no public way to its own connection; a short one of our own
    // to the same compositor tells whether it announces server-side decorations.
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        return true;
    }
    bool decorates = false;
    static const wl_registry_listener listener = {
        [](void* data, wl_registry*, std::uint32_t, const char* interface, std::uint32_t) {
            if (std::strcmp(interface, "zxdg_decoration_manager_v1") == 0) {
                *static_cast<bool*>(data) = true;
            }
        },
        [](void*, wl_registry*, std::uint32_t) {},
    };
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &listener, &decorates);
    wl_display_roundtrip(display);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return !decorates;
#else
    return true;
#endif
}
