#include "platform/forms/form.h"

#include <memory>

#include <QCloseEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include "platform/forms/frame_clock.h"
#include "platform/forms/qt_bridge.h"
#include "platform/forms/title_bar.h"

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

// The window system's close, as the close button, a key or the taskbar sends it.
void CloseRequested(TForm* form, QCloseEvent* e) {
    // The window stays until the application has left its event loop; the
    // close only runs the handler and records the request to end.
    e->ignore();
    if (form) {
        form->HandleCloseRequest();
    }
}

} // namespace

// The client area, with the form's own surface; the top-level window itself,
// unless the form draws its own title bar.
class TFormWidget : public QWidget {
  public:
    TFormWidget(TForm* form, QWidget* frame)
        : QWidget(frame, frame ? Qt::Widget : FormWindowFlags), form_(form) {
        // The form fills its background itself before its paint handler runs.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFocusPolicy(Qt::StrongFocus);
    }
    void Detach() { form_ = nullptr; }

  protected:
    bool event(QEvent* e) override {
        const bool handled = QWidget::event(e);
        // The desktop switched its colours (light to dark, say): also in the
        // middle of a shot, whose loop dispatches this like any other event.
        if (form_ &&
            (e->type() == QEvent::ApplicationPaletteChange || e->type() == QEvent::PaletteChange)) {
            form_->PaletteChanged();
        }
        return handled;
    }
    void paintEvent(QPaintEvent* e) override {
        if (!form_) {
            return;
        }
        const QRect r = e->rect();
        if (!form_->showingCanvas_) {
            form_->HandlePaint(TRect{r.left(), r.top(), r.right() + 1, r.bottom() + 1});
        }
        QPainter painter(this);
        painter.drawImage(r, WrapBitmap(form_->surface_), r);
    }
    void closeEvent(QCloseEvent* e) override { CloseRequested(form_, e); }
    void keyPressEvent(QKeyEvent* e) override {
        if (form_) {
            form_->HandleKeyDown(VirtualKeyCode(e->key()), ToShiftState(e->modifiers()));
        }
    }

  private:
    TForm* form_;
};

// The top-level window when the form draws its own title bar: the bar above,
// the client area below.
class TFormFrame : public QWidget {
  public:
    explicit TFormFrame(TForm* form)
        // Only the bare flag: Qt drops it again next to any title-bar button hint.
        : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), form_(form) {}
    void Detach() { form_ = nullptr; }

  protected:
    void closeEvent(QCloseEvent* e) override { CloseRequested(form_, e); }

  private:
    TForm* form_;
};

TTitleBarPolicy TForm::TitleBarPolicy = TTitleBarPolicy::Automatic;

TForm::TForm(TComponent* AOwner)
    : TWinControl(AOwner), canvas_([this] { return surface_.Surface(); }) {
    const bool ownTitleBar = TitleBarPolicy == TTitleBarPolicy::Own ||
                             (TitleBarPolicy == TTitleBarPolicy::Automatic && NeedsOwnTitleBar());
    if (ownTitleBar) {
        frame_ = new TFormFrame(this);
        titleBar_ = new TTitleBar(frame_);
    }
    widget_ = new TFormWidget(this, frame_);
    frameClock_ = std::make_unique<TFrameClock>(widget_);
    canvas_.OnChange = [this](const TRect& r) { CanvasChanged(r); };
    SetColor(clBtnFace);
}

TForm::~TForm() {
    if (frame_) {
        frame_->Detach();
    }
    if (widget_) {
        widget_->Detach();
        TopLevel()->hide();
    }
    // The owned controls go first, while the window still exists.
    while (!Components().empty()) {
        delete Components().back();
    }
    frameClock_.reset();
    delete TopLevel(); // the client area and the title bar with it
    widget_ = nullptr;
    frame_ = nullptr;
    titleBar_ = nullptr;
}

QWidget* TForm::Handle() const {
    return widget_;
}

QWidget* TForm::TopLevel() const {
    return frame_ ? static_cast<QWidget*>(frame_) : static_cast<QWidget*>(widget_);
}

