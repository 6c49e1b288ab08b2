#pragma once
// Sine, cosine, arc tangent and exponential of TExtended, the same on every
// processor. Each is computed in a 128-bit fixed point with 120 fraction bits
// (at least about 85 correct bits even for a result as small as 2^-32) and
// rounded once to 64 bits. The x87 library is off by one unit in the last of
// the 64 bits now and then, so the two differ in the 64-bit value for about 2 to
// 3 inputs in a hundred, and practically never in the float the physics stores
// (bench/extended_rates counts both). Outside what the physics needs the
// functions are less exact: sine and cosine of |x| >= 32 are computed in double,
// the exponential of |x| >= 4 is exp(x/2) squared.
//
// A ball's heading changes only at a rebound or a collision, so the same angles
// come back step after step: sine and cosine keep the last few angles' pair, and
// most steps compute none.

#include "simulation/extended.h"

TExtended Sin(const TExtended& v);
TExtended Cos(const TExtended& v);
TExtended Atan(const TExtended& v);
TExtended Exp(const TExtended& v);
