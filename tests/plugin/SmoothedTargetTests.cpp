/*
 * Checks setSmoothedTarget, which leaves a running linear ramp alone when the new target is within
 * nearlyEqualTargets' tolerance of the current one, and checks that tolerance directly.
 */
#include "SmoothedTarget.h"

#include <gtest/gtest.h>

#include <limits>

TEST (SmoothedTarget, TargetWithinFloatPrecisionLeavesTheRampGoing)
{
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> smoother;
    smoother.reset (100);
    smoother.setCurrentAndTargetValue (0.0f);
    setSmoothedTarget (smoother, -100.0f);
    smoother.skip (50);

    // nextafter gives the neighbouring float one step toward zero; since it counts as equal, the
    // ramp keeps going and finishes at step 100, which is 50 already skipped plus 50 more.
    setSmoothedTarget (smoother, std::nextafter (-100.0f, 0.0f));
    EXPECT_EQ (smoother.getTargetValue(), -100.0f);
    EXPECT_EQ (smoother.skip (50), -100.0f); // not restarted: done after the original 100 steps

    setSmoothedTarget (smoother, -50.0f);
    EXPECT_TRUE (smoother.isSmoothing());
}

TEST (SmoothedTarget, NearlyEqualUsesAbsoluteAndRelativeTolerance)
{
    // The absolute part of the tolerance is the smallest normal float, so 0 and min match but 0
    // and twice min do not.
    constexpr auto tiny = std::numeric_limits<float>::min();
    EXPECT_TRUE (nearlyEqualTargets (0.0f, tiny));
    EXPECT_FALSE (nearlyEqualTargets (0.0f, 2.0f * tiny));
    EXPECT_TRUE (nearlyEqualTargets (1000.0f, std::nextafter (1000.0f, 2000.0f)));
    EXPECT_FALSE (nearlyEqualTargets (1.0f, 1.001f));
    EXPECT_FALSE (nearlyEqualTargets (std::numeric_limits<float>::infinity(), 1.0e38f));
}
