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

    // Returns the rings, the model and the mixer to silence.
    void clearBuffers() noexcept;

    // Channels 0 and 1 in; channels 0 to 5 out (Lf, Rf, C, LFE, Ls, Rs). The
    // buffer must hold at least six channels.
    void process (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;

    // Runs one model step unless one is already running, in which case the
    // step is skipped and the record's error status reads "Overrun".
    void rt_OneStep (tag_RTM* rtM) noexcept;

    // Channels the bypass mixer was prepared for.
    int getNumMixerChannels() const noexcept { return numMixerChannels; }

    UpmixModel& getModel() noexcept { return *model; }

    juce::dsp::DryWetMixer<float> dryWet { dryLatencySamples };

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

    JUCE_DECLARE_NON_COPYABLE (UpmixProcessor)
};
