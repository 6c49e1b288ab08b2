// About a million steps of random shots, played one after another from wherever
// the balls came to lie, with the table's rules checked after every step.

#include <cmath>
#include <iostream>
#include <limits>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "soak.h"

namespace {

struct SoakCase {
    std::uint64_t seed;
    std::uint64_t steps;
};
void PrintTo(const SoakCase& c, std::ostream* os) {
    *os << c.steps << " steps from seed " << c.seed;
}

class SoakTest : public ::testing::TestWithParam<SoakCase> {};

TEST_P(SoakTest, EveryStepKeepsTheTableRules) {
    soak::Options options;
    options.seed = GetParam().seed;
    options.steps = GetParam().steps;
    const soak::Figures f = soak::Run(options);

    EXPECT_EQ(f.violation, "");
    EXPECT_EQ(f.steps, options.steps);
    // The run met the cases that matter, not just open table: balls meet about
    // once in every few thousand steps.
    EXPECT_GT(f.shots, 20u);
    EXPECT_GT(f.contacts, 10u);

    std::cout << "seed " << options.seed << ": " << f.steps << " steps, " << f.shots << " shots, "
              << f.contacts << " contacts; worst drift " << f.worstDrift << " (step "
              << f.worstDriftStep << "), worst speed " << f.worstSpeed << " (step "
              << f.worstSpeedStep << ")\n";
    RecordProperty("shots", std::to_string(f.shots));
    RecordProperty("worst_drift", std::to_string(f.worstDrift));
    RecordProperty("worst_speed", std::to_string(f.worstSpeed));
}

// Four seeds of a quarter of a million steps each: more variety of start
// positions than one long run, the same cost.
INSTANTIATE_TEST_SUITE_P(Seeds, SoakTest,
                         ::testing::Values(SoakCase{1, 250'000}, SoakCase{2, 250'000},
                                           SoakCase{0x5eed, 250'000}, SoakCase{20240611, 250'000}),
                         [](const ::testing::TestParamInfo<SoakCase>& info) {
                             return "seed_" + std::to_string(info.param.seed);
                         });

TEST(SoakRunTest, ASeedNamesTheSameRun) {
    // A broken rule is reported by seed and step; replaying them must lead back
    // to the same table.
    soak::Options options;
    options.seed = 99;
    options.steps = 40'000;
    const soak::Figures first = soak::Run(options);
    const TBall after[BallCount] = {Balls[0], Balls[1], Balls[2]};
    const soak::Figures second = soak::Run(options);
    EXPECT_EQ(first.shots, second.shots);
    EXPECT_EQ(first.contacts, second.contacts);
    EXPECT_EQ(first.worstDrift, second.worstDrift);
    EXPECT_EQ(first.worstSpeed, second.worstSpeed);
    for (int i = 0; i < BallCount; ++i) {
        EXPECT_EQ(Balls[i].X, after[i].X);
        EXPECT_EQ(Balls[i].Y, after[i].Y);
    }
}

// The checker itself must catch every kind of broken table, or a soak that
// passes says nothing.
struct BrokenCase {
    const char* what;
    TBall balls[BallCount];
    const char* mentions;
};
void PrintTo(const BrokenCase& c, std::ostream* os) {
    *os << c.what;
}

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float Inf = std::numeric_limits<float>::infinity();
constexpr double CueStart = double{CueSpeed} * CueSpeed;

class CheckTableTest : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(CheckTableTest, NamesWhatIsWrong) {
    const BrokenCase& c = GetParam();
    const std::string message = soak::CheckTable(c.balls, CueStart);
    EXPECT_NE(message.find(c.mentions), std::string::npos) << c.what << ": \"" << message << "\"";
}

INSTANTIATE_TEST_SUITE_P(
    Broken, CheckTableTest,
    ::testing::Values(BrokenCase{"NaN position",
                                 {{NaN, 100, 0.25f, 0}, {470, 300, 0, 0}, {580, 160, 0, 0}},
                                 "X is nan"},
                      BrokenCase{"infinite speed",
                                 {{360, 160, 0, 0}, {470, 300, Inf, 0}, {580, 160, 0, 0}},
                                 "Speed is inf"},
                      BrokenCase{"NaN heading",
                                 {{360, 160, 0.25f, 0}, {470, 300, 0, 0}, {580, 160, 0, NaN}},
                                 "Direction is nan"},
                      BrokenCase{"past the left cushion",
                                 {{14.99f, 160, 0.25f, 0}, {470, 300, 0, 0}, {580, 160, 0, 0}},
                                 "left the table"},
                      BrokenCase{"past the bottom cushion",
                                 {{360, 160, 0.25f, 0}, {470, 465.01f, 0, 0}, {580, 160, 0, 0}},
                                 "left the table"},
                      BrokenCase{"faster than the cue",
                                 {{360, 160, 0.2501f, 0}, {470, 300, 0, 0}, {580, 160, 0, 0}},
                                 "runs at"},
                      BrokenCase{"negative speed",
                                 {{360, 160, 0.25f, 0}, {470, 300, -0.001f, 0}, {580, 160, 0, 0}},
                                 "runs at"},
                      BrokenCase{"heading beyond pi",
                                 {{360, 160, 0.25f, 3.2f}, {470, 300, 0, 0}, {580, 160, 0, 0}},
                                 "heads"},
                      BrokenCase{"energy gained",
                                 {{360, 160, 0.25f, 0}, {470, 300, 0.01f, 0}, {580, 160, 0, 0}},
                                 "drifted"},
                      BrokenCase{"energy lost",
                                 {{360, 160, 0.2498f, 0}, {470, 300, 0, 0}, {580, 160, 0, 0}},
                                 "drifted"}),
    [](const ::testing::TestParamInfo<BrokenCase>& info) {
        std::string name = info.param.what;
        for (char& ch : name) {
            if (ch == ' ') {
                ch = '_';
            }
        }
        return name;
    });

TEST(CheckTableTest, AcceptsATableRightAtItsLimits) {
    // Centres on the cushion limits, the cue speed shared out between balls,
    // and headings of the float nearest pi either way.
    const float piF = static_cast<float>(PiL);
    const float share = static_cast<float>(std::sqrt(CueStart / 2));
    const TBall balls[BallCount] = {
        {15.0f, 15.0f, share, piF}, {945.0f, 465.0f, share, -piF}, {15.0f, 465.0f, 0.0f, 0.0f}};
    EXPECT_EQ(soak::CheckTable(balls, CueStart), "");
}

} // namespace
