// Renders stereo audio through a loaded plug-in into six channels, in
// fixed-size blocks with an advancing transport, the way a DAW bounces.

#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

struct RenderOptions
{
    int blockSize = 512;
    // Samples rendered past the end of the input, so that the delayed
    // signal comes out whole.
    int extraSamples = 0;
    // Drop the first (reported latency) samples, as a DAW's delay
    // compensation does.
    bool compensateLatency = false;
    // Called now and then with the part done, 0 to 1.
    std::function<void (double)> progress;
};

// Prepares the plug-in for stereo in / 5.1 out at sampleRate and the block
// size, renders, and releases it. Returns an empty buffer when the plug-in
// refuses the layout. Run on the message thread with a freshly loaded
// plug-in for output that does not depend on earlier renders.
juce::AudioBuffer<float> renderUpmix (juce::AudioPluginInstance& plugin,
                                      const juce::AudioBuffer<float>& stereoInput,
                                      double sampleRate,
                                      const RenderOptions& options);
