// Plays a fixed list of shots through the simulation step and prints what they leave behind, so
// that the same program built for another processor can be compared with this one bit for bit
// (compare.sh):
//
//   determinism_trajectories [--shots N] [--max-steps M]
//       one line per shot: its number, its kind, its length, a digest of the stored floats of
//       every ball after every step, and the bits of the last step's floats
//   determinism_trajectories [--shots N] [--max-steps M] --trace SHOT
//       every step of one shot (step 0 is the set-up): the bits and values of every float
//   --flip SHOT STEP
//       changes the last bit of ball 0's X after that step of that shot: a stand-in for a
//       processor that rounds differently, to show that compare.sh finds and names it
//
// The list starts with hand-made hard cases (balls that all but touch, cushion corners, pairs
// travelling together, head-on and overlapping balls), then N seeded random shots of M/2 to M
// steps each. Every shot starts from a set-up of its own, so a difference in one leaves the
// others alone.
//
// The set-ups themselves must be the same everywhere, or a difference would be the generator's
// and not the table's: they are made from integers only. Positions are multiples of 2^-14 (exact
// as floats up to 1024), headings multiples of 2^-22 and speeds multiples of 2^-24. The one
// computed angle, the aim at another ball, is rounded to a coarse grid first, so a last-bit
// difference in the library's atan2 cannot move it.

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "simulation/table.h"

