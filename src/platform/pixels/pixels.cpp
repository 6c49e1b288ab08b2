#include "platform/pixels/pixels.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

namespace {

// Exact products of the line and ellipse tests can pass 64 bits.
#if defined(__SIZEOF_INT128__)
__extension__ using Int128 = __int128;
#else
// 32-bit processors (armhf, i386) have no 128-bit integer: the few operations used here, exact,
// in two's complement over two 64-bit halves.
class Int128 {
  public:
    constexpr Int128(std::int64_t v = 0) // NOLINT: converts like the built-in type
        : hi_(v < 0 ? ~std::uint64_t{0} : 0), lo_(static_cast<std::uint64_t>(v)) {}

    explicit operator std::int64_t() const { return static_cast<std::int64_t>(lo_); }

    friend Int128 operator+(Int128 a, Int128 b) {
        Int128 r;
        r.lo_ = a.lo_ + b.lo_;
        r.hi_ = a.hi_ + b.hi_ + (r.lo_ < a.lo_ ? 1 : 0);
        return r;
    }
    friend Int128 operator-(Int128 a, Int128 b) {
        Int128 r;
        r.lo_ = a.lo_ - b.lo_;
        r.hi_ = a.hi_ - b.hi_ - (a.lo_ < b.lo_ ? 1 : 0);
        return r;
    }
    // The low 128 bits of the product: the signed product whenever it fits.
    friend Int128 operator*(Int128 a, Int128 b) {
        const std::uint64_t mask = 0xFFFFFFFFu;
        const std::uint64_t a0 = a.lo_ & mask, a1 = a.lo_ >> 32;
        const std::uint64_t b0 = b.lo_ & mask, b1 = b.lo_ >> 32;
        const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
        const std::uint64_t mid = (p00 >> 32) + (p01 & mask) + (p10 & mask);
        Int128 r;
        r.lo_ = (p00 & mask) | (mid << 32);
        r.hi_ = p11 + (p01 >> 32) + (p10 >> 32) + (mid >> 32) + a.hi_ * b.lo_ + a.lo_ * b.hi_;
        return r;
    }
    // Division by a positive divisor, rounded toward zero as the built-in type rounds.
    friend Int128 operator/(Int128 a, std::int64_t d) { return DivMod(a, d, nullptr); }
    friend Int128 operator%(Int128 a, std::int64_t d) {
        Int128 rem;
        DivMod(a, d, &rem);
        return rem;
    }

    friend bool operator==(Int128 a, Int128 b) { return a.hi_ == b.hi_ && a.lo_ == b.lo_; }
    friend bool operator<(Int128 a, Int128 b) {
        const auto ah = static_cast<std::int64_t>(a.hi_);
        const auto bh = static_cast<std::int64_t>(b.hi_);
        return ah < bh || (ah == bh && a.lo_ < b.lo_);
    }
    friend bool operator<=(Int128 a, Int128 b) { return !(b < a); }
    friend bool operator>(Int128 a, Int128 b) { return b < a; }
    friend bool operator>=(Int128 a, Int128 b) { return !(a < b); }

  private:
    static Int128 DivMod(Int128 a, std::int64_t d, Int128* rem) {
        const bool negative = a < Int128{};
        if (negative) {
            a = Int128{} - a;
        }
        const auto divisor = static_cast<std::uint64_t>(d);
        Int128 q;
        std::uint64_t r = 0; // below the divisor, so below 2^63: one more bit still fits
        for (int bit = 127; bit >= 0; --bit) {
            const std::uint64_t next = bit >= 64 ? (a.hi_ >> (bit - 64)) & 1 : (a.lo_ >> bit) & 1;
            r = (r << 1) | next;
            if (r >= divisor) {
                r -= divisor;
                if (bit >= 64) {
                    q.hi_ |= std::uint64_t{1} << (bit - 64);
                } else {
                    q.lo_ |= std::uint64_t{1} << bit;
                }
            }
        }
        Int128 remainder{static_cast<std::int64_t>(r)};
        if (negative) {
            q = Int128{} - q;
            remainder = Int128{} - remainder;
        }
        if (rem != nullptr) {
            *rem = remainder;
        }
        return q;
    }

