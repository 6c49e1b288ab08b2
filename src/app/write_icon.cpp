// Build-time helper: writes the window icon as a PNG for the desktop's icon theme,
// so the installed launcher shows the same picture as the window.

#include <QImage>

#include <cstdio>

#include "app/pictures.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_icon OUTPUT.png\n");
        return 2;
    }
    return MakeMainIcon().save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1;
}
