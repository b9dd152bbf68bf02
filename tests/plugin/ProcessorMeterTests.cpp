/*
 * Tests the processor's level meters: input peak and RMS for two channels, and output peak and RMS
 * for six, all read in dB through getters. Two sentinel readings run through every test. -61 means
 * no level: before prepareToPlay, for an out-of-range channel, with fewer than six outputs, or
 * while a non-finite sample lies in the window. -100 is what silence reads after preparation.
 * Tests call readAllMeters before running audio, and constant inputs make peak equal RMS, so
 * expected levels follow directly from the amplitude and the gains.
 */
#include "PluginProcessor.h"
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

using namespace testsupport;

namespace
{
float levelOf (float amplitude)
{
    // 0.5 gives about -6.02 dB; callers only pass positive amplitudes.
    return 20.0f * std::log10 (amplitude);
}

// Publishes every getter's window, so that later blocks reach the rings whole.
void readAllMeters (BrasqUpmixAudioProcessor& processor)
{
    // Input getters are called for all six channels too; channels past 1 just return -61 without
    // reading out of bounds.
    for (int ch = 0; ch < 6; ++ch)
    {
        processor.getInputPeakLevel (ch);
        processor.getInputRmsLevel (ch);
        processor.getPeakLevel (ch);
        processor.getRmsLevel (ch);
    }
}
} // namespace

TEST (ProcessorMeters, NoLevelBeforePrepareThenSilence)
{
    ProcessorRig rig;

    for (int ch = 0; ch < 6; ++ch)
    {
        EXPECT_EQ (rig.processor.getInputPeakLevel (ch), -61.0f);
        EXPECT_EQ (rig.processor.getInputRmsLevel (ch), -61.0f);
        EXPECT_EQ (rig.processor.getPeakLevel (ch), -61.0f);
        EXPECT_EQ (rig.processor.getRmsLevel (ch), -61.0f);
    }

    rig.prepare();

    // After preparation only channels 0 and 1 are input taps.
    for (int ch = 0; ch < 2; ++ch)
    {
        EXPECT_EQ (rig.processor.getInputPeakLevel (ch), -100.0f);
        EXPECT_EQ (rig.processor.getInputRmsLevel (ch), -100.0f);
    }

    for (int ch = 0; ch < 6; ++ch)
    {
        EXPECT_EQ (rig.processor.getPeakLevel (ch), -100.0f);
        EXPECT_EQ (rig.processor.getRmsLevel (ch), -100.0f);
    }

    // Outside the taps: no level, and nothing read out of bounds.
    EXPECT_EQ (rig.processor.getInputPeakLevel (6), -61.0f);
    // One index past each end of the taps.
    EXPECT_EQ (rig.processor.getRmsLevel (-1), -61.0f);
}

TEST (ProcessorMeters, InputMetersFollowTheInputGains)
{
    ProcessorRig rig;
    setParameter (rig.processor, "L In Gain", -6.0f);
    rig.prepare();
    readAllMeters (rig.processor);
    // One second at 48 kHz clears the 0.18 s gain ramp and fills the 14400-sample RMS window.
    rig.run (48000, 512, 0.5f, 0.5f);

    // -6 dB is 10^-0.3, so left carries 0.5 × 0.501 ≈ 0.251, about -12.02 dB.
    const float expectedLeft = levelOf (0.5f * std::pow (10.0f, -0.3f));
    EXPECT_NEAR (rig.processor.getInputPeakLevel (0), expectedLeft, 1.0e-3f);
    EXPECT_NEAR (rig.processor.getInputRmsLevel (0), expectedLeft, 1.0e-3f);
    EXPECT_NEAR (rig.processor.getInputPeakLevel (1), levelOf (0.5f), 1.0e-3f);
    EXPECT_NEAR (rig.processor.getInputPeakLevel (1) - rig.processor.getInputPeakLevel (0), 6.0f, 1.0e-3f);
}

