// Random drawing on our own bitmaps: rectangles, ellipses, lines of any pen width
// between any points, copies of bitmaps of any size (empty ones too), whole or
// any part of them, to any place, opaque or transparent, onto another bitmap or
// onto themselves, and resizes. Besides memory errors and undefined behaviour (the sanitizers),
// every operation is held to what it may change: nothing outside its own area, and the area
// reported to the canvas's change hook covers every changed pixel.

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <vector>

#include "fuzz_input.h"
#include "platform/pixels/pixels.h"

namespace {

constexpr int BitmapCount = 3;
constexpr int MaxOps = 64;

int Size(FuzzedDataProvider& in) {
    // Mostly small, some empty or negative, now and then a few hundred.
    switch (in.ConsumeIntegralInRange(0, 7)) {
    case 0:
        return in.ConsumeIntegralInRange(-3, 0);
    case 1:
        return in.ConsumeIntegralInRange(1, 300);
    default:
        return in.ConsumeIntegralInRange(1, 48);
    }
}

int PenWidth(FuzzedDataProvider& in) {
    static constexpr int Extremes[] = {INT_MIN, -65537, -1,    0,       1,      2,
                                       65535,   65536,  65537, 1 << 20, INT_MAX};
    switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0:
    case 1:
        return in.ConsumeIntegralInRange(-2, 12);
    case 2:
        return Extremes[in.ConsumeIntegralInRange<std::size_t>(0, std::size(Extremes) - 1)];
    default:
        return in.ConsumeIntegral<int>();
    }
}

TColor AnyColor(FuzzedDataProvider& in) {
    // A few colours often, so that transparent copies meet their key colour.
    static constexpr TColor Few[] = {clWhite, clBlack, RGB(0, 144, 0), RGB(255, 0, 0)};
    if (in.ConsumeBool()) {
        return Few[in.ConsumeIntegralInRange<std::size_t>(0, std::size(Few) - 1)];
    }
    return in.ConsumeIntegral<TColor>();
}

// Copies the bitmap's pixels into `out` (reused from call to call: allocating a
// few hundred kilobytes per operation would cost more than the drawing).
void Snapshot(const TBitmap& bmp, std::vector<std::uint32_t>& out) {
    const int w = bmp.Width(), h = bmp.Height();
    out.resize(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        std::copy_n(bmp.ScanLine(y), w, out.data() + static_cast<std::size_t>(y) * w);
    }
}

// A box [l, r] x [t, b] in 64 bits, inclusive.
struct Box {
    std::int64_t l, t, r, b;
    bool Contains(std::int64_t x, std::int64_t y) const {
        return x >= l && x <= r && y >= t && y <= b;
    }
};

// What one drawing operation did to one bitmap: the pixels before, and the
// areas the change hook reported.
class Watch {
  public:
    explicit Watch(TBitmap& bmp) : bmp_(bmp), w_(bmp.Width()), h_(bmp.Height()) {
        Snapshot(bmp, before_);
        bmp.Canvas()->OnChange = [this](const TRect& r) {
            FUZZ_REQUIRE(!r.IsEmpty());
            FUZZ_REQUIRE(r.Left >= 0 && r.Top >= 0 && r.Right <= w_ && r.Bottom <= h_);
            reported_.push_back(r);
        };
    }
    ~Watch() { bmp_.Canvas()->OnChange = nullptr; }
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;

    TColor Before(int x, int y) const {
        return PixelToColor(before_[static_cast<std::size_t>(y) * w_ + x]);
    }

    // Calls check(x, y, now) for every changed pixel, after making sure that a
    // reported area covers it. Rows are compared whole first: most do not change.
    template <typename F> void ForEachChange(F check) const {
        FUZZ_REQUIRE(bmp_.Width() == w_ && bmp_.Height() == h_);
        for (int y = 0; y < h_; ++y) {
            const std::uint32_t* now = bmp_.ScanLine(y);
            const std::uint32_t* was = before_.data() + static_cast<std::size_t>(y) * w_;
            if (std::equal(now, now + w_, was)) {
                continue;
            }
            for (int x = 0; x < w_; ++x) {
                if (now[x] == was[x]) {
                    continue;
                }
                const bool covered =
                    std::any_of(reported_.begin(), reported_.end(), [&](const TRect& r) {
                        return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
                    });
                FUZZ_REQUIRE(covered);
                check(x, y, PixelToColor(now[x]));
            }
        }
    }

