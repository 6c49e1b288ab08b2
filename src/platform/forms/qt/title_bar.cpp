#include "platform/forms/qt/title_bar.h"

#include <QCursor>
#include <QEnterEvent>
#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWindow>

#include <cstring>

#include "platform/forms/qt/qt_bridge.h"

#ifdef BILLIARDS_HAVE_WAYLAND_CLIENT
#include <wayland-client.h>
#endif

namespace {

constexpr int ButtonWidth = 34;
// Adwaita's title-bar buttons: a 24 pixel circle around a 16 pixel symbolic icon.
constexpr qreal ButtonDiameter = 24;
constexpr qreal IconHalf = 4.5;

// A colour between `from` and `to`, `t` of the way.
QColor Mix(const QColor& from, const QColor& to, qreal t) {
    return QColor::fromRgbF(static_cast<float>(from.redF() + (to.redF() - from.redF()) * t),
                            static_cast<float>(from.greenF() + (to.greenF() - from.greenF()) * t),
                            static_cast<float>(from.blueF() + (to.blueF() - from.blueF()) * t));
}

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
    // Every colour from the palette: the bar in the window's colour, the
    // caption and the icons in its text colour, the circles a mix of the two,
    // so that a light, a dark and a high-contrast desktop each get theirs.
    const QPalette& pal = palette();
    const bool active = window()->isActiveWindow();
    const QColor bar = pal.color(QPalette::Active, QPalette::Window);
    const QColor text =
        pal.color(active ? QPalette::Active : QPalette::Inactive, QPalette::WindowText);
    QPainter p(this);
    p.fillRect(rect(), bar);
    p.setPen(Mix(bar, pal.color(QPalette::Active, QPalette::WindowText), 0.18));
    p.drawLine(0, height() - 1, width() - 1, height() - 1);

    // The caption centred on the whole bar, as GNOME centres it, clear of the
    // buttons on both sides.
    QFont caption = font();
    caption.setBold(true);
    p.setFont(caption);
    p.setPen(active ? text : Mix(bar, text, 0.55));
    const int side = ButtonWidth * 2 + 6;
    const QRect captionArea(side, 0, width() - 2 * side, height() - 1);
    const QString title = QFontMetrics(caption).elidedText(window()->windowTitle(), Qt::ElideRight,
                                                           captionArea.width());
    p.drawText(captionArea, Qt::AlignCenter, title);

    p.setRenderHint(QPainter::Antialiasing);
    for (TButton b : {TButton::Minimise, TButton::Close}) {
        const QPointF c = QRectF(ButtonRect(b).adjusted(0, 0, 0, -1)).center();
        qreal shade = 0.10;
        if (b == pressed_ && b == hovered_) {
            shade = 0.28;
        } else if (b == hovered_ || b == pressed_) {
            shade = 0.18;
        }
        p.setPen(Qt::NoPen);
        p.setBrush(Mix(bar, text, shade));
        p.drawEllipse(c, ButtonDiameter / 2, ButtonDiameter / 2);

        QPen pen(text, 1.5);
        pen.setCapStyle(Qt::FlatCap);
        p.setPen(pen);
        if (b == TButton::Minimise) {
            // A short bar low in the icon's square.
            p.drawLine(QPointF(c.x() - IconHalf, c.y() + 3.25),
                       QPointF(c.x() + IconHalf, c.y() + 3.25));
        } else {
            p.drawLine(QPointF(c.x() - IconHalf, c.y() - IconHalf),
                       QPointF(c.x() + IconHalf, c.y() + IconHalf));
            p.drawLine(QPointF(c.x() - IconHalf, c.y() + IconHalf),
                       QPointF(c.x() + IconHalf, c.y() - IconHalf));
        }
    }
}

void TTitleBar::SetHovered(TButton b) {
    if (b != hovered_) {
        hovered_ = b;
        update();
    }
}

void TTitleBar::HoverFromPointer() {
    // The pointer's last known place is only ours while it is over the bar:
    // after it left, it may rest on another window.
    const QPoint at = mapFromGlobal(QCursor::pos());
    const bool over =
        isVisible() && !window()->isMinimized() && underMouse() && rect().contains(at);
    SetHovered(over ? ButtonAt(at) : TButton::None);
}

void TTitleBar::WatchWindow() {
    if (watching_) {
        return;
    }
    if (QWindow* w = window()->windowHandle()) {
        w->installEventFilter(this);
        window()->installEventFilter(this);
        watching_ = true;
    }
}

bool TTitleBar::event(QEvent* e) {
    switch (e->type()) {
    case QEvent::Show:
        WatchWindow();
        HoverFromPointer();
        break;
    case QEvent::Enter:
        SetHovered(ButtonAt(static_cast<QEnterEvent*>(e)->position().toPoint()));
        break;
    case QEvent::PaletteChange:
    case QEvent::ApplicationPaletteChange:
        update();
        break;
    default:
        break;
    }
    return QWidget::event(e);
}

bool TTitleBar::eventFilter(QObject* watched, QEvent* e) {
    switch (e->type()) {
    case QEvent::WindowStateChange:
        // Going away: a press or a highlight must not outlive it. Coming back:
        // the pointer may already rest on a button.
        if (window()->isMinimized()) {
            pressed_ = TButton::None;
            SetHovered(TButton::None);
        } else {
            HoverFromPointer();
        }
        break;
    case QEvent::Expose:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
        HoverFromPointer();
        update();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, e);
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
    SetHovered(ButtonAt(e->position().toPoint()));
}

// A double click on a title bar maximises elsewhere; this window keeps its size.
void TTitleBar::mouseDoubleClickEvent(QMouseEvent* e) {
    e->accept();
}

void TTitleBar::leaveEvent(QEvent*) {
    SetHovered(TButton::None);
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
