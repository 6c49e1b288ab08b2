#pragma once
// Whether the compiler's long double is the x87 format the physics is defined
// in (64-bit significand, 15-bit exponent): so on x86, 32- and 64-bit, and not on
// arm64 (binary128) or armhf (double). Read off <cfloat>, never off a build
// option, so a plain build is right on every processor. The one place that asks.

#include <cfloat>

#if LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384
#define BILLIARDS_X87_LONG_DOUBLE 1
inline constexpr bool LongDoubleIsX87 = true;
#else
inline constexpr bool LongDoubleIsX87 = false;
#endif

// mingw-w64's C library (Windows) gives sinl, cosl and expl results that can be
// several units in the last place off, where glibc's stay within one. There the
// x87 arithmetic (arithmetic.h) takes these three from our own functions,
// evaluated to about 120 bits and rounded once, which are within one unit of
// glibc's, so that a Windows shot runs as a Linux one does. Its arc tangent
// agrees with glibc's and stays the library's.
#if defined(BILLIARDS_X87_LONG_DOUBLE) && defined(__MINGW32__)
#define BILLIARDS_OWN_X87_FUNCTIONS 1
inline constexpr bool OwnX87Functions = true;
#else
inline constexpr bool OwnX87Functions = false;
#endif
