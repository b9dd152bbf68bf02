// The input panel: gain fader, gain label, meter and peak readout for the
// left and right inputs, a dB scale between the meters and a link button
// that couples the two gains.

#pragma once

#include "BrasqChannelMeter.h"
#include "BrasqLookAndFeel.h"
#include "BrasqSlider.h"
#include "ChannelStripCommon.h"
#include "DBLabels.h"
#include "PeakDisplayButton.h"
#include "PluginProcessor.h"

#include <atomic>

class BrasqInputChannelSet : public juce::Component, public juce::Slider::Listener
{
public:
    BrasqInputChannelSet (BrasqUpmixAudioProcessor& processor, juce::ValueTree mouseOverTree, juce::StringRef gainIdA, juce::StringRef gainIdB);
    ~BrasqInputChannelSet() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void sliderValueChanged (juce::Slider* slider) override;

private:
    BrasqUpmixAudioProcessor& audioProcessor;
    juce::ValueTree mouseOverTree;
    std::atomic<bool> mouseInside { false };

    BrasqSlider sliderA, sliderB;
    juce::AudioProcessorValueTreeState::SliderAttachment sliderAttachmentA, sliderAttachmentB;
    GainLabel gainLabelA, gainLabelB;
    juce::BrasqChannelMeter meterA, meterB;
    juce::PeakDisplayButton peakDisplayA, peakDisplayB;
    LinkButton linkButton;
    channelStrip::LinkToggle linkToggle;
    DBLabels dBScale;
    BrasqLookAndFeel lookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrasqInputChannelSet)
};
