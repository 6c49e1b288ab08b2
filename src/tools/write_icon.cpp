// Build-time helper: draws the window icon for the desktop's icon theme, at every
// size a launcher or a software centre asks for, plus a scalable SVG:
//
//   write_icon OUTPUT-FOLDER SIZE...
//
// writes OUTPUT-FOLDER/hicolor/<SIZE>x<SIZE>/apps/billiards.png for each size and
// OUTPUT-FOLDER/hicolor/scalable/apps/billiards.svg. The pictures are the window's
// own icon, drawn by the same code (app/pictures.h). Qt only encodes the PNG
// files here; the program's own code draws the pictures without it.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/pictures.h"

namespace {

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

bool WritePng(const QString& path, const TBitmap& icon) {
    // The icon's words are straight ARGB, as Format_ARGB32 stores them.
    QImage image(icon.Width(), icon.Height(), QImage::Format_ARGB32);
    for (int y = 0; y < icon.Height(); ++y) {
        std::copy(icon.ScanLine(y), icon.ScanLine(y) + icon.Width(),
                  reinterpret_cast<QRgb*>(image.scanLine(y)));
    }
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
    const QString theme = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/hicolor");
    for (int i = 2; i < argc; ++i) {
        char* end = nullptr;
        const long size = std::strtol(argv[i], &end, 10);
        if (*end != '\0' || size < 16 || size > 1024) {
            std::fprintf(stderr, "write_icon: '%s' is not a size from 16 to 1024\n", argv[i]);
            return 2;
        }
        const QString path = QStringLiteral("%1/%2x%2/apps/billiards.png").arg(theme).arg(size);
        if (!WritePng(path, MakeMainIcon(static_cast<int>(size)))) {
            return 1;
        }
    }
    const QString svg = theme + QStringLiteral("/scalable/apps/billiards.svg");
    const std::string text = MakeMainIconSvg();
    return WriteFile(svg, QByteArray(text.data(), static_cast<qsizetype>(text.size()))) ? 0 : 1;
}