TEST (ProcessorMeters, OutputMetersSeeTheFinalOutput)
{
    ProcessorRig rig;
    setParameter (rig.processor, "Bypass", 1.0f);
    setParameter (rig.processor, "Lf Gain", 12.0f);
    rig.prepare();
    readAllMeters (rig.processor);
    // The 8192-sample dry delay plus one second, so the dry path carries the input at its settled
    // gain.
    rig.run (8192 + 48000, 512, 0.25f, 0.25f);

    // 0.25 is about -12.04 dB, and +12 dB of Lf gain brings it to about -0.04 dB.
    EXPECT_NEAR (rig.processor.getPeakLevel (0), levelOf (0.25f) + 12.0f, 1.0e-3f);
    EXPECT_NEAR (rig.processor.getRmsLevel (0), levelOf (0.25f) + 12.0f, 1.0e-3f);
    EXPECT_NEAR (rig.processor.getPeakLevel (1), levelOf (0.25f), 1.0e-3f);

    // Under Bypass only the front pair carries the dry signal, so the other four outputs read
    // silence.
    for (int ch = 2; ch < 6; ++ch)
        EXPECT_EQ (rig.processor.getPeakLevel (ch), -100.0f) << ch;
}

TEST (ProcessorMeters, UnderTheHostsBypassTheOutputMetersSeeWhatIsPlayed)
{
    ProcessorRig rig;
    rig.prepare();
    readAllMeters (rig.processor);

    // Sines of 1 and 2 kHz: every 50-sample window holds a crest. Past the
    // latency and the RMS window, Lf and Rf carry the untouched input.
    auto& buffer = rig.buffer;
    buffer.setSize (6, 512);

    for (int start = 0; start < 48000; start += 512)
    {
        buffer.clear();

        for (int i = 0; i < 512; ++i)
        {
            // The phase repeats every 48 samples, giving 1 kHz at 48 kHz, and doubling it gives 2
            // kHz.
            const auto phase = juce::MathConstants<float>::twoPi * (float) ((start + i) % 48) / 48.0f;
            buffer.setSample (0, i, 0.5f * std::sin (phase));
            buffer.setSample (1, i, 0.25f * std::sin (2.0f * phase));
        }

        // This is the host's bypass path, not the "Bypass" parameter; the output meters must still
        // follow the buffer that is played.
        rig.processor.processBlockBypassed (buffer, rig.midi);
        rig.playHead.timeInSamples += 512;
    }

    EXPECT_NEAR (rig.processor.getPeakLevel (0), levelOf (0.5f), 1.0e-3f);
    // The RMS of a sine is its amplitude divided by √2, which is 3.0103 dB below its peak; 14400
    // samples hold exactly 300 periods.
    EXPECT_NEAR (rig.processor.getRmsLevel (0), levelOf (0.5f) - 3.0103f, 1.0e-2f);
    EXPECT_NEAR (rig.processor.getPeakLevel (1), levelOf (0.25f), 1.0e-3f);

    for (int ch = 2; ch < 6; ++ch)
    {
        EXPECT_EQ (rig.processor.getPeakLevel (ch), -100.0f) << ch;
        EXPECT_EQ (rig.processor.getRmsLevel (ch), -100.0f) << ch;
    }
}

TEST (ProcessorMeters, FewerThanSixOutputsFeedNothing)
{
    ProcessorRig rig;
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::stereo());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    // A stereo output is fewer than six channels.
    ASSERT_TRUE (rig.processor.setBusesLayout (layout));
    rig.prepare();
    readAllMeters (rig.processor);
    rig.run (48000, 512, 0.5f, 0.5f);

    EXPECT_EQ (rig.processor.getInputPeakLevel (0), -100.0f);
    // Nothing feeds the meters: the input stays at its post-preparation silence even with 0.5
    // playing, and the output reads no level.
    EXPECT_EQ (rig.processor.getPeakLevel (0), -61.0f);
}

namespace
{
// Samples since the last non-finite one, per channel, over every block seen.
struct FiniteRun
{
    void follow (const juce::AudioBuffer<float>& block)
    {
        // The count restarts at 0 on each non-finite sample, so it holds the run of finite samples
        // ending at the newest one.
        for (int ch = 0; ch < 6; ++ch)
            for (int i = 0; i < block.getNumSamples(); ++i)
                since[(size_t) ch] = std::isfinite (block.getSample (ch, i)) ? since[(size_t) ch] + 1 : 0;
    }

