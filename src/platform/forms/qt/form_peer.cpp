// A form's window on Qt: a top-level widget that shows the form's surface, or,
// where the program draws its own title bar, a frameless window holding that
// bar above the client area; the desktop's colours from the application's
// palette; the window's frames from its update requests.

#include <memory>

#include <QCloseEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "platform/forms/form.h"
#include "platform/forms/native.h"
#include "platform/forms/qt/qt_bridge.h"
#include "platform/forms/qt/qt_native.h"
#include "platform/forms/qt/title_bar.h"

namespace {

std::uint16_t VirtualKeyCode(int qtKey) {
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) {
        return static_cast<std::uint16_t>('A' + (qtKey - Qt::Key_A));
    }
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) {
        return static_cast<std::uint16_t>('0' + (qtKey - Qt::Key_0));
    }
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) {
        return static_cast<std::uint16_t>(0x70 + (qtKey - Qt::Key_F1));
    }
    switch (qtKey) {
    case Qt::Key_Space:
        return VK_SPACE;
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: // Shift+Tab, with Shift among the modifiers
        return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Shift:
        return 16;
    case Qt::Key_Control:
        return 17;
    case Qt::Key_Alt:
        return 18;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_PageUp:
        return 33;
    case Qt::Key_PageDown:
        return 34;
    case Qt::Key_End:
        return 35;
    case Qt::Key_Home:
        return 36;
    case Qt::Key_Left:
        return 37;
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Right:
        return 39;
    case Qt::Key_Down:
        return 40;
    case Qt::Key_Insert:
        return 45;
    case Qt::Key_Delete:
        return 46;
    default:
        return 0;
    }
}

// Close and minimise only: a window of fixed size has nothing to maximise.
constexpr Qt::WindowFlags FormWindowFlags =
    Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
    Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;

// Where the window's frame goes so that the whole window sits centred in the
// screen's available area. Computed from the screen's own geometry, so it holds
// without a window manager too.
QPoint CentredFrameTopLeft(const QSize& frame) {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        return QPoint(0, 0);
    }
    const QRect avail = screen->availableGeometry();
    return QPoint(avail.x() + (avail.width() - frame.width()) / 2,
                  avail.y() + (avail.height() - frame.height()) / 2);
}

} // namespace

class TQtFormPeer;

// The client area, with the form's own surface; the top-level window itself,
// unless the form draws its own title bar.
class TFormWidget : public QWidget {
  public:
    TFormWidget(TQtFormPeer* peer, QWidget* frame)
        : QWidget(frame, frame ? Qt::Widget : FormWindowFlags), peer_(peer) {
        // The form fills its background itself before its paint handler runs.
        setAttribute(Qt::WA_OpaquePaintEvent);
        // The form moves the keyboard focus among its controls itself: a click
        // on a part that takes no focus (the table) leaves it where it is.
        setFocusPolicy(Qt::NoFocus);
    }
    void Detach() { peer_ = nullptr; }

  protected:
    bool event(QEvent* e) override;
    // Tab and Shift+Tab are keys like any other here: the form's own
    // handling moves the focus, after the window's key handler saw them.
    bool focusNextPrevChild(bool) override { return false; }
    void paintEvent(QPaintEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

  private:
    TQtFormPeer* peer_;
};

// The top-level window when the form draws its own title bar: the bar above,
// the client area below.
class TFormFrame : public QWidget {
  public:
    explicit TFormFrame(TQtFormPeer* peer)
        // Only the bare flag: Qt drops it again next to any title-bar button hint.
        : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), peer_(peer) {}
    void Detach() { peer_ = nullptr; }

  protected:
    void closeEvent(QCloseEvent* e) override;

  private:
    TQtFormPeer* peer_;
};