    std::uint64_t hi_;
    std::uint64_t lo_;
};
#endif

constexpr std::uint32_t WhitePixel = 0xFFFFFFFFu;

// The part of [l, r) x [t, b) that lies on the surface; empty when nothing does.
TRect ClipToSurface(const TSurface& s, std::int64_t l, std::int64_t t, std::int64_t r,
                    std::int64_t b) {
    const std::int64_t cl = std::max<std::int64_t>(l, 0);
    const std::int64_t ct = std::max<std::int64_t>(t, 0);
    const std::int64_t cr = std::min<std::int64_t>(r, s.Width);
    const std::int64_t cb = std::min<std::int64_t>(b, s.Height);
    if (s.Bits == nullptr || cr <= cl || cb <= ct) {
        return {};
    }
    return {static_cast<int>(cl), static_cast<int>(ct), static_cast<int>(cr), static_cast<int>(cb)};
}

inline std::uint32_t* Row(const TSurface& s, int y) {
    return s.Bits + static_cast<std::ptrdiff_t>(y) * s.Stride;
}

// Grows a rectangle (empty = nothing yet) to take in the span [x0, x1) of row y.
void TakeIn(TRect& r, int x0, int x1, int y) {
    if (r.IsEmpty()) {
        r = {x0, y, x1, y + 1};
        return;
    }
    r.Left = std::min(r.Left, x0);
    r.Right = std::max(r.Right, x1);
    r.Top = std::min(r.Top, y);
    r.Bottom = std::max(r.Bottom, y + 1);
}

// Membership of pixel centres in the ellipse inscribed in a rectangle, in doubled
// coordinates so that every quantity is an integer: the pixel (x, y) has its centre
// at (2x + 1, 2y + 1), the ellipse its centre at (x1 + x2, y1 + y2) and the
// semi-axes x2 - x1 and y2 - y1. Inside means
//   dx^2 * b^2 + dy^2 * a^2 <= a^2 * b^2,
// which is decided exactly (128-bit) up to semi-axes of 2^31 or so, and very
// nearly beyond that, for rectangles no surface could hold anyway.
struct EllipseShape {
    std::int64_t cx2, cy2; // doubled centre
    std::int64_t a, b;     // doubled semi-axes, > 0

    bool Inside(std::int64_t x, std::int64_t y) const {
        const std::int64_t dx = 2 * x + 1 - cx2;
        const std::int64_t dy = 2 * y + 1 - cy2;
        if (dx > a || dx < -a || dy > b || dy < -b) {
            return false;
        }
        if (a <= (std::int64_t{1} << 30) && b <= (std::int64_t{1} << 30)) {
            const Int128 a2 = Int128{a} * a;
            const Int128 b2 = Int128{b} * b;
            return Int128{dx} * dx * b2 + Int128{dy} * dy * a2 <= a2 * b2;
        }
        const long double fx = static_cast<long double>(dx) / a;
        const long double fy = static_cast<long double>(dy) / b;
        return fx * fx + fy * fy <= 1.0L;
    }

    // The inside pixels of row y form one run (the ellipse is convex): [lo, hi), or
    // lo >= hi for none. The run is estimated and then settled with Inside().
    void RowRun(std::int64_t y, std::int64_t& lo, std::int64_t& hi) const {
        const long double dy = static_cast<long double>(2 * y + 1 - cy2) / b;
        const long double k = 1.0L - dy * dy;
        if (k < -1e-9L) {
            lo = hi = 0;
            return;
        }
        const long double half = static_cast<long double>(a) * std::sqrt(std::max(k, 0.0L));
        // |2x + 1 - cx2| <= half  <=>  (cx2 - 1 - half) / 2 <= x <= (cx2 - 1 + half) / 2
        std::int64_t l = static_cast<std::int64_t>(std::floor((cx2 - 1 - half) / 2)) - 1;
        std::int64_t r = static_cast<std::int64_t>(std::ceil((cx2 - 1 + half) / 2)) + 1;
        while (l <= r && !Inside(l, y)) {
            ++l;
        }
        while (r >= l && !Inside(r, y)) {
            --r;
        }
        lo = l;
        hi = r + 1;
    }

