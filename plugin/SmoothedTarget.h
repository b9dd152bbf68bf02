// Retargeting a juce::SmoothedValue with a tolerance: a new target that is
// equal to the present one within float precision leaves a ramp under way
// alone, where JUCE 7's own setTargetValue would restart it.

#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <limits>

// True when a and b differ by no more than the smallest normal value, or by
// no more than the type's epsilon times the larger of their magnitudes.
template <typename Value>
bool nearlyEqualTargets (Value a, Value b) noexcept
{
    if (a == b)
        return true;

    if (! std::isfinite (a) || ! std::isfinite (b))
        return false;

    const auto difference = std::abs (a - b);
    return difference <= std::numeric_limits<Value>::min()
           || difference <= std::numeric_limits<Value>::epsilon() * std::max (std::abs (a), std::abs (b));
}

template <typename Value, typename SmoothingType>
void setSmoothedTarget (juce::SmoothedValue<Value, SmoothingType>& smoother, Value newTarget) noexcept
{
    if (! nearlyEqualTargets (newTarget, smoother.getTargetValue()))
        smoother.setTargetValue (newTarget);
}
