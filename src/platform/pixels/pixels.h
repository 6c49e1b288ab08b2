#pragma once
// Our own small picture layer: 32-bit bitmaps and a canvas that draws on them
// with exactly the edge rules the table and the speed dial rely on. No toolkit:
// the window layer only wraps the finished rows for the screen.
//
// Pixels are stored as 0xFFRRGGBB words (the layout of QImage::Format_RGB32),
// so a picture goes to the screen without conversion. Colours in the API are
// the 0x00BBGGRR numbers (TColor) the controls' colour properties use.

#include <cstdint>
#include <functional>
#include <vector>

using TColor = std::uint32_t; // 0x00BBGGRR: red in the lowest byte

// The names are Windows' own, and <windows.h> defines each as a macro giving
// the same value. The parentheses around a name keep such a macro from
// expanding here, so this header compiles after <windows.h> too; there a call
// may reach the macro instead, with the same result.
constexpr TColor(RGB)(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return static_cast<TColor>(r) | (static_cast<TColor>(g) << 8) | (static_cast<TColor>(b) << 16);
}
constexpr std::uint8_t(GetRValue)(TColor c) {
    return static_cast<std::uint8_t>(c);
}
constexpr std::uint8_t(GetGValue)(TColor c) {
    return static_cast<std::uint8_t>(c >> 8);
}
constexpr std::uint8_t(GetBValue)(TColor c) {
    return static_cast<std::uint8_t>(c >> 16);
}

// The stored word of a colour, and back. The top byte of a TColor is ignored.
constexpr std::uint32_t ColorToPixel(TColor c) {
    return 0xFF000000u | (static_cast<std::uint32_t>(GetRValue(c)) << 16) |
           (static_cast<std::uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
}
constexpr TColor PixelToColor(std::uint32_t p) {
    return RGB(static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
               static_cast<std::uint8_t>(p));
}

constexpr TColor clBlack = RGB(0, 0, 0);
constexpr TColor clWhite = RGB(255, 255, 255);

struct TPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

// Left and top included, right and bottom excluded.
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    friend bool operator==(const TRect&, const TRect&) = default;
};

// Adds `r` to a list of areas that is kept to at most `limit` entries (at least
// one): past that, `r` is merged into the area whose bounding rectangle with it
// grows least. The list always covers everything added to it.
void AddArea(std::vector<TRect>& areas, const TRect& r, std::size_t limit);

enum class TPixelFormat : std::uint8_t { pfDevice, pf24bit, pf32bit };
enum class TBrushStyle : std::uint8_t { bsSolid, bsClear };
enum class TPenStyle : std::uint8_t { psSolid, psClear };

struct TBrush {
    TColor Color = clWhite;
    TBrushStyle Style = TBrushStyle::bsSolid;
};

struct TPen {
    TColor Color = clBlack;
    int Width = 1;
    TPenStyle Style = TPenStyle::psSolid;
};

class TBitmap;

// Where a canvas draws: rows of 0xFFRRGGBB words. Bitmaps and the window's
// surfaces both present themselves this way.
struct TSurface {
    std::uint32_t* Bits = nullptr;
    int Width = 0;
    int Height = 0;
    int Stride = 0; // words per row
};

class TCanvas {
  public:
    TBrush Brush;
    TPen Pen;

    // Gives the surface to draw on; called again whenever it moves or resizes.
    using SurfaceProvider = std::function<TSurface()>;
    explicit TCanvas(SurfaceProvider provider);

    // Called after every drawing operation with the area it may have changed,
    // already clipped to the surface (never called for an empty area); a wide
    // line reports its rows in bands of at most WideLineBandRows. The window
    // layer uses it to put what was drawn on screen at once.
    std::function<void(const TRect&)> OnChange;
    static constexpr int WideLineBandRows = 32;
    // When assigned, a FillRect is reported here, with the colour it left,
    // instead of through OnChange.
    std::function<void(const TRect&, TColor)> OnFill;

    // Fills the rectangle with the brush colour (left/top in, right/bottom out).
    // A rectangle with Right <= Left or Bottom <= Top fills nothing; bsClear
    // fills nothing.
    void FillRect(const TRect& r);