    // Same for column x, by symmetry of the test.
    void ColumnRun(std::int64_t x, std::int64_t& lo, std::int64_t& hi) const {
        const EllipseShape t{cy2, cx2, b, a};
        t.RowRun(x, lo, hi);
    }
};

// A solid capsule: every pixel (x, y) whose integer point lies within width / 2 of
// the segment from A to B, end caps included. Decided exactly:
// 4 * dist^2 <= width^2 with 128-bit products.
struct CapsuleShape {
    std::int64_t ax, ay, bx, by;
    std::int64_t width;

    bool Inside(std::int64_t px, std::int64_t py) const {
        const std::int64_t w2 = width * width;
        const std::int64_t dx = bx - ax;
        const std::int64_t dy = by - ay;
        const std::int64_t vx = px - ax;
        const std::int64_t vy = py - ay;
        const Int128 len2 = Int128{dx} * dx + Int128{dy} * dy;
        const Int128 dot = Int128{vx} * dx + Int128{vy} * dy;
        if (len2 == 0 || dot <= 0) {
            return 4 * (Int128{vx} * vx + Int128{vy} * vy) <= w2;
        }
        if (dot >= len2) {
            const std::int64_t ux = px - bx;
            const std::int64_t uy = py - by;
            return 4 * (Int128{ux} * ux + Int128{uy} * uy) <= w2;
        }
        const Int128 cross = Int128{vx} * dy - Int128{vy} * dx;
        return 4 * cross * cross <= Int128{w2} * len2;
    }

    // Rough x extent of the capsule on row y (it is convex, so one run), widened
    // by a pixel on each side; false when the row clearly misses it. Inside()
    // settles the exact ends.
    bool RowEstimate(std::int64_t y, double& lo, double& hi) const {
        constexpr double Inf = std::numeric_limits<double>::infinity();
        const double r = static_cast<double>(width) / 2.0;
        const double fy = static_cast<double>(y);
        const double fax = static_cast<double>(ax), fay = static_cast<double>(ay);
        const double fbx = static_cast<double>(bx), fby = static_cast<double>(by);
        lo = Inf;
        hi = -Inf;
        const auto take = [&](double l, double h) {
            if (l <= h) {
                lo = std::min(lo, l);
                hi = std::max(hi, h);
            }
        };
        // The two round ends.
        for (const auto& [cx, cy] : {std::pair{fax, fay}, std::pair{fbx, fby}}) {
            const double h = r * r - (fy - cy) * (fy - cy);
            if (h >= 0) {
                const double half = std::sqrt(h);
                take(cx - half, cx + half);
            }
        }
        // The body: within r of the line (|cross| <= r * len) and between the
        // perpendiculars at both ends (0 <= dot <= len^2). With X = x - ax and
        // vy = y - ay: cross = X * dy - vy * dx, dot = X * dx + vy * dy.
        const double dx = fbx - fax, dy = fby - fay;
        const double len = std::hypot(dx, dy);
        if (len > 0) {
            const double vy = fy - fay;
            double bandLo = -Inf, bandHi = Inf;
            if (dy != 0) {
                const double u = (vy * dx - r * len) / dy;
                const double v = (vy * dx + r * len) / dy;
                bandLo = std::min(u, v);
                bandHi = std::max(u, v);
            } else if (std::abs(vy) > r) {
                bandLo = Inf;
            }
            double slabLo = -Inf, slabHi = Inf;
            if (dx != 0) {
                const double u = -vy * dy / dx;
                const double v = (len * len - vy * dy) / dx;
                slabLo = std::min(u, v);
                slabHi = std::max(u, v);
            } else if (vy * dy < 0 || vy * dy > len * len) {
                slabLo = Inf;
            }
            take(fax + std::max(bandLo, slabLo), fax + std::min(bandHi, slabHi));
        }
        if (lo > hi) {
            return false;
        }
        lo -= 1;
        hi += 1;
        return true;
    }
};

// Cuts the segment P0-P1 to the box [l, r] x [t, b] (Liang-Barsky). False when it
// misses the box.
bool ClipSegment(long double& x0, long double& y0, long double& x1, long double& y1, long double l,
                 long double t, long double r, long double b) {
    long double t0 = 0, t1 = 1;
    const long double dx = x1 - x0, dy = y1 - y0;
    const long double p[4] = {-dx, dx, -dy, dy};
    const long double q[4] = {x0 - l, r - x0, y0 - t, b - y0};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) {
                return false;
            }
            continue;
        }
        const long double s = q[i] / p[i];
        if (p[i] < 0) {
            t0 = std::max(t0, s);
        } else {
            t1 = std::min(t1, s);
        }
    }
    if (t0 > t1) {
        return false;
    }
    const long double nx0 = x0 + t0 * dx, ny0 = y0 + t0 * dy;
    const long double nx1 = x0 + t1 * dx, ny1 = y0 + t1 * dy;
    x0 = nx0;
    y0 = ny0;
    x1 = nx1;
    y1 = ny1;
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
// TCanvas

