#include "app/pictures.h"

#include <QFont>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include "platform/forms/form.h"

namespace {

void Disc(TCanvas& c, TColor fill, int left, int top, int size) {
    c.Pen.Color = clBlack;
    c.Pen.Width = 1;
    c.Pen.Style = TPenStyle::psSolid;
    c.Brush.Color = fill;
    c.Brush.Style = TBrushStyle::bsSolid;
    c.Ellipse(left, top, left + size, top + size);
}

} // namespace

void MakeLogoPicture(TBitmap& logo) {
    logo.SetSize(79, 19);
    TCanvas& c = *logo.Canvas();
    c.Brush.Color = LogoBackground;
    c.FillRect(TRect{0, 0, 79, 19});

    // Three small balls in the table's colours, as on the table.
    Disc(c, RGB(255, 0, 0), 2, 2, 9);
    Disc(c, RGB(0, 0, 255), 8, 8, 9);
    Disc(c, RGB(254, 254, 254), 14, 2, 9);

    // The word, drawn without smoothing so that its pixels are exact.
    QImage text(79, 19, QImage::Format_RGB32);
    text.fill(QColor(253, 253, 253));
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
    c.Brush.Color = RGB(0, 144, 0);
    c.FillRect(TRect{26, 16, 77, 17});
}

QImage MakeMainIcon() {
    // Drawn on a key colour that none of the discs uses, then keyed out.
    constexpr TColor key = RGB(0, 128, 128);
    TBitmap bmp(32, 32);
    TCanvas& c = *bmp.Canvas();
    c.Brush.Color = key;
    c.FillRect(TRect{0, 0, 32, 32});
    Disc(c, RGB(255, 255, 255), 1, 9, 14);
    Disc(c, RGB(255, 0, 0), 17, 1, 14);
    Disc(c, RGB(0, 0, 255), 17, 17, 14);

    QImage icon(32, 32, QImage::Format_ARGB32);
    for (int y = 0; y < 32; ++y) {
        auto* row = reinterpret_cast<QRgb*>(icon.scanLine(y));
        for (int x = 0; x < 32; ++x) {
            const std::uint32_t p = bmp.ScanLine(y)[x];
            row[x] = p == ColorToPixel(key) ? 0u : p;
        }
    }
    return icon;
}

void SetMainIcon(TForm& form) {
    form.TopLevel()->setWindowIcon(QIcon(QPixmap::fromImage(MakeMainIcon())));
}
