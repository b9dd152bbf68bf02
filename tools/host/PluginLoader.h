// Loads a VST3 bundle the way a DAW does: scan the bundle's factory for its
// audio module classes, then instantiate the first one through JUCE's VST3
// hosting.

#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

struct LoadedPlugin
{
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::String error; // empty when the load worked
};

// Must run on the message thread. The instance is created at sampleRate and
// blockSize but not yet prepared.
LoadedPlugin loadVst3Plugin (const juce::File& bundle, double sampleRate, int blockSize);

// Asks the plug-in for stereo in and 5.1 out, then prepares it. Returns false
// when the plug-in refuses that layout.
bool prepareForUpmix (juce::AudioPluginInstance& plugin, double sampleRate, int blockSize);
