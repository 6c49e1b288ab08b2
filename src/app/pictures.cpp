#include "app/pictures.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <span>
#include <string_view>

#include "drawing/table_picture.h"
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
TBitmap DrawPixelExact(const IconLayout& layout) {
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
    for (int y = 0; y < n; ++y) {
        for (std::uint32_t& p : std::span(bmp.ScanLine(y), static_cast<std::size_t>(n))) {
            if (p == ColorToPixel(key)) {
                p = 0; // transparent
            }
        }
    }
    return bmp;
}

// How much of the pixel at (x, y) (its square from x to x + 1) lies inside the
// circle around (cx, cy) of radius r: 0 to 1, from a 16 x 16 grid of samples
// where the rim crosses the pixel, exactly 0 or 1 where it does not.
double Coverage(int x, int y, double cx, double cy, double r) {
    if (r <= 0) {
        return 0;
    }
    const double dx = x + 0.5 - cx;
    const double dy = y + 0.5 - cy;
    const double d = std::sqrt(dx * dx + dy * dy);
    constexpr double HalfDiagonal = 0.7072;
    if (d + HalfDiagonal <= r) {
        return 1;
    }
    if (d - HalfDiagonal >= r) {
        return 0;
    }
    constexpr int Grid = 16;
    int inside = 0;
    for (int j = 0; j < Grid; ++j) {
        const double sy = y + (j + 0.5) / Grid - cy;
        for (int i = 0; i < Grid; ++i) {
            const double sx = x + (i + 0.5) / Grid - cx;
            if (sx * sx + sy * sy < r * r) {
                ++inside;
            }
        }
    }
    return static_cast<double>(inside) / (Grid * Grid);
}

std::uint8_t ToByte(double v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
}

// Smooth edges: at the sizes of an application grid the discs are large enough
// for a stair-stepped rim to show. Each pixel is as opaque as the part of it a
// disc covers, and of the fill's colour for the part that the inner disc (the
// disc less its black ring) covers, black for the rest.
TBitmap DrawSmooth(const IconLayout& layout) {
    const int n = layout.size;
    TBitmap icon(n, n);
    for (int y = 0; y < n; ++y) {
        std::fill(icon.ScanLine(y), icon.ScanLine(y) + n, 0u);
    }
    const double outer = layout.diameter / 2.0;
    const double inner = outer - layout.outline;
    for (const DiscPlace& disc : layout.discs) {
        const double cx = disc.left + outer;
        const double cy = disc.top + outer;
        const int x0 = std::max(0, disc.left - 1);
        const int y0 = std::max(0, disc.top - 1);
        const int x1 = std::min(n, disc.left + layout.diameter + 1);
        const int y1 = std::min(n, disc.top + layout.diameter + 1);
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const double all = Coverage(x, y, cx, cy, outer);
                if (all <= 0) {
                    continue;
                }
                const double fill = std::min(all, Coverage(x, y, cx, cy, inner));
                // The discs do not touch: a pixel belongs to one of them only.
                const double share = fill / all;
                const std::uint32_t a = ToByte(all);
                const std::uint32_t r = ToByte(GetRValue(disc.fill) / 255.0 * share);
                const std::uint32_t g = ToByte(GetGValue(disc.fill) / 255.0 * share);
                const std::uint32_t b = ToByte(GetBValue(disc.fill) / 255.0 * share);
                icon.ScanLine(y)[x] = (a << 24) | (r << 16) | (g << 8) | b;
            }
        }
    }
    return icon;
}

// The word of the logo, "math" in a bold sans serif of 13 pixels, as a
// rasteriser without smoothing drew it: rows 4 to 13 from column 26, '#' where
// the word's colour goes.
constexpr int WordLeft = 26;
constexpr int WordTop = 4;
constexpr const char* WordRows[] = {
    "........................##....", "...................##...##....",
    "...................##...##....", ".#####.###...####.####..#####.",
    ".##..##..##.##..##.##...##..##", ".##..##..##.....##.##...##..##",
    ".##..##..##.######.##...##..##", ".##..##..####...##.##...##..##",
    ".##..##..####...##.##...##..##", ".##..##..##.####.#####..##..##",
};
constexpr TColor WordColor = RGB(96, 0, 0);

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

    // The word, pixel by pixel.
    for (int row = 0; row < static_cast<int>(std::size(WordRows)); ++row) {
        const std::string_view line = WordRows[row];
        for (int col = 0; col < static_cast<int>(line.size()); ++col) {
            if (line[static_cast<std::size_t>(col)] == '#') {
                logo.SetPixel(WordLeft + col, WordTop + row, WordColor);
            }
        }
    }
    // A thin underline in table green.
    c.Brush.Color = TableGreen;
    c.FillRect(TRect{26, 16, 77, 17});
}

TBitmap MakeMainIcon(int size) {
    if (size < 1) {
        return TBitmap();
    }
    const IconLayout layout = LayoutFor(size);
    return size <= MainIconSize ? DrawPixelExact(layout) : DrawSmooth(layout);
}

namespace {

// A number as an SVG attribute wants it: the shortest form that reads back the
// same, with a point whatever the locale says.
std::string Number(double v) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, v).ptr;
    return std::string(text, end);
}

std::string HexColour(TColor c) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", GetRValue(c), GetGValue(c), GetBValue(c));
    return text;
}

} // namespace

std::string MakeMainIconSvg() {
    // A stroke is centred on its path: the circle's radius is pulled in by half
    // the outline.
    constexpr IconLayout layout = LayoutFor(MainIconSize);
    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"32\" "
                      "viewBox=\"0 0 32 32\">\n";
    const double r = (layout.diameter - layout.outline) / 2.0;
    for (const DiscPlace& d : layout.discs) {
        const double centre = layout.diameter / 2.0;
        svg += "  <circle cx=\"" + Number(d.left + centre) + "\" cy=\"" + Number(d.top + centre) +
               "\" r=\"" + Number(r) + "\" fill=\"" + HexColour(d.fill) +
               "\" stroke=\"#000000\" stroke-width=\"" + Number(layout.outline) + "\"/>\n";
    }
    svg += "</svg>\n";
    return svg;
}

void SetMainIcon(TForm& form) {
    form.SetIcon(MakeMainIcon(MainIconSize));
}