  private:
    TBitmap& bmp_;
    int w_, h_;
    static inline std::vector<std::uint32_t> before_;
    std::vector<TRect> reported_;
};

// The part of a box that lies on the bitmap, as loop bounds [x0, x1) x [y0, y1).
struct Span {
    int x0, y0, x1, y1;
};
Span OnBitmapPart(const TBitmap& bmp, const Box& b) {
    const auto clamp = [](std::int64_t v, int hi) {
        return static_cast<int>(std::clamp<std::int64_t>(v, 0, hi));
    };
    return {clamp(b.l, bmp.Width()), clamp(b.t, bmp.Height()), clamp(b.r + 1, bmp.Width()),
            clamp(b.b + 1, bmp.Height())};
}

bool OnBitmap(const TBitmap& bmp, std::int64_t x, std::int64_t y) {
    return x >= 0 && y >= 0 && x < bmp.Width() && y < bmp.Height();
}

void FillRectOp(FuzzedDataProvider& in, TBitmap& bmp) {
    TCanvas& c = *bmp.Canvas();
    const TRect r{fuzz::Coordinate(in), fuzz::Coordinate(in), fuzz::Coordinate(in),
                  fuzz::Coordinate(in)};
    const bool solid = c.Brush.Style == TBrushStyle::bsSolid;
    const TColor brush = PixelToColor(ColorToPixel(c.Brush.Color));
    Watch w(bmp);
    c.FillRect(r);
    // Left and top in, right and bottom out; nothing at all with a clear brush.
    const Box inside{r.Left, r.Top, std::int64_t{r.Right} - 1, std::int64_t{r.Bottom} - 1};
    w.ForEachChange([&](int x, int y, TColor) { FUZZ_REQUIRE(solid && inside.Contains(x, y)); });
    if (solid) {
        const Span s = OnBitmapPart(bmp, inside);
        for (int y = s.y0; y < s.y1; ++y) {
            for (int x = s.x0; x < s.x1; ++x) {
                FUZZ_REQUIRE(bmp.Pixel(x, y) == brush);
            }
        }
    }
}

void EllipseOp(FuzzedDataProvider& in, TBitmap& bmp) {
    TCanvas& c = *bmp.Canvas();
    const int x1 = fuzz::Coordinate(in), y1 = fuzz::Coordinate(in);
    const int x2 = fuzz::Coordinate(in), y2 = fuzz::Coordinate(in);
    const std::int64_t l = std::min(x1, x2), r = std::max(x1, x2);
    const std::int64_t t = std::min(y1, y2), b = std::max(y1, y2);
    const TColor pen = PixelToColor(ColorToPixel(c.Pen.Color));
    const TColor brush = PixelToColor(ColorToPixel(c.Brush.Color));
    Watch w(bmp);
    c.Ellipse(x1, y1, x2, y2);
    // Inside the rectangle (same edge rule), never on its corners, and only in
    // the pen's or the brush's colour.
    const Box inside{l, t, r - 1, b - 1};
    w.ForEachChange([&](int x, int y, TColor now) {
        FUZZ_REQUIRE(inside.Contains(x, y));
        FUZZ_REQUIRE(!((x == l || x == r - 1) && (y == t || y == b - 1)));
        FUZZ_REQUIRE(now == pen || now == brush);
    });
}