TCanvas::TCanvas(SurfaceProvider provider) : provider_(std::move(provider)) {}

void TCanvas::Changed(const TRect& r) {
    if (OnChange && !r.IsEmpty()) {
        OnChange(r);
    }
}

TColor TCanvas::Pixel(int x, int y) const {
    const TSurface s = Surface();
    if (s.Bits == nullptr || x < 0 || y < 0 || x >= s.Width || y >= s.Height) {
        return 0;
    }
    return PixelToColor(Row(s, y)[x]);
}

void TCanvas::FillRect(const TRect& r) {
    if (Brush.Style == TBrushStyle::bsClear) {
        return;
    }
    const TSurface s = Surface();
    const TRect c = ClipToSurface(s, r.Left, r.Top, r.Right, r.Bottom);
    if (c.IsEmpty()) {
        return;
    }
    // One row by hand, the others copied from it: the library's copy is several
    // times faster than a fill loop over a whole table picture.
    const std::uint32_t word = ColorToPixel(Brush.Color);
    const std::uint32_t* first = Row(s, c.Top) + c.Left;
    std::fill_n(Row(s, c.Top) + c.Left, c.Width(), word);
    const std::size_t bytes = static_cast<std::size_t>(c.Width()) * sizeof(std::uint32_t);
    for (int y = c.Top + 1; y < c.Bottom; ++y) {
        std::memcpy(Row(s, y) + c.Left, first, bytes);
    }
    if (OnFill) {
        OnFill(c, PixelToColor(word));
    } else {
        Changed(c);
    }
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2) {
    const bool outline = Pen.Style != TPenStyle::psClear;
    const bool fill = Brush.Style != TBrushStyle::bsClear;
    if (!outline && !fill) {
        return;
    }
    // A rectangle given corner to corner the other way round means the same one.
    std::int64_t l = std::min(x1, x2), r = std::max(x1, x2);
    std::int64_t t = std::min(y1, y2), b = std::max(y1, y2);
    const TSurface s = Surface();
    const TRect c = ClipToSurface(s, l, t, r, b);
    if (c.IsEmpty()) {
        return;
    }
    const EllipseShape e{l + r, t + b, r - l, b - t};
    const std::int64_t penWidth = std::max(Pen.Width, 1);
    const std::uint32_t penWord = ColorToPixel(Pen.Color);
    const std::uint32_t brushWord = ColorToPixel(Brush.Color);

    // Vertical runs of the visible columns, for the outline's up/down test.
    std::vector<std::int64_t> colLo(static_cast<std::size_t>(c.Width()));
    std::vector<std::int64_t> colHi(static_cast<std::size_t>(c.Width()));
    if (outline) {
        for (int x = c.Left; x < c.Right; ++x) {
            e.ColumnRun(x, colLo[x - c.Left], colHi[x - c.Left]);
        }
    }

    TRect changed;
    for (int y = c.Top; y < c.Bottom; ++y) {
        std::int64_t lo = 0, hi = 0;
        e.RowRun(y, lo, hi);
        const int x0 = static_cast<int>(std::max<std::int64_t>(lo, c.Left));
        const int xEnd = static_cast<int>(std::min<std::int64_t>(hi, c.Right));
        if (x0 >= xEnd) {
            continue;
        }
        std::uint32_t* row = Row(s, y);
        bool any = false;
        for (int x = x0; x < xEnd; ++x) {
            // The rectangle's corners are never painted, however small the ellipse.
            if ((x == l || x == r - 1) && (y == t || y == b - 1)) {
                continue;
            }
            bool edge = false;
            if (outline) {
                const std::int64_t ci = x - c.Left;
                edge = x - lo < penWidth || hi - 1 - x < penWidth || y - colLo[ci] < penWidth ||
                       colHi[ci] - 1 - y < penWidth;
            }
            if (edge) {
                row[x] = penWord;
            } else if (fill) {
                row[x] = brushWord;
            } else {
                continue;
            }
            any = true;
        }
        if (any) {
            TakeIn(changed, x0, xEnd, y);
        }
    }
    Changed(changed);
}

