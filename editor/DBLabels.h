// The dB scale that stands beside a pair of channel meters, from +12 dB at
// the top to -60 dB at the bottom.

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class DBLabels : public juce::Component
{
public:
    // Cached as an image: the texts are laid out again only on a resize.
    DBLabels();
    ~DBLabels() override = default;

    void paint (juce::Graphics&) override;
    void resized() override {}

    void drawdBDataPoints (int index, juce::Rectangle<float>& area, juce::Rectangle<float>& scaleArea, juce::Graphics& g);

    // The box of label `index` for a text `textWidth` wide: centred on the
    // label's level, as high as the data font whatever the text size.
    static juce::Rectangle<int> getLabelBox (int index, int textWidth, juce::Rectangle<float> area, juce::Rectangle<float> scaleArea);

    // The level in dB that label `index` (0 to 9) marks.
    static float getLabeldBValue (int index);

private:
    float marginProportion = 0.04f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DBLabels)
};