void LineOp(FuzzedDataProvider& in, TBitmap& bmp) {
    TCanvas& c = *bmp.Canvas();
    if (in.ConsumeBool()) {
        c.MoveTo(fuzz::Coordinate(in), fuzz::Coordinate(in));
    }
    const TPoint from = c.PenPos();
    const int x = fuzz::Coordinate(in), y = fuzz::Coordinate(in);
    const bool drawn = c.Pen.Style == TPenStyle::psSolid;
    const bool thin = c.Pen.Width <= 1;
    const TColor pen = PixelToColor(ColorToPixel(c.Pen.Color));
    // A wide pen reaches half its width (and rounding) beyond the segment.
    const std::int64_t reach = thin ? 0 : std::min(c.Pen.Width, 1 << 16) / 2 + 1;
    const Box box{
        std::min<std::int64_t>(from.x, x) - reach, std::min<std::int64_t>(from.y, y) - reach,
        std::max<std::int64_t>(from.x, x) + reach, std::max<std::int64_t>(from.y, y) + reach};
    const bool majorX = std::abs(std::int64_t{x} - from.x) >= std::abs(std::int64_t{y} - from.y);
    std::vector<int> perMajor(static_cast<std::size_t>(std::max(bmp.Width(), bmp.Height())), 0);

    Watch w(bmp);
    c.LineTo(x, y);
    FUZZ_REQUIRE((c.PenPos() == TPoint{x, y}));
    w.ForEachChange([&](int px, int py, TColor now) {
        FUZZ_REQUIRE(drawn);
        FUZZ_REQUIRE(box.Contains(px, py));
        FUZZ_REQUIRE(now == pen);
        if (thin) {
            // One pixel per step along the longer axis, and never the end point.
            FUZZ_REQUIRE(!(px == x && py == y));
            FUZZ_REQUIRE(++perMajor[static_cast<std::size_t>(majorX ? px : py)] == 1);
        }
    });
    if (!drawn) {
        return;
    }
    const bool moved = from.x != x || from.y != y;
    if (OnBitmap(bmp, from.x, from.y) && (moved || !thin)) {
        FUZZ_REQUIRE(bmp.Pixel(from.x, from.y) == pen); // the first point is covered
    }
    if (!thin && OnBitmap(bmp, x, y)) {
        FUZZ_REQUIRE(bmp.Pixel(x, y) == pen); // a wide pen's round end covers the last
    }
}

// Draw, or DrawPart with any part (cut to the bitmap, the part's own corner
// landing on (x, y) even where the cut moves the first copied pixel).
void DrawOp(FuzzedDataProvider& in, TBitmap& target, TBitmap& source, bool wholeBitmap) {
    const int x = fuzz::Coordinate(in), y = fuzz::Coordinate(in);
    const bool self = &target == &source;
    const int bw = source.Width(), bh = source.Height();
    TRect part{0, 0, bw, bh};
    if (!wholeBitmap) {
        part = {fuzz::Coordinate(in), fuzz::Coordinate(in), fuzz::Coordinate(in),
                fuzz::Coordinate(in)};
    }
    // What lands where, worked out in 64 bits: source pixel (sx, sy) of the cut
    // part goes to (x + sx - part.Left, y + sy - part.Top).
    const std::int64_t pl = std::clamp<std::int64_t>(part.Left, 0, bw);
    const std::int64_t pt = std::clamp<std::int64_t>(part.Top, 0, bh);
    const std::int64_t pr = std::clamp<std::int64_t>(part.Right, 0, bw);
    const std::int64_t pb = std::clamp<std::int64_t>(part.Bottom, 0, bh);
    const std::int64_t dx = std::int64_t{x} - part.Left;
    const std::int64_t dy = std::int64_t{y} - part.Top;
    const Box area = pr > pl && pb > pt ? Box{pl + dx, pt + dy, pr - 1 + dx, pb - 1 + dy}
                                        : Box{1, 1, 0, 0}; // nothing
    // Keep a copy of the source: the copy must show it as it was.
    static std::vector<std::uint32_t> src;
    Snapshot(source, src);
    const TColor key = bw > 0 && bh > 0 ? source.Pixel(0, bh - 1) : 0;

    Watch w(target);
    if (wholeBitmap) {
        target.Canvas()->Draw(x, y, source);
    } else {
        target.Canvas()->DrawPart(x, y, source, part);
    }
    w.ForEachChange([&](int px, int py, TColor) { FUZZ_REQUIRE(area.Contains(px, py)); });
    if (self) {
        return; // how an overlapping copy onto itself looks is not pinned down
    }
    const Span on = OnBitmapPart(target, area);
    for (int py = on.y0; py < on.y1; ++py) {
        for (int px = on.x0; px < on.x1; ++px) {
            const std::int64_t sx = px - dx, sy = py - dy;
            const TColor s = PixelToColor(src[static_cast<std::size_t>(sy * bw + sx)]);
            const TColor want = source.Transparent && s == key ? w.Before(px, py) : s;
            FUZZ_REQUIRE(target.Pixel(px, py) == want);
        }
    }
}

