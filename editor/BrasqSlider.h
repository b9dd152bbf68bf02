// The vertical gain fader of a channel strip. It shows no value text; the
// strip's gain label does.

#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "BrasqLookAndFeel.h"

class BrasqSlider : public juce::Slider
{
public:
    // The strip binds the fader to `parameter` with a slider attachment.
    explicit BrasqSlider (juce::RangedAudioParameter& parameter);
    ~BrasqSlider() override;

    void paint (juce::Graphics&) override;

private:
    juce::RangedAudioParameter& parameter;
    BrasqLookAndFeel lookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrasqSlider)
};
