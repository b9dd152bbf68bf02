// Helpers for the editor tests: the message loop and a real processor driven
// as a host would drive it.

#pragma once

#include "MessagePump.h"
#include "PluginProcessor.h"
#include "SharedConstants.h"

#include <array>

inline juce::RangedAudioParameter& parameterOf (BrasqUpmixAudioProcessor& processor, juce::StringRef id)
{
    return *processor.valueTreeState.getParameter (id);
}

inline float valueOf (BrasqUpmixAudioProcessor& processor, juce::StringRef id)
{
    return processor.valueTreeState.getRawParameterValue (id)->load();
}

// Sets a parameter as the host would, in its own unit (dB, or 0/1).
inline void setFromHost (BrasqUpmixAudioProcessor& processor, juce::StringRef id, float value)
{
    auto& parameter = parameterOf (processor, id);
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (value));
}

// Counts the value changes a parameter reports.
struct ChangeCounter : juce::AudioProcessorParameter::Listener
{
    explicit ChangeCounter (juce::AudioProcessorParameter& p)
        : parameter (p)
    {
        parameter.addListener (this);
    }
    ~ChangeCounter() override { parameter.removeListener (this); }
    void parameterValueChanged (int, float) override { ++changes; }
    void parameterGestureChanged (int, bool) override {}

    juce::AudioProcessorParameter& parameter;
    int changes = 0;
};

// Prepares a processor at 48 kHz with a 5.1 input bus and "Bypass" on, so
// that every output carries its own input, delayed.
inline void prepareWithBypassedSixInputs (BrasqUpmixAudioProcessor& processor, int blockSize = 480)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::create5point1());
    layout.outputBuses.add (juce::AudioChannelSet::create5point1());
    processor.setBusesLayout (layout);
    processor.setRateAndBufferSizeDetails (48000.0, blockSize);
    processor.prepareToPlay (48000.0, blockSize);
    setFromHost (processor, "Bypass", 1.0f);
}

// Plays 0.3 s of constant signal, one amplitude per channel, into a processor
// prepared as above: long enough for the bypass delay and the gain ramps,
// so afterwards output channel k peaks at 20 log10 (amplitudes[k]) dB.
inline void playConstant (BrasqUpmixAudioProcessor& processor, const std::array<float, 6>& amplitudes)
{
    constexpr int blockSize = 480;
    juce::AudioBuffer<float> buffer (6, blockSize);
    juce::MidiBuffer midi;

    for (int block = 0; block < 30; ++block)
    {
        for (int channel = 0; channel < 6; ++channel)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), amplitudes[(size_t) channel], blockSize);

        processor.processBlock (buffer, midi);
    }
}

// True once the processor's output level getters measure: after prepareToPlay
// with six outputs they report -100 or more, never the -61 of "no level".
inline bool outputLevelsAreMeasured (BrasqUpmixAudioProcessor& prepared)
{
    return prepared.getPeakLevel (0) != -61.0f;
}
