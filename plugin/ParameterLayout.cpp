/*
 * Builds the parameter layout the host sees: eight gains, six mutes, six solos and the bypass,
 * added in that order, each ID also serving as the parameter's name.
 */
#include "ParameterLayout.h"

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    constexpr int versionHint = 1;
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    // Gains run linearly (skew 1) from -60 to 12 dB in 0.1 dB steps and start at 0 dB.
    for (const auto& id : ParameterIDs::gains)
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, versionHint },
                                                                 id,
                                                                 juce::NormalisableRange<float> (minimumGainDecibels, maximumGainDecibels, 0.1f, 1.0f),
                                                                 0.0f));

    // Mute, solo and bypass are toggles that start off.
    auto addSwitch = [&layout] (const juce::String& id)
    {
        layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, versionHint }, id, false));
    };

    for (const auto& id : ParameterIDs::mutes)
        addSwitch (id);

    for (const auto& id : ParameterIDs::solos)
        addSwitch (id);

    addSwitch (ParameterIDs::bypass);
    return layout;
}
