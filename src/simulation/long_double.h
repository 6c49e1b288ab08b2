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