void TForm::SetCaption(const std::string& caption) {
    caption_ = caption;
    TopLevel()->setWindowTitle(QString::fromStdString(caption));
    if (titleBar_) {
        titleBar_->update(); // it shows the window's title
    }
}

void TForm::SetClientSize(int width, int height) {
    clientWidth_ = width;
    clientHeight_ = height;
    surface_.SetSize(width, height);
    widget_->setFixedSize(width, height);
    if (frame_) {
        const int bar = TTitleBar::BarHeight;
        titleBar_->setGeometry(0, 0, width, bar);
        widget_->move(0, bar);
        frame_->setFixedSize(width, height + bar);
    }
}

void TForm::SetColor(TColor color) {
    color_ = color;
    // The background is ours to fill (HandlePaint), looked up at every paint.
    widget_->update();
}

void TForm::PaletteChanged() {
    widget_->update();
}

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

TColor ColorToRGB(TColor c) {
    if (!IsSystemColor(c)) {
        return c & 0x00FFFFFFu;
    }
    for (const TSystemColorRole& s : SystemColorRoles) {
        if (s.color == c) {
            const QColor q = QGuiApplication::palette().color(s.group, s.role);
            return RGB(static_cast<std::uint8_t>(q.red()), static_cast<std::uint8_t>(q.green()),
                       static_cast<std::uint8_t>(q.blue()));
        }
    }
    return clBlack;
}

namespace {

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

void TForm::Show() {
    const bool first = !centred_;
    if (first) {
        centred_ = true;
        // The frame is not known before the window is mapped: start from the
        // client area, then correct once the window manager has framed it.
        TopLevel()->move(CentredFrameTopLeft(TopLevel()->size()));
    }
    TopLevel()->show();
    TopLevel()->raise();
    TopLevel()->activateWindow();
    widget_->setFocus();
    if (first) {
        CentreWhenFramed();
    }
}

void TForm::CentreWhenFramed() {
    QWidget* top = TopLevel();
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

void TForm::Hide() {
    TopLevel()->hide();
}

bool TForm::Visible() const {
    return TopLevel()->isVisible();
}

void TForm::Close() {
    TopLevel()->close();
}

void TForm::DoCreate() {
    if (OnCreate) {
        OnCreate(this);
    }
}

void TForm::DoDestroy() {
    if (destroyed_) {
        return;
    }
    destroyed_ = true;
    if (OnDestroy) {
        OnDestroy(this);
    }
}

bool TForm::HandleCloseRequest() {
    // The main window frees itself by default, which ends the application.
    TCloseAction action = TCloseAction::caFree;
    if (OnClose) {
        OnClose(this, action);
    }
    if (action == TCloseAction::caNone) {
        return false;
    }
    if (action == TCloseAction::caMinimize) {
        TopLevel()->showMinimized();
        return false;
    }
    if (EndsApplication) {
        EndsApplication();
    } else {
        Hide();
    }
    return true;
}

void TForm::HandleKeyDown(std::uint16_t key, TShiftState shift) {
    if (OnKeyDown) {
        OnKeyDown(this, key, shift);
    }
}

void TForm::HandlePaint(const TRect& area) {
    // The window system has cleared the background; then the paint handler draws.
    TCanvas& c = canvas_;
    const TBrush saved = c.Brush;
    painting_ = true;
    c.Brush.Color = ColorToRGB(color_);
    c.Brush.Style = TBrushStyle::bsSolid;
    c.FillRect(area);
    c.Brush = saved;
    if (OnPaint) {
        OnPaint(this);
    }
    painting_ = false;
}

void TForm::CanvasChanged(const TRect& r) {
    if (painting_ || !widget_ || !widget_->isVisible()) {
        return;
    }
    // Shows what was drawn as it is; a paint from the window system would
    // redraw the whole surface instead.
    showingCanvas_ = true;
    widget_->repaint(r.Left, r.Top, r.Width(), r.Height());
    showingCanvas_ = false;
}
