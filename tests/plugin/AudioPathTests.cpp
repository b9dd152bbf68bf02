// processBlock under every call a host may make: non-finite input, the
// host's own bypass, blocks of any length, calls outside prepareToPlay and
// releaseResources, and bus layouts with channels that the upmix does not
// write.

#include "AudioStreamSupport.h"
#include "PluginProcessor.h"
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace audiostream;
using testsupport::setParameter;

namespace
{
constexpr int Lf = 0, Rf = 1;
constexpr int frame = 1024;
constexpr int latency = 8192;

// Largest sample-to-sample step of a channel over [from, to).
float largestStep (const juce::AudioBuffer<float>& audio, int channel, int from, int to)
{
    float largest = 0.0f;

    for (int i = from + 1; i < to; ++i)
        largest = std::max (largest, std::abs (audio.getSample (channel, i) - audio.getSample (channel, i - 1)));

    return largest;
}
} // namespace

TEST (AudioPath, EveryOutputIsFiniteAgainWithinEighteenFramesOfANonFiniteInput)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    constexpr float largest = std::numeric_limits<float>::max();

    enum class Bypass
    {
        off,
        on,
        fadingIn, // "Bypass" switched on as the bad sample leaves the dry delay
        fadingOut, // and switched off
        host, // the host's own bypass
    };

    struct Case
    {
        const char* name;
        std::vector<std::tuple<int, int, float>> samples; // (position after t0, channel, value)
        int offsetInFrame;
        Bypass bypass;
    };

    const Case cases[] = {
        { "NaN left, first sample of a frame", { { 0, 0, nan } }, 0, Bypass::off },
        { "+inf right, mid-frame", { { 0, 1, inf } }, 517, Bypass::off },
        { "-inf left, last sample of a frame", { { 0, 0, -inf } }, 1023, Bypass::on },
        { "NaN on both inputs", { { 0, 0, nan }, { 0, 1, nan } }, 300, Bypass::on },
        { "NaN left while fading into Bypass", { { 0, 0, nan } }, 5, Bypass::fadingIn },
        { "+inf right while fading out of Bypass", { { 0, 1, inf } }, 700, Bypass::fadingOut },
        { "NaN right under the host's bypass", { { 0, 1, nan } }, 40, Bypass::host },
        // Finite, but two samples apart they differ by more than the largest
        // float: the mixer's delay computed 0 * inf from them.
        { "largest floats of opposite sign", { { 0, 0, largest }, { 2, 0, -largest } }, 200, Bypass::off },
        // The dry path refuses magnitudes from 2^127 up; the largest it takes
        // still differ by no more than the largest float.
        { "2^127 of opposite sign", { { 0, 0, 0x1p127f }, { 2, 0, -0x1p127f } }, 200, Bypass::off },
        { "just under 2^127 of opposite sign", { { 0, 0, std::nextafter (0x1p127f, 0.0f) }, { 2, 0, -std::nextafter (0x1p127f, 0.0f) } }, 200, Bypass::off },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const int t0 = 10 * frame + c.offsetInFrame;
        const int recovered = t0 + 18 * frame;
        const int total = recovered + 10 * frame;
        const int switchAt = (t0 + latency - 1024) / 512 * 512;

        BrasqUpmixAudioProcessor processor;
        setParameter (processor, "Bypass", c.bypass == Bypass::on || c.bypass == Bypass::fadingOut ? 1.0f : 0.0f);
        processor.prepareToPlay (48000.0, 512);

        Stream stream;
        stream.blocks = steadyBlocks (total, 512);

        for (const auto& [offset, channel, value] : c.samples)
            stream.replaced.emplace_back (t0 + offset, channel, value);

        if (c.bypass == Bypass::fadingIn || c.bypass == Bypass::fadingOut)
            stream.actions.emplace_back (switchAt, [&processor, &c]
                                         { setParameter (processor, "Bypass", c.bypass == Bypass::fadingIn ? 1.0f : 0.0f); });

        if (c.bypass == Bypass::host)
            stream.hostBypass.emplace_back (0, total);

        const auto output = play (processor, stream);

        for (int ch = 0; ch < 6; ++ch)
        {
            EXPECT_TRUE (allFinite (output, ch, 0, t0)) << "channel " << ch;
            EXPECT_TRUE (allFinite (output, ch, recovered, total)) << "channel " << ch;
        }
    }
}

