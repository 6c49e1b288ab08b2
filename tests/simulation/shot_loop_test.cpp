// The shot loop on a fake window and a fake cycle counter: the frame's order of
// work, the pacing, the stop, a nested shot, and the frame pause per dial position.

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fake_clocks.h"
#include "float_bits.h"
#include "platform/system/clocks.h"
#include "simulation/cycle_counter.h"
#include "simulation/shot_loop.h"
#include "simulation/table.h"

namespace {

constexpr std::int64_t TestTicksPerMicrosecond = 3;

struct Frame {
    float xAtDispatch = 0;     // ball 0's X when the frame's dispatch begins
    std::uint8_t position = 0; // the dial position handed out in this frame
    bool dialRead = false;
    bool painted = false;
    std::vector<std::int64_t> reads; // counter reads between the dial read and RedrawBalls
    TBall paintedBalls[BallCount] = {};
};

// Records every call in order into `trace`: D dispatch, P dial, B RedrawBalls,
// S ShowPicture, C a run of counter reads.
class FakeView : public TShotView {
  public:
    std::function<void(int frame)> onDispatch;
    std::function<void(int frame)> onPaint;
    std::function<std::uint8_t(int frame)> dial = [](int) -> std::uint8_t { return 100; };

    std::vector<Frame> frames;
    std::vector<int> open; // frames begun and not yet shown; nested shots stack here
    std::string trace;
    std::vector<float> otherReadX; // ball 0's X at each read outside a frame's wait

    void DispatchEvents() override {
        trace += 'D';
        Frame f;
        f.xAtDispatch = Balls[0].X;
        frames.push_back(f);
        const int index = static_cast<int>(frames.size()) - 1;
        open.push_back(index);
        if (onDispatch) {
            onDispatch(index);
        }
    }
    std::uint8_t DialPosition() override {
        trace += 'P';
        if (open.empty()) {
            ADD_FAILURE() << "dial read outside a frame";
            return 100;
        }
        Frame& f = frames[open.back()];
        f.dialRead = true;
        f.position = dial(open.back());
        return f.position;
    }
    void RedrawBalls() override {
        trace += 'B';
        if (open.empty()) {
            ADD_FAILURE() << "RedrawBalls outside a frame";
            return;
        }
        Frame& f = frames[open.back()];
        f.painted = true;
        for (int i = 0; i < BallCount; ++i) {
            f.paintedBalls[i] = Balls[i];
        }
        if (onPaint) {
            onPaint(open.back());
        }
    }
    void ShowPicture() override {
        trace += 'S';
        if (open.empty()) {
            ADD_FAILURE() << "ShowPicture outside a frame";
            return;
        }
        open.pop_back();
    }

    void NoteRead(std::int64_t value) {
        if (trace.empty() || trace.back() != 'C') {
            trace += 'C';
        }
        if (!open.empty()) {
            Frame& f = frames[open.back()];
            if (f.dialRead && !f.painted) {
                f.reads.push_back(value);
                return;
            }
        }
        otherReadX.push_back(Balls[0].X);
    }
};

FakeCounter& counter = FakeCounter::Shared();

std::int64_t Ticks(std::uint8_t position) {
    return FramePause(position) * TestTicksPerMicrosecond;
}

class ShotLoopTest : public testing::Test {
  protected:
    void SetUp() override {
        savedTicks = TicksPerMicrosecond;
        TicksPerMicrosecond = TestTicksPerMicrosecond;
        counter = FakeCounter{};
        counter.onRead = [this](std::int64_t value) { view.NoteRead(value); };
        SetClockSources(SystemTickCount, FakeCounter::CycleCounter);
        Running = false;
        Balls[0] = {100.0f, 240.0f, 0.25f, 0.0f};
        Balls[1] = {800.0f, 100.0f, 0.0f, 0.0f};
        Balls[2] = {800.0f, 400.0f, 0.0f, 0.0f};
    }
    void TearDown() override {
        SetClockSources(SystemTickCount, SystemCycleCounter);
        TicksPerMicrosecond = savedTicks;
        Running = false;
    }

    void StopInFrame(int stopFrame) {
        view.onDispatch = [stopFrame](int frame) {
            if (frame == stopFrame) {
                Running = false;
            }
        };
    }

