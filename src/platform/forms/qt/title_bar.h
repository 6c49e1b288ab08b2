#pragma once
// A title bar of our own, for Wayland compositors that leave the window's
// decoration to the program (GNOME's and weston among them). Qt 6.4 draws its
// own there, with a maximise button, and offers no public way to draw another;
// a fixed-size window has no use for maximising. So on those compositors the
// window goes frameless and shows this bar above its client area: the caption,
// a minimise and a close button, and a drag on the bar moves the window.
// Compositors that decorate windows themselves (KDE's, sway) keep doing so.
//
// It stands in for the desktop's own bars, so it looks like them (GNOME's
// Adwaita: the caption centred and bold, each button a symbolic icon on a flat
// circle that lightens or darkens under the pointer and when pressed) and takes
// every colour from the desktop's palette, dark on a dark desktop, repainting
// when the palette changes.

#include <QWidget>

class TTitleBar final : public QWidget {
  public:
    enum class TButton { None, Minimise, Close };

    explicit TTitleBar(QWidget* window);

    // Height in device-independent pixels.
    static constexpr int BarHeight = 28;

    // Where each button lies, in the bar's coordinates.
    QRect ButtonRect(TButton button) const;
    TButton ButtonAt(const QPoint& p) const;
    // The button under the pointer, and the one held down.
    TButton Hovered() const { return hovered_; }
    TButton Pressed() const { return pressed_; }

  protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;

  private:
    void SetHovered(TButton b);
    // Looks where the pointer is now: a window that comes back (restored from
    // minimised, shown again) gets no move until the pointer moves.
    void HoverFromPointer();
    void WatchWindow();

    bool watching_ = false;
    TButton pressed_ = TButton::None;
    TButton hovered_ = TButton::None;
};

// Whether the program must draw its window's title bar itself: on Wayland,
// when the compositor offers no server-side decorations.
bool NeedsOwnTitleBar();