void TCanvas::MoveTo(int x, int y) {
    penPos_ = {x, y};
}

void TCanvas::LineTo(int x, int y) {
    const TPoint from = penPos_;
    penPos_ = {x, y};
    if (Pen.Style == TPenStyle::psClear) {
        return;
    }
    const TSurface s = Surface();
    if (s.Bits == nullptr || s.Width <= 0 || s.Height <= 0) {
        return;
    }
    const std::uint32_t word = ColorToPixel(Pen.Color);
    TRect changed;

    if (Pen.Width <= 1) {
        // One pixel wide: step along the longer axis, one pixel per step, the end
        // pixel left out so that lines joined end to start draw each pixel once.
        // The minor coordinate at step i is the nearest to i * minor / major (a
        // half goes on towards the end point), found directly for the first
        // visible step, so a line from far away costs no more than its visible part.
        const std::int64_t x0 = from.x, y0 = from.y;
        const std::int64_t dx = std::int64_t{x} - x0, dy = std::int64_t{y} - y0;
        const bool majorX = std::abs(dx) >= std::abs(dy);
        const std::int64_t major = majorX ? std::abs(dx) : std::abs(dy);
        const std::int64_t minor = majorX ? std::abs(dy) : std::abs(dx);
        if (major == 0) {
            return;
        }
        const std::int64_t stepMajor = (majorX ? dx : dy) < 0 ? -1 : 1;
        const std::int64_t stepMinor = (majorX ? dy : dx) < 0 ? -1 : 1;
        const std::int64_t m0 = majorX ? x0 : y0;
        const std::int64_t n0 = majorX ? y0 : x0;
        const std::int64_t majorSize = majorX ? s.Width : s.Height;
        const std::int64_t minorSize = majorX ? s.Height : s.Width;
        // Steps i in [0, major) whose major coordinate m0 + stepMajor * i is on the surface.
        std::int64_t iFirst = 0, iEnd = major;
        if (stepMajor > 0) {
            iFirst = std::max(iFirst, -m0);
            iEnd = std::min(iEnd, majorSize - m0);
        } else {
            iFirst = std::max(iFirst, m0 - (majorSize - 1));
            iEnd = std::min(iEnd, m0 + 1);
        }
        if (iFirst >= iEnd) {
            return;
        }
        // numerator(i) = 2 * i * minor + major, offset(i) = numerator div (2 * major).
        const std::int64_t den = 2 * major;
        const Int128 num = Int128{2} * iFirst * minor + major;
        std::int64_t offset = static_cast<std::int64_t>(num / den);
        std::int64_t rem = static_cast<std::int64_t>(num % den);
        for (std::int64_t i = iFirst; i < iEnd; ++i) {
            const std::int64_t m = m0 + stepMajor * i;
            const std::int64_t n = n0 + stepMinor * offset;
            if (n >= 0 && n < minorSize) {
                const int px = static_cast<int>(majorX ? m : n);
                const int py = static_cast<int>(majorX ? n : m);
                Row(s, py)[px] = word;
                TakeIn(changed, px, px + 1, py);
            }
            rem += 2 * minor;
            if (rem >= den) {
                rem -= den;
                ++offset;
            }
        }
        Changed(changed);
        return;
    }

    // Wide pen: a solid capsule. Pens wider than any surface change nothing more.
    const std::int64_t width = std::min(Pen.Width, 1 << 16);
    const std::int64_t margin = width / 2 + 2;
    std::int64_t ax = from.x, ay = from.y, bx = x, by = y;
    constexpr std::int64_t Far = std::int64_t{1} << 24;
    const auto far = [&](std::int64_t v) { return v < -Far || v > Far; };
    if (far(ax) || far(ay) || far(bx) || far(by)) {
        // Keep only the part of the line near the surface: what lies beyond the
        // margin cannot reach a pixel. The cut ends are rounded to whole pixels,
        // which may shift such a line by up to half a pixel.
        long double fx0 = ax, fy0 = ay, fx1 = bx, fy1 = by;
        if (!ClipSegment(fx0, fy0, fx1, fy1, -margin, -margin, s.Width + margin,
                         s.Height + margin)) {
            return;
        }
        ax = std::llround(fx0);
        ay = std::llround(fy0);
        bx = std::llround(fx1);
        by = std::llround(fy1);
    }
    const CapsuleShape cap{ax, ay, bx, by, width};
    const std::int64_t rowFirst = std::max<std::int64_t>(0, std::min(ay, by) - margin);
    const std::int64_t rowEnd = std::min<std::int64_t>(s.Height, std::max(ay, by) + margin + 1);
    for (std::int64_t yy = rowFirst; yy < rowEnd; ++yy) {
        double flo = 0, fhi = 0;
        if (!cap.RowEstimate(yy, flo, fhi)) {
            continue;
        }
        std::int64_t lo = static_cast<std::int64_t>(std::max(std::floor(flo), -1.0));
        std::int64_t hi =
            static_cast<std::int64_t>(std::min(std::ceil(fhi), static_cast<double>(s.Width)));
        lo = std::max<std::int64_t>(lo, 0);
        hi = std::min<std::int64_t>(hi, s.Width - 1);
        while (lo <= hi && !cap.Inside(lo, yy)) {
            ++lo;
        }
        while (hi >= lo && !cap.Inside(hi, yy)) {
            --hi;
        }
        if (lo > hi) {
            continue;
        }
        std::fill_n(Row(s, static_cast<int>(yy)) + lo, hi - lo + 1, word);
        // A slanted line's bounding box is mostly untouched: reported band by
        // band, what was changed stays close to the line.
        if (!changed.IsEmpty() && yy - changed.Top >= WideLineBandRows) {
            Changed(changed);
            changed = TRect{};
        }
        TakeIn(changed, static_cast<int>(lo), static_cast<int>(hi + 1), static_cast<int>(yy));
    }
    Changed(changed);
}

