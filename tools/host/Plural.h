// Counts in messages: "1 channel", "6 channels".

#pragma once

#include <juce_core/juce_core.h>

inline juce::String countOf (juce::int64 count, const juce::String& singular)
{
    return juce::String (count) + " " + singular + (count == 1 ? "" : "s");
}
