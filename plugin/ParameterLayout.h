// The 21 automatable parameters: their IDs (each equal to its display name)
// and the layout handed to the value-tree state, in the order hosts see them.

#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

namespace ParameterIDs
{
// Gains in dB: the two inputs, then the outputs Lf, Rf, C, LFE, Ls, Rs.
inline const std::array<juce::String, 8> gains { "L In Gain", "R In Gain", "Lf Gain", "Rf Gain", "C Gain", "LFE Gain", "Ls Gain", "Rs Gain" };
inline const std::array<juce::String, 6> mutes { "Lf Mute", "Rf Mute", "C Mute", "LFE Mute", "Ls Mute", "Rs Mute" };
inline const std::array<juce::String, 6> solos { "Lf Solo", "Rf Solo", "C Solo", "LFE Solo", "Ls Solo", "Rs Solo" };
inline const juce::String bypass { "Bypass" };
} // namespace ParameterIDs

constexpr float minimumGainDecibels = -60.0f;
constexpr float maximumGainDecibels = 12.0f;

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
