/*
 * The vertical gain fader keeps its own look and feel installed from construction to destruction
 * and paints itself entirely through that look's linear slider drawing, over its whole bounds.
 */
#include "BrasqSlider.h"

BrasqSlider::BrasqSlider (juce::RangedAudioParameter& parameterToUse)
    : juce::Slider (juce::Slider::LinearVertical, juce::Slider::NoTextBox)
    , parameter (parameterToUse)
{
    setLookAndFeel (&lookAndFeel);
}

BrasqSlider::~BrasqSlider()
{
    // Cleared before the member look and feel is destroyed, so the component never keeps pointing
    // at a destroyed one.
    setLookAndFeel (nullptr);
}

void BrasqSlider::paint (juce::Graphics& g)
{
    // The look and feel places the thumb from the value and the range itself.
    getLookAndFeel().drawLinearSlider (g,
                                       0,
                                       0,
                                       getWidth(),
                                       getHeight(),
                                       (float) getValue(),
                                       (float) getMinimum(),
                                       (float) getMaximum(),
                                       getSliderStyle(),
                                       *this);
}
