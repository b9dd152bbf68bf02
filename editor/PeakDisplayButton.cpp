#include "PeakDisplayButton.h"

#include <cmath>

#include "SharedConstants.h"

namespace juce
{
PeakDisplayButton::PeakDisplayButton (std::function<float()>&& peakSourceToUse)
    : peakSource (std::move (peakSourceToUse))
{
    currentPeak.store (-60.0f);
    heldPeak = -60.0f;
    startTimer (pollIntervalMs);

    valueDisplay.setLookAndFeel (&lookAndFeel);
    addAndMakeVisible (valueDisplay);
    valueDisplay.onClick = [this]
    { heldPeak = peakSource(); };
    valueDisplay.setColour (TextButton::buttonColourId, brasqColours::softblack);
    valueDisplay.setColour (TextButton::buttonOnColourId, brasqColours::softblack);
    valueDisplay.setColour (TextButton::textColourOnId, brasqColours::brightGrey);
}

PeakDisplayButton::~PeakDisplayButton()
{
    stopTimer();
    valueDisplay.setLookAndFeel (nullptr);
}

void PeakDisplayButton::timerCallback()
{
    // != is true for NaN, so a NaN source repaints on every poll.
    if (peakSource() != currentPeak.load())
    {
        currentPeak.store (peakSource());
        repaint();
    }
}

void PeakDisplayButton::paint (Graphics&)
{
    // The colour follows the current peak, the text the held one.
    const float current = currentPeak.load();
    valueDisplay.setColour (TextButton::textColourOffId, current >= 0.0f ? Colours::red : brasqColours::brightGrey);

    // A click during a NaN reading would otherwise keep the hold at NaN for good.
    heldPeak = std::isnan (heldPeak) ? current : jmax (heldPeak, current);

    const auto text = heldPeak <= -60.0f ? String ("-Inf") : String ((double) heldPeak, 1);
    if (text != valueDisplay.getButtonText())
        valueDisplay.setButtonText (text);
}

void PeakDisplayButton::resized()
{
    valueDisplay.setBounds (0, 0, getWidth(), getHeight());
}
} // namespace juce