    // True when the last `window` samples of the channel were all finite.
    bool windowIsFinite (int channel, int window) const { return since[(size_t) channel] >= window; }

    // A huge starting count means a channel that has never held a bad sample counts as clean for
    // any window.
    std::array<long, 6> since { 1L << 40, 1L << 40, 1L << 40, 1L << 40, 1L << 40, 1L << 40 };
};
} // namespace

TEST (ProcessorMeters, NonFiniteSamplesReadNoLevelUntilTheyLeaveTheWindow)
{
    constexpr int blockSize = 512;
    constexpr int peakWindow = 50;
    constexpr int rmsWindow = 14400;
    const float inputLevel = levelOf (0.5f);

    struct Case
    {
        float bad;
        int channel;
    };

    for (auto c : { Case { std::numeric_limits<float>::quiet_NaN(), 0 },
                    Case { std::numeric_limits<float>::infinity(), 1 },
                    Case { -std::numeric_limits<float>::infinity(), 0 } })
    {
        SCOPED_TRACE (testing::Message() << c.bad << " on input " << c.channel);
        ProcessorRig rig;
        rig.prepare();
        readAllMeters (rig.processor);
        // After one second the 0.18 s ramp is done and the unaffected channel's level can be
        // checked exactly.
        rig.run (48000, blockSize, 0.5f, 0.5f); // past the input gains' first ramp

        // The bad sample is the last of its block.
        auto& buffer = rig.buffer;
        buffer.clear();
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.5f, blockSize);
        // As the newest sample, it sits inside both the 50-sample and the 14400-sample window.
        buffer.setSample (c.channel, blockSize - 1, c.bad);
        rig.processor.processBlock (buffer, rig.midi);
        rig.playHead.timeInSamples += blockSize;

        FiniteRun outputs;
        // processBlock works in place, so the buffer now holds the outputs for the block with the
        // bad sample.
        outputs.follow (buffer);

        const int other = 1 - c.channel;
        // The affected input reads no level at once, while the other input reads its normal level.
        EXPECT_EQ (rig.processor.getInputPeakLevel (c.channel), -61.0f);
        EXPECT_EQ (rig.processor.getInputRmsLevel (c.channel), -61.0f);
        EXPECT_NEAR (rig.processor.getInputPeakLevel (other), inputLevel, 1.0e-3f);
        EXPECT_NEAR (rig.processor.getInputRmsLevel (other), inputLevel, 1.0e-3f);

        // Input: the peak window is clean after one block, the RMS window
        // after 14400 samples. Output: whatever the upmix makes of it, a
        // channel with a non-finite sample in the window reads no level.
        const int blocksUntilRmsIsClean = rmsWindow / blockSize + 1;

        for (int block = 1; block <= 40; ++block)
        {
            outputs.follow (rig.process (blockSize, 0.5f, 0.5f));

            EXPECT_NEAR (rig.processor.getInputPeakLevel (c.channel), inputLevel, 1.0e-3f) << block;
            if (block < blocksUntilRmsIsClean)
                EXPECT_EQ (rig.processor.getInputRmsLevel (c.channel), -61.0f) << block;
            else
                EXPECT_NEAR (rig.processor.getInputRmsLevel (c.channel), inputLevel, 1.0e-3f) << block;

            for (int ch = 0; ch < 6; ++ch)
            {
                const auto peak = rig.processor.getPeakLevel (ch);
                const auto rms = rig.processor.getRmsLevel (ch);

                // The upmix may or may not spread the bad value to an output, so each expectation
                // follows that channel's measured run, not a fixed block.
                if (outputs.windowIsFinite (ch, peakWindow))
                    EXPECT_TRUE (peak >= -100.0f && peak != -61.0f) << "block " << block << ", output " << ch << ": " << peak;
                else
                    EXPECT_EQ (peak, -61.0f) << "block " << block << ", output " << ch;

                if (outputs.windowIsFinite (ch, rmsWindow))
                    EXPECT_TRUE (rms >= -100.0f && rms != -61.0f) << "block " << block << ", output " << ch << ": " << rms;
                else
                    EXPECT_EQ (rms, -61.0f) << "block " << block << ", output " << ch;
            }
        }
    }
}
