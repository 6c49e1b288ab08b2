// Cost of the simulation step, of its two halves, and of the extended-precision
// library calls it is made of. A frame is eight steps, so a step must stay far
// below the smallest frame pause (1000 us) divided by eight.

#include <array>
#include <cmath>
#include <cstdint>
#include <random>

#include <benchmark/benchmark.h>

#include "simulation/physics.h"
#include "simulation/table.h"

namespace {

constexpr long double Pi = PiL;

// Three balls in a small box, all running at the cue speed in random headings:
// they meet at once and then now and then, as they spread over the table.
void SeedCluster(std::mt19937& rng) {
    std::uniform_real_distribution<float> box(0.0f, 60.0f);
    std::uniform_real_distribution<float> heading(static_cast<float>(-Pi), static_cast<float>(Pi));
    for (TBall& b : Balls) {
        b = {450.0f + box(rng), 210.0f + box(rng), CueSpeed, heading(rng)};
    }
}

// Re-seeds every this many steps, outside the timing.
constexpr std::int64_t StepsPerSeed = 4096;

void BM_SimulationStep_Cluster(benchmark::State& state) {
    std::mt19937 rng(1u);
    SeedCluster(rng);
    std::int64_t steps = 0;
    for (auto _ : state) {
        SimulationStep();
        if (++steps % StepsPerSeed == 0) {
            state.PauseTiming();
            SeedCluster(rng);
            state.ResumeTiming();
        }
    }
    benchmark::DoNotOptimize(Balls);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SimulationStep_Cluster);

// The usual shot: one ball struck from the start layout, no contact for a while.
void BM_SimulationStep_OneBallRunning(benchmark::State& state) {
    for (int i = 0; i < BallCount; ++i) {
        Balls[i] = StartLayout[i];
    }
    Balls[2].Speed = CueSpeed;
    Balls[2].Direction = 0.3f;
    for (auto _ : state) {
        SimulationStep();
    }
    benchmark::DoNotOptimize(Balls);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SimulationStep_OneBallRunning);

// The worst case: three overlapping balls that exchange at every step, all
// three pairs in contact.
void BM_SimulationStep_AllPairsTouching(benchmark::State& state) {
    auto seed = [] {
        Balls[0] = {400.0f, 240.0f, CueSpeed, 0.2f};
        Balls[1] = {410.0f, 245.0f, CueSpeed, 2.0f};
        Balls[2] = {405.0f, 250.0f, CueSpeed, -1.5f};
    };
    seed();
    std::int64_t steps = 0;
    for (auto _ : state) {
        SimulationStep();
        if (++steps % StepsPerSeed == 0) {
            state.PauseTiming();
            seed();
            state.ResumeTiming();
        }
    }
    benchmark::DoNotOptimize(Balls);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SimulationStep_AllPairsTouching);

// One step in a given arithmetic, on a ball set of its own: `Extended` is what
// the program runs (the x87 long double on x86, TExtended elsewhere); TExtended
// is the portable arithmetic, here on x86 for comparison. Three scenarios: one
// ball running alone, a cluster that meets now and then, all pairs touching.
template <typename Real> void BM_Step(benchmark::State& state, int scenario) {
    TBall balls[BallCount];
    std::mt19937 rng(1u);
    auto seed = [&] {
        if (scenario == 0) {
            for (int i = 0; i < BallCount; ++i) {
                balls[i] = StartLayout[i];
            }
            balls[2].Speed = CueSpeed;
            balls[2].Direction = 0.3f;
        } else if (scenario == 1) {
            std::uniform_real_distribution<float> box(0.0f, 60.0f);
            std::uniform_real_distribution<float> heading(-3.14159f, 3.14159f);
            for (TBall& b : balls) {
                b = {450.0f + box(rng), 210.0f + box(rng), CueSpeed, heading(rng)};
            }
        } else {
            balls[0] = {400.0f, 240.0f, CueSpeed, 0.2f};
            balls[1] = {410.0f, 245.0f, CueSpeed, 2.0f};
            balls[2] = {405.0f, 250.0f, CueSpeed, -1.5f};
        }
    };
    seed();
    std::int64_t steps = 0;
    for (auto _ : state) {
        TPhysics<Real>::Step(balls);
        if (scenario != 0 && ++steps % StepsPerSeed == 0) {
            state.PauseTiming();
            seed();
            state.ResumeTiming();
        }
    }
    benchmark::DoNotOptimize(balls);
    state.SetItemsProcessed(state.iterations());
}
void BM_StepProgram(benchmark::State& state, int scenario) {
    BM_Step<Extended>(state, scenario);
}
void BM_StepPortable(benchmark::State& state, int scenario) {
    BM_Step<TExtended>(state, scenario);
}
BENCHMARK_CAPTURE(BM_StepProgram, one_ball, 0);
BENCHMARK_CAPTURE(BM_StepProgram, cluster, 1);
BENCHMARK_CAPTURE(BM_StepProgram, all_pairs_touching, 2);
BENCHMARK_CAPTURE(BM_StepPortable, one_ball, 0);
BENCHMARK_CAPTURE(BM_StepPortable, cluster, 1);
BENCHMARK_CAPTURE(BM_StepPortable, all_pairs_touching, 2);

// The portable functions and operations alone.
void BM_Portable(benchmark::State& state, TExtended (*fn)(const TExtended&), float low,
                 float high) {
    std::mt19937 rng(7u);
    std::uniform_real_distribution<float> d(low, high);
    std::array<TExtended, 1024> values;
    for (TExtended& x : values) {
        x = TExtended(d(rng));
    }
    std::size_t i = 0;
    for (auto _ : state) {
        TExtended r = fn(values[i++ % values.size()]);
        benchmark::DoNotOptimize(r);
    }
    state.SetItemsProcessed(state.iterations());
}
TExtended PortableSquare(const TExtended& x) {
    return x * x;
}
TExtended PortableQuotient(const TExtended& x) {
    return TExtended(1) / x;
}
TExtended PortableSum(const TExtended& x) {
    return x + TExtended(0.3f);
}
BENCHMARK_CAPTURE(BM_Portable, sin_heading, Sin, -3.14159f, 3.14159f);
BENCHMARK_CAPTURE(BM_Portable, cos_heading, Cos, -3.14159f, 3.14159f);
BENCHMARK_CAPTURE(BM_Portable, atan_ratio, Atan, -50.0f, 50.0f);
BENCHMARK_CAPTURE(BM_Portable, sqrt_speed_squared, Sqrt, 0.0f, 0.125f);
BENCHMARK_CAPTURE(BM_Portable, exp_pause_exponent, Exp, 0.0f, 2.3f);
BENCHMARK_CAPTURE(BM_Portable, multiply, PortableSquare, -1.0f, 1.0f);
BENCHMARK_CAPTURE(BM_Portable, divide, PortableQuotient, 0.1f, 1.0f);
BENCHMARK_CAPTURE(BM_Portable, add, PortableSum, -1.0f, 1.0f);

void BM_MoveBall(benchmark::State& state) {
    Balls[0] = {480.0f, 240.0f, CueSpeed, 0.7f};
    for (auto _ : state) {
        MoveBall(0);
    }
    benchmark::DoNotOptimize(Balls);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MoveBall);

void BM_CollideBalls_Contact(benchmark::State& state) {
    const TBall first{400.0f, 240.0f, CueSpeed, 0.2f};
    const TBall second{420.0f, 250.0f, CueSpeed, 2.0f};
    for (auto _ : state) {
        // Restored each time, so every call does the whole exchange on the same input.
        Balls[0] = first;
        Balls[1] = second;
        CollideBalls(0, 1);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CollideBalls_Contact);

void BM_CollideBalls_Apart(benchmark::State& state) {
    Balls[0] = {100.0f, 240.0f, CueSpeed, 0.2f};
    Balls[1] = {800.0f, 250.0f, CueSpeed, 2.0f};
    for (auto _ : state) {
        CollideBalls(0, 1);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CollideBalls_Apart);

// The library calls alone, on the kind of values the step feeds them.
constexpr std::size_t ValueCount = 1024;

std::array<long double, ValueCount> Values(long double low, long double high) {
    std::mt19937 rng(7u);
    std::uniform_real_distribution<double> d(static_cast<double>(low), static_cast<double>(high));
    std::array<long double, ValueCount> v{};
    for (long double& x : v) {
        // Headings and components are stored as floats; so are these.
        x = static_cast<float>(d(rng));
    }
    return v;
}

void BM_Libm(benchmark::State& state, long double (*fn)(long double), long double low,
             long double high) {
    const auto values = Values(low, high);
    std::size_t i = 0;
    for (auto _ : state) {
        long double r = fn(values[i++ % ValueCount]);
        benchmark::DoNotOptimize(r);
    }
    state.SetItemsProcessed(state.iterations());
}

long double Cosl(long double x) {
    return std::cos(x);
}
long double Sinl(long double x) {
    return std::sin(x);
}
long double Atanl(long double x) {
    return std::atan(x);
}
long double Sqrtl(long double x) {
    return std::sqrt(x);
}
long double Expl(long double x) {
    return std::exp(x);
}

// Headings in [-pi, pi]; arc tangents of component ratios; square roots of sums
// of squared speeds; the pause's exponent.
BENCHMARK_CAPTURE(BM_Libm, cosl_heading, Cosl, -Pi, Pi);
BENCHMARK_CAPTURE(BM_Libm, sinl_heading, Sinl, -Pi, Pi);
BENCHMARK_CAPTURE(BM_Libm, atanl_ratio, Atanl, -50.0L, 50.0L);
BENCHMARK_CAPTURE(BM_Libm, sqrtl_speed_squared, Sqrtl, 0.0L, 0.125L);
BENCHMARK_CAPTURE(BM_Libm, expl_pause_exponent, Expl, 0.0L, 2.3L);

// The same in double, for comparison.
void BM_CosDouble(benchmark::State& state) {
    const auto values = Values(-Pi, Pi);
    std::size_t i = 0;
    for (auto _ : state) {
        double r = std::cos(static_cast<double>(values[i++ % ValueCount]));
        benchmark::DoNotOptimize(r);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CosDouble);

} // namespace
