// Labels and the image on Qt: a QLabel with the caption, a small widget with
// the picture and its tooltip; and the fonts, as fontconfig resolves them.

#include <QEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include <algorithm>

#include "platform/forms/native.h"
#include "platform/forms/qt/accessibility.h"
#include "platform/forms/qt/qt_bridge.h"
#include "platform/forms/qt/qt_native.h"
#include "platform/forms/std_controls.h"

// ---------------------------------------------------------------------- fonts

namespace {

// A face name as the toolkit knew it, or the closest face this machine has:
// Liberation Sans is metric-compatible with Arial and close to MS Sans Serif.
QFont ResolveFont(const TFont& f) {
    QFont font;
    QStringList families;
    families << QString::fromStdString(f.Name);
    if (!QFontDatabase::hasFamily(QString::fromStdString(f.Name))) {
        families.clear();
        families << QStringLiteral("Liberation Sans") << QStringLiteral("Arial")
                 << QStringLiteral("DejaVu Sans");
    }
    font.setFamilies(families);
    font.setPixelSize(f.PixelHeight());
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    return font;
}

} // namespace

TTextExtent MeasureText(const TFont& font, const std::string& utf8) {
    const QFontMetrics metrics(ResolveFont(font));
    return TTextExtent{metrics.horizontalAdvance(QString::fromStdString(utf8)), metrics.height()};
}

std::string ResolvedFontFamily(const TFont& font) {
    return QFontInfo(ResolveFont(font)).family().toStdString();
}

// --------------------------------------------------------------------- labels

namespace {

// A label whose text colour may be one of the desktop's: looked up again when
// the desktop's palette changes.
class TLabelWidget : public QLabel {
  public:
    explicit TLabelWidget(QWidget* parent) : QLabel(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setTextFormat(Qt::PlainText);
        setContentsMargins(0, 0, 0, 0);
        setIndent(0);
        setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    void SetColour(TColor colour) {
        colour_ = colour;
        ApplyColour();
    }

  protected:
    bool event(QEvent* e) override {
        const bool handled = QLabel::event(e);
        // The desktop's palette changed (Qt tells the window, which passes a
        // palette change on to its children).
        if (e->type() == QEvent::ApplicationPaletteChange || e->type() == QEvent::PaletteChange) {
            ApplyColour();
        }
        return handled;
    }

  private:
    void ApplyColour() {
        const QColor colour = ToQColor(ColorToRGB(colour_));
        // Setting the palette sends a palette change: set only what differs.
        if (palette().isBrushSet(QPalette::Active, QPalette::WindowText) &&
            palette().color(QPalette::WindowText) == colour) {
            return;
        }
        QPalette p = palette();
        p.setColor(QPalette::WindowText, colour);
        setPalette(p);
    }

    TColor colour_ = clWindowText;
};

class TQtLabelPeer final : public TLabelPeer {
  public:
    ~TQtLabelPeer() override { delete label_; }

    TWindowHandle Handle() const override { return ToHandle(label_); }

    void SetParent(TWinControl* parent) override {
        QWidget* window = parent ? QtWindow(parent->Handle()) : nullptr;
        if (!label_) {
            label_ = new TLabelWidget(window);
        } else {
            label_->setParent(window);
        }
        label_->show();
    }

