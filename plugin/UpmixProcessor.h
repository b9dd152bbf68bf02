// The frame adapter between the host's blocks and the upmix model's
// 1024-sample frames. Input samples collect in two rings; each completed
// frame runs one model step, whose six outputs play out of six rings during
// the next frame. Every sample is therefore delayed by exactly one frame on
// top of the model's own delay, whatever the block size.

#pragma once

#include "codegen_template.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <memory>

// One channel's ring of one frame.
struct FrameRing
{
    std::unique_ptr<float[]> data;
    int writeIndex = 0;
    int size = modelFrameSize;
    int mask = modelFrameSize - 1;
};

// The host's own bypass: the untouched input, delayed by the latency that the
// processor reports, crossfaded against the processed output with the same
// linear 0.05 s ramp as the bypass mixer. The input is kept all the time, so
// a switch either way never jumps in time.
class HostBypassFade
{
public:
    static constexpr int maxChannels = 6;

    void prepare (double sampleRate, int maximumBlockSize, int delaySamples);

    // Empties the delay; the fade jumps to where it is heading.
    void reset() noexcept;

    void setBypassed (bool shouldBeBypassed) noexcept;

    // Keeps the block's first numChannels channels (at most six) before
    // anything processes them.
    void pushInput (const juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept;

    // Fades channels 0 to 5 of the processed block toward the input of the
    // last push, delayed; channels without input fade toward silence. Leaves
    // the block alone while not bypassed and not fading.
    void mix (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;

private:
    juce::AudioBuffer<float> ring, delayed;
    int ringPosition = 0;
    int numInputChannels = 0;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> wetVolume { 1.0f }, dryVolume { 0.0f };
};

class UpmixProcessor
{
public:
    // Dry path delay of the bypass mixer, equal to the latency reported to
    // the host.
    static constexpr int dryLatencySamples = 8192;

    UpmixProcessor();

    // Initialises the model, allocates the rings, prepares the bypass mixer
    // and clears everything. Not on the audio thread.
    void prepare (double sampleRate, int maximumBlockSize, int numOutputChannels, float wetProportion);

    // Returns the rings, the model and the mixers to silence.
    void clearBuffers() noexcept;

    // Channels 0 and 1 in; channels 0 to 5 out (Lf, Rf, C, LFE, Ls, Rs). The
    // buffer must hold at least six channels.
    void process (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;

    // Runs one model step unless one is already running, in which case the
    // step is skipped and the record's error status reads "Overrun".
    void rt_OneStep (tag_RTM* rtM) noexcept;

    // Hands a block to the bypass mixer as its dry signal; at most the
    // channels and the block size the mixer was prepared for. The mixer's
    // fractional delay keeps a non-finite value in its state for good (it
    // multiplies the difference of two samples by a coefficient of 0), so a
    // sample that is not finite, or so large that such a difference would
    // overflow, enters the dry path as 0. Every other sample passes as it is.
    void pushDrySamples (juce::dsp::AudioBlock<const float> block) noexcept;

    // Channels the bypass mixer was prepared for.
    int getNumMixerChannels() const noexcept { return numMixerChannels; }

    UpmixModel& getModel() noexcept { return *model; }

    juce::dsp::DryWetMixer<float> dryWet { dryLatencySamples };
    HostBypassFade hostBypass;

private:
    void runFrameStep() noexcept;

    std::unique_ptr<UpmixModel> model; // several megabytes: on the heap
    std::array<FrameRing, 2> inputRings;
    std::array<FrameRing, 6> outputRings;
    tag_RTM* modelRecord;
    int frameCounter = 0;
    const int frameSize = modelFrameSize;
    const int readMask = modelFrameSize - 1;
    int numMixerChannels = 0;
    juce::AudioBuffer<float> drySamples; // the dry block as the mixer receives it

    JUCE_DECLARE_NON_COPYABLE (UpmixProcessor)
};
