#pragma once
// <windows.h> for the Win32 window layer, included after our own headers.
//
// Windows defines as macros several names that our pixel and form headers
// declare as constexpr functions and constants (RGB, GetRValue, VK_SPACE, the
// character sets): once our headers are in, the macros go, so that the rest of
// a file means ours. Their values are the same as Windows' own (a TColor is a
// COLORREF, the colour indices are COLOR_*, the key codes are VK_*).

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef UNICODE
#define UNICODE
#endif
#ifndef _UNICODE
#define _UNICODE
#endif

#include <windows.h>

#include <commctrl.h>

#undef RGB
#undef GetRValue
#undef GetGValue
#undef GetBValue
#undef VK_SPACE
#undef ANSI_CHARSET
#undef DEFAULT_CHARSET