    void Update(const std::string& caption, const TFont& font, const TRect& bounds) override {
        if (!label_) {
            return;
        }
        label_->setFont(ResolveFont(font));
        label_->SetColour(font.Color);
        label_->setText(QString::fromStdString(caption));
        label_->setGeometry(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
    }

    void SetFocusControl(TWindowHandle control) override {
        if (label_) {
            // The toolkit reads a label's buddy as what the label names.
            label_->setBuddy(QtWindow(control));
        }
    }

    void SetAccessibleDescription(const std::string& description) override {
        if (label_) {
            label_->setAccessibleDescription(QString::fromStdString(description));
        }
    }

    void SetAccessibleHidden(bool hidden) override {
        if (label_) {
            HideFromAssistiveTechnology(label_, hidden);
        }
    }

  private:
    QPointer<TLabelWidget> label_;
};

} // namespace

std::unique_ptr<TLabelPeer> CreateLabelPeer(TLabel&) {
    return std::make_unique<TQtLabelPeer>();
}

QLabel* QtLabel(const TLabel& label) {
    return static_cast<QLabel*>(QtWindow(label.Handle()));
}

// ---------------------------------------------------------------------- image

class TQtImagePeer;

class TImageWidget : public QWidget, public TAccessibleHost {
  public:
    TImageWidget(TQtImagePeer* peer, TImage* image, QWidget* parent)
        : QWidget(parent), peer_(peer), image_(image) {
        setFocusPolicy(Qt::NoFocus);
    }
    ~TImageWidget() override;
    void Detach() {
        peer_ = nullptr;
        image_ = nullptr;
    }
    TAccessibleControl* AccessibleControl() const override { return image_; }
    void SetPicture(QImage picture) {
        shown_ = std::move(picture);
        update();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        if (shown_.isNull()) {
            return;
        }
        QPainter painter(this);
        painter.drawImage(0, 0, shown_);
    }
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

  private:
    TQtImagePeer* peer_;
    TImage* image_;
    QImage shown_;
};

class TQtImagePeer final : public TImagePeer {
  public:
    explicit TQtImagePeer(TImage& image) : TImagePeer(image) {}
    ~TQtImagePeer() override {
        if (widget_) {
            TImageWidget* w = widget_;
            w->Detach();
            widget_ = nullptr;
            delete w;
        }
    }

    TWindowHandle Handle() const override { return ToHandle(widget_); }

    void SetParent(TWinControl* parent) override {
        QWidget* window = parent ? QtWindow(parent->Handle()) : nullptr;
        if (!widget_) {
            widget_ = new TImageWidget(this, &Image(), window);
        } else {
            widget_->setParent(window);
        }
        widget_->show();
    }

    void SetBounds(const TRect& bounds) override {
        if (widget_) {
            widget_->setGeometry(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
        }
    }

    void SetPicture(const TBitmap& argb) override {
        if (!widget_) {
            return;
        }
        if (argb.Width() <= 0 || argb.Height() <= 0) {
            widget_->SetPicture(QImage());
            return;
        }
        QImage image(argb.Width(), argb.Height(), QImage::Format_ARGB32);
        for (int y = 0; y < argb.Height(); ++y) {
            std::copy(argb.ScanLine(y), argb.ScanLine(y) + argb.Width(),
                      reinterpret_cast<QRgb*>(image.scanLine(y)));
        }
        widget_->SetPicture(std::move(image));
    }

    void SetHint(const std::string& hint) override {
        if (widget_) {
            widget_->setToolTip(QString::fromStdString(hint));
        }
    }

    void TakeFocus() override {
        if (widget_) {
            widget_->setFocus(Qt::OtherFocusReason);
        }
    }

    void WidgetGone() { widget_ = nullptr; }

    using TImagePeer::PointerPressed;
    using TImagePeer::PointerReleased;

  private:
    TImageWidget* widget_ = nullptr;
};

TImageWidget::~TImageWidget() {
    if (peer_) {
        peer_->WidgetGone();
    }
}

// A click is a left press on the image and the release of that button over it.
void TImageWidget::mousePressEvent(QMouseEvent* e) {
    if (peer_ && IsControlButton(e->button())) {
        peer_->PointerPressed(ToMouseButton(e->button()), false);
    }
}

void TImageWidget::mouseDoubleClickEvent(QMouseEvent* e) {
    if (peer_ && IsControlButton(e->button())) {
        peer_->PointerPressed(ToMouseButton(e->button()), true);
    }
}

void TImageWidget::mouseReleaseEvent(QMouseEvent* e) {
    if (peer_ && IsControlButton(e->button())) {
        peer_->PointerReleased(ToMouseButton(e->button()),
                               rect().contains(e->position().toPoint()));
    }
}

std::unique_ptr<TImagePeer> CreateImagePeer(TImage& image) {
    return std::make_unique<TQtImagePeer>(image);
}

QWidget* QtWidget(const TImage& image) {
    return QtWindow(image.Handle());
}
