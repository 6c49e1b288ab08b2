#pragma once
// The two arithmetics the physics can be computed in, each described once: its
// number type, the functions the physics calls, how a value is rounded to the
// float that stores it and to an integer, and the constants.
//
//   X87Arithmetic       long double, where that is the x87 format (x86): the
//                       native unit and the C library's sinl, cosl, atanl,
//                       expl, sqrtl and llrintl (on Windows our own sine,
//                       cosine and exponential: see below).
//   PortableArithmetic  TExtended everywhere else: the same format and rounding
//                       carried out on integers (extended.h), with its own sine,
//                       cosine, arc tangent and exponential
//                       (extended_functions.h).
//
// ProgramArithmetic is the one the program runs: chosen here, from <cfloat>'s
// description of long double (long_double.h), never by a build option. The
// tests on x86 run the physics in both and compare them in one binary.

#include <cmath>
#include <cstdint>

#include "simulation/constants.h"
#include "simulation/extended.h"
#include "simulation/extended_functions.h"
#include "simulation/long_double.h"

struct PortableArithmetic {
    using Real = TExtended;

    static Real Sin(const Real& v) { return ::Sin(v); }
    static Real Cos(const Real& v) { return ::Cos(v); }
    static Real Atan(const Real& v) { return ::Atan(v); }
    static Real Exp(const Real& v) { return ::Exp(v); }
    static Real Sqrt(const Real& v) { return ::Sqrt(v); }
    static float ToFloat(const Real& v) { return ::ToFloat(v); }
    // Nearest integer, ties to even.
    static std::int64_t RoundToInteger(const Real& v) { return Llrint(v); }

    static constexpr Real Pi = TExtended::FromParts(constants::Pi);
    static constexpr Real HalfPi = TExtended::FromParts(constants::HalfPi);
    static constexpr Real PointZeroTwoThree = TExtended::FromParts(constants::PointZeroTwoThree);
    static constexpr Real PointZeroZeroOne = TExtended::FromParts(constants::PointZeroZeroOne);
};

#ifdef BILLIARDS_X87_LONG_DOUBLE
struct X87Arithmetic {
    using Real = long double;

#ifdef BILLIARDS_OWN_X87_FUNCTIONS
    static Real Sin(Real v) {
        return ToLongDouble(::Sin(FromLongDouble(v)));
    }
    static Real Cos(Real v) {
        return ToLongDouble(::Cos(FromLongDouble(v)));
    }
    static Real Exp(Real v) {
        return ToLongDouble(::Exp(FromLongDouble(v)));
    }
#else
    static Real Sin(Real v) {
        return std::sin(v);
    }
    static Real Cos(Real v) {
        return std::cos(v);
    }
    static Real Exp(Real v) {
        return std::exp(v);
    }
#endif
    static Real Atan(Real v) {
        return std::atan(v);
    }
    static Real Sqrt(Real v) {
        return std::sqrt(v);
    }
    // On 32-bit x86 the compiler keeps float variables in the 80-bit registers
    // without rounding them (GCC's C++ has no -fexcess-precision=standard), so a
    // float formed here would go on to the next operation with 64 bits. The
    // store through a volatile forces the rounding the value is defined with.
    static float ToFloat(Real v) {
#if defined(__i386__) || (defined(FLT_EVAL_METHOD) && FLT_EVAL_METHOD != 0)
        volatile float stored = static_cast<float>(v);
        return stored;
#else
        return static_cast<float>(v);
#endif
    }
    // Nearest integer, ties to even (the unit's default rounding).
    static std::int64_t RoundToInteger(Real v) {
        return std::llrint(v);
    }

    static constexpr Real Pi = AsLongDouble(constants::Pi);
    static constexpr Real HalfPi = AsLongDouble(constants::HalfPi);
    static constexpr Real PointZeroTwoThree = AsLongDouble(constants::PointZeroTwoThree);
    static constexpr Real PointZeroZeroOne = AsLongDouble(constants::PointZeroZeroOne);
};

using ProgramArithmetic = X87Arithmetic;
#else
using ProgramArithmetic = PortableArithmetic;
#endif