namespace {

struct Shot {
    const char* kind;
    TBall balls[BallCount];
    std::uint32_t steps;
};

// Units of the set-ups (see above).
constexpr std::int64_t PositionUnits = 1 << 14;
constexpr std::int64_t HeadingUnits = 1 << 22;
constexpr std::int64_t SpeedUnits = 1 << 24;
// pi and 2 pi in heading units, rounded down: every heading stays inside (-pi, pi].
constexpr std::int64_t PiHeading = 13176794;
constexpr std::int64_t TwoPiHeading = 26353589;

float Position(std::int64_t units) {
    return static_cast<float>(units) / static_cast<float>(PositionUnits);
}

float Heading(std::int64_t units) {
    while (units > PiHeading) {
        units -= TwoPiHeading;
    }
    while (units < -PiHeading) {
        units += TwoPiHeading;
    }
    return static_cast<float>(units) / static_cast<float>(HeadingUnits);
}

float Speed(std::int64_t units) {
    return static_cast<float>(units) / static_cast<float>(SpeedUnits);
}

// Headings of the compass points and diagonals, in heading units (pi/4 rounded as above).
constexpr std::int64_t Quarter = 6588397; // pi/2
constexpr std::int64_t Eighth = 3294199;  // pi/4

TBall At(std::int64_t x, std::int64_t y) {
    return {Position(x), Position(y), 0.0f, 0.0f};
}

TBall Moving(std::int64_t x, std::int64_t y, std::int64_t heading, float speed = CueSpeed) {
    return {Position(x), Position(y), speed, Heading(heading)};
}

constexpr std::int64_t P = PositionUnits; // one pixel

// Cases a random shot hardly ever meets, each long enough for the aftermath to matter.
std::vector<Shot> HardCases() {
    std::vector<Shot> shots;
    const std::uint32_t n = 3000;
    // Touching exactly, touching by a hair, missing by a hair: the contact test's edge, along an
    // axis and along a diagonal whose lengths make 30 exactly (18, 24).
    for (std::int64_t gap : {-2, -1, 0, 1, 2}) {
        shots.push_back(
            {"near-touching-x",
             {Moving(400 * P, 240 * P, 0), At(430 * P + gap, 240 * P), At(800 * P, 100 * P)},
             n});
        shots.push_back({"near-touching-diagonal",
                         {Moving(400 * P, 200 * P, 3889363), At(418 * P + gap, 224 * P + gap),
                          At(100 * P, 400 * P)},
                         n});
        // Struck away from a ball it all but touches: contact with no approach.
        shots.push_back({"near-touching-away",
                         {Moving(400 * P, 240 * P, PiHeading), At(430 * P + gap, 240 * P),
                          At(800 * P, 400 * P)},
                         n});
    }
    // A thin cut: the struck ball's path passes the other at the contact distance.
    for (std::int64_t offset : {-1, 0, 1}) {
        shots.push_back(
            {"grazing",
             {Moving(200 * P, 240 * P, 0), At(500 * P, 270 * P + offset), At(700 * P, 100 * P)},
             n});
    }
    // Cushion corners: straight into each corner along the diagonal (both cushions in one step),
    // resting on a cushion line, and along a cushion.
    const std::int64_t corners[4][3] = {{30 * P, 30 * P, -Quarter - Eighth},
                                        {930 * P, 30 * P, -Eighth},
                                        {30 * P, 450 * P, Quarter + Eighth},
                                        {930 * P, 450 * P, Eighth}};
    for (const auto& c : corners) {
        shots.push_back(
            {"corner", {Moving(c[0], c[1], c[2]), At(480 * P, 200 * P), At(480 * P, 300 * P)}, n});
    }
    shots.push_back(
        {"on-cushion-line",
         {Moving(15 * P, 240 * P, PiHeading), At(480 * P, 200 * P), At(480 * P, 300 * P)},
         n});
    shots.push_back({"along-cushion",
                     {Moving(500 * P, 15 * P, 0), At(480 * P, 200 * P), At(480 * P, 300 * P)},
                     n});
    shots.push_back(
        {"corner-resting",
         {Moving(15 * P, 15 * P, -Quarter - Eighth), At(480 * P, 200 * P), At(480 * P, 300 * P)},
         n});
    // Two balls in the corner's pocket of space at once.
    shots.push_back({"corner-pair",
                     {Moving(40 * P, 40 * P, -Quarter - Eighth), Moving(16 * P, 16 * P, Eighth),
                      At(480 * P, 300 * P)},
                     n});
    // Pairs travelling together: touching and moving alike, along the line of centres, across it
    // and at a slant; then one a little faster than the other.
    for (std::int64_t heading : {std::int64_t{0}, Quarter, Eighth, -Quarter - Eighth}) {
        shots.push_back({"together",
                         {Moving(400 * P, 240 * P, heading), Moving(430 * P, 240 * P, heading),
                          At(100 * P, 100 * P)},
                         n});
        shots.push_back({"together-faster",
                         {Moving(400 * P, 240 * P, heading),
                          Moving(430 * P, 240 * P, heading, Speed(SpeedUnits / 4 - 4096)),
                          At(100 * P, 100 * P)},
                         n});
    }
    // Head on, along an axis and a diagonal.
    shots.push_back(
        {"head-on",
         {Moving(300 * P, 240 * P, 0), Moving(600 * P, 240 * P, PiHeading), At(100 * P, 100 * P)},
         n});
    shots.push_back({"head-on-diagonal",
                     {Moving(300 * P, 100 * P, Eighth), Moving(600 * P, 400 * P, -Quarter - Eighth),
                      At(100 * P, 400 * P)},
                     n});
    // Overlapping balls (a strike can leave them so) and three in a cluster.
    shots.push_back(
        {"overlapping",
         {Moving(400 * P, 240 * P, Quarter), At(420 * P, 240 * P), At(800 * P, 100 * P)},
         n});
    shots.push_back(
        {"cluster", {Moving(300 * P, 240 * P, 0), At(400 * P, 240 * P), At(418 * P, 264 * P)}, n});
    // The start layout struck as a player does first.
    shots.push_back(
        {"start-layout",
         {{StartLayout[0].X, StartLayout[0].Y, CueSpeed, 0.0f}, StartLayout[1], StartLayout[2]},
         n});
    return shots;
}

// splitmix64: the same numbers from the same seed on every processor and library.
struct Random {
    std::uint64_t state;
    std::uint64_t Next() {
        std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    std::int64_t Below(std::int64_t n) { return static_cast<std::int64_t>(Next() % n); }
    std::int64_t Between(std::int64_t lo, std::int64_t hi) { return lo + Below(hi - lo + 1); }
};

// The heading from one position to another, rounded to a grid of 2^-12 radians (see above).
std::int64_t AimUnits(std::int64_t fromX, std::int64_t fromY, std::int64_t toX, std::int64_t toY) {
    const double angle =
        std::atan2(static_cast<double>(toY - fromY), static_cast<double>(toX - fromX));
    return std::lround(angle * 4096.0) * (HeadingUnits / 4096);
}

std::vector<Shot> RandomShots(std::uint64_t count, std::uint32_t maxSteps) {
    std::vector<Shot> shots;
    Random rng{20261216};
    const std::int64_t minX = 15 * P, maxX = 945 * P, minY = 15 * P, maxY = 465 * P;
    for (std::uint64_t s = 0; s < count; ++s) {
        std::int64_t x[BallCount], y[BallCount];
        for (int i = 0; i < BallCount; ++i) {
            x[i] = rng.Between(minX, maxX);
            y[i] = rng.Between(minY, maxY);
        }
        Shot shot{"random", {}, static_cast<std::uint32_t>(rng.Between(maxSteps / 2, maxSteps))};
        const std::int64_t kind = rng.Below(8);
        if (kind < 2) {
            // Ball 1 all but touching ball 0: at the contact distance in integer units, a few
            // units either way (about 2^-13 pixels each).
            shot.kind = "near-touching";
            const std::int64_t contact = 30 * P;
            const std::int64_t dx = rng.Between(-contact, contact);
            auto dy = static_cast<std::int64_t>(
                std::sqrt(static_cast<double>(contact * contact - dx * dx)));
            while (dy * dy > contact * contact - dx * dx) {
                --dy;
            }
            while ((dy + 1) * (dy + 1) <= contact * contact - dx * dx) {
                ++dy;
            }
            dy = (rng.Below(2) == 0 ? dy : -dy) + rng.Between(-3, 3);
            x[0] = rng.Between(minX + contact, maxX - contact);
            y[0] = rng.Between(minY + contact, maxY - contact);
            x[1] = x[0] + dx;
            y[1] = y[0] + dy;
        }
        for (int i = 0; i < BallCount; ++i) {
            shot.balls[i] = At(x[i], y[i]);
        }
        const auto chosen = static_cast<int>(rng.Below(BallCount));
        if (kind == 2) {
            // Every ball moving, as after collisions: any speed up to the cue's.
            shot.kind = "all-moving";
            for (TBall& b : shot.balls) {
                b.Speed = Speed(rng.Between(0, SpeedUnits / 4));
                b.Direction = Heading(rng.Between(-PiHeading, PiHeading));
            }
        } else if (kind < 6) {
            // Aimed at another ball, full or thin (on a table this size balls struck at random
            // seldom meet).
            if (kind >= 3) {
                shot.kind = "aimed";
            }
            const int target = (chosen + 1 + static_cast<int>(rng.Below(2))) % BallCount;
            const std::int64_t aim = AimUnits(x[chosen], y[chosen], x[target], y[target]);
            const double distance = std::hypot(static_cast<double>(x[target] - x[chosen]),
                                               static_cast<double>(y[target] - y[chosen]));
            // Within this angle of the line of centres the strike meets the ball, up to the grid.
            const std::int64_t cut =
                distance > 30.0 * P
                    ? std::lround(std::asin(30.0 * P / distance) * 4096.0) * (HeadingUnits / 4096)
                    : PiHeading;
            shot.balls[chosen].Speed = CueSpeed;
            shot.balls[chosen].Direction = Heading(aim + rng.Between(-cut, cut));
        } else {
            shot.balls[chosen].Speed = CueSpeed;
            shot.balls[chosen].Direction = Heading(rng.Between(-PiHeading, PiHeading));
        }
        shots.push_back(shot);
    }
    return shots;
}

std::uint32_t Bits(float v) {
    return std::bit_cast<std::uint32_t>(v);
}

// FNV-1a over the bits of every stored float.
void Digest(std::uint64_t& hash) {
    for (const TBall& b : Balls) {
        for (float v : {b.X, b.Y, b.Speed, b.Direction}) {
            const std::uint32_t bits = Bits(v);
            for (int k = 0; k < 4; ++k) {
                hash ^= (bits >> (8 * k)) & 0xffu;
                hash *= 0x100000001b3ULL;
            }
        }
    }
}

void PrintState(std::uint32_t step) {
    std::printf("step %u", step);
    for (int i = 0; i < BallCount; ++i) {
        const TBall& b = Balls[i];
        std::printf(" | ball %d X %08x %.9g Y %08x %.9g Speed %08x %.9g Direction %08x %.9g", i,
                    static_cast<unsigned>(Bits(b.X)), static_cast<double>(b.X),
                    static_cast<unsigned>(Bits(b.Y)), static_cast<double>(b.Y),
                    static_cast<unsigned>(Bits(b.Speed)), static_cast<double>(b.Speed),
                    static_cast<unsigned>(Bits(b.Direction)), static_cast<double>(b.Direction));
    }
    std::printf("\n");
}

bool ParseNumber(const char* text, std::uint64_t& value) {
    char* end = nullptr;
    errno = 0;
    const unsigned long long v = std::strtoull(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || text[0] == '-') {
        return false;
    }
    value = v;
    return true;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: determinism_trajectories [--shots N] [--max-steps M] [--trace SHOT] "
                 "[--flip SHOT STEP]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::uint64_t randomShots = 300;
    std::uint64_t maxSteps = 6000;
    std::uint64_t trace = 0;
    bool tracing = false;
    std::uint64_t flipShot = 0;
    std::uint64_t flipStep = 0;
    bool flipping = false;
    for (int a = 1; a < argc; ++a) {
        std::uint64_t* target = nullptr;
        if (std::strcmp(argv[a], "--flip") == 0) {
            flipping = true;
            if (++a == argc || !ParseNumber(argv[a], flipShot)) {
                return Usage();
            }
            target = &flipStep;
        } else if (std::strcmp(argv[a], "--shots") == 0) {
            target = &randomShots;
        } else if (std::strcmp(argv[a], "--max-steps") == 0) {
            target = &maxSteps;
        } else if (std::strcmp(argv[a], "--trace") == 0) {
            target = &trace;
            tracing = true;
        } else {
            return Usage();
        }
        if (++a == argc || !ParseNumber(argv[a], *target)) {
            return Usage();
        }
    }
    if (maxSteps < 2 || maxSteps > 10'000'000) {
        return Usage();
    }

    std::vector<Shot> shots = HardCases();
    const std::vector<Shot> random = RandomShots(randomShots, static_cast<std::uint32_t>(maxSteps));
    shots.insert(shots.end(), random.begin(), random.end());
    if (tracing && trace >= shots.size()) {
        std::fprintf(stderr, "determinism_trajectories: there are %zu shots\n", shots.size());
        return 2;
    }

    for (std::size_t s = tracing ? trace : 0; s < shots.size(); ++s) {
        const Shot& shot = shots[s];
        for (int i = 0; i < BallCount; ++i) {
            Balls[i] = shot.balls[i];
        }
        std::uint64_t hash = 0xcbf29ce484222325ULL;
        Digest(hash);
        if (tracing) {
            PrintState(0);
        }
        for (std::uint32_t step = 1; step <= shot.steps; ++step) {
            SimulationStep();
            if (flipping && s == flipShot && step == flipStep) {
                Balls[0].X = std::bit_cast<float>(Bits(Balls[0].X) ^ 1u);
            }
            if (tracing) {
                PrintState(step);
            } else {
                Digest(hash);
            }
        }
        if (tracing) {
            break;
        }
        std::printf("shot %zu %s steps %u digest %016llx last", s, shot.kind, shot.steps,
                    static_cast<unsigned long long>(hash));
        for (const TBall& b : Balls) {
            for (float v : {b.X, b.Y, b.Speed, b.Direction}) {
                std::printf(" %08x", static_cast<unsigned>(Bits(v)));
            }
        }
        std::printf("\n");
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