    // Each wait after the first ends at the first read that reaches the target,
    // the previous frame's last read plus its pause; the target wraps in 64 bits.
    // Returns how many frames found their target already passed.
    int CheckPacing(int from, int to) {
        int immediate = 0;
        for (int k = from; k < to; ++k) {
            const Frame& previous = view.frames[k - 1];
            const Frame& frame = view.frames[k];
            if (previous.reads.empty()) {
                ADD_FAILURE() << "frame " << k - 1 << " read no counter before painting";
                continue;
            }
            const auto target =
                static_cast<std::int64_t>(static_cast<std::uint64_t>(previous.reads.back()) +
                                          static_cast<std::uint64_t>(Ticks(previous.position)));
            const std::size_t n = frame.reads.size();
            EXPECT_GE(n, 2u) << "frame " << k;
            if (n < 2) {
                continue;
            }
            EXPECT_GE(frame.reads[n - 2], target) << "frame " << k;
            for (std::size_t r = 0; r + 2 < n; ++r) {
                if (frame.reads[r] >= target) {
                    ADD_FAILURE() << "frame " << k << ": the wait went on after read " << r
                                  << " reached the target";
                    break;
                }
            }
            immediate += n == 2 ? 1 : 0;
        }
        return immediate;
    }

    FakeView view;
    std::int64_t savedTicks = 0;
};

TEST_F(ShotLoopTest, FramesComeEveryEightStepsInAFixedOrder) {
    StopInFrame(4);
    RunShot(view);

    // One read before the first step, then per frame: dispatch, dial, wait, paint, show.
    EXPECT_EQ(view.trace, "CDPCBSDPCBSDPCBSDPCBSDPCBS");
    ASSERT_EQ(view.otherReadX.size(), 1u);
    EXPECT_TRUE(SameFloat(view.otherReadX[0], 100.0f));
    ASSERT_EQ(view.frames.size(), 5u);
    for (int k = 0; k < 5; ++k) {
        // Eight steps of 0.25 before each dispatch.
        EXPECT_TRUE(SameFloat(view.frames[k].xAtDispatch, 100.0f + 2.0f * (k + 1)))
            << "frame " << k;
    }
}

TEST_F(ShotLoopTest, FirstFrameHasNoWaitAndLaterFramesWaitTheirPause) {
    const std::uint8_t positions[] = {100, 0, 60, 37, 100, 255};
    view.dial = [&positions](int frame) { return positions[frame]; };
    StopInFrame(5);
    RunShot(view);

    ASSERT_EQ(view.frames.size(), 6u);
    // The target of the first wait is the read at the start of the shot.
    EXPECT_EQ(view.frames[0].reads.size(), 2u);
    // Every later wait runs its full pause: the dial read in one frame times the next.
    EXPECT_EQ(CheckPacing(1, 6), 0);
    for (int k = 1; k < 6; ++k) {
        EXPECT_EQ(view.frames[k].reads.size(),
                  static_cast<std::size_t>(Ticks(positions[k - 1]) + 1))
            << "frame " << k;
    }
}

TEST_F(ShotLoopTest, SlowFrameBuildsNoBacklog) {
    // The redraw of frame 1 takes ten pauses.
    view.onPaint = [](int frame) {
        if (frame == 1) {
            counter.value += 10 * static_cast<std::uint64_t>(Ticks(100));
        }
    };
    StopInFrame(4);
    RunShot(view);

    ASSERT_EQ(view.frames.size(), 5u);
    EXPECT_EQ(CheckPacing(1, 5), 1);
    // The wait after the slow frame ends at once ...
    EXPECT_EQ(view.frames[2].reads.size(), 2u);
    // ... and pacing restarts from there: the next wait is a whole pause again.
    EXPECT_EQ(view.frames[3].reads.size(), static_cast<std::size_t>(Ticks(100) + 1));
    EXPECT_EQ(view.frames[4].reads.size(), static_cast<std::size_t>(Ticks(100) + 1));
}

TEST_F(ShotLoopTest, StopTakesEffectAtTheEndOfItsFrame) {
    StopInFrame(2);
    RunShot(view);

    EXPECT_FALSE(Running);
    EXPECT_EQ(view.trace, "CDPCBSDPCBSDPCBS");
    ASSERT_EQ(view.frames.size(), 3u);
    // The frame that saw the stop still waits, paints and shows.
    EXPECT_EQ(CheckPacing(1, 3), 0);
    EXPECT_EQ(view.frames[2].reads.size(), static_cast<std::size_t>(Ticks(100) + 1));
    // No step after it: the last picture is where the balls are.
    EXPECT_TRUE(SameFloat(Balls[0].X, 106.0f));
    for (int i = 0; i < BallCount; ++i) {
        EXPECT_TRUE(SameBall(view.frames[2].paintedBalls[i], Balls[i])) << "ball " << i;
    }
}

TEST_F(ShotLoopTest, NestedShotEndsThenTheOuterFinishesItsFrame) {
    // Frame 1's dispatch completes a new cue gesture, which starts a shot inside
    // the running one; the inner shot is stopped in its second frame (frame 3).
    bool started = false;
    view.onDispatch = [&](int frame) {
        if (frame == 1 && !started) {
            started = true;
            RunShot(view);
        } else if (frame == 3) {
            Running = false;
        }
    };
    RunShot(view);

    EXPECT_FALSE(Running);
    EXPECT_EQ(view.trace, "C"
                          "DPCBS"
                          "D"
                          "C"
                          "DPCBS"
                          "DPCBS"
                          "PCBS");
    ASSERT_EQ(view.frames.size(), 4u);
    // The inner shot starts afresh: its first frame does not wait.
    EXPECT_EQ(view.frames[2].reads.size(), 2u);
    EXPECT_EQ(view.frames[3].reads.size(), static_cast<std::size_t>(Ticks(100) + 1));
    // The outer frame's target passed while the inner shot ran.
    EXPECT_EQ(view.frames[1].reads.size(), 2u);
    // 16 outer and 16 inner steps, none after the outer frame's redraw.
    EXPECT_TRUE(SameFloat(Balls[0].X, 108.0f));
    for (int i = 0; i < BallCount; ++i) {
        EXPECT_TRUE(SameBall(view.frames[1].paintedBalls[i], Balls[i])) << "ball " << i;
    }
}

TEST_F(ShotLoopTest, TargetWrapsNearTheTopOfTheCounter) {
    // A few pauses below INT64_MAX. A target past the top wraps to a negative
    // value, which the signed comparison finds passed at once; once the counter
    // itself has wrapped the pacing goes on as before. Each frame's work takes
    // half a pause, as real work would take some time.
    const std::int64_t work = Ticks(100) / 2;
    view.onPaint = [work](int) { counter.value += static_cast<std::uint64_t>(work); };
    counter.value = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) -
                    5 * static_cast<std::uint64_t>(Ticks(100));
    StopInFrame(11);
    RunShot(view);

