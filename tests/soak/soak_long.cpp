// The long soak: soak_long [steps [seed]], by default 10^8 steps from seed 1.
// Prints the figures; exits with 1 at the first broken rule, 2 on bad arguments.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "soak.h"

namespace {

bool ParseCount(const char* text, std::uint64_t& value) {
    char* end = nullptr;
    // Accepts 100000000 as well as 1e8.
    const long double v = std::strtold(text, &end);
    if (end == text || *end != '\0' || !(v >= 0) || v > 1.8e19L) {
        return false;
    }
    value = static_cast<std::uint64_t>(v);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    soak::Options options;
    options.steps = 100'000'000;
    if (argc > 3 || (argc > 1 && !ParseCount(argv[1], options.steps)) ||
        (argc > 2 && !ParseCount(argv[2], options.seed))) {
        std::fprintf(stderr, "usage: %s [steps (default 1e8) [seed (default 1)]]\n", argv[0]);
        return 2;
    }

    // Wall time and processor time: on a busy machine the second is the fairer
    // figure.
    const auto t0 = std::chrono::steady_clock::now();
    const std::clock_t c0 = std::clock();
    const soak::Figures f = soak::Run(options);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double cpuSeconds = static_cast<double>(std::clock() - c0) / CLOCKS_PER_SEC;

    std::printf("seed          %llu\n", static_cast<unsigned long long>(options.seed));
    std::printf("steps         %llu\n", static_cast<unsigned long long>(f.steps));
    std::printf("shots         %llu\n", static_cast<unsigned long long>(f.shots));
    std::printf("contacts      %llu\n", static_cast<unsigned long long>(f.contacts));
    std::printf("worst drift   %.3e (relative, at step %llu)\n", f.worstDrift,
                static_cast<unsigned long long>(f.worstDriftStep));
    std::printf("worst speed   %.9g (cue %.9g, at step %llu)\n", double{f.worstSpeed},
                double{CueSpeed}, static_cast<unsigned long long>(f.worstSpeedStep));
    std::printf("time          %.1f s wall, %.1f s processor (%.0f ns of processor per step)\n",
                seconds, cpuSeconds,
                f.steps ? cpuSeconds * 1e9 / static_cast<double>(f.steps) : 0.0);
    if (!f.violation.empty()) {
        std::printf("BROKEN        %s\n", f.violation.c_str());
        return 1;
    }
    std::printf("result        every rule held after every step\n");
    return 0;
}
