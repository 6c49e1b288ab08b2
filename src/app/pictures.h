#pragma once
// The pictures the program brings with it: the window icon and the logo.

#include <QImage>

#include "platform/pixels/pixels.h"

class TForm;

inline constexpr TColor LogoBackground = RGB(253, 253, 253);

// The 79 x 19 logo on a (253, 253, 253) background, the colour its bottom-left
// pixel carries and the window shows through.
void MakeLogoPicture(TBitmap& logo);

// MAINICON: three outlined discs on a transparent 32 x 32 square.
QImage MakeMainIcon();

// Gives the window its icon.
void SetMainIcon(TForm& form);
