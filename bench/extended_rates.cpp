// How often the portable sine, cosine, arc tangent and exponential differ from
// the x87 library's (what x86-64 computes) in the 64-bit result, and how often
// the float the physics stores from them differs, over millions of inputs of
// the kinds the physics passes. Also counts the square roots of sums of squares
// that land on a float midpoint in 64 bits, where a wider arithmetic would
// store the other float. Needs long double to be the x87 format (x86).
//
//   extended_rates [inputs per function, default 4000000]

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "simulation/arithmetic.h"
#include "simulation/extended.h"
#include "simulation/extended_functions.h"
#include "simulation/pacing.h"

#ifdef BILLIARDS_X87_LONG_DOUBLE

namespace {

struct TCount {
    const char* What;
    long Inputs = 0;
    long Differ64 = 0;
    long DifferStored = 0;
    long MoreThanOneUnit = 0;

    void Add(const TExtended& portable, long double native, float portableStored,
             float nativeStored) {
        const long double p = ToLongDouble(portable);
        ++Inputs;
        if (p != native) {
            ++Differ64;
            if (std::nextafter(p, native) != native) {
                ++MoreThanOneUnit;
            }
        }
        if (portableStored != nativeStored) {
            ++DifferStored;
        }
    }

    void Print() const {
        std::printf("%-44s %10ld inputs  64-bit differ %8ld (%.3e)  >1 unit %ld  stored float "
                    "differ %ld (%.3e)\n",
                    What, Inputs, Differ64, static_cast<double>(Differ64) / Inputs, MoreThanOneUnit,
                    DifferStored, static_cast<double>(DifferStored) / Inputs);
    }
};

} // namespace

int main(int argc, char** argv) {
    const long n = argc > 1 ? std::atol(argv[1]) : 4000000;
    std::mt19937 rng(2026u);
    std::uniform_real_distribution<float> heading(-3.14159265f, 3.14159265f);
    std::uniform_real_distribution<float> turn(-6.2831853f, 6.2831853f);
    std::uniform_real_distribution<float> speed(0.0f, 0.25f);
    std::uniform_real_distribution<float> component(-30.0f, 30.0f);
    std::uniform_real_distribution<float> smallComponent(-0.25f, 0.25f);

    // sin and cos: headings in [-pi, pi] (the move) and heading differences in
    // [-2pi, 2pi] (the contact frame); stored as function times speed.
    TCount sinCount{"sin(t) * speed, t in [-2pi, 2pi]"};
    TCount cosCount{"cos(t) * speed, t in [-2pi, 2pi]"};
    TCount sinPlain{"sin(t), t in [-pi, pi], rounded to float"};
    TCount cosPlain{"cos(t), t in [-pi, pi], rounded to float"};
    for (long i = 0; i < n; ++i) {
        const float t = i % 2 == 0 ? heading(rng) : turn(rng);
        const float s = speed(rng);
        const TExtended ps = Sin(TExtended(t));
        const TExtended pc = Cos(TExtended(t));
        const long double ns = std::sin(static_cast<long double>(t));
        const long double nc = std::cos(static_cast<long double>(t));
        sinCount.Add(ps, ns, ToFloat(ps * TExtended(s)), static_cast<float>(ns * s));
        cosCount.Add(pc, nc, ToFloat(pc * TExtended(s)), static_cast<float>(nc * s));
        if (i % 2 == 0) {
            sinPlain.Add(ps, ns, ToFloat(ps), static_cast<float>(ns));
            cosPlain.Add(pc, nc, ToFloat(pc), static_cast<float>(nc));
        }
    }

    // atan of dy / dx: centre differences (up to 30) and velocity components
    // (up to 0.25), and the mix of both.
    TCount atanCount{"atan(dy / dx), components of floats"};
    for (long i = 0; i < n; ++i) {
        const float dy = i % 3 == 0 ? component(rng) : smallComponent(rng);
        const float dx = i % 3 == 1 ? component(rng) : smallComponent(rng);
        if (dx == 0.0f) {
            continue;
        }
        const TExtended pa = Atan(TExtended(dy) / TExtended(dx));
        const long double na = std::atan(static_cast<long double>(dy) / dx);
        atanCount.Add(pa, na, ToFloat(pa), static_cast<float>(na));
    }

    // exp for every dial position (and the byte's other values), and the pauses.
    TCount expCount{"exp((100 - p) * 0.023), p = 0..255"};
    long pausesDiffer = 0;
    for (int p = 0; p < 256; ++p) {
        const TExtended x = TExtended(100 - p) * PortableArithmetic::PointZeroTwoThree;
        const TExtended pe = Exp(x);
        const long double ne =
            std::exp(static_cast<long double>(100 - p) * X87Arithmetic::PointZeroTwoThree);
        expCount.Add(pe, ne, ToFloat(pe), static_cast<float>(ne));
        pausesDiffer += TPacing<PortableArithmetic>::FramePause(static_cast<std::uint8_t>(p)) !=
                                TPacing<X87Arithmetic>::FramePause(static_cast<std::uint8_t>(p))
                            ? 1
                            : 0;
    }

    sinCount.Print();
    cosCount.Print();
    sinPlain.Print();
    cosPlain.Print();
    atanCount.Print();
    expCount.Print();
    std::printf("frame pauses that differ: %ld of 256\n", pausesDiffer);

    // Square roots of p^2 + q^2 for random speeds, and around the places where
    // a 64-bit root can land on a float midpoint (q near sqrt((2j + 1) p u)).
    long randomMidpoints = 0;
    for (long i = 0; i < n; ++i) {
        const float p = smallComponent(rng);
        const float q = smallComponent(rng) * (i % 2 == 0 ? 1.0f : 1e-4f);
        const long double root =
            std::sqrt(static_cast<long double>(p) * p + static_cast<long double>(q) * q);
        const TExtended portable = Sqrt(TExtended(p) * TExtended(p) + TExtended(q) * TExtended(q));
        if (ToLongDouble(portable) != root) {
            std::printf("square root differs: %a %a\n", static_cast<double>(p),
                        static_cast<double>(q));
        }
        randomMidpoints += (portable.Significand & 0xffffffffffu) == 0x8000000000u ? 1 : 0;
    }
    long searched = 0;
    long searchMidpoints = 0;
    for (long i = 0; searched < n; ++i) {
        const float p = std::ldexp(static_cast<float>((rng() & 0x7fffffu) | 0x800000u), -26);
        const long double m = p + (2 * static_cast<int>(rng() % 8) + 1) * std::ldexp(1.0L, -27);
        const float q0 = static_cast<float>(std::sqrt(m * m - static_cast<long double>(p) * p));
        for (float q : {std::nextafter(q0, 0.0f), q0, std::nextafter(q0, 1.0f)}) {
            ++searched;
            const TExtended portable =
                Sqrt(TExtended(p) * TExtended(p) + TExtended(q) * TExtended(q));
            searchMidpoints += (portable.Significand & 0xffffffffffu) == 0x8000000000u ? 1 : 0;
        }
    }
    std::printf("64-bit square roots on a float midpoint: %ld of %ld random, %ld of %ld searched\n",
                randomMidpoints, n, searchMidpoints, searched);
    return 0;
}

#else

int main() {
    std::printf("extended_rates compares with the x87 long double: run it on x86\n");
    return 0;
}

#endif
