// How close the start-up calibration of the cycle counter comes to the counter's
// true rate, with the system's own tick count: CLOCK_MONOTONIC in milliseconds on
// Linux, GetTickCount on Windows (in steps of about 15.6 ms there).
//
//   calibration_accuracy [CALIBRATIONS, default 10] [REFERENCE-SECONDS, default 4]
//
// The reference is the counter's rate over a long window against the standard
// library's steady clock (nanoseconds on Linux, the performance counter on
// Windows), measured before and after the calibrations; the two must agree for
// the figures to mean anything. Prints the tick count's step sizes as seen by a
// tight loop, then each calibration's TicksPerMicrosecond and its error against
// the reference, then a summary line.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

#include "platform/system/clocks.h"
#include "simulation/cycle_counter.h"

namespace {

// Counter ticks per microsecond over `seconds` of the steady clock.
double ReferenceRate(double seconds) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const std::int64_t c0 = SystemCycleCounter();
    auto now = start;
    while (std::chrono::duration<double>(now - start).count() < seconds) {
        now = Clock::now();
    }
    const std::int64_t c1 = SystemCycleCounter();
    const double us = std::chrono::duration<double, std::micro>(now - start).count();
    return static_cast<double>(c1 - c0) / us;
}

// How far the tick count moves each time it moves, over about `ms` milliseconds.
std::map<std::uint32_t, int> TickSteps(std::uint32_t ms) {
    std::map<std::uint32_t, int> steps;
    const std::uint32_t start = SystemTickCount();
    std::uint32_t last = start;
    while (static_cast<std::uint32_t>(last - start) < ms) {
        const std::uint32_t now = SystemTickCount();
        if (now != last) {
            ++steps[now - last];
            last = now;
        }
    }
    return steps;
}

// What one calibration read, kept by the clock sources below: the calibration
// reads the cycle counter twice, at the window's two ends, and its last tick
// count read is the window's end.
struct Window {
    std::vector<std::uint32_t> ticks;
    std::vector<std::int64_t> cycles;
};
Window window;

std::uint32_t RecordedTickCount() {
    window.ticks.push_back(SystemTickCount());
    return window.ticks.back();
}

std::int64_t RecordedCycleCounter() {
    window.cycles.push_back(SystemCycleCounter());
    return window.cycles.back();
}

// The rate the calibration measured before it rounded it to an integer.
double UnroundedRate(const Window& w) {
    if (w.cycles.size() != 2 || w.ticks.size() < 3) {
        return NAN;
    }
    std::size_t first = 1;
    while (first < w.ticks.size() && w.ticks[first] == w.ticks[0]) {
        ++first;
    }
    const std::uint32_t ms = w.ticks.back() - w.ticks[first];
    return static_cast<double>(w.cycles[1] - w.cycles[0]) / ms / 1000.0;
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 10;
    const double seconds = argc > 2 ? std::atof(argv[2]) : 4.0;
    if (runs < 1 || !(seconds > 0.0)) {
        std::fprintf(stderr, "usage: calibration_accuracy [CALIBRATIONS] [REFERENCE-SECONDS]\n");
        return 2;
    }
    SetClockSources(RecordedTickCount, RecordedCycleCounter);

    std::printf("tick count steps over 500 ms (step ms: times):");
    for (const auto& [step, times] : TickSteps(500)) {
        std::printf(" %u: %d", step, times);
    }
    std::printf("\n");

    const double before = ReferenceRate(seconds);
    std::vector<std::int64_t> results;
    std::vector<double> unrounded;
    for (int i = 0; i < runs; ++i) {
        window = Window{};
        CalibrateCycleCounter();
        results.push_back(TicksPerMicrosecond);
        unrounded.push_back(UnroundedRate(window));
    }
    const double after = ReferenceRate(seconds);
    const double reference = (before + after) / 2.0;
    std::printf("reference: %.3f ticks/us before, %.3f after (%.0f s each)\n", before, after,
                seconds);

    double worst = 0.0;
    double worstUnrounded = 0.0;
    for (std::size_t i = 0; i < results.size(); ++i) {
        const double error = (static_cast<double>(results[i]) - reference) / reference * 100.0;
        const double errorUnrounded = (unrounded[i] - reference) / reference * 100.0;
        worst = std::max(worst, std::fabs(error));
        worstUnrounded = std::max(worstUnrounded, std::fabs(errorUnrounded));
        std::printf("calibration %2zu: TicksPerMicrosecond %lld (%+.3f %%), before rounding %.3f "
                    "(%+.3f %%)\n",
                    i + 1, static_cast<long long>(results[i]), error, unrounded[i], errorUnrounded);
    }
    const auto [low, high] = std::minmax_element(results.begin(), results.end());
    std::printf("summary: %d calibrations, TicksPerMicrosecond %lld to %lld, reference %.3f, "
                "largest error %.3f %% (%.3f %% before rounding)\n",
                runs, static_cast<long long>(*low), static_cast<long long>(*high), reference, worst,
                worstUnrounded);
    return 0;
}
