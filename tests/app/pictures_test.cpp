// The program's own pictures, drawn without any toolkit: the logo exactly as
// the Linux build has always shown it, and the icon at the sizes the desktops'
// icon themes and a Windows icon file ask for.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <utility>

#include "app/pictures.h"

namespace {

// The logo as the Linux build drew it (its word set by Qt in Liberation Sans
// Bold, recorded once): one letter per pixel.
constexpr const char* RecordedLogo[] = {
    "...............................................................................",
    "...............................................................................",
    "....kkkkk.......kkkkk..........................................................",
    "...krrrrrk.....kwwwwwk.........................................................",
    "..krrrrrrrk...kwwwwwwwk...........................mm...........................",
    "..krrrrrrrk...kwwwwwwwk......................mm...mm...........................",
    "..krrrrrrrk...kwwwwwwwk......................mm...mm...........................",
    "..krrrrrrrk...kwwwwwwwk....mmmmm.mmm...mmmm.mmmm..mmmmm........................",
    "..krrrrrrrkkkkkwwwwwwwk....mm..mm..mm.mm..mm.mm...mm..mm.......................",
    "...krrrrrkbbbbbkwwwwwk.....mm..mm..mm.....mm.mm...mm..mm.......................",
    "....kkkkkbbbbbbbkkkkk......mm..mm..mm.mmmmmm.mm...mm..mm.......................",
    "........kbbbbbbbk..........mm..mm..mmmm...mm.mm...mm..mm.......................",
    "........kbbbbbbbk..........mm..mm..mmmm...mm.mm...mm..mm.......................",
    "........kbbbbbbbk..........mm..mm..mm.mmmm.mmmmm..mm..mm.......................",
    "........kbbbbbbbk..............................................................",
    ".........kbbbbbk...............................................................",
    "..........kkkkk...........ggggggggggggggggggggggggggggggggggggggggggggggggggg..",
    "...............................................................................",
    "...............................................................................",
};

TColor RecordedColour(char c) {
    switch (c) {
    case '.':
        return RGB(253, 253, 253);
    case 'k':
        return RGB(0, 0, 0);
    case 'r':
        return RGB(255, 0, 0);
    case 'b':
        return RGB(0, 0, 255);
    case 'w':
        return RGB(254, 254, 254);
    case 'm':
        return RGB(96, 0, 0);
    case 'g':
        return RGB(0, 144, 0);
    default:
        ADD_FAILURE() << "no colour for '" << c << "'";
        return 0;
    }
}

} // namespace

