// The notice the main editor shows while the host gives fewer than six
// output channels. A plain child component, never a modal window.

#pragma once

#include "BrasqLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

class ChannelAlert : public juce::Component
{
public:
    ChannelAlert() = default;
    ~ChannelAlert() override = default;

    void paint (juce::Graphics& g) override;

private:
    // Only its two alert fonts are used; it is never installed.
    BrasqLookAndFeel lookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChannelAlert)
};
