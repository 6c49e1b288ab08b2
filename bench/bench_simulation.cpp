// Cost of the simulation step, of its two halves, and of the extended-precision
// library calls it is made of. A frame is eight steps, so a step must stay far
// below the smallest frame pause (1000 us) divided by eight.

#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include <benchmark/benchmark.h>

#include "simulation/arithmetic.h"
#include "simulation/extended_functions.h"
#include "simulation/physics.h"
#include "simulation/table.h"

namespace {

// The scenarios every step benchmark runs, defined once here.
enum class TScenario {
    // The usual shot: one ball struck from the start layout, no contact for a while.
    OneBallRunning,
    // Three balls in a small box, all running at the cue speed in random headings:
    // they meet at once and then now and then, as they spread over the table.
    Cluster,
    // The worst case: three overlapping balls that exchange at every step, all
    // three pairs in contact.
    AllPairsTouching,
};

struct TScenarioName {
    TScenario Scenario;
    const char* Name;      // in BM_SimulationStep_<Name>
    const char* ShortName; // in BM_StepProgram/<ShortName>, BM_StepPortable/<ShortName>
};

constexpr TScenarioName Scenarios[] = {
    {TScenario::Cluster, "Cluster", "cluster"},
    {TScenario::OneBallRunning, "OneBallRunning", "one_ball"},
    {TScenario::AllPairsTouching, "AllPairsTouching", "all_pairs_touching"},
};

void Seed(TBall (&balls)[BallCount], TScenario scenario, std::mt19937& rng) {
    switch (scenario) {
    case TScenario::OneBallRunning:
        for (int i = 0; i < BallCount; ++i) {
            balls[i] = StartLayout[i];
        }
        balls[2].Speed = CueSpeed;
        balls[2].Direction = 0.3f;
        break;
    case TScenario::Cluster: {
        std::uniform_real_distribution<float> box(0.0f, 60.0f);
        std::uniform_real_distribution<float> heading(static_cast<float>(-PiL),
                                                      static_cast<float>(PiL));
        for (TBall& b : balls) {
            b = {450.0f + box(rng), 210.0f + box(rng), CueSpeed, heading(rng)};
        }
        break;
    }
    case TScenario::AllPairsTouching:
        balls[0] = {400.0f, 240.0f, CueSpeed, 0.2f};
        balls[1] = {410.0f, 245.0f, CueSpeed, 2.0f};
        balls[2] = {405.0f, 250.0f, CueSpeed, -1.5f};
        break;
    }
}

// Re-seeds every this many steps, outside the timing; the lone ball runs on.
constexpr std::int64_t StepsPerSeed = 4096;

template <typename TStep>
void RunSteps(benchmark::State& state, TScenario scenario, TBall (&balls)[BallCount], TStep step) {
    std::mt19937 rng(1u);
    Seed(balls, scenario, rng);
    std::int64_t steps = 0;
    for (auto _ : state) {
        step();
        if (scenario != TScenario::OneBallRunning && ++steps % StepsPerSeed == 0) {
            state.PauseTiming();
            Seed(balls, scenario, rng);
            state.ResumeTiming();
        }
    }
    benchmark::DoNotOptimize(balls);
    state.SetItemsProcessed(state.iterations());
}

// The program's own step on the program's ball set.
void BM_SimulationStep(benchmark::State& state, TScenario scenario) {
    RunSteps(state, scenario, Balls, [] { SimulationStep(); });
}

// One step in a given arithmetic, on a ball set of its own: ProgramArithmetic
// is what the program runs (the x87 long double on x86, TExtended elsewhere);
// PortableArithmetic is TExtended, here on x86 for comparison.
template <typename A> void BM_Step(benchmark::State& state, TScenario scenario) {
    TBall balls[BallCount];
    RunSteps(state, scenario, balls, [&] { TPhysics<A>::Step(balls); });
}

[[maybe_unused]] const bool ScenariosRegistered = [] {
    for (const TScenarioName& s : Scenarios) {
        benchmark::RegisterBenchmark((std::string("BM_SimulationStep_") + s.Name).c_str(),
                                     BM_SimulationStep, s.Scenario);
    }
    for (const TScenarioName& s : Scenarios) {
        benchmark::RegisterBenchmark((std::string("BM_StepProgram/") + s.ShortName).c_str(),
                                     BM_Step<ProgramArithmetic>, s.Scenario);
    }
    for (const TScenarioName& s : Scenarios) {
        benchmark::RegisterBenchmark((std::string("BM_StepPortable/") + s.ShortName).c_str(),
                                     BM_Step<PortableArithmetic>, s.Scenario);
    }
    return true;
}();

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
BENCHMARK_CAPTURE(BM_Libm, cosl_heading, Cosl, -PiL, PiL);
BENCHMARK_CAPTURE(BM_Libm, sinl_heading, Sinl, -PiL, PiL);
BENCHMARK_CAPTURE(BM_Libm, atanl_ratio, Atanl, -50.0L, 50.0L);
BENCHMARK_CAPTURE(BM_Libm, sqrtl_speed_squared, Sqrtl, 0.0L, 0.125L);
BENCHMARK_CAPTURE(BM_Libm, expl_pause_exponent, Expl, 0.0L, 2.3L);

// The same in double, for comparison.
void BM_CosDouble(benchmark::State& state) {
    const auto values = Values(-PiL, PiL);
    std::size_t i = 0;
    for (auto _ : state) {
        double r = std::cos(static_cast<double>(values[i++ % ValueCount]));
        benchmark::DoNotOptimize(r);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CosDouble);

} // namespace
