// What a host learns about a loaded plug-in: identity, buses, latency and
// parameters, as read through the plug-in format's own interfaces.

#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

struct ParameterReport
{
    int index = 0;
    juce::String name, id, label;
    juce::String minText, maxText, defaultText; // the plug-in's texts at 0, 1 and the default
    float defaultValue = 0.0f; // normalised
    int numSteps = 0;
    bool automatable = false;
    bool hostBypass = false; // the parameter the plug-in gives hosts for bypassing it
};

struct BusReport
{
    bool isInput = true;
    juce::String name, layout;
    int numChannels = 0;
};

struct PluginReport
{
    juce::String name, vendor, version, category, format;
    int uniqueId = 0;
    std::vector<BusReport> buses;
    int latencySamples = 0;
    double tailSeconds = 0.0;
    bool acceptsMidi = false, producesMidi = false;
    std::vector<ParameterReport> parameters;
};

// Call on the message thread after the plug-in is prepared, when the latency
// it reports is the one a host would compensate for.
PluginReport inspectPlugin (const juce::PluginDescription& description, juce::AudioPluginInstance& plugin);

juce::String formatReport (const PluginReport& report);
