#pragma once
// Clocks for tests, installed through SetClockSources in place of the system's
// tick count and cycle counter. None of them depends on how fast the machine
// runs: their time moves only when they are read.
//
//   SteppingTickCount / SteppingCycleCounter  one millisecond, and 1000 cycles,
//       per read: the calibration passes at once and gives 0 ticks per
//       microsecond, so every frame pause of a shot is over at its first read
//       (the window tests).
//   FakeClocks                                one time line shared by both
//       counters, with the tick count's grain, phase and wrap and the cycle
//       counter's rate chosen per case (the calibration's tests).
//   FakeCounter                               a cycle counter that moves one
//       tick per read plus whatever a test adds to stand for slow work, and
//       reports every read (the shot loop's tests).

#include <cstdint>
#include <functional>
#include <stdexcept>

inline std::uint32_t SteppingTickCount() {
    static std::uint32_t ticks = 0;
    return ++ticks;
}
inline std::int64_t SteppingCycleCounter() {
    static std::int64_t cycles = 0;
    cycles += 1000;
    return cycles;
}

// One simulated time line in microseconds. Every read of the tick count costs
// UsPerTickRead, so the reads land exactly on each tick boundary; the cycle
// counter runs at num/den ticks per microsecond from cycleAtZero.
struct FakeClocks {
    static constexpr std::uint64_t UsPerTickRead = 100;
    std::uint64_t nowUs = 0;
    std::uint32_t tickAtZero = 0;
    std::uint64_t phaseUs = 0;  // the tick count's boundaries lie at (k * step * 1000 - phaseUs)
    std::uint32_t tickStep = 1; // the tick count advances this many ms at a time
    std::uint64_t cycleAtZero = 0;
    std::uint64_t num = 1;
    std::uint64_t den = 1;
    long tickReads = 0;
    int cycleReads = 0;
    std::int64_t cycleValue[2] = {};
    std::uint64_t cycleTimeUs[2] = {};

    // The one time line the two functions below read.
    static FakeClocks& Shared() {
        static FakeClocks clocks;
        return clocks;
    }

    static std::uint32_t TickCount() {
        FakeClocks& fake = Shared();
        // A broken wait would spin for ever; fail instead.
        if (++fake.tickReads > 50'000'000) {
            throw std::runtime_error("tick count read without end");
        }
        const std::uint64_t ms = (fake.nowUs + fake.phaseUs) / 1000;
        const std::uint32_t value =
            fake.tickAtZero + static_cast<std::uint32_t>(ms / fake.tickStep * fake.tickStep);
        fake.nowUs += UsPerTickRead;
        return value;
    }

    static std::int64_t CycleCounter() {
        FakeClocks& fake = Shared();
        const std::int64_t value =
            static_cast<std::int64_t>(fake.cycleAtZero + fake.nowUs * fake.num / fake.den);
        if (fake.cycleReads < 2) {
            fake.cycleValue[fake.cycleReads] = value;
            fake.cycleTimeUs[fake.cycleReads] = fake.nowUs;
        }
        ++fake.cycleReads;
        return value;
    }
};

// A counter that moves on by one tick at every read, plus whatever a test adds
// to `value` to stand for slow work.
struct FakeCounter {
    std::uint64_t value = 1'000'000;
    long reads = 0;
    // Told of every read, with the value read.
    std::function<void(std::int64_t)> onRead;

    static FakeCounter& Shared() {
        static FakeCounter counter;
        return counter;
    }

    static std::int64_t CycleCounter() {
        FakeCounter& counter = Shared();
        // A wait that never ends would spin for ever; fail instead.
        if (++counter.reads > 20'000'000) {
            throw std::runtime_error("cycle counter read without end");
        }
        const auto value = static_cast<std::int64_t>(counter.value);
        counter.value += 1;
        if (counter.onRead) {
            counter.onRead(value);
        }
        return value;
    }
};
