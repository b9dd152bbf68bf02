/*
 * Paints the channel-count notice: a dark fill inside a 2-pixel blue border, the title
 * bottom-aligned in the upper half and the message, on up to two lines, top-aligned below it, so
 * the two meet at the middle.
 */
#include "ChannelAlert.h"

#include "SharedConstants.h"

void ChannelAlert::paint (juce::Graphics& g)
{
    g.fillAll (brasqColours::darkGrey);

    g.setColour (brasqColours::blue);
    g.drawRect (getLocalBounds().toFloat(), 2.0f);

    auto area = getLocalBounds();
    const auto titleHeight = juce::jmin ((int) ((float) getHeight() * 0.5f), getHeight());
    const auto titleArea = area.removeFromTop (titleHeight);

    g.setColour (juce::Colours::white);
    g.setFont (lookAndFeel.getAlertWindowTitleFont());
    g.drawFittedText ("Increase Channel Count", titleArea, juce::Justification::centredBottom, 1, 1.0f);

    g.setFont (lookAndFeel.getAlertWindowMessageFont());
    g.drawFittedText ("Configure your audio for 5.1 audio output", area, juce::Justification::centredTop, 2, 1.0f);
}
