#include "ModelTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
constexpr long modelDelay = 7442;

// The LFE output of `steps` steps with the given frames, concatenated.
template <typename Model = UpmixModel, typename FrameSource>
Frame lfeOutput (int steps, FrameSource frames)
{
    auto model = makeReadyModel<Model>();
    Frame y;
    for (int s = 0; s < steps; ++s)
    {
        Frame left, right;
        frames (s, left, right);
        const OutputFrames out = runStep (*model, left, right);
        y.insert (y.end(), out[3].begin(), out[3].end());
    }
    return y;
}
} // namespace

// Exact zeros outside the filters' reach are a property of the literal
// direct-form sums, so this runs against the reference model; the production
// model's fast convolution leaves rounding noise there, and
// ModelEquivalenceTests holds its impulse responses to the reference.
TEST (LfePath, ImpulseResponseIsSymmetricAboutTheModelDelay)
{
    struct Case
    {
        long position; // input sample, counted across frames
        bool left;
    };

    for (const Case tc : { Case { 100, true }, Case { 1000, false }, Case { 2047, true } })
    {
        const Frame y = lfeOutput<reference::UpmixModel> (11, [&] (int s, Frame& left, Frame& right)
                                                          {
            left = right = constantFrame (0.0);
            const long offset = tc.position - s * 1024L;
            if (offset >= 0 && offset < 1024)
                (tc.left ? left : right)[(size_t) offset] = 1.0; });

        const long centre = tc.position + modelDelay;
        ASSERT_LT (centre + 400, (long) y.size());
        const double peak = y[(size_t) centre];
        EXPECT_EQ (std::max_element (y.begin(), y.end()) - y.begin(), centre);

        // 250 samples of crossover plus 12 each for interpolator and decimator.
        for (long d = 1; d <= 400; ++d)
        {
            const double after = y[(size_t) (centre + d)];
            const double before = y[(size_t) (centre - d)];
            ASSERT_NEAR (after, before, 1e-15 * peak) << "position " << tc.position << " distance " << d;
            if (d > 274)
                ASSERT_EQ (after, 0.0) << d;
        }

        for (long i = 0; i < centre - 274; ++i)
            ASSERT_EQ (y[(size_t) i], 0.0) << i;
    }
}

TEST (LfePath, ConstantInputSettlesAtTheLfeGainTimesTwiceTheDcGain)
{
    const double v = 0.25;
    const double G = 0.5 + 0.4999795274499099 * 0.9999590548998198;
    const double expected = 0.707 * 2.0 * G * v;

    auto model = makeReadyModel();
    const Frame input = constantFrame (v);
    OutputFrames out;
    // The switch-on transient of the high band has left the analysis frames
    // and the overlap-add tails after sixteen steps.
    for (int s = 0; s < 18; ++s)
        out = runStep (*model, input, input);

    for (int c = 0; c < 6; ++c)
    {
        for (double y : out[c])
        {
            if (c == 3)
                ASSERT_NEAR (y, expected, 1e-14 * expected);
            else
                ASSERT_NEAR (y, 0.0, 1e-9 * v) << "channel " << c;
        }
    }
}

TEST (LfePath, LeftOnlyGivesHalfOfEqualLeftAndRight)
{
    std::mt19937 rng (7);
    std::vector<Frame> frames;
    for (int s = 0; s < 10; ++s)
        frames.push_back (randomFrame (rng));

    const Frame leftOnly = lfeOutput (10, [&] (int s, Frame& left, Frame& right)
                                      {
        left = frames[(size_t) s];
        right = constantFrame (0.0); });
    const Frame both = lfeOutput (10, [&] (int s, Frame& left, Frame& right)
                                  { left = right = frames[(size_t) s]; });

    // Doubling is exact in binary floating point, so this holds to the bit.
    for (size_t i = 0; i < both.size(); ++i)
        ASSERT_EQ (both[i], 2.0 * leftOnly[i]) << i;

    EXPECT_NE (both.back(), 0.0);
}

TEST (LfePath, ALowBandBlockArrivesSevenStepsLaterAndNeverEarlier)
{
    constexpr int blockStep = 2;
    std::mt19937 rng (8);
    const Frame block = randomFrame (rng);

    const Frame y = lfeOutput (blockStep + 8, [&] (int s, Frame& left, Frame& right)
                               {
        left = s == blockStep ? block : constantFrame (0.0);
        right = constantFrame (0.0); });

    for (size_t i = 0; i < (size_t) (blockStep + 7) * 1024; ++i)
        ASSERT_EQ (y[i], 0.0) << i;

    const auto arrival = y.begin() + (blockStep + 7) * 1024;
    EXPECT_TRUE (std::any_of (arrival, arrival + 1024, [] (double v)
                              { return v != 0.0; }));
}
