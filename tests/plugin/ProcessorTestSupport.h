// Small helpers for driving BrasqUpmixAudioProcessor directly in tests.

#pragma once

#include "PluginProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace testsupport
{
// Sets a parameter the way a host or an attachment does; the processor's
// listeners run on the calling thread.
inline void setParameter (BrasqUpmixAudioProcessor& processor, const juce::String& id, float value)
{
    auto* parameter = processor.valueTreeState.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

inline float getParameter (BrasqUpmixAudioProcessor& processor, const juce::String& id)
{
    return processor.valueTreeState.getRawParameterValue (id)->load();
}

// Every parameter's raw value, in layout order.
inline std::vector<float> allParameterValues (BrasqUpmixAudioProcessor& processor)
{
    std::vector<float> values;

    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            values.push_back (ranged->convertFrom0to1 (ranged->getValue()));

    return values;
}

inline juce::MemoryBlock saveState (BrasqUpmixAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

// A play head whose position the test sets before each block.
struct TestPlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! hasPosition)
            return {};

        PositionInfo info;
        info.setTimeInSamples (timeInSamples);
        return info;
    }

    bool hasPosition = true;
    juce::int64 timeInSamples = 0;
};

// A prepared processor with a play head, fed block by block like a host.
struct ProcessorRig
{
    explicit ProcessorRig (double rate = 48000.0, int maxBlock = 512)
        : sampleRate (rate)
        , maximumBlockSize (maxBlock)
    {
        processor.setPlayHead (&playHead);
    }

    void prepare() { processor.prepareToPlay (sampleRate, maximumBlockSize); }

    // Processes one block of constant input (left, right) at the play head's
    // position, then moves the play head on by the block length. Returns the
    // processed buffer.
    juce::AudioBuffer<float>& process (int numSamples, float left = 1.0f, float right = 1.0f)
    {
        buffer.setSize (juce::jmax (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels()), numSamples, false, false, true);
        buffer.clear();

        for (int i = 0; i < numSamples; ++i)
        {
            buffer.setSample (0, i, left);
            buffer.setSample (1, i, right);
        }

        processor.processBlock (buffer, midi);
        playHead.timeInSamples += numSamples;
        return buffer;
    }

    // Processes at least numSamples in whole blocks of the given size;
    // returns the last block.
    juce::AudioBuffer<float>& run (int numSamples, int blockSize, float left = 1.0f, float right = 1.0f)
    {
        for (int done = 0; done < numSamples; done += blockSize)
            process (blockSize, left, right);

        return buffer;
    }

    double sampleRate;
    int maximumBlockSize;
    BrasqUpmixAudioProcessor processor;
    TestPlayHead playHead;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
};
} // namespace testsupport