void TCanvas::Draw(int x, int y, const TBitmap& bitmap) {
    DrawPart(x, y, bitmap, TRect{0, 0, bitmap.Width(), bitmap.Height()});
}

void TCanvas::DrawPart(int x, int y, const TBitmap& bitmap, const TRect& part) {
    const int bw = bitmap.Width();
    const int bh = bitmap.Height();
    if (bw <= 0 || bh <= 0) {
        return;
    }
    // The part, cut to the bitmap; (x, y) stays where the part's corner lands.
    const int pl = std::clamp(part.Left, 0, bw);
    const int pt = std::clamp(part.Top, 0, bh);
    const int pr = std::clamp(part.Right, 0, bw);
    const int pb = std::clamp(part.Bottom, 0, bh);
    if (pr <= pl || pb <= pt) {
        return;
    }
    const std::int64_t left = std::int64_t{x} + (std::int64_t{pl} - part.Left);
    const std::int64_t top = std::int64_t{y} + (std::int64_t{pt} - part.Top);
    const TSurface s = Surface();
    const TRect c = ClipToSurface(s, left, top, left + (pr - pl), top + (pb - pt));
    if (c.IsEmpty()) {
        return;
    }
    const int sx = pl + static_cast<int>(c.Left - left);
    const int sy = pt + static_cast<int>(c.Top - top);
    const int w = c.Width();
    if (!bitmap.Transparent) {
        for (int row = 0; row < c.Height(); ++row) {
            // memmove: a bitmap may be drawn onto itself.
            std::memmove(Row(s, c.Top + row) + c.Left, bitmap.ScanLine(sy + row) + sx,
                         static_cast<std::size_t>(w) * sizeof(std::uint32_t));
        }
    } else {
        const std::uint32_t key = bitmap.ScanLine(bh - 1)[0];
        for (int row = 0; row < c.Height(); ++row) {
            const std::uint32_t* src = bitmap.ScanLine(sy + row) + sx;
            std::uint32_t* dst = Row(s, c.Top + row) + c.Left;
            for (int i = 0; i < w; ++i) {
                if (src[i] != key) {
                    dst[i] = src[i];
                }
            }
        }
    }
    Changed(c);
}

// ---------------------------------------------------------------------------
// TBitmap

TBitmap::TBitmap() : canvas_([this] { return Surface(); }) {}

TBitmap::TBitmap(int width, int height) : TBitmap() {
    SetSize(width, height);
}

