#include "app/pictures.h"

#include <QFont>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include <algorithm>

#include "drawing/table_picture.h"
#include "platform/forms/form.h"
#include "platform/forms/qt_bridge.h"

namespace {

void Disc(TCanvas& c, TColor fill, int left, int top, int size) {
    c.Pen.Color = clBlack;
    c.Pen.Width = 1;
    c.Pen.Style = TPenStyle::psSolid;
    c.Brush.Color = fill;
    c.Brush.Style = TBrushStyle::bsSolid;
    c.Ellipse(left, top, left + size, top + size);
}

// One disc of the icon: its bounding square and its fill. The outline is black.
struct DiscPlace {
    int left;
    int top;
    TColor fill;
};

struct IconLayout {
    int size;     // the picture's width and height
    int diameter; // of each disc, outline included
    int outline;  // width of the black ring
    DiscPlace discs[3];
};

// The icon's arrangement at any size: a white disc at the left, centred from top
// to bottom, and a red and a blue one stacked at the right. At 32 pixels the discs
// are 14 across with a 1-pixel margin to the edges and a 2-pixel gap between
// them; other sizes keep those proportions, rounded to whole pixels (halves up).
constexpr IconLayout LayoutFor(int size) {
    const int diameter = (size * 14 + 16) / 32;
    const int spare = size - 2 * diameter; // the margins and the gap between
    const int gap = (spare + 1) / 2;
    const int nearMargin = (spare - gap + 1) / 2; // left and top
    const int farMargin = spare - gap - nearMargin;
    const int right = size - farMargin - diameter;
    return IconLayout{
        size,
        diameter,
        std::max(1, (size + 16) / 32),
        {
            {nearMargin, (size - diameter) / 2, RGB(255, 255, 255)},
            {right, nearMargin, RGB(255, 0, 0)},
            {right, size - farMargin - diameter, RGB(0, 0, 255)},
        },
    };
}

// The scaled arrangement must give the window icon exactly at its own size: the
// white disc over columns 1 to 14 and rows 9 to 22, the red one over columns 17
// to 30 and rows 1 to 14, the blue one below it over rows 17 to 30, each ringed
// one pixel wide.
constexpr bool IsWindowIconLayout(const IconLayout& l) {
    return l.size == 32 && l.diameter == 14 && l.outline == 1 && l.discs[0].left == 1 &&
           l.discs[0].top == 9 && l.discs[1].left == 17 && l.discs[1].top == 1 &&
           l.discs[2].left == 17 && l.discs[2].top == 17;
}
static_assert(IsWindowIconLayout(LayoutFor(MainIconSize)));

// Whole pixels, with our canvas's ellipse rule: at small sizes an edge of partly
// covered pixels would only blur the outline.
QImage DrawPixelExact(const IconLayout& layout) {
    // Drawn on a key colour that none of the discs uses, then keyed out.
    constexpr TColor key = RGB(0, 128, 128);
    const int n = layout.size;
    TBitmap bmp(n, n);
    TCanvas& c = *bmp.Canvas();
    c.Brush.Color = key;
    c.FillRect(TRect{0, 0, n, n});
    c.Pen.Color = clBlack;
    c.Pen.Width = layout.outline;
    for (const DiscPlace& d : layout.discs) {
        c.Brush.Color = d.fill;
        c.Ellipse(d.left, d.top, d.left + layout.diameter, d.top + layout.diameter);
    }
    QImage icon(n, n, QImage::Format_ARGB32);
    for (int y = 0; y < n; ++y) {
        auto* row = reinterpret_cast<QRgb*>(icon.scanLine(y));
        for (int x = 0; x < n; ++x) {
            const std::uint32_t p = bmp.ScanLine(y)[x];
            row[x] = p == ColorToPixel(key) ? 0u : p;
        }
    }
    return icon;
}

// Smooth edges: at the sizes of an application grid the discs are large enough
// for a stair-stepped rim to show.
QImage DrawSmooth(const IconLayout& layout) {
    QImage icon(layout.size, layout.size, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const double d = layout.diameter;
    const double w = layout.outline;
    for (const DiscPlace& disc : layout.discs) {
        painter.setBrush(Qt::black);
        painter.drawEllipse(QRectF(disc.left, disc.top, d, d));
        painter.setBrush(ToQColor(disc.fill));
        painter.drawEllipse(QRectF(disc.left + w, disc.top + w, d - 2 * w, d - 2 * w));
    }
    painter.end();
    return icon.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

void MakeLogoPicture(TBitmap& logo) {
    logo.SetSize(79, 19);
    TCanvas& c = *logo.Canvas();
    c.Brush.Color = LogoBackground;
    c.FillRect(TRect{0, 0, 79, 19});

    // Three small balls in the table's colours, as on the table.
    Disc(c, BallColors[0], 2, 2, 9);
    Disc(c, BallColors[1], 8, 8, 9);
    Disc(c, BallColors[2], 14, 2, 9);

    // The word, drawn without smoothing so that its pixels are exact.
    QImage text(79, 19, QImage::Format_RGB32);
    text.fill(ToQColor(LogoBackground));
    {
        QPainter painter(&text);
        QFont font;
        font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
        font.setPixelSize(13);
        font.setBold(true);
        font.setStyleStrategy(QFont::NoAntialias);
        painter.setFont(font);
        painter.setPen(QColor(96, 0, 0));
        painter.drawText(QRect(26, 0, 53, 19), Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("math"));
    }
    for (int y = 0; y < 19; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(text.constScanLine(y));
        for (int x = 26; x < 79; ++x) {
            if ((row[x] | 0xFF000000u) != (ColorToPixel(LogoBackground))) {
                logo.ScanLine(y)[x] = row[x] | 0xFF000000u;
            }
        }
    }
    // A thin underline in table green.
    c.Brush.Color = TableGreen;
    c.FillRect(TRect{26, 16, 77, 17});
}

QImage MakeMainIcon(int size) {
    if (size < 1) {
        return QImage();
    }
    const IconLayout layout = LayoutFor(size);
    return size <= MainIconSize ? DrawPixelExact(layout) : DrawSmooth(layout);
}

QByteArray MakeMainIconSvg() {
    // A stroke is centred on its path: the circle's radius is pulled in by half
    // the outline.
    constexpr IconLayout layout = LayoutFor(MainIconSize);
    QByteArray svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"32\" "
                     "viewBox=\"0 0 32 32\">\n";
    const double r = (layout.diameter - layout.outline) / 2.0;
    for (const DiscPlace& d : layout.discs) {
        const double centre = layout.diameter / 2.0;
        svg +=
            QStringLiteral("  <circle cx=\"%1\" cy=\"%2\" r=\"%3\" fill=\"%4\" stroke=\"#000000\" "
                           "stroke-width=\"%5\"/>\n")
                .arg(d.left + centre)
                .arg(d.top + centre)
                .arg(r)
                .arg(ToQColor(d.fill).name())
                .arg(layout.outline)
                .toUtf8();
    }
    svg += "</svg>\n";
    return svg;
}

void SetMainIcon(TForm& form) {
    form.TopLevel()->setWindowIcon(QIcon(QPixmap::fromImage(MakeMainIcon(MainIconSize))));
}
