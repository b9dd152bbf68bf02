// The upmix through processBlock with "Bypass" off, as a host plays it: each
// of the six outputs carries the content the model places there, and each
// gain, mute and solo acts on its own output and no other.

#include "AudioStreamSupport.h"
#include "OutputPlacementCases.h"
#include "PluginProcessor.h"
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using testsupport::setParameter;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// Plays a stereo buffer through a freshly prepared processor in steady blocks
// with a running transport; returns the six outputs.
juce::AudioBuffer<float> playStereo (BrasqUpmixAudioProcessor& processor, const juce::AudioBuffer<float>& stereo)
{
    processor.prepareToPlay (sampleRate, blockSize);
    audiostream::PlayHead playHead;
    processor.setPlayHead (&playHead);

    const int total = stereo.getNumSamples();
    juce::AudioBuffer<float> output (6, total), block (6, blockSize);
    juce::MidiBuffer midi;

    for (int start = 0; start < total; start += blockSize)
    {
        const int n = juce::jmin (blockSize, total - start);
        block.setSize (6, n, false, false, true);
        block.clear();
        block.copyFrom (0, 0, stereo, 0, start, n);
        block.copyFrom (1, 0, stereo, 1, start, n);
        processor.processBlock (block, midi);

        for (int ch = 0; ch < 6; ++ch)
            output.copyFrom (ch, start, block, ch, 0, n);

        playHead.position = start + n;
    }

    processor.setPlayHead (nullptr);
    return output;
}

float gainOf (float decibels)
{
    return std::pow (10.0f, decibels / 20.0f);
}
} // namespace

TEST (OutputChannels, EachOutputCarriesTheContentTheUpmixPlacesThere)
{
    for (const auto& c : placement::cases())
    {
        SCOPED_TRACE (c.name);
        BrasqUpmixAudioProcessor processor;
        const auto output = playStereo (processor, placement::input (c, sampleRate));
        EXPECT_TRUE (placement::isLoudestByMargin (c, output, placement::measuredFrom, placement::inputLength));
    }
}

TEST (OutputChannels, GainMuteAndSoloActOnTheirOwnOutputOnly)
{
    // Content on all six outputs: the stream's two tones per input carry the
    // low band, the sides and their common part.
    constexpr int total = 16 * 1024;
    constexpr int from = 10 * 1024; // past the upmix delay and the first gain ramps

    auto stereoInput = [] (float leftScale, float rightScale)
    {
        juce::AudioBuffer<float> stereo (2, total);

        for (int i = 0; i < total; ++i)
        {
            stereo.setSample (0, i, leftScale * audiostream::signal (0, i));
            stereo.setSample (1, i, rightScale * audiostream::signal (1, i));
        }

        return stereo;
    };

    struct Case
    {
        const char* name;
        std::vector<std::pair<const char*, float>> settings;
        std::array<float, 6> expected; // each output against a neutral run: Lf, Rf, C, LFE, Ls, Rs
        float leftScale = 1.0f, rightScale = 1.0f; // the neutral run's input
    };

    // The mute and solo sets give every output a different pattern across
    // three rows, so that no two outputs can trade their switches unseen.
    const Case cases[] = {
        { "a different gain on every output",
          { { "Lf Gain", 6.0f }, { "Rf Gain", -3.0f }, { "C Gain", -12.0f }, { "LFE Gain", 3.0f }, { "Ls Gain", -6.0f }, { "Rs Gain", -20.0f } },
          { gainOf (6.0f), gainOf (-3.0f), gainOf (-12.0f), gainOf (3.0f), gainOf (-6.0f), gainOf (-20.0f) } },
        { "mute Lf, C and Ls", { { "Lf Mute", 1.0f }, { "C Mute", 1.0f }, { "Ls Mute", 1.0f } }, { 0, 1, 0, 1, 0, 1 } },
        { "mute Rf, C and Rs", { { "Rf Mute", 1.0f }, { "C Mute", 1.0f }, { "Rs Mute", 1.0f } }, { 1, 0, 0, 1, 1, 0 } },
        { "mute LFE, Ls and Rs", { { "LFE Mute", 1.0f }, { "Ls Mute", 1.0f }, { "Rs Mute", 1.0f } }, { 1, 1, 1, 0, 0, 0 } },
        { "solo Lf, C and Ls", { { "Lf Solo", 1.0f }, { "C Solo", 1.0f }, { "Ls Solo", 1.0f } }, { 1, 0, 1, 0, 1, 0 } },
        { "solo Rf, C and Rs", { { "Rf Solo", 1.0f }, { "C Solo", 1.0f }, { "Rs Solo", 1.0f } }, { 0, 1, 1, 0, 0, 1 } },
        { "solo LFE, Ls and Rs", { { "LFE Solo", 1.0f }, { "Ls Solo", 1.0f }, { "Rs Solo", 1.0f } }, { 0, 0, 0, 1, 1, 1 } },
        { "mute wins over solo", { { "Lf Solo", 1.0f }, { "C Solo", 1.0f }, { "C Mute", 1.0f } }, { 1, 0, 0, 0, 0, 0 } },
        // A lone solo silences the other five, whichever output it is on.
        { "solo Lf alone", { { "Lf Solo", 1.0f } }, { 1, 0, 0, 0, 0, 0 } },
        { "solo Rf alone", { { "Rf Solo", 1.0f } }, { 0, 1, 0, 0, 0, 0 } },
        { "solo C alone", { { "C Solo", 1.0f } }, { 0, 0, 1, 0, 0, 0 } },
        { "solo LFE alone", { { "LFE Solo", 1.0f } }, { 0, 0, 0, 1, 0, 0 } },
        { "solo Ls alone", { { "Ls Solo", 1.0f } }, { 0, 0, 0, 0, 1, 0 } },
        { "solo Rs alone", { { "Rs Solo", 1.0f } }, { 0, 0, 0, 0, 0, 1 } },
        // An input gain acts before the upmix: the same as a quieter input.
        { "L In Gain -6 dB", { { "L In Gain", -6.0f } }, { 1, 1, 1, 1, 1, 1 }, gainOf (-6.0f), 1.0f },
        { "R In Gain +6 dB", { { "R In Gain", 6.0f } }, { 1, 1, 1, 1, 1, 1 }, 1.0f, gainOf (6.0f) },
    };

    std::map<std::pair<float, float>, juce::AudioBuffer<float>> neutralRuns;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto input = stereoInput (c.leftScale, c.rightScale);
        auto& neutral = neutralRuns[{ c.leftScale, c.rightScale }];

        if (neutral.getNumSamples() == 0)
        {
            BrasqUpmixAudioProcessor processor;
            neutral = playStereo (processor, input);
        }

        BrasqUpmixAudioProcessor processor;

        for (const auto& [id, value] : c.settings)
            setParameter (processor, id, value);

        const auto output = playStereo (processor, stereoInput (1.0f, 1.0f));

        for (int ch = 0; ch < 6; ++ch)
        {
            const float peak = neutral.getMagnitude (ch, from, total - from);
            ASSERT_GT (peak, 1.0e-3f) << "output " << ch << " carries too little to tell";

            // An input gain and a scaled input round apart on the first gain
            // ramp, which the model carries for a while; far below any
            // control's step.

            for (int i = from; i < total; ++i)
            {
                const float expected = c.expected[(size_t) ch] * neutral.getSample (ch, i);
                ASSERT_NEAR (output.getSample (ch, i), expected, 2.0e-3f * peak) << placement::outputNames[ch] << " at " << i;
            }
        }
    }
}
