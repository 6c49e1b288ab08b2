#pragma once
// The arithmetic the physics is computed in: a 64-bit significand, rounded to
// nearest (ties to even) after every operation, exactly as the x87 unit does it
// with its precision control at 64 bits (the Linux default).
//
// Where the compiler's long double IS that format (x86, both 32- and 64-bit),
// `Extended` is long double and costs nothing. Elsewhere long double is wider
// (binary128 on arm64) or narrower (double on armhf), and either would round
// differently now and then, so `Extended` is TExtended: the same format and
// rounding carried out on integers. The choice is read off <cfloat>, never off
// a build option, so a plain build is right on every processor.
//
// TExtended gives bit for bit what the x87 unit gives for +, -, *, /, square
// root, the conversions from float and integers, the conversion to float
// (subnormal results included, one rounding from the 64-bit value), the
// round-half-even conversion to int64 (llrint), comparisons and negation, with
// the x87 signs of zero. Its exponent is wider than the x87 one: results stay
// normal where the x87 unit would go subnormal below 2^-16382 (floats and their
// products never get there).
//
// Sine, cosine, arc tangent and exponential are computed in a 128-bit fixed
// point with 120 fraction bits (at least about 85 correct bits even for a
// result as small as 2^-32) and rounded once to 64 bits. The x87 library is off
// by one unit in the last of the 64 bits now and then, so the two differ in the
// 64-bit value for about 2 to 3 inputs in a hundred, and practically never in
// the float the physics stores (bench/extended_rates counts both). Outside what
// the physics needs the functions are less exact: sine and cosine of |x| >= 32
// are computed in double, the exponential of |x| >= 4 is exp(x/2) squared.

#include <cfloat>
#include <cmath>
#include <cstdint>

class TExtended {
  public:
    enum class TKind : std::uint8_t { Zero, Finite, Infinite, NaN };

    constexpr TExtended() = default;

    // sign * significand * 2^(exponent - 63); the significand's top bit must be
    // set. For constants written out bit by bit.
    static constexpr TExtended FromParts(bool negative, std::int32_t exponent,
                                         std::uint64_t significand) {
        TExtended v;
        v.Kind = TKind::Finite;
        v.Negative = negative;
        v.Exponent = exponent;
        v.Significand = significand;
        return v;
    }
    static TExtended Infinity(bool negative);
    // The x87 "real indefinite": the NaN an invalid operation produces.
    static TExtended DefaultNaN();

    // Exact conversions.
    explicit TExtended(float v);
    explicit TExtended(int v) : TExtended(static_cast<std::int64_t>(v)) {}
    explicit TExtended(std::int64_t v);

    TKind Kind = TKind::Zero;
    bool Negative = false;
    // For Finite: the value is 1.f * 2^Exponent, the significand holding 1.f
    // with its top bit as the unit.
    std::int32_t Exponent = 0;
    std::uint64_t Significand = 0;
};

TExtended operator+(const TExtended& a, const TExtended& b);
TExtended operator-(const TExtended& a, const TExtended& b);
TExtended operator*(const TExtended& a, const TExtended& b);
TExtended operator/(const TExtended& a, const TExtended& b);
TExtended operator-(const TExtended& a);

bool operator==(const TExtended& a, const TExtended& b);
bool operator<(const TExtended& a, const TExtended& b);
inline bool operator!=(const TExtended& a, const TExtended& b) {
    return !(a == b);
}
inline bool operator>(const TExtended& a, const TExtended& b) {
    return b < a;
}
inline bool operator<=(const TExtended& a, const TExtended& b) {
    return a < b || a == b;
}
inline bool operator>=(const TExtended& a, const TExtended& b) {
    return b < a || a == b;
}

TExtended Sqrt(const TExtended& v);
TExtended Sin(const TExtended& v);
TExtended Cos(const TExtended& v);
TExtended Atan(const TExtended& v);
TExtended Exp(const TExtended& v);

// Rounded once to the nearest float, ties to even; subnormal and infinite
// results as the x87 store gives them.
float ToFloat(const TExtended& v);
// Nearest integer, ties to even; out of range or NaN gives the x87 "integer
// indefinite", the smallest int64.
std::int64_t Llrint(const TExtended& v);

// The constants the physics uses, as the x87 compiler rounds their literals.
namespace extended_constants {
// pi = 0xc90fdaa2 2168c234 c4c6628b... * 2^-62, rounded up in the last bit.
inline constexpr TExtended Pi = TExtended::FromParts(false, 1, 0xc90fdaa22168c235u);
// 0.023 and 0.001 to 64 bits.
inline constexpr TExtended PointZeroTwoThree = TExtended::FromParts(false, -6, 0xbc6a7ef9db22d0e5u);
inline constexpr TExtended PointZeroZeroOne = TExtended::FromParts(false, -10, 0x83126e978d4fdf3bu);
} // namespace extended_constants

// Where long double is the x87 format the native type is used as it is.
#if LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384
#define BILLIARDS_X87_LONG_DOUBLE 1
#endif

#ifdef BILLIARDS_X87_LONG_DOUBLE
inline long double Sqrt(long double v) {
    return std::sqrt(v);
}
inline long double Sin(long double v) {
    return std::sin(v);
}
inline long double Cos(long double v) {
    return std::cos(v);
}
inline long double Atan(long double v) {
    return std::atan(v);
}
inline long double Exp(long double v) {
    return std::exp(v);
}
inline std::int64_t Llrint(long double v) {
    return std::llrint(v);
}

// On 32-bit x86 the compiler keeps float variables in the 80-bit registers
// without rounding them (GCC's C++ has no -fexcess-precision=standard), so a
// float formed here would go on to the next operation with 64 bits. The store
// through a volatile forces the rounding the value is defined with.
inline float ToFloat(long double v) {
#if defined(__i386__) || (defined(FLT_EVAL_METHOD) && FLT_EVAL_METHOD != 0)
    volatile float stored = static_cast<float>(v);
    return stored;
#else
    return static_cast<float>(v);
#endif
}

using Extended = long double;
#else
using Extended = TExtended;
#endif
