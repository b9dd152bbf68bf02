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

// Fills the stereo `chunk` from `numSamples` samples of the input, starting
// at input sample `start`; positions past the input's end are silence.
using RenderSource = std::function<void (juce::AudioBuffer<float>& chunk, juce::int64 start, int numSamples)>;
// Takes the next `numSamples` samples of the six-channel output; returns
// false to stop the render (a write failed).
using RenderSink = std::function<bool (const juce::AudioBuffer<float>& chunk, int numSamples)>;

// The sample rates the upmix runs at, 8 kHz to 384 kHz; at others the
// plug-in outputs silence.
constexpr double minRenderSampleRate = 8000.0;
constexpr double maxRenderSampleRate = 384000.0;

// Why a render cannot run at `sampleRate` ("its sample rate is 4000 Hz; ...
// resample to a rate from 8 kHz to 384 kHz"), or empty when it can.
juce::String checkRenderSampleRate (double sampleRate);
// The same message for a rate that is described, e.g. "negative".
juce::String sampleRateRefusal (const juce::String& rate);

enum class RenderResult
{
    done,
    layoutRefused,
    sinkFailed
};

// Prepares the plug-in for stereo in / 5.1 out at sampleRate and the block
// size, renders `inputLength` samples plus the extra ones in bounded chunks,
// and releases it. The output has inputLength + extraSamples samples. Run on
// the message thread with a freshly loaded plug-in for output that does not
// depend on earlier renders.
RenderResult renderUpmix (juce::AudioPluginInstance& plugin,
                          juce::int64 inputLength,
                          double sampleRate,
                          const RenderOptions& options,
                          const RenderSource& source,
                          const RenderSink& sink);

// The same over whole buffers. Returns an empty buffer when the plug-in
// refuses the layout.
juce::AudioBuffer<float> renderUpmix (juce::AudioPluginInstance& plugin,
                                      const juce::AudioBuffer<float>& stereoInput,
                                      double sampleRate,
                                      const RenderOptions& options);
