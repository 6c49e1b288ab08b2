// Build-time helper: writes the program's Windows icon file, the window icon's
// drawing (app/pictures.h) at every size Windows shows it (Explorer's views, the
// taskbar, the Start menu, at every display scale):
//
//   write_ico OUTPUT.ico SIZE...
//
// Each size is drawn afresh, as for the Linux icon theme. Every entry is a 32-bit
// bitmap with its alpha channel (straight, not premultiplied, as icons keep it)
// and the 1-bit mask that Windows uses where it draws without alpha: a pixel is
// masked out where it is wholly transparent.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/pictures.h"

namespace {

void Put16(std::string& out, unsigned v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

void Put32(std::string& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// One icon image as the file stores it: a BITMAPINFOHEADER whose height counts
// the colour rows and the mask rows, the colour rows bottom-up as B, G, R, A
// bytes, then the mask rows bottom-up, each padded to 32 bits.
std::string IconImage(const TBitmap& picture) {
    const int n = picture.Width();
    const int maskStride = ((n + 31) / 32) * 4;
    std::string out;
    Put32(out, 40);                            // biSize
    Put32(out, static_cast<std::uint32_t>(n)); // biWidth
    Put32(out, static_cast<std::uint32_t>(2 * n));
    Put16(out, 1);  // biPlanes
    Put16(out, 32); // biBitCount
    Put32(out, 0);  // biCompression: BI_RGB
    Put32(out, static_cast<std::uint32_t>(n * n * 4 + maskStride * n));
    Put32(out, 0); // biXPelsPerMeter
    Put32(out, 0); // biYPelsPerMeter
    Put32(out, 0); // biClrUsed
    Put32(out, 0); // biClrImportant
    for (int y = n - 1; y >= 0; --y) {
        const std::uint32_t* row = picture.ScanLine(y);
        for (int x = 0; x < n; ++x) {
            Put32(out, row[x]); // 0xAARRGGBB, little-endian: B, G, R, A
        }
    }
    for (int y = n - 1; y >= 0; --y) {
        const std::uint32_t* row = picture.ScanLine(y);
        std::string mask(static_cast<std::size_t>(maskStride), '\0');
        for (int x = 0; x < n; ++x) {
            if ((row[x] >> 24) == 0) {
                mask[static_cast<std::size_t>(x / 8)] |= static_cast<char>(0x80 >> (x % 8));
            }
        }
        out += mask;
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: write_ico OUTPUT.ico SIZE...\n");
        return 2;
    }
    std::vector<int> sizes;
    for (int i = 2; i < argc; ++i) {
        char* end = nullptr;
        const long size = std::strtol(argv[i], &end, 10);
        // An entry names its size in one byte, 0 standing for 256.
        if (*end != '\0' || size < 16 || size > 256) {
            std::fprintf(stderr, "write_ico: '%s' is not a size from 16 to 256\n", argv[i]);
            return 2;
        }
        sizes.push_back(static_cast<int>(size));
    }

    std::vector<std::string> images;
    for (const int size : sizes) {
        const TBitmap picture = MakeMainIcon(size);
        if (picture.Width() != size || picture.Height() != size) {
            std::fprintf(stderr, "write_ico: the icon drawn at %d is %d x %d\n", size,
                         picture.Width(), picture.Height());
            return 1;
        }
        images.push_back(IconImage(picture));
    }

    // ICONDIR, one ICONDIRENTRY per image, then the images in the same order.
    std::string file;
    Put16(file, 0); // reserved
    Put16(file, 1); // an icon, not a cursor
    Put16(file, static_cast<unsigned>(images.size()));
    std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        const unsigned side = sizes[i] == 256 ? 0u : static_cast<unsigned>(sizes[i]);
        file.push_back(static_cast<char>(side)); // width
        file.push_back(static_cast<char>(side)); // height
        file.push_back(0);                       // no palette
        file.push_back(0);                       // reserved
        Put16(file, 1);                          // planes
        Put16(file, 32);                         // bits per pixel
        Put32(file, static_cast<std::uint32_t>(images[i].size()));
        Put32(file, offset);
        offset += static_cast<std::uint32_t>(images[i].size());
    }
    for (const std::string& image : images) {
        file += image;
    }

    std::FILE* out = std::fopen(argv[1], "wb");
    if (!out) {
        std::fprintf(stderr, "write_ico: cannot write %s\n", argv[1]);
        return 1;
    }
    const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
    if (std::fclose(out) != 0 || !written) {
        std::fprintf(stderr, "write_ico: cannot write %s\n", argv[1]);
        std::remove(argv[1]);
        return 1;
    }
    return 0;
}