TEST(LogoPicture, IsThePictureTheLinuxBuildShowed) {
    TBitmap logo;
    MakeLogoPicture(logo);
    ASSERT_EQ(logo.Width(), 79);
    ASSERT_EQ(logo.Height(), 19);
    // The bottom-left pixel gives the colour that is left undrawn.
    EXPECT_EQ(logo.Pixel(0, 18), LogoBackground);
    EXPECT_EQ(LogoBackground, RGB(253, 253, 253));
    int wrong = 0;
    for (int y = 0; y < 19; ++y) {
        const std::string row = RecordedLogo[y];
        ASSERT_EQ(row.size(), 79u);
        for (int x = 0; x < 79; ++x) {
            const TColor want = RecordedColour(row[static_cast<std::size_t>(x)]);
            if (logo.Pixel(x, y) != want && ++wrong <= 8) {
                ADD_FAILURE() << "(" << x << ", " << y << "): 0x" << std::hex << logo.Pixel(x, y)
                              << ", recorded 0x" << want;
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

namespace {

std::uint32_t Alpha(std::uint32_t argb) {
    return argb >> 24;
}

struct DiscAt {
    const char* name;
    double cx; // centre in the 32-unit square
    double cy;
    std::uint32_t fill; // opaque ARGB
};
constexpr DiscAt IconDiscs[] = {
    {"white", 8, 16, 0xFFFFFFFFu},
    {"red", 24, 8, 0xFFFF0000u},
    {"blue", 24, 24, 0xFF0000FFu},
};

} // namespace

// Every size a desktop or a Windows icon file asks for: transparent around
// the three discs, each disc's middle in its own colour, whole pixels up to the
// window icon's size and a smoothed rim above it, mirror-symmetric.
TEST(MainIcon, EverySizeShowsTheThreeDiscs) {
    for (const int n : {16, 20, 22, 24, 32, 40, 48, 64, 128, 256}) {
        SCOPED_TRACE("size " + std::to_string(n));
        const TBitmap icon = MakeMainIcon(n);
        ASSERT_EQ(icon.Width(), n);
        ASSERT_EQ(icon.Height(), n);
        auto at = [&icon](int x, int y) { return icon.ScanLine(y)[x]; };
        for (const auto& [x, y] : {std::pair{0, 0}, {n - 1, 0}, {0, n - 1}, {n - 1, n - 1}}) {
            EXPECT_EQ(Alpha(at(x, y)), 0u) << "corner " << x << ", " << y;
        }
        for (const DiscAt& d : IconDiscs) {
            const int cx = static_cast<int>(d.cx * n / 32);
            const int cy = static_cast<int>(d.cy * n / 32);
            EXPECT_EQ(at(cx, cy), d.fill) << d.name;
        }
        // Each half holds discs symmetric about their own vertical middle line:
        // the white one on the left, the red and the blue one on the right.
        int left[2] = {n, n};
        int right[2] = {-1, -1};
        for (int y = 0; y < n; ++y) {
            for (int x = 0; x < n; ++x) {
                if (Alpha(at(x, y)) != 0) {
                    const int half = x < n / 2 ? 0 : 1;
                    left[half] = std::min(left[half], x);
                    right[half] = std::max(right[half], x);
                }
            }
        }
        std::set<std::uint32_t> alphas;
        for (int y = 0; y < n; ++y) {
            for (int x = 0; x < n; ++x) {
                alphas.insert(Alpha(at(x, y)));
                const int half = x < n / 2 ? 0 : 1;
                if (x < left[half] || x > right[half]) {
                    continue;
                }
                const int mirror = left[half] + right[half] - x;
                ASSERT_EQ(at(x, y), at(mirror, y))
                    << "(" << x << ", " << y << ") against (" << mirror << ", " << y << ")";
            }
        }
        if (n <= MainIconSize) {
            EXPECT_EQ(alphas, (std::set<std::uint32_t>{0, 255})) << "a pixel is partly covered";
        } else {
            EXPECT_GT(alphas.size(), 2u) << "the rim is not smoothed";
        }
    }
}

// The window's own icon: the three discs over exactly the pixels they have
// always covered, ringed in black.
TEST(MainIcon, WindowIconCoversItsDiscsExactly) {
    const TBitmap icon = MakeMainIcon(MainIconSize);
    ASSERT_EQ(icon.Width(), 32);
    struct Box {
        int left, top, right, bottom; // inclusive
        std::uint32_t fill;
    };
    const Box boxes[] = {
        {1, 9, 14, 22, 0xFFFFFFFFu},
        {17, 1, 30, 14, 0xFFFF0000u},
        {17, 17, 30, 30, 0xFF0000FFu},
    };
    for (const Box& b : boxes) {
        int minX = 32, minY = 32, maxX = -1, maxY = -1;
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                const bool inBox =
                    x >= b.left - 1 && x <= b.right + 1 && y >= b.top - 1 && y <= b.bottom + 1;
                if (inBox && Alpha(icon.ScanLine(y)[x]) != 0) {
                    minX = std::min(minX, x);
                    minY = std::min(minY, y);
                    maxX = std::max(maxX, x);
                    maxY = std::max(maxY, y);
                }
            }
        }
        EXPECT_EQ(minX, b.left);
        EXPECT_EQ(minY, b.top);
        EXPECT_EQ(maxX, b.right);
        EXPECT_EQ(maxY, b.bottom);
        const int midY = (b.top + b.bottom) / 2;
        // Along the middle row: the black ring, then the fill.
        EXPECT_EQ(icon.ScanLine(midY)[b.left], 0xFF000000u);
        EXPECT_EQ(icon.ScanLine(midY)[b.left + 1], b.fill);
        EXPECT_EQ(icon.ScanLine(midY)[b.right], 0xFF000000u);
    }
}

TEST(MainIcon, NoSizeGivesAnEmptyPicture) {
    const TBitmap none = MakeMainIcon(0);
    EXPECT_EQ(none.Width(), 0);
    EXPECT_EQ(none.Height(), 0);
}
