// The whole visible interface, laid out once at 950 x 622 and scaled as one
// picture by the editor window: the four strips, the scope, the bypass
// button with its veil, the painted panels and title, the version label, the
// help line and the channel-count alert.

#pragma once

#include "BrasqChannelSet.h"
#include "BrasqInputChannelSet.h"
#include "BrasqLookAndFeel.h"
#include "BrasqSurroundScope.h"
#include "ChannelAlert.h"
#include "PluginProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class MainEditor : public juce::Component,
                   public juce::ValueTree::Listener,
                   public juce::MultiTimer
{
public:
    static constexpr int designWidth = 950;
    static constexpr int designHeight = 622;

    // While the alert is shown the output count is polled quickly so the
    // alert goes soon after the host gives six outputs; while it is hidden
    // a slow check is enough.
    static constexpr int alertPollTimerId = 0;
    static constexpr int alertCheckTimerId = 1;
    static constexpr int alertPollIntervalMs = 100;
    static constexpr int alertCheckIntervalMs = 15000;

    MainEditor (BrasqUpmixAudioProcessor& p, juce::ValueTree mouseOverTree);
    ~MainEditor() override;

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    void timerCallback (int timerID) override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    static void updateVersionLabel (juce::Label* label);

private:
    void showChannelAlert();
    void hideChannelAlert();

    BrasqUpmixAudioProcessor& audioProcessor;
    juce::ValueTree mouseOverTree;

    BrasqInputChannelSet inputChannelSet;
    BrasqChannelSet lrChannelSet;
    BrasqChannelSet cLfeChannelSet;
    BrasqChannelSet lsRsChannelSet;
    BrasqSurroundScope surroundScope;

    BypassButton bypassButton;
    juce::AudioProcessorValueTreeState::ButtonAttachment bypassAttachment;

    std::unique_ptr<juce::Drawable> logo;
    BrasqLookAndFeel lookAndFeel;
    std::unique_ptr<ChannelAlert> channelAlert;

    juce::Label versionLabel;
    juce::Label helpLabel;

    float footerHeight = 22.0f;
    juce::Font titleFont;
    float headerHeight = 37.7538f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainEditor)
};
