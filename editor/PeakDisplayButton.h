// A clickable readout of the highest peak of one channel. It polls its value
// source, keeps the highest value it has shown until clicked, and turns red
// while the current peak is at or above 0 dB.

#pragma once

#include <atomic>
#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

#include "BrasqLookAndFeel.h"
#include "StyledControls.h"

namespace juce
{
class PeakDisplayButton : public Component, public Timer
{
public:
    static constexpr int pollIntervalMs = 50;

    // The source returns a level in dB and must not be empty.
    explicit PeakDisplayButton (std::function<float()>&& peakSource);
    ~PeakDisplayButton() override;

    // Updates the readout's colour and text; draws nothing itself.
    void paint (Graphics&) override;
    void resized() override;
    void timerCallback() override;

private:
    std::function<float()> peakSource;
    std::atomic<float> currentPeak { -60.0f };
    BrasqLookAndFeel lookAndFeel;
    float heldPeak = -60.0f;
    ValueDisplayButton valueDisplay;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PeakDisplayButton)
};
} // namespace juce
