// The panel of one pair of output channels (front, centre/LFE or surround):
// gain fader, gain label, mute and solo buttons, meter and peak readout per
// channel, a dB scale between the meters and, for the front and surround
// pairs, a link button that couples the two gains.

#pragma once

#include "BrasqChannelMeter.h"
#include "BrasqLookAndFeel.h"
#include "BrasqSlider.h"
#include "ChannelStripCommon.h"
#include "DBLabels.h"
#include "PeakDisplayButton.h"
#include "PluginProcessor.h"

#include <atomic>
#include <optional>

class BrasqChannelSet : public juce::Component, public juce::Slider::Listener
{
public:
    BrasqChannelSet (BrasqUpmixAudioProcessor& processor,
                     juce::ValueTree mouseOverTree,
                     int chanA,
                     int chanB,
                     bool hideLink,
                     juce::StringRef gainIdA,
                     juce::StringRef gainIdB,
                     juce::StringRef muteIdA,
                     juce::StringRef muteIdB,
                     juce::StringRef soloIdA,
                     juce::StringRef soloIdB);
    ~BrasqChannelSet() override;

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
    int chanA, chanB;
    bool hideLink;

    BrasqSlider sliderA, sliderB;
    juce::AudioProcessorValueTreeState::SliderAttachment sliderAttachmentA, sliderAttachmentB;
    GainLabel gainLabelA, gainLabelB;
    MuteButton muteButtonA, muteButtonB;
    SoloButton soloButtonA, soloButtonB;
    juce::AudioProcessorValueTreeState::ButtonAttachment muteAttachmentA, muteAttachmentB, soloAttachmentA, soloAttachmentB;
    juce::BrasqChannelMeter meterA, meterB;
    juce::PeakDisplayButton peakDisplayA, peakDisplayB;
    LinkButton linkButton;
    std::optional<channelStrip::LinkToggle> linkToggle; // none for the centre/LFE pair
    DBLabels dBScale;
    BrasqLookAndFeel lookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrasqChannelSet)
};