// Hears of the window's frames: the update request comes with the
// compositor's next frame. An expose also ends the wait: a window that was
// hidden, minimised or whose frames stopped gets no frame for the picture it
// was last given, and is repainted in full from the controls' buffers when it
// shows again.
class TFrameWatcher final : public QObject {
  public:
    explicit TFrameWatcher(TQtFormPeer* peer) : peer_(peer) {}
    ~TFrameWatcher() override {
        if (watched_) {
            watched_->removeEventFilter(this);
        }
    }
    void Detach() { peer_ = nullptr; }
    // Watches the top-level window that holds `widget`; false when it has none yet.
    bool Watch(QWidget* widget) {
        QWindow* window = widget ? widget->window()->windowHandle() : nullptr;
        if (window != watched_) {
            if (watched_) {
                watched_->removeEventFilter(this);
            }
            watched_ = window;
            if (watched_) {
                watched_->installEventFilter(this);
            }
        }
        return watched_ != nullptr;
    }
    QWindow* Watched() const { return watched_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    TQtFormPeer* peer_;
    QPointer<QWindow> watched_;
};

class TQtFormPeer final : public TFormPeer {
  public:
    explicit TQtFormPeer(TForm& form) : TFormPeer(form), watcher_(this) {
        const bool ownTitleBar =
            TForm::TitleBarPolicy == TTitleBarPolicy::Own ||
            (TForm::TitleBarPolicy == TTitleBarPolicy::Automatic && NeedsOwnTitleBar());
        if (ownTitleBar) {
            frame_ = new TFormFrame(this);
            titleBar_ = new TTitleBar(frame_);
        }
        widget_ = new TFormWidget(this, frame_);
    }

    ~TQtFormPeer() override {
        Withdraw();
        watcher_.Detach();
        delete TopLevelWidget(); // the client area and the title bar with it
    }

    QWidget* TopLevelWidget() const {
        return frame_ ? static_cast<QWidget*>(frame_) : static_cast<QWidget*>(widget_);
    }
    TTitleBar* TitleBar() const { return titleBar_; }

    TWindowHandle Handle() const override { return ToHandle(widget_); }
    TWindowHandle TopLevel() const override { return ToHandle(TopLevelWidget()); }

    void SetCaption(const std::string& caption) override {
        TopLevelWidget()->setWindowTitle(QString::fromStdString(caption));
        if (titleBar_) {
            titleBar_->update(); // it shows the window's title
        }
    }

    void SetClientSize(int width, int height) override {
        widget_->setFixedSize(width, height);
        if (frame_) {
            const int bar = TTitleBar::BarHeight;
            titleBar_->setGeometry(0, 0, width, bar);
            widget_->move(0, bar);
            frame_->setFixedSize(width, height + bar);
        }
    }

    void SetIcon(const TBitmap& icon) override {
        QImage image(icon.Width(), icon.Height(), QImage::Format_ARGB32);
        for (int y = 0; y < icon.Height(); ++y) {
            std::copy(icon.ScanLine(y), icon.ScanLine(y) + icon.Width(),
                      reinterpret_cast<QRgb*>(image.scanLine(y)));
        }
        TopLevelWidget()->setWindowIcon(QIcon(QPixmap::fromImage(image)));
    }

    void Invalidate() override { widget_->update(); }

    void Repaint(const TRect& area) override {
        if (widget_->isVisible()) {
            widget_->repaint(area.Left, area.Top, area.Width(), area.Height());
        }
    }

    void Show(bool first) override {
        QWidget* top = TopLevelWidget();
        if (first) {
            // The frame is not known before the window is mapped: start from the
            // client area, then correct once the window manager has framed it.
            top->move(CentredFrameTopLeft(top->size()));
        }
        top->show();
        top->raise();
        top->activateWindow();
        widget_->setFocus();
        if (first) {
            CentreWhenFramed();
        }
    }

    void Hide() override { TopLevelWidget()->hide(); }
    void Minimise() override { TopLevelWidget()->showMinimized(); }
    bool Visible() const override { return TopLevelWidget()->isVisible(); }
    void Close() override { TopLevelWidget()->close(); }

    void Withdraw() override {
        if (withdrawn_) {
            return;
        }
        withdrawn_ = true;
        if (frame_) {
            frame_->Detach();
        }
        widget_->Detach();
        TopLevelWidget()->hide();
    }

    TPacing DefaultPacing() const override {
        return OnWayland() ? TPacing::WindowFrames : TPacing::Immediate;
    }

    bool RequestFrame() override {
        if (!watcher_.Watch(widget_)) {
            return false;
        }
        watcher_.Watched()->requestUpdate();
        return true;
    }

    // What the widgets pass on; nothing once the form has withdrawn.
    const TBitmap* Paint(const TRect& area) { return withdrawn_ ? nullptr : &PaintRequested(area); }
    void CloseFromWindow() {
        if (!withdrawn_) {
            CloseRequested();
        }
    }
    void Key(std::uint16_t key, TShiftState shift) {
        if (!withdrawn_) {
            KeyPressed(key, shift);
        }
    }
    void ColoursChanged() {
        if (!withdrawn_) {
            SystemColorsChanged();
        }
    }
    void Frame() {
        if (!withdrawn_) {
            FrameCame();
        }
    }

