#include "ModelTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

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

TEST (ModelStep, NonFiniteInputLeavesTheOutputsAfterABoundedNumberOfSteps)
{
    // A bad sample in step s is in the crossover and interpolator histories
    // up to step s + 1. The LFE line plays those blocks out in steps s + 7 and
    // s + 8; the analysis frames hold them up to step s + 8, whose synthesis
    // frame overlaps seven further hops; the decimator carries one step more.
    constexpr int badStep = 2;
    constexpr int clearFrom = badStep + 17;
    constexpr double inf = std::numeric_limits<double>::infinity();

    struct Case
    {
        double value;
        int position;
        bool left;
    };

    const Case cases[] = {
        { std::numeric_limits<double>::quiet_NaN(), 0, true },
        { inf, 1023, false },
        { -inf, 500, true },
    };

    for (const Case& tc : cases)
    {
        auto hit = makeReadyModel();
        auto clean = makeReadyModel();
        std::mt19937 rng (6);

        for (int s = 0; s < clearFrom + 3; ++s)
        {
            Frame left = randomFrame (rng);
            Frame right = randomFrame (rng);
            const OutputFrames expected = runStep (*clean, left, right);

            if (s == badStep)
                (tc.left ? left : right)[(size_t) tc.position] = tc.value;

            const OutputFrames out = runStep (*hit, left, right);

            if (s < badStep || s >= clearFrom)
                ASSERT_TRUE (sameBits (out, expected)) << "value " << tc.value << " step " << s;

            if (s == badStep + 7)
                EXPECT_TRUE (std::any_of (out[3].begin(), out[3].end(), [] (double y)
                                          { return ! std::isfinite (y); }))
                    << "the low band reaches the LFE output, value " << tc.value;
        }
    }
}
