// Build-time helper: draws the window icon for the desktop's icon theme, at every
// size a launcher or a software centre asks for, plus a scalable SVG:
//
//   write_icon OUTPUT-FOLDER SIZE...
//
// writes OUTPUT-FOLDER/hicolor/<SIZE>x<SIZE>/apps/billiards.png for each size and
// OUTPUT-FOLDER/hicolor/scalable/apps/billiards.svg.
//
// The 32 x 32 picture is the window icon itself. The other sizes redraw its three
// outlined discs with the geometry scaled to the size, so that each is sharp
// instead of a blown-up or shrunk copy of the 32 x 32 pixels.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QString>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/pictures.h"
#include "platform/forms/qt_bridge.h"
#include "platform/pixels/pixels.h"

namespace {

// One disc: its bounding square and its fill. The outline is black.
struct DiscPlace {
    int left;
    int top;
    TColor fill;
};

struct IconLayout {
    int size;     // the picture's width and height
    int diameter; // of each disc, outline included
    int outline;  // width of the black ring
    std::array<DiscPlace, 3> discs;
};

// The window icon's arrangement at any size: a white disc at the left, centred
// from top to bottom, and a red and a blue one stacked at the right. At 32 pixels
// the discs are 14 across with a 1-pixel margin to the edges and a 2-pixel gap
// between them; other sizes keep those proportions in whole pixels.
IconLayout LayoutFor(int size) {
    const int diameter = static_cast<int>(std::lround(size * 14.0 / 32.0));
    const int spare = size - 2 * diameter; // the margins and the gap between
    const int gap = static_cast<int>(std::lround(spare / 2.0));
    const int nearMargin = (spare - gap + 1) / 2; // left and top
    const int farMargin = spare - gap - nearMargin;
    const int right = size - farMargin - diameter;
    return IconLayout{
        size,
        diameter,
        std::max(1, static_cast<int>(std::lround(size / 32.0))),
        {{
            {nearMargin, (size - diameter) / 2, RGB(255, 255, 255)},
            {right, nearMargin, RGB(255, 0, 0)},
            {right, size - farMargin - diameter, RGB(0, 0, 255)},
        }},
    };
}

// Whole pixels, with the same ellipse rule as the window icon: at small sizes an
// edge of partly covered pixels would only blur the outline.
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

QImage DrawIcon(int size) {
    if (size == 32) {
        return MakeMainIcon();
    }
    const IconLayout layout = LayoutFor(size);
    return size < 32 ? DrawPixelExact(layout) : DrawSmooth(layout);
}

// The same discs in a 32-unit square, so that the vector picture lines up with the
// window icon when shown at 32 pixels. A stroke is centred on its path: the
// circle's radius is pulled in by half the outline.
QByteArray DrawSvg() {
    const IconLayout layout = LayoutFor(32);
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

bool Fail(const QString& what) {
    std::fprintf(stderr, "write_icon: %s\n", qPrintable(what));
    return false;
}

bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!QDir().mkpath(QFileInfo(path).path()) || !file.open(QIODevice::WriteOnly) ||
        file.write(bytes) != bytes.size()) {
        return Fail(QStringLiteral("cannot write %1").arg(path));
    }
    return true;
}

bool WritePng(const QString& path, const QImage& image) {
    if (!QDir().mkpath(QFileInfo(path).path()) || !image.save(path, "PNG")) {
        return Fail(QStringLiteral("cannot write %1").arg(path));
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: write_icon OUTPUT-FOLDER SIZE...\n");
        return 2;
    }
    // The other sizes follow the window icon only if the shared layout really is
    // the window icon's: redraw it at 32 and insist on the same pixels.
    if (DrawPixelExact(LayoutFor(32)) != MakeMainIcon()) {
        Fail(QStringLiteral("the icon layout at 32 pixels no longer matches the window icon"));
        return 1;
    }
    const QString theme = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/hicolor");
    for (int i = 2; i < argc; ++i) {
        char* end = nullptr;
        const long size = std::strtol(argv[i], &end, 10);
        if (*end != '\0' || size < 16 || size > 1024) {
            std::fprintf(stderr, "write_icon: '%s' is not a size from 16 to 1024\n", argv[i]);
            return 2;
        }
        const QString path = QStringLiteral("%1/%2x%2/apps/billiards.png").arg(theme).arg(size);
        if (!WritePng(path, DrawIcon(static_cast<int>(size)))) {
            return 1;
        }
    }
    return WriteFile(theme + QStringLiteral("/scalable/apps/billiards.svg"), DrawSvg()) ? 0 : 1;
}
