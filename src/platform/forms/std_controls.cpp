/*
 * Forwards paint and mouse calls to optional handlers, and backs the label and the image with Qt
 * widgets made on the first SetParent. The label and the image keep their state in plain fields,
 * so setters work before a widget exists, and SetParent then pushes the stored state into it.
 * Control and widget point at each other; the control deletes its widget and clears the widget's
 * pointer back first. Label changes go through Apply, while the image separates geometry
 * (UpdateGeometry) from pixels (Refresh).
 */
#include "platform/forms/std_controls.h"

#include <QEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

#include "platform/forms/accessibility.h"
#include "platform/forms/qt_bridge.h"

// ------------------------------------------------------------------ TPaintBox

void TPaintBox::Paint() {
    // Calling an empty std::function throws, so a paint box without this handler must skip the
    // call; the mouse methods below test for the same reason.
    if (OnPaint) {
        OnPaint(this);
    }
}

void TPaintBox::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (OnMouseDown) {
        OnMouseDown(this, Button, Shift, X, Y);
    }
}

void TPaintBox::MouseMove(TShiftState Shift, int X, int Y) {
    if (OnMouseMove) {
        OnMouseMove(this, Shift, X, Y);
    }
}

void TPaintBox::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (OnMouseUp) {
        OnMouseUp(this, Button, Shift, X, Y);
    }
}

// --------------------------------------------------------------------- TLabel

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
    // A size in pixels, unlike one in points, does not vary with the screen's DPI.
    font.setPixelSize(f.PixelHeight());
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    return font;
}

} // namespace

// A label whose text colour may be one of the desktop's: looked up again when
// the desktop's palette changes.
class TLabelWidget : public QLabel {
  public:
    TLabelWidget(const TLabel* label, QWidget* parent) : QLabel(parent), label_(label) {}
    // Called just before deletion, so that an event arriving while the widget is torn down finds
    // no label to read.
    void Detach() { label_ = nullptr; }
    void ApplyColour() {
        if (!label_) {
            return;
        }
        const QColor colour = ToQColor(ColorToRGB(label_->Font().Color));
        // Setting the palette sends a palette change: set only what differs.
        if (palette().isBrushSet(QPalette::Active, QPalette::WindowText) &&
            palette().color(QPalette::WindowText) == colour) {
            return;
        }
        QPalette p = palette();
        p.setColor(QPalette::WindowText, colour);
        // This comes back here through event(); the second pass finds the colour already set and
        // returns, which ends the recursion.
        setPalette(p);
    }

  protected:
    bool event(QEvent* e) override {
        // QLabel handles the event first, and its answer is returned unchanged whether or not the
        // colour is looked up again.
        const bool handled = QLabel::event(e);
        // The desktop's palette changed (Qt tells the window, which passes a
        // palette change on to its children).
        if (e->type() == QEvent::ApplicationPaletteChange || e->type() == QEvent::PaletteChange) {
            ApplyColour();
        }
        return handled;
    }

  private:
    const TLabel* label_;
};

TLabel::TLabel(TComponent* AOwner) : TComponent(AOwner) {}

TLabel::~TLabel() {
    if (label_) {
        label_->Detach();
        delete label_;
    }
}

void TLabel::SetParent(TWinControl* AParent) {
    if (!label_) {
        label_ = new TLabelWidget(this, AParent ? AParent->Handle() : nullptr);
        // Clicks on the text go to the widget beneath, as if the label were part of the
        // background.
        label_->setAttribute(Qt::WA_TransparentForMouseEvents);
        label_->setFocusPolicy(Qt::NoFocus);
        // Without this QLabel guesses the format, and a caption that looks like markup would be
        // rendered as such.
        label_->setTextFormat(Qt::PlainText);
        label_->setContentsMargins(0, 0, 0, 0);
        label_->setIndent(0);
        label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    } else {
        label_->setParent(AParent ? AParent->Handle() : nullptr);
    }
    Apply();
    // Qt hides a widget when its parent is set, so it must be shown again after a move to another
    // parent too.
    label_->show();
}

void TLabel::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    left_ = ALeft;
    top_ = ATop;
    width_ = AWidth;
    height_ = AHeight;
    // With AutoSize on, Apply replaces the width and height just stored, and only the position
    // lasts.
    Apply();
}

void TLabel::SetCaption(const std::string& caption) {
    caption_ = caption;
    Apply();
}

void TLabel::SetFont(const TFont& font) {
    font_ = font;
    Apply();
}

QLabel* TLabel::Widget() const {
    return label_;
}

std::string TLabel::ResolvedFamily() const {
    // QFontInfo reports the font that was matched, where QFont::family() would only repeat the
    // name asked for.
    return QFontInfo(ResolveFont(font_)).family().toStdString();
}