TEST (AudioPath, HostBypassSwitchesLikeTheBypassParameter)
{
    // With unity gains the host's bypass must sound exactly like "Bypass":
    // the same crossfade, both ways, to the input delayed by the latency.
    constexpr int on = 20 * frame, off = on + 6 * frame, total = off + 10 * frame;

    Stream stream;
    stream.blocks = steadyBlocks (total, 512);

    BrasqUpmixAudioProcessor hostBypassed, parameterBypassed;
    hostBypassed.prepareToPlay (48000.0, 512);
    parameterBypassed.prepareToPlay (48000.0, 512);

    Stream hostStream = stream;
    hostStream.hostBypass.emplace_back (on, off);
    const auto viaHost = play (hostBypassed, hostStream);

    Stream parameterStream = stream;
    parameterStream.actions.emplace_back (on, [&]
                                          { setParameter (parameterBypassed, "Bypass", 1.0f); });
    parameterStream.actions.emplace_back (off, [&]
                                          { setParameter (parameterBypassed, "Bypass", 0.0f); });
    const auto viaParameter = play (parameterBypassed, parameterStream);

    ASSERT_EQ (viaHost.getNumSamples(), total);

    for (int ch = 0; ch < 6; ++ch)
        for (int i = 0; i < total; ++i)
            ASSERT_EQ (viaHost.getSample (ch, i), viaParameter.getSample (ch, i)) << "channel " << ch << " at " << i;

    // Past the 0.05 s fade: the input, delayed by exactly the latency.
    for (int i = on + 2400; i < off; ++i)
    {
        ASSERT_EQ (viaHost.getSample (Lf, i), signal (0, i - latency)) << i;
        ASSERT_EQ (viaHost.getSample (Rf, i), signal (1, i - latency)) << i;

        for (int ch = 2; ch < 6; ++ch)
            ASSERT_EQ (viaHost.getSample (ch, i), 0.0f) << "channel " << ch << " at " << i;
    }
}

TEST (AudioPath, HostBypassPassesTheInputUntouchedAndSwitchesWithoutAClick)
{
    // Gains, a mute and a solo that the host's bypass must not apply.
    constexpr int on = 20 * frame, off = on + 4 * frame, total = off + 12 * frame, fade = 2400;

    BrasqUpmixAudioProcessor processor;
    setParameter (processor, "L In Gain", -6.0f);
    setParameter (processor, "Lf Gain", 6.0f);
    setParameter (processor, "C Gain", -12.0f);
    setParameter (processor, "Rs Mute", 1.0f);
    setParameter (processor, "Ls Solo", 1.0f);
    setParameter (processor, "Lf Solo", 1.0f);
    processor.prepareToPlay (48000.0, 512);

    Stream stream;
    stream.blocks = steadyBlocks (total, 512);
    stream.hostBypass.emplace_back (on, off);
    const auto output = play (processor, stream);

    for (int i = on + fade; i < off; ++i)
    {
        ASSERT_EQ (output.getSample (Lf, i), signal (0, i - latency)) << i;
        ASSERT_EQ (output.getSample (Rf, i), signal (1, i - latency)) << i;

        for (int ch = 2; ch < 6; ++ch)
            ASSERT_EQ (output.getSample (ch, i), 0.0f) << "channel " << ch << " at " << i;
    }

    // Each switch is a fade between the two steady signals: no step in it is
    // larger than the steps that either signal takes on its own.
    for (int ch : { Lf, Rf, 4 })
    {
        SCOPED_TRACE (ch);
        const float processed = largestStep (output, ch, off + fade, total);
        const float bypassed = largestStep (output, ch, on + fade, off);
        const float bound = std::max (processed, bypassed) * 1.02f + 1.0e-3f;

        EXPECT_GT (bound, 2.0e-3f); // one side at least is audible
        EXPECT_LE (largestStep (output, ch, on - 1, on + fade), bound);
        EXPECT_LE (largestStep (output, ch, off - 1, off + fade), bound);
    }
}

TEST (AudioPath, BlocksOfAnyLengthGiveTheOutputOfPreparedSizeBlocks)
{
    struct Case
    {
        const char* name;
        int prepared;
        int longestBlock;
        bool transportRunning;
        int shortestBlock = 0;
    };

    const Case cases[] = {
        { "up to 8x the prepared size, playing", 512, 4096, true },
        { "up to 8x the prepared size, stopped", 512, 4096, false },
        { "64 prepared, up to 4096, playing", 64, 4096, true },
        { "shorter than prepared, playing", 4096, 700, true },
        // Either side of the longest block that is processed whole.
        { "the prepared size and one more, playing", 512, 513, true, 512 },
    };

    // "Bypass" fades in and out again within the stream, so that the dry
    // path carries audio too; the changes fall on block starts in both runs.
    constexpr int bypassOn = 16 * frame, bypassOff = 24 * frame, total = 34 * frame;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        auto render = [&] (std::vector<int> blocks)
        {
            BrasqUpmixAudioProcessor processor;
            processor.prepareToPlay (48000.0, c.prepared);
            Stream stream;
            stream.blocks = std::move (blocks);
            stream.transportRunning = c.transportRunning;
            stream.actions.emplace_back (bypassOn, [&]
                                         { setParameter (processor, "Bypass", 1.0f); });
            stream.actions.emplace_back (bypassOff, [&]
                                         { setParameter (processor, "Bypass", 0.0f); });
            return play (processor, stream);
        };

        const auto steady = render (steadyBlocks (total, c.prepared));
        auto blocks = randomBlocks ({ bypassOn, bypassOff, total }, c.longestBlock, 11, c.shortestBlock);
        blocks.insert (blocks.begin() + 3, 0);
        blocks.insert (blocks.begin() + 7, { 0, 0 });
        if (c.longestBlock > 2 * c.prepared)
            ASSERT_GT (*std::max_element (blocks.begin(), blocks.end()), 2 * c.prepared);
        const auto varied = render (blocks);

        for (int ch = 0; ch < 6; ++ch)
        {
            EXPECT_GT (steady.getMagnitude (ch, 0, total), 1.0e-3f) << "channel " << ch;
            EXPECT_TRUE (sameSamples (varied, steady, ch)) << "channel " << ch;
        }
    }
}

