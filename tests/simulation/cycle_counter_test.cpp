// The calibration of the cycle counter against the millisecond tick count, run
// on fake clocks that share one simulated time line.

#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "fake_clocks.h"
#include "platform/system/clocks.h"
#include "simulation/cycle_counter.h"

namespace {

FakeClocks& fake = FakeClocks::Shared();

class CalibrationTest : public testing::Test {
  protected:
    void SetUp() override {
        saved = TicksPerMicrosecond;
        fake = FakeClocks{};
        SetClockSources(FakeClocks::TickCount, FakeClocks::CycleCounter);
    }
    void TearDown() override {
        SetClockSources(SystemTickCount, SystemCycleCounter);
        TicksPerMicrosecond = saved;
    }
    std::int64_t saved = 0;
};

struct CalibrationCase {
    const char* what;
    std::uint32_t tickAtZero;
    std::uint64_t phaseUs;
    std::uint32_t tickStep;
    std::uint64_t cycleAtZero;
    std::uint64_t num;
    std::uint64_t den;
    std::uint64_t wantWindowMs;
    std::int64_t want;
};

const std::uint64_t NearInt64Max = std::numeric_limits<std::int64_t>::max() - 1000;

TEST_F(CalibrationTest, MeasuresOverTheWindowTheTickCountShows) {
    const CalibrationCase cases[] = {
        {"1 500 000 ticks in 500 ms", 1000, 0, 1, 0, 3, 1, 500, 3},
        // The window opens at the first change seen: a coarse count that changes
        // 7 ms after the start must not make the window 7 ms short.
        {"coarse count, 10 ms at a time", 1000, 3000, 10, 0, 1000, 1, 500, 1000},
        // The divisor is the milliseconds read, not the nominal 500.
        {"16 ms steps give a 512 ms window", 5000, 0, 16, 77, 1000, 1, 512, 1000},
        {"515 ms steps give a 515 ms window", 5000, 0, 515, 77, 100, 1, 515, 100},
        // The unsigned difference carries the tick count over its wrap.
        {"tick count wraps in the window", 0xFFFFFF00u, 0, 1, 0, 2, 1, 500, 2},
        {"coarse tick count wraps in the window", 0xFFFFFFF6u, 0, 16, 0, 7, 1, 512, 7},
        // The cycle difference is a wrapping 64-bit one.
        {"cycle counter passes INT64_MAX", 1000, 0, 1, NearInt64Max, 3, 1, 500, 3},
        // Ties go to the even integer.
        {"2.5 rounds to 2", 1000, 0, 1, 0, 5, 2, 500, 2},
        {"8.5 rounds to 8", 1000, 0, 1, 0, 17, 2, 500, 8},
        {"9.5 rounds to 10", 1000, 0, 1, 0, 19, 2, 500, 10},
        {"17.5 rounds to 18", 1000, 0, 1, 0, 35, 2, 500, 18},
        // The scale 0.001 is not exact in binary: 3500 ticks per ms times 0.001
        // lands just below 3.5, so this is no tie.
        {"3500 ticks per ms times 0.001 gives 3", 1000, 0, 1, 0, 7, 2, 500, 3},
        {"2.6 rounds to 3", 1000, 0, 1, 0, 13, 5, 500, 3},
    };
    for (const CalibrationCase& c : cases) {
        fake = FakeClocks{};
        fake.tickAtZero = c.tickAtZero;
        fake.phaseUs = c.phaseUs;
        fake.tickStep = c.tickStep;
        fake.cycleAtZero = c.cycleAtZero;
        fake.num = c.num;
        fake.den = c.den;
        TicksPerMicrosecond = -1;

        CalibrateCycleCounter();

        EXPECT_EQ(TicksPerMicrosecond, c.want) << c.what;
        EXPECT_EQ(fake.cycleReads, 2) << c.what;
        EXPECT_EQ(fake.cycleTimeUs[1] - fake.cycleTimeUs[0], c.wantWindowMs * 1000) << c.what;
        // The window starts at the first change of the tick count.
        const std::uint64_t firstChangeUs = (c.tickStep * 1000 - c.phaseUs % (c.tickStep * 1000));
        EXPECT_EQ(fake.cycleTimeUs[0], firstChangeUs + FakeClocks::UsPerTickRead) << c.what;
    }
}

TEST(CycleCounterSeamTest, RealClocksCalibrateToAPositiveRate) {
    const std::int64_t saved = TicksPerMicrosecond;
    SetClockSources(SystemTickCount, SystemCycleCounter);
    const std::int64_t before = ReadCycleCounter();
    CalibrateCycleCounter();
    EXPECT_GT(ReadCycleCounter(), before);
    EXPECT_GT(TicksPerMicrosecond, 0);
    TicksPerMicrosecond = saved;
}

} // namespace

namespace {

// With no clocks installed (a program that forgot, or a tool that never paces)
// the calibration must still end rather than spin on a tick count that never moves.
TEST(CycleCounterSeamTest, WithoutInstalledClocksTheCalibrationStillEnds) {
    const std::int64_t saved = TicksPerMicrosecond;
    SetClockSources(nullptr, nullptr);
    const std::int64_t before = ReadCycleCounter();
    CalibrateCycleCounter();
    EXPECT_GT(ReadCycleCounter(), before);
    EXPECT_GE(TicksPerMicrosecond, 0);
    SetClockSources(SystemTickCount, SystemCycleCounter);
    TicksPerMicrosecond = saved;
}

} // namespace
