#include "options.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

void Usage(const char* name) {
    std::fprintf(stderr,
                 "usage: %s --positions P,P,... --work-limit-us US [--seconds S] [--warmup S]\n"
                 "          [--idle S] [--launched-at EPOCH_SECONDS] [--show program|whole|both]\n"
                 "          [--aim-rounds N] [--aim-interval MS] [--out FILE]\n"
                 "  --positions  dial positions to run a shot at, 0..100 (scripts/bench passes\n"
                 "               those bench/render.py's targets name)\n"
                 "  --work-limit-us  the frame's work is counted against this many\n"
                 "               microseconds (frames over it, ShowTable's share of them)\n"
                 "  --seconds    measured seconds of shot at each dial position (default 5)\n"
                 "  --warmup     seconds of each shot left out of the figures (default 0.5)\n"
                 "  --idle       seconds of idle event loop for the CPU figure (default 10;\n"
                 "               0 leaves it out)\n"
                 "  --launched-at  the wall-clock time (seconds since the epoch, e.g. bash's\n"
                 "               $EPOCHREALTIME) just before this program was started\n"
                 "  --show       program: the program's ShowTable; whole: a bench-side trial\n"
                 "               that copies and repaints the whole picture each frame\n"
                 "               (default program)\n"
                 "  --aim-rounds rounds of the aiming path, about 200 moves each (default 2;\n"
                 "               0 leaves aiming out)\n"
                 "  --aim-interval  milliseconds of event loop between two aiming moves\n"
                 "               (default 4: a mouse that reports 250 times a second)\n"
                 "  --out        write the figures (JSON) to FILE, not to standard output\n",
                 name);
}

namespace {

bool ParsePositions(const std::string& value, std::vector<int>& positions) {
    positions.clear();
    std::stringstream list(value);
    std::string item;
    while (std::getline(list, item, ',')) {
        char* end = nullptr;
        const long p = std::strtol(item.c_str(), &end, 10);
        if (item.empty() || *end != '\0' || p < 0 || p > 100) {
            return false;
        }
        positions.push_back(static_cast<int>(p));
    }
    return !positions.empty();
}

} // namespace

bool ParseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) {
            return false;
        }
        const std::string value = argv[++i];
        char* end = nullptr;
        if (arg == "--launched-at") {
            o.launchedAt = std::strtod(value.c_str(), &end);
            if (*end != '\0' || !(o.launchedAt > 0.0)) {
                return false;
            }
        } else if (arg == "--seconds" || arg == "--warmup" || arg == "--idle" ||
                   arg == "--aim-interval" || arg == "--work-limit-us") {
            const double v = std::strtod(value.c_str(), &end);
            if (value.empty() || *end != '\0' || !(v >= 0.0)) {
                return false;
            }
            (arg == "--seconds"        ? o.secondsPerPosition
             : arg == "--warmup"       ? o.warmupSeconds
             : arg == "--aim-interval" ? o.aimIntervalMs
             : arg == "--idle"         ? o.idleSeconds
                                       : o.workLimitUs) = v;
        } else if (arg == "--aim-rounds") {
            const long n = std::strtol(value.c_str(), &end, 10);
            if (value.empty() || *end != '\0' || n < 0 || n > 100) {
                return false;
            }
            o.aimRounds = static_cast<int>(n);
        } else if (arg == "--out") {
            if (value.empty()) {
                return false;
            }
            o.outPath = value;
        } else if (arg == "--positions") {
            if (!ParsePositions(value, o.positions)) {
                return false;
            }
        } else if (arg == "--show") {
            o.showProgram = value == "program" || value == "both";
            o.showWholeTrial = value == "whole" || value == "both";
            if (!o.showProgram && !o.showWholeTrial) {
                return false;
            }
        } else {
            return false;
        }
    }
    return o.secondsPerPosition > 0.0 && !o.positions.empty() && o.workLimitUs > 0.0;
}
