// TWide: its conversions from and to TExtended and its reciprocals (the
// operators are inline in wide.h).

#include "simulation/wide.h"

namespace {
using u64 = std::uint64_t;
constexpr int FractionBits = TWide::FractionBits;
} // namespace

TExtended TWide::Rounded() const {
    const bool negative = IsNegative();
    const TWord128 m = Abs(*this).Bits;
    if (::IsZero(m)) {
        return TExtended::Zero(negative);
    }
    const int zeros = LeadingZeros(m);
    return TExtended::Rounded(negative, 127 - zeros - FractionBits, ShiftLeft(m, zeros));
}

TWide TWide::Of(const TExtended& v) {
    if (v.Kind != TExtended::TKind::Finite) {
        return {};
    }
    // The significand's unit sits at bit Exponent + 120 of the wide number.
    const int shift = v.Exponent + FractionBits - 63;
    const TWide r = shift >= 0    ? FromBits(ShiftLeft(TWord128{0, v.Significand}, shift))
                    : shift > -64 ? FromBits(0, v.Significand >> -shift)
                                  : TWide{};
    return v.Negative ? -r : r;
}

TWide TWide::ReciprocalOfSignificand(u64 m) {
    // 2^(63 + 120) / m, one word of quotient at a time.
    u64 remainder = u64{1} << (63 + FractionBits - 128);
    const u64 hi = DivideNormalised(remainder, 0, m, remainder);
    const u64 lo = DivideNormalised(remainder, 0, m, remainder);
    return FromBits(hi, lo);
}

TWide Reciprocal(const TWide& b) {
    const int top = 127 - LeadingZeros(b.Bits);
    const u64 leading = ShiftRightSticky(ShiftLeft(b.Bits, 127 - top), 64).Lo;
    TWide y = ShiftRight(TWide::ReciprocalOfSignificand(leading), top - FractionBits);
    y = y * (TWide::Integer(2) - b * y);
    return y;
}