void TLabel::Apply() {
    const QFont font = ResolveFont(font_);
    // Measured before the widget test, so Width() and Height() are right even before SetParent. An
    // empty caption gives width 0 but still the height of one line. A change to AutoSize itself
    // takes effect at the next Apply.
    if (AutoSize) {
        const QFontMetrics metrics(font);
        width_ = metrics.horizontalAdvance(QString::fromStdString(caption_));
        height_ = metrics.height();
    }
    if (!label_) {
        return;
    }
    label_->setFont(font);
    label_->ApplyColour();
    label_->setText(QString::fromStdString(caption_));
    label_->setGeometry(left_, top_, width_, height_);
}

// --------------------------------------------------------------------- TImage

class TImageWidget : public QWidget, public TAccessibleHost {
  public:
    TImageWidget(TImage* image, QWidget* parent) : QWidget(parent), image_(image) {
        setFocusPolicy(Qt::NoFocus);
    }
    void Detach() { image_ = nullptr; }
    TAccessibleControl* AccessibleControl() const override { return image_; }
    void Refresh() {
        if (!image_) {
            return;
        }
        const TBitmap& pic = image_->picture_;
        if (pic.Width() <= 0 || pic.Height() <= 0) {
            shown_ = QImage();
        } else {
            // The wrapped image borrows the bitmap's memory; the conversion gives shown_ pixels of
            // its own, so clearing some below leaves the picture intact. It also sets alpha to
            // 255, so the comparison with the key depends on colour alone.
            shown_ = WrapBitmap(pic).convertToFormat(QImage::Format_ARGB32);
            // Read only here: a change to Transparent shows after the next SetPicture or
            // SetParent.
            if (image_->Transparent) {
                // Every pixel of the bottom-left pixel's colour lets the window
                // show through; every other colour is drawn.
                const QRgb key = shown_.pixel(0, shown_.height() - 1);
                for (int y = 0; y < shown_.height(); ++y) {
                    auto* row = reinterpret_cast<QRgb*>(shown_.scanLine(y));
                    for (int x = 0; x < shown_.width(); ++x) {
                        if (row[x] == key) {
                            // Zero has alpha 0 and is fully see-through; in a format without alpha
                            // it would be drawn black.
                            row[x] = 0;
                        }
                    }
                }
            }
        }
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
    // A click is a left press on the image and the release of that button over
    // it. The second press of a double click starts none: the image has no
    // double-click event, so a double click is one click.
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton) {
            clicked_ = true;
        }
    }
    void mouseDoubleClickEvent(QMouseEvent*) override {}
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton) {
            return;
        }
        // Qt sends the release to the widget that took the press even when the pointer has left
        // it, hence the test of the position.
        const bool click = clicked_ && rect().contains(e->position().toPoint());
        // Cleared before the handler runs. A double click arrives as press, release, double click,
        // release: the first release finds true and clicks, the second finds false and does
        // nothing.
        clicked_ = false;
        if (click && image_ && image_->OnClick) {
            image_->OnClick(image_);
        }
    }

  private:
    TImage* image_;
    QImage shown_;
    bool clicked_ = false; // a left press on the image, not yet released
};

TImage::TImage(TComponent* AOwner) : TComponent(AOwner) {}

TImage::~TImage() {
    if (widget_) {
        // Detach comes first, so that no late event reaches an image already being destroyed.
        widget_->Detach();
        delete widget_;
    }
}

void TImage::DoAccessibleAction() {
    if (OnClick) {
        OnClick(this);
    }
}

QWidget* TImage::Widget() const {
    return widget_;
}

void TImage::SetParent(TWinControl* AParent) {
    if (!widget_) {
        widget_ = new TImageWidget(this, AParent ? AParent->Handle() : nullptr);
    } else {
        widget_->setParent(AParent ? AParent->Handle() : nullptr);
    }
    // SetHint only stores the text while there is no widget, so the tooltip is set here.
    widget_->setToolTip(QString::fromStdString(hint_));
    UpdateGeometry();
    widget_->Refresh();
    widget_->show();
}

void TImage::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    left_ = ALeft;
    top_ = ATop;
    width_ = AWidth;
    height_ = AHeight;
    UpdateGeometry();
}

void TImage::SetPicture(const TBitmap& picture) {
    // Only size and pixels are copied; whether the control draws transparently depends on its own
    // Transparent, not the bitmap's.
    picture_.SetSize(picture.Width(), picture.Height());
    for (int y = 0; y < picture.Height(); ++y) {
        std::copy(picture.ScanLine(y), picture.ScanLine(y) + picture.Width(), picture_.ScanLine(y));
    }
    UpdateGeometry();
    if (widget_) {
        widget_->Refresh();
    }
}

void TImage::SetHint(const std::string& hint) {
    hint_ = hint;
    if (widget_) {
        widget_->setToolTip(QString::fromStdString(hint_));
    }
}

void TImage::UpdateGeometry() {
    // A 32 by 20 picture makes the control 32 by 20, overriding the size given to SetBounds. An
    // empty picture leaves the size as it was, 105 by 105 at first.
    if (AutoSize && picture_.Width() > 0 && picture_.Height() > 0) {
        width_ = picture_.Width();
        height_ = picture_.Height();
    }
    if (widget_) {
        widget_->setGeometry(left_, top_, width_, height_);
    }
}
