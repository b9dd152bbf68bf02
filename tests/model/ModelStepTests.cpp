#include "ModelTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

TEST (ModelStep, ZeroInputAfterResetGivesExactZeros)
{
    auto model = makeReadyModel();
    std::mt19937 rng (3);
    for (int s = 0; s < 5; ++s)
        runStep (*model, randomFrame (rng), randomFrame (rng));

    model->reset();
    const Frame zeros = constantFrame (0.0);

    for (int s = 0; s < 20; ++s)
    {
        const OutputFrames out = runStep (*model, zeros, zeros);
        for (int c = 0; c < 6; ++c)
            for (double y : out[c])
                ASSERT_EQ (y, 0.0) << "step " << s << " channel " << c;
    }
}

TEST (ModelStep, ResetMidStreamMatchesAFreshInstance)
{
    // Nine steps leave the decimator's tap index and the analysis write
    // positions away from their starting values.
    auto used = makeReadyModel();
    std::mt19937 rng (4);
    for (int s = 0; s < 9; ++s)
        runStep (*used, randomFrame (rng), randomFrame (rng));

    used->reset();
    auto fresh = makeReadyModel();

    for (int s = 0; s < 12; ++s)
    {
        const Frame left = randomFrame (rng);
        const Frame right = randomFrame (rng);
        ASSERT_TRUE (sameBits (runStep (*used, left, right), runStep (*fresh, left, right))) << "step " << s;
    }
}

TEST (ModelStep, InstancesSteppedSideBySideAreIndependent)
{
    auto a = makeReadyModel();
    auto b = makeReadyModel();
    auto alone = makeReadyModel();
    std::mt19937 rng (5);

    for (int s = 0; s < 10; ++s)
    {
        const Frame left = randomFrame (rng);
        const Frame right = randomFrame (rng);
        const OutputFrames fromA = runStep (*a, left, right);
        runStep (*b, randomFrame (rng), randomFrame (rng));
        ASSERT_TRUE (sameBits (fromA, runStep (*alone, left, right))) << "step " << s;
    }
}

// Instances made and stepped on several threads at once (the first of them
// makes the shared transform plans) give the same bits as when each runs
// alone.
TEST (ModelStep, InstancesOnSeveralThreadsMatchTheirRunsAlone)
{
    constexpr int threadCount = 4;
    constexpr int steps = 8;

    auto runInstance = [] (int seed)
    {
        auto model = makeReadyModel();
        std::mt19937 rng ((unsigned) seed);
        std::vector<OutputFrames> outputs;
        for (int s = 0; s < steps; ++s)
            outputs.push_back (runStep (*model, randomFrame (rng), randomFrame (rng)));
        return outputs;
    };

    std::vector<std::vector<OutputFrames>> together (threadCount);
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t)
        threads.emplace_back ([&, t]
                              { together[(size_t) t] = runInstance (100 + t); });
    for (auto& thread : threads)
        thread.join();

    for (int t = 0; t < threadCount; ++t)
    {
        const auto alone = runInstance (100 + t);
        for (int s = 0; s < steps; ++s)
            ASSERT_TRUE (sameBits (together[(size_t) t][(size_t) s], alone[(size_t) s])) << "thread " << t << " step " << s;
    }
}

namespace
{
constexpr int badStep = 2;

struct NonFiniteCase
{
    double value;
    int position;
    bool left;
};

constexpr double inf = std::numeric_limits<double>::infinity();
const NonFiniteCase nonFiniteCases[] = {
    { std::numeric_limits<double>::quiet_NaN(), 0, true },
    { inf, 1023, false },
    { -inf, 500, true },
};

// Steps a twin with one bad input sample beside a clean one and checks that
// they agree bit for bit before the sample and from step badStep + 17 on.
// Returns the first step whose LFE output is non-finite (-1 if none).
//
// A bad sample in step s is in the crossover and interpolator histories up
// to step s + 1. The LFE line plays those blocks out in steps s + 7 and
// s + 8; the analysis frames hold them up to step s + 8, whose synthesis
// frame overlaps seven further hops; the decimator carries one step more.
template <typename Model>
int expectBoundedRecovery (const NonFiniteCase& tc)
{
    constexpr int clearFrom = badStep + 17;
    auto hit = makeReadyModel<Model>();
    auto clean = makeReadyModel<Model>();
    std::mt19937 rng (6);
    int lfeArrival = -1;

    for (int s = 0; s < clearFrom + 3; ++s)
    {
        Frame left = randomFrame (rng);
        Frame right = randomFrame (rng);
        const OutputFrames expected = runStep (*clean, left, right);

        if (s == badStep)
            (tc.left ? left : right)[(size_t) tc.position] = tc.value;

        const OutputFrames out = runStep (*hit, left, right);

        if (s < badStep || s >= clearFrom)
            EXPECT_TRUE (sameBits (out, expected)) << "value " << tc.value << " step " << s;

        if (lfeArrival < 0 && std::any_of (out[3].begin(), out[3].end(), [] (double y)
                                           { return ! std::isfinite (y); }))
            lfeArrival = s;
    }
    return lfeArrival;
}
} // namespace

// Through the literal full sums, whose zero taps turn an infinity into NaN
// (0 * inf), even the last sample of a frame reaches the LFE output seven
// steps later.
TEST (ModelStep, LiteralNonFiniteInputReachesTheLfeSevenStepsLaterAndLeaves)
{
    for (const auto& tc : nonFiniteCases)
        EXPECT_EQ (expectBoundedRecovery<reference::UpmixModel> (tc), badStep + 7) << "value " << tc.value;
}

// The production filters skip the zero taps (the interpolator's phase 0 is a
// copy, the decimator's branch 1 its centre coefficient), so a bad sample at
// the very end of a frame reaches the LFE output one step later.
TEST (ModelStep, NonFiniteInputLeavesTheOutputsAfterABoundedNumberOfSteps)
{
    for (const auto& tc : nonFiniteCases)
    {
        const int arrival = expectBoundedRecovery<UpmixModel> (tc);
        EXPECT_GE (arrival, badStep + 7) << "value " << tc.value;
        EXPECT_LE (arrival, badStep + 8) << "value " << tc.value;
    }
}