TEST (AudioPath, ProcessingOutsidePrepareAndReleaseIsSilent)
{
    BrasqUpmixAudioProcessor processor;
    juce::MidiBuffer midi;

    auto processLoud = [&] (int numSamples, bool hostBypassed)
    {
        juce::AudioBuffer<float> buffer (6, numSamples);

        for (int ch = 0; ch < 6; ++ch)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (ch, i, 0.5f * std::sin ((float) i * 0.05f + (float) ch));

        if (hostBypassed)
            processor.processBlockBypassed (buffer, midi);
        else
            processor.processBlock (buffer, midi);

        return buffer;
    };

    auto expectSilence = [&] (const char* when)
    {
        SCOPED_TRACE (when);

        for (int n : { 1, 64, 4096 })
            for (bool hostBypassed : { false, true })
            {
                const auto out = processLoud (n, hostBypassed);

                for (int ch = 0; ch < 6; ++ch)
                    ASSERT_EQ (out.getMagnitude (ch, 0, n), 0.0f) << "channel " << ch << ", " << n << " samples";
            }
    };

    expectSilence ("before prepareToPlay");
    EXPECT_EQ (processor.getPeakLevel (0), -61.0f); // nothing reached the meters

    processor.prepareToPlay (48000.0, 512);

    for (int i = 0; i < 40; ++i)
        processLoud (512, false);

    EXPECT_GT (processLoud (512, false).getMagnitude (0, 512), 0.05f);

    processor.releaseResources();
    expectSilence ("after releaseResources");

    // Ready again on the next activation.
    processor.prepareToPlay (48000.0, 256);

    for (int i = 0; i < 80; ++i)
        processLoud (256, false);

    EXPECT_GT (processLoud (256, false).getMagnitude (0, 256), 0.05f);
}

TEST (AudioPath, EveryChannelTheUpmixDoesNotWriteIsSilentInAnyLayout)
{
    for (const auto& c : unusualLayouts())
    {
        SCOPED_TRACE (c.name);
        BrasqUpmixAudioProcessor processor;
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.input);
        layout.outputBuses.add (c.output);
        ASSERT_TRUE (processor.setBusesLayout (layout));
        processor.prepareToPlay (48000.0, 512);

        const int numInputs = c.input.size(), numOutputs = c.output.size();
        const int numChannels = std::max (numInputs, numOutputs);
        juce::AudioBuffer<float> buffer (numChannels, 512);
        juce::MidiBuffer midi;
        juce::Random random (5);

        for (int block = 0; block < 24; ++block)
        {
            // The host's input, and garbage in every other channel.
            for (int ch = 0; ch < numChannels; ++ch)
                for (int i = 0; i < 512; ++i)
                {
                    const float garbage = i % 3 == 0 ? std::numeric_limits<float>::quiet_NaN() : (random.nextFloat() - 0.5f) * 1.0e30f;
                    buffer.setSample (ch, i, ch < numInputs ? signal (ch % 2, block * 512 + i) : garbage);
                }

            const juce::AudioBuffer<float> input (buffer);
            processor.processBlock (buffer, midi);

            for (int ch = 0; ch < numOutputs; ++ch)
            {
                if (numOutputs < 6 && ch < numInputs)
                    ASSERT_EQ (std::memcmp (buffer.getReadPointer (ch), input.getReadPointer (ch), sizeof (float) * 512), 0) << "channel " << ch;
                else if (ch < 6 && numOutputs >= 6)
                    ASSERT_TRUE (allFinite (buffer, ch, 0, 512)) << "channel " << ch;
                else
                    ASSERT_EQ (buffer.getMagnitude (ch, 0, 512), 0.0f) << "channel " << ch << ", block " << block;
            }
        }
    }
}