TBitmap::TBitmap(TBitmap&& other) noexcept
    : PixelFormat(other.PixelFormat), Transparent(other.Transparent), width_(other.width_),
      height_(other.height_), pixels_(std::move(other.pixels_)),
      canvas_([this] { return Surface(); }) {
    canvas_.Brush = other.canvas_.Brush;
    canvas_.Pen = other.canvas_.Pen;
    other.width_ = 0;
    other.height_ = 0;
    other.pixels_.clear();
}

void TBitmap::SetWidth(int width) {
    SetSize(width, height_);
}

void TBitmap::SetHeight(int height) {
    SetSize(width_, height);
}

void TBitmap::SetSize(int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == width_ && height == height_) {
        return;
    }
    if (width == 0 || height == 0) {
        pixels_.clear();
        pixels_.shrink_to_fit();
    } else {
        std::vector<std::uint32_t> next(static_cast<std::size_t>(width) * height, WhitePixel);
        const int keepW = std::min(width, width_);
        const int keepH = std::min(height, height_);
        // An empty store has no rows to keep (and its data pointer may be null).
        for (int y = 0; keepW > 0 && y < keepH; ++y) {
            std::memcpy(next.data() + static_cast<std::size_t>(y) * width,
                        pixels_.data() + static_cast<std::size_t>(y) * width_,
                        static_cast<std::size_t>(keepW) * sizeof(std::uint32_t));
        }
        pixels_ = std::move(next);
    }
    width_ = width;
    height_ = height;
}

TSurface TBitmap::Surface() {
    if (pixels_.empty()) {
        return {nullptr, 0, 0, 0};
    }
    return {pixels_.data(), width_, height_, width_};
}

// ---------------------------------------------------------------------------
// Areas

void AddArea(std::vector<TRect>& areas, const TRect& r, std::size_t limit) {
    if (r.IsEmpty()) {
        return;
    }
    if (areas.size() < std::max<std::size_t>(limit, 1)) {
        areas.push_back(r);
        return;
    }
    auto size = [](const TRect& a) {
        return static_cast<long long>(a.Width()) * static_cast<long long>(a.Height());
    };
    auto merged = [](const TRect& a, const TRect& b) {
        return TRect{std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
                     std::max(a.Bottom, b.Bottom)};
    };
    std::size_t best = 0;
    long long bestGrowth = -1;
    for (std::size_t i = 0; i < areas.size(); ++i) {
        const long long growth = size(merged(areas[i], r)) - size(areas[i]);
        if (bestGrowth < 0 || growth < bestGrowth) {
            best = i;
            bestGrowth = growth;
        }
    }
    areas[best] = merged(areas[best], r);
}

void ForEachDifferingBand(const TBitmap& a, const TBitmap& b, const TRect& area, int maxRows,
                          const std::function<void(const TRect&)>& band) {
    const TRect c{std::max(area.Left, 0), std::max(area.Top, 0),
                  std::min({area.Right, a.Width(), b.Width()}),
                  std::min({area.Bottom, a.Height(), b.Height()})};
    if (c.IsEmpty()) {
        return;
    }
    maxRows = std::max(maxRows, 1);
    TRect open{};
    bool isOpen = false;
    auto close = [&] {
        if (isOpen) {
            band(open);
            isOpen = false;
        }
    };
    for (int y = c.Top; y < c.Bottom; ++y) {
        const std::uint32_t* ra = a.ScanLine(y);
        const std::uint32_t* rb = b.ScanLine(y);
        int left = c.Left;
        while (left < c.Right && ra[left] == rb[left]) {
            ++left;
        }
        if (left == c.Right) {
            close(); // an equal row ends the band
            continue;
        }
        int right = c.Right;
        while (ra[right - 1] == rb[right - 1]) {
            --right;
        }
        // A row whose differences lie well beside the band's (a second ball on
        // the same rows) starts a band of its own.
        constexpr int Beside = 8;
        if (isOpen && (open.Height() >= maxRows || right + Beside < open.Left ||
                       left > open.Right + Beside)) {
            close();
        }
        if (!isOpen) {
            open = TRect{left, y, right, y + 1};
            isOpen = true;
        } else {
            open.Left = std::min(open.Left, left);
            open.Right = std::max(open.Right, right);
            open.Bottom = y + 1;
        }
    }
    close();
}