    ASSERT_EQ(view.frames.size(), 12u);
    EXPECT_GE(CheckPacing(1, 12), 1);
    EXPECT_LT(view.frames[11].reads.back(), 0); // the counter did wrap
    EXPECT_EQ(view.frames[11].reads.size(), static_cast<std::size_t>(Ticks(100) - work + 1));
}

TEST(FramePauseTest, TableOfPositions) {
    const std::int64_t table[] = {9974, 7925, 6297, 5003, 3975, 3158, 2509, 1994, 1584, 1259, 1000};
    for (int k = 0; k <= 10; ++k) {
        EXPECT_EQ(FramePause(static_cast<std::uint8_t>(10 * k)), table[k]) << "position " << 10 * k;
    }
}

TEST(FramePauseTest, EveryPositionIsTheRoundedExponential) {
    // The dial stops at 100, but the loop takes any byte; beyond 100 the exponent
    // is negative and the pause keeps shrinking.
    std::int64_t previous = std::numeric_limits<std::int64_t>::max();
    for (int p = 0; p <= 255; ++p) {
        const long double exact = std::exp(static_cast<long double>(100 - p) * 0.023L) * 1000.0L;
        const std::int64_t got = FramePause(static_cast<std::uint8_t>(p));
        EXPECT_EQ(got, static_cast<std::int64_t>(std::nearbyint(exact))) << "position " << p;
        EXPECT_LE(std::fabs(static_cast<long double>(got) - exact), 0.5L) << "position " << p;
        EXPECT_LE(got, previous) << "position " << p;
        previous = got;
    }
}

} // namespace
