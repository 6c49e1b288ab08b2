#pragma once
// The physics' constants, each written once: as the 64-bit-significand value the
// x87 compiler makes of its decimal literal, bit for bit. Both arithmetics take
// them from here (arithmetic.h): the portable one as they are, the x87 one as
// long double, which holds them exactly.

#include <cstdint>

// sign * significand * 2^(exponent - 63), the significand's top bit set.
struct TConstant {
    bool Negative;
    std::int32_t Exponent;
    std::uint64_t Significand;
};

namespace constants {
// pi = 0xc90fdaa2 2168c234 c4c6628b... * 2^-62, rounded up in the last bit.
inline constexpr TConstant Pi{false, 1, 0xc90fdaa22168c235u};
inline constexpr TConstant HalfPi{false, Pi.Exponent - 1, Pi.Significand};
// The frame pause grows by exp(0.023) per step of the dial below 100.
inline constexpr TConstant PointZeroTwoThree{false, -6, 0xbc6a7ef9db22d0e5u};
// Ticks per millisecond to ticks per microsecond.
inline constexpr TConstant PointZeroZeroOne{false, -10, 0x83126e978d4fdf3bu};
} // namespace constants

// The constant as long double: exact where long double is the x87 format, the
// nearest value where it is narrower (double), exact again where it is wider.
constexpr long double AsLongDouble(const TConstant& c) {
    long double v = static_cast<long double>(c.Significand);
    for (std::int32_t e = c.Exponent - 63; e < 0; ++e) {
        v /= 2;
    }
    for (std::int32_t e = c.Exponent - 63; e > 0; --e) {
        v *= 2;
    }
    return c.Negative ? -v : v;
}

// pi and pi/2 as the physics has them, for headings written by hand (a ball sent
// straight up the screen heads -pi/2).
inline constexpr long double PiL = AsLongDouble(constants::Pi);
inline constexpr long double HalfPiL = AsLongDouble(constants::HalfPi);
