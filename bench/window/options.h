#pragma once
// The window bench's command line.

#include <string>
#include <vector>

struct Options {
    double secondsPerPosition = 5.0;
    double warmupSeconds = 0.5;
    double idleSeconds = 10.0;
    double launchedAt = 0.0; // seconds since the epoch, as the caller's clock read it
    // The dial positions and the frame-work limit come from the caller (scripts/bench
    // takes them from bench/render.py's targets), so that they are written in one place.
    std::vector<int> positions;
    double workLimitUs = 0.0;
    bool showProgram = true;     // the program's own ShowTable
    bool showWholeTrial = false; // a trial that copies and repaints the whole picture
    int aimRounds = 2;           // rounds of the aiming path; 0 leaves aiming out
    double aimIntervalMs = 4.0;  // between two aiming moves, the event loop runs
    std::string outPath;         // where to write the figures (standard output if empty)
};

void Usage(const char* name);

// False for anything it cannot use; `o` is then left half filled.
bool ParseOptions(int argc, char** argv, Options& o);
