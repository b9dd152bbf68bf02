// The transport an offline render shows the plug-in: playing from sample 0
// and advancing by each processed block, as a DAW's bounce does.

#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

class TransportPlayHead final : public juce::AudioPlayHead
{
public:
    explicit TransportPlayHead (double sampleRateToUse)
        : sampleRate (sampleRateToUse)
    {
    }

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (true);
        info.setTimeInSamples (timeInSamples);
        info.setTimeInSeconds ((double) timeInSamples / sampleRate);
        info.setBpm (120.0);
        info.setTimeSignature (TimeSignature {});
        return info;
    }

    void advance (int numSamples) noexcept { timeInSamples += numSamples; }
    std::int64_t getTimeInSamples() const noexcept { return timeInSamples; }

private:
    double sampleRate;
    std::int64_t timeInSamples = 0;
};