void ResizeOp(FuzzedDataProvider& in, TBitmap& bmp) {
    const int oldW = bmp.Width(), oldH = bmp.Height();
    static std::vector<std::uint32_t> old;
    Snapshot(bmp, old);
    int w = oldW, h = oldH;
    switch (in.ConsumeIntegralInRange(0, 2)) {
    case 0:
        w = Size(in);
        bmp.SetWidth(w);
        break;
    case 1:
        h = Size(in);
        bmp.SetHeight(h);
        break;
    default:
        w = Size(in);
        h = Size(in);
        bmp.SetSize(w, h);
        break;
    }
    FUZZ_REQUIRE(bmp.Width() == std::max(w, 0) && bmp.Height() == std::max(h, 0));
    // The overlapping part is kept and new pixels are white. A bitmap that was
    // empty keeps nothing, whatever its other side was.
    for (int y = 0; y < bmp.Height(); ++y) {
        for (int x = 0; x < bmp.Width(); ++x) {
            const bool kept = x < oldW && y < oldH;
            FUZZ_REQUIRE(
                bmp.Pixel(x, y) ==
                (kept ? PixelToColor(old[static_cast<std::size_t>(y) * oldW + x]) : clWhite));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    std::array<TBitmap, BitmapCount> bitmaps;
    for (TBitmap& b : bitmaps) {
        b.SetSize(Size(in), Size(in));
    }

    for (int op = 0; op < MaxOps && in.remaining_bytes() > 0; ++op) {
        TBitmap& target = bitmaps[in.ConsumeIntegralInRange(0, BitmapCount - 1)];
        TCanvas& c = *target.Canvas();
        switch (in.ConsumeIntegralInRange(0, 9)) {
        case 0:
            c.Brush.Color = AnyColor(in);
            c.Brush.Style =
                in.ConsumeIntegralInRange(0, 5) == 0 ? TBrushStyle::bsClear : TBrushStyle::bsSolid;
            break;
        case 1:
            c.Pen.Color = AnyColor(in);
            c.Pen.Width = PenWidth(in);
            c.Pen.Style =
                in.ConsumeIntegralInRange(0, 5) == 0 ? TPenStyle::psClear : TPenStyle::psSolid;
            break;
        case 2:
            FillRectOp(in, target);
            break;
        case 3:
            EllipseOp(in, target);
            break;
        case 4:
        case 5:
            LineOp(in, target);
            break;
        case 6: {
            TBitmap& source = bitmaps[in.ConsumeIntegralInRange(0, BitmapCount - 1)];
            source.Transparent = in.ConsumeBool();
            const bool wholeBitmap = in.ConsumeIntegralInRange(0, 2) != 0;
            DrawOp(in, target, source, wholeBitmap);
            break;
        }
        case 7:
            ResizeOp(in, target);
            break;
        case 8: {
            // Reading outside the picture gives 0.
            const int x = fuzz::Coordinate(in), y = fuzz::Coordinate(in);
            const TColor p = c.Pixel(x, y);
            FUZZ_REQUIRE(OnBitmap(target, x, y) ? p == target.Pixel(x, y) : p == 0);
            break;
        }
        default:
            c.MoveTo(fuzz::Coordinate(in), fuzz::Coordinate(in));
            break;
        }
    }
    return 0;
}
