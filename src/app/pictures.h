#pragma once
// The pictures the program brings with it: its icon (the window's and the
// desktop's, at every size) and the logo.

#include <string>

#include "platform/pixels/pixels.h"

class TForm;

inline constexpr TColor LogoBackground = RGB(253, 253, 253);

// The 79 x 19 logo on a (253, 253, 253) background, the colour its bottom-left
// pixel carries and the window shows through.
void MakeLogoPicture(TBitmap& logo);

// MAINICON: three outlined discs on a transparent square; at MainIconSize the
// window's icon. The desktop's icon theme gets it at every size it asks for:
// each size is drawn afresh with the discs' geometry scaled to it, so that it
// is sharp instead of a blown-up or shrunk copy of the 32 x 32 pixels.
// Its stored words are straight ARGB (alpha in the top byte, 0 where the
// picture is transparent); a size below 1 gives an empty picture. Up to
// MainIconSize the discs are whole pixels; above it their rims are smoothed,
// each pixel's alpha and colour from how much of it each disc and ring covers.
inline constexpr int MainIconSize = 32;
TBitmap MakeMainIcon(int size);

// The same discs as a scalable SVG picture in a 32-unit square, lining up with
// the window icon when shown at 32 pixels.
std::string MakeMainIconSvg();

// Gives the window its icon.
void SetMainIcon(TForm& form);