  private:
    void CentreWhenFramed() {
        QWidget* top = TopLevelWidget();
        auto framed = [w = top] { return w->frameGeometry().size() != w->size(); };
        if (framed()) {
            top->move(CentredFrameTopLeft(top->frameGeometry().size()));
            return;
        }
        // A window manager frames the window a little after it is mapped; look for
        // the frame for half a second, then leave the window where it is.
        auto* timer = new QTimer(top);
        auto attempts = std::make_shared<int>(0);
        QObject::connect(timer, &QTimer::timeout, top, [w = top, timer, attempts, framed] {
            if (framed()) {
                w->move(CentredFrameTopLeft(w->frameGeometry().size()));
            } else if (++*attempts < 50) {
                return;
            }
            timer->stop();
            timer->deleteLater();
        });
        timer->start(10);
    }

    TFormWidget* widget_ = nullptr;
    TFormFrame* frame_ = nullptr;
    TTitleBar* titleBar_ = nullptr;
    TFrameWatcher watcher_;
    bool withdrawn_ = false;
};

bool TFormWidget::event(QEvent* e) {
    const bool handled = QWidget::event(e);
    // The desktop switched its colours (light to dark, say): also in the
    // middle of a shot, whose loop dispatches this like any other event.
    if (peer_ &&
        (e->type() == QEvent::ApplicationPaletteChange || e->type() == QEvent::PaletteChange)) {
        peer_->ColoursChanged();
    }
    return handled;
}

void TFormWidget::paintEvent(QPaintEvent* e) {
    if (!peer_) {
        return;
    }
    const QRect r = e->rect();
    const TBitmap* surface = peer_->Paint(TRect{r.left(), r.top(), r.right() + 1, r.bottom() + 1});
    if (!surface) {
        return;
    }
    QPainter painter(this);
    painter.drawImage(r, WrapBitmap(*surface), r);
}

// The window system's close, as the close button, a key or the taskbar sends it.
// The window stays until the application has left its event loop; the close
// only runs the handler and records the request to end.
void TFormWidget::closeEvent(QCloseEvent* e) {
    e->ignore();
    if (peer_) {
        peer_->CloseFromWindow();
    }
}

void TFormWidget::keyPressEvent(QKeyEvent* e) {
    if (peer_) {
        peer_->Key(VirtualKeyCode(e->key()), ToShiftState(e->modifiers()));
    }
}

void TFormFrame::closeEvent(QCloseEvent* e) {
    e->ignore();
    if (peer_) {
        peer_->CloseFromWindow();
    }
}

bool TFrameWatcher::eventFilter(QObject* watched, QEvent* event) {
    if (peer_ && watched == watched_ &&
        (event->type() == QEvent::UpdateRequest || event->type() == QEvent::Expose)) {
        peer_->Frame();
    }
    return false; // the toolkit handles both as usual
}

std::unique_ptr<TFormPeer> CreateFormPeer(TForm& form) {
    return std::make_unique<TQtFormPeer>(form);
}

TTitleBar* QtTitleBar(const TForm& form) {
    return static_cast<const TQtFormPeer*>(form.Peer())->TitleBar();
}

// ------------------------------------------------------------ system colours

namespace {

// Which of the palette's roles stands for each system colour the program knows.
struct TSystemColorRole {
    TColor color;
    QPalette::ColorRole role;
    QPalette::ColorGroup group = QPalette::Active;
};
constexpr TSystemColorRole SystemColorRoles[] = {
    {clWindow, QPalette::Base},
    {clWindowText, QPalette::WindowText},
    {clHighlight, QPalette::Highlight},
    {clHighlightText, QPalette::HighlightedText},
    {clBtnFace, QPalette::Button},
    {clBtnShadow, QPalette::Dark},
    {clGrayText, QPalette::WindowText, QPalette::Disabled}, // the text of what is disabled
    {clBtnText, QPalette::ButtonText},
    {clBtnHighlight, QPalette::Light},
};

} // namespace

std::optional<TColor> SystemColor(int index) {
    for (const TSystemColorRole& s : SystemColorRoles) {
        if (static_cast<int>(s.color & 0xFFu) == index) {
            const QColor q = QGuiApplication::palette().color(s.group, s.role);
            return RGB(static_cast<std::uint8_t>(q.red()), static_cast<std::uint8_t>(q.green()),
                       static_cast<std::uint8_t>(q.blue()));
        }
    }
    return std::nullopt;
}