    // The ellipse inscribed in the rectangle (same edge rule): a pixel belongs to
    // it when its centre does. Filled with the brush (unless bsClear) and outlined
    // with the pen (unless psClear): the outline is every pixel of the ellipse that
    // has a pixel outside it within Pen.Width steps left, right, up or down (a
    // width below 1 counts as 1). The rectangle's four corner pixels stay
    // untouched, even for ellipses of one to three pixels across. Corners given
    // the other way round (x2 < x1 or y2 < y1) mean the same rectangle; a
    // rectangle without area draws nothing.
    void Ellipse(int x1, int y1, int x2, int y2);
    void Ellipse(const TRect& r) { Ellipse(r.Left, r.Top, r.Right, r.Bottom); }

    void MoveTo(int x, int y);
    // A line from the pen position to (x, y), which becomes the pen position.
    // Pen width 1 (or less): one pixel wide, covers its first point and leaves out
    // its end point (a zero-length line draws nothing); one pixel per step along
    // the longer axis, the other coordinate the nearest to the ideal line.
    // Wider: solid, round ends, end points included: every pixel whose integer
    // point lies within Width / 2 of the segment. psClear only moves the pen.
    // Any int coordinates work; a wide line with an end more than 2^24 away is
    // first cut to the surface's neighbourhood, which may shift it by up to half
    // a pixel.
    void LineTo(int x, int y);
    TPoint PenPos() const { return penPos_; }

    // Copies the bitmap one to one with its top-left corner at (x, y), clipped to
    // the surface. Opaque, or, when the bitmap is Transparent, skipping exactly the
    // pixels equal to the bitmap's bottom-left pixel as it is at this moment.
    void Draw(int x, int y, const TBitmap& bitmap);

    // Draws only `part` of the bitmap (in the bitmap's coordinates, cut to it),
    // its top-left corner at (x, y), with the same rules as Draw.
    void DrawPart(int x, int y, const TBitmap& bitmap, const TRect& part);

    TSurface Surface() const { return provider_(); }

    // Reads one pixel as a TColor; 0 outside the surface.
    TColor Pixel(int x, int y) const;

  private:
    void Changed(const TRect& r);
    SurfaceProvider provider_;
    TPoint penPos_;
};

class TBitmap {
  public:
    TBitmap();
    TBitmap(int width, int height);
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;
    // Takes the pixels, the size, the flags and the canvas's brush and pen;
    // the canvas's change handlers stay behind. `other` is left empty.
    TBitmap(TBitmap&& other) noexcept;

    int Width() const { return width_; }
    int Height() const { return height_; }
    // Resizing keeps the overlapping part; new pixels are white. Negative sizes
    // count as 0.
    void SetWidth(int width);
    void SetHeight(int height);
    void SetSize(int width, int height);

    TPixelFormat PixelFormat = TPixelFormat::pf32bit; // storage is 32-bit whatever it says
    bool Transparent = false;

    TCanvas* Canvas() { return &canvas_; }
    const TCanvas* Canvas() const { return &canvas_; }

    // Direct row access for fast copies; nullptr for an empty bitmap.
    std::uint32_t* ScanLine(int y) { return pixels_.data() + static_cast<std::size_t>(y) * width_; }
    const std::uint32_t* ScanLine(int y) const {
        return pixels_.data() + static_cast<std::size_t>(y) * width_;
    }
    TSurface Surface();

    TColor Pixel(int x, int y) const { return PixelToColor(ScanLine(y)[x]); }
    void SetPixel(int x, int y, TColor c) { ScanLine(y)[x] = ColorToPixel(c); }

  private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint32_t> pixels_;
    TCanvas canvas_;
};

// Calls `band` for rectangles that together cover every pixel of `area` where
// the two bitmaps differ, and little else: runs of up to `maxRows` consecutive
// differing rows, each cut to the columns from its leftmost to its rightmost
// differing pixel; a row whose differences lie more than 8 columns beside the
// band's starts a new band. The area is first cut to both bitmaps. Nothing is
// called where they are equal.
void ForEachDifferingBand(const TBitmap& a, const TBitmap& b, const TRect& area, int maxRows,
                          const std::function<void(const TRect&)>& band);
