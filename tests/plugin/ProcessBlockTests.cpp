#include "PluginProcessor.h"
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace testsupport;

namespace
{
constexpr int Lf = 0, Rf = 1, C = 2, LFE = 3, Ls = 4, Rs = 5;
constexpr int dryDelay = 8192;

// A rig in "Bypass" whose outputs carry the delayed dry input, run past the
// first gain ramps and the dry delay so that every output is steady.
struct BypassedRig : ProcessorRig
{
    explicit BypassedRig (double rate = 48000.0, int maxBlock = 512)
        : ProcessorRig (rate, maxBlock)
    {
        setParameter (processor, "Bypass", 1.0f);
        prepare();
        settle();
    }

    void settle (float level = 1.0f) { run (dryDelay + (int) sampleRate, maximumBlockSize, level, level); }
};

float gainOf (float decibels)
{
    return std::pow (10.0f, decibels * 0.05f);
}
} // namespace

TEST (ProcessBlock, BypassCarriesTheGainedInputDelayedOnTheFrontPair)
{
    ProcessorRig rig (48000.0, 1000);
    setParameter (rig.processor, "Bypass", 1.0f);
    rig.prepare();
    rig.run (48000, 1000, 0.0f, 0.0f); // past the first gain ramps

    // A distinct ramp on each input, then silence, in whole blocks.
    const int total = dryDelay + 3808;
    juce::AudioBuffer<float> output (6, total);
    auto inputL = [] (int i)
    { return i < 3000 ? 0.25f + (float) i * 1.0e-4f : 0.0f; };
    auto inputR = [] (int i)
    { return i < 3000 ? -0.5f + (float) i * 2.0e-5f : 0.0f; };

    for (int start = 0; start < total; start += 1000)
    {
        const int n = 1000;
        juce::AudioBuffer<float> block (6, n);
        block.clear();

        for (int i = 0; i < n; ++i)
        {
            block.setSample (0, i, inputL (start + i));
            block.setSample (1, i, inputR (start + i));
        }

        rig.processor.processBlock (block, rig.midi);
        rig.playHead.timeInSamples += n;

        for (int ch = 0; ch < 6; ++ch)
            output.copyFrom (ch, start, block, ch, 0, n);
    }

    for (int i = 0; i < total; ++i)
    {
        const float expectedL = i >= dryDelay ? inputL (i - dryDelay) : 0.0f;
        const float expectedR = i >= dryDelay ? inputR (i - dryDelay) : 0.0f;
        ASSERT_EQ (output.getSample (Lf, i), expectedL) << i;
        ASSERT_EQ (output.getSample (Rf, i), expectedR) << i;

        for (int ch : { C, LFE, Ls, Rs })
            ASSERT_EQ (output.getSample (ch, i), 0.0f) << ch << " at " << i;
    }
}

TEST (ProcessBlock, BypassCrossfadeTakesFiftyMilliseconds)
{
    // Three identical runs: upmix only, dry only, and one that switches
    // "Bypass" on and off again. The switching run must be the crossfade of
    // the other two, whatever the model makes of the input.
    constexpr int block = 480, rampSamples = 2400; // 0.05 s at 48 kHz
    constexpr int blocksBefore = 200, blocksAfter = 10;

    auto render = [] (bool bypassFirst, int switchAt, int switchBackAt)
    {
        ProcessorRig rig (48000.0, block);
        setParameter (rig.processor, "Bypass", bypassFirst ? 1.0f : 0.0f);
        rig.prepare();
        std::vector<float> lf;

        for (int b = 0; b < blocksBefore + 2 * blocksAfter; ++b)
        {
            if (b == switchAt)
                setParameter (rig.processor, "Bypass", 1.0f);
            if (b == switchBackAt)
                setParameter (rig.processor, "Bypass", 0.0f);

            const float level = 0.5f * std::sin ((float) b * 0.3f);
            const auto& out = rig.process (block, level, -level);
            lf.insert (lf.end(), out.getReadPointer (Lf), out.getReadPointer (Lf) + block);
        }

        return lf;
    };

    const auto wet = render (false, -1, -1);
    const auto dry = render (true, -1, -1);
    const auto switched = render (false, blocksBefore, blocksBefore + blocksAfter);

    auto checkRamp = [&] (int start, bool towardsDry)
    {
        for (int i = 0; i < blocksAfter * block; ++i)
        {
            const auto t = (size_t) (start + i);
            const float r = juce::jmin (1.0f, (float) (i + 1) / (float) rampSamples);
            const float dryShare = towardsDry ? r : 1.0f - r;
            ASSERT_NEAR (switched[t], wet[t] * (1.0f - dryShare) + dry[t] * dryShare, 1.0e-4f) << i;
        }
    };

    for (size_t t = 0; t < (size_t) (blocksBefore * block); ++t)
        ASSERT_EQ (switched[t], wet[t]) << t;

    checkRamp (blocksBefore * block, true);
    checkRamp ((blocksBefore + blocksAfter) * block, false);

    // The dry signal itself is not silent here, so the ramp was visible.
    EXPECT_GT (std::abs (dry[(size_t) ((blocksBefore + 1) * block)]), 0.1f);
}

TEST (ProcessBlock, ActivationWithBypassOnIsDryAtOnce)
{
    // The host re-activates while "Bypass" is on. The mixer's own ramp would
    // end inside the silence of the emptied dry delay, so "at once" shows as
    // every sample from the first on being the dry path alone: silence for
    // the delay, then the input exactly, and never any of the upmix, which
    // arrives 8466 samples after the activation.
    BypassedRig rig;
    rig.prepare();

    auto levelOf = [] (int block)
    { return 0.5f + 0.25f * std::sin ((float) block * 0.7f); };

    constexpr int block = 512, blocks = (dryDelay + 4096) / block;

    for (int b = 0; b < blocks; ++b)
    {
        const auto& out = rig.process (block, levelOf (b), -levelOf (b));
        const int delayedBlock = b - dryDelay / block;

        for (int i = 0; i < block; ++i)
        {
            const float dry = delayedBlock >= 0 ? levelOf (delayedBlock) : 0.0f;
            ASSERT_EQ (out.getSample (Lf, i), dry) << b * block + i;
            ASSERT_EQ (out.getSample (Rf, i), -dry) << b * block + i;

            for (int ch : { C, LFE, Ls, Rs })
                ASSERT_EQ (out.getSample (ch, i), 0.0f) << ch << " at " << b * block + i;
        }
    }
}

TEST (ProcessBlock, GainsInDecibels)
{
    struct Case
    {
        const char* id;
        float decibels;
        float expectedLf, expectedRf;
    };

    const Case cases[] = {
        { "Lf Gain", 12.0f, 3.98107f, 1.0f },
        { "Rf Gain", -6.0f, 1.0f, 0.501187f },
        { "L In Gain", -6.0f, 0.501187f, 1.0f },
        { "R In Gain", 12.0f, 1.0f, 3.98107f },
        { "Lf Gain", -60.0f, 0.001f, 1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        BypassedRig rig;
        setParameter (rig.processor, c.id, c.decibels);
        rig.settle();
        const auto& out = rig.process (512);
        EXPECT_NEAR (out.getSample (Lf, 511), c.expectedLf, 1.0e-5f * c.expectedLf);
        EXPECT_NEAR (out.getSample (Rf, 511), c.expectedRf, 1.0e-5f * c.expectedRf);
    }
}

TEST (ProcessBlock, GainChangeRampsLinearlyOverPointEighteenSeconds)
{
    for (double rate : { 44100.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        BypassedRig rig (rate, 20000);
        const int rampLength = (int) std::floor (0.18 * rate); // 7938 at 44.1 kHz
        const float target = gainOf (-6.0f);

        setParameter (rig.processor, "Lf Gain", -6.0f);
        const auto& out = rig.process (20000);

        const float step = (target - 1.0f) / (float) rampLength;
        EXPECT_NEAR (out.getSample (Lf, 0), 1.0f + step, 1.0e-6f);

        // Equal steps (the last one also absorbs the float rounding that
        // accumulated along the ramp) ...
        for (int i = 1; i < rampLength - 1; ++i)
            ASSERT_NEAR (out.getSample (Lf, i) - out.getSample (Lf, i - 1), step, 2.0e-6f) << i;

        // ... that stay on the straight line.
        for (int i = 0; i < rampLength; i += 97)
            ASSERT_NEAR (out.getSample (Lf, i), 1.0f + step * (float) (i + 1), 5.0e-4f) << i;

        EXPECT_NE (out.getSample (Lf, rampLength - 2), target);
        EXPECT_EQ (out.getSample (Lf, rampLength - 1), target);
        EXPECT_EQ (out.getSample (Lf, 19999), target);
        EXPECT_EQ (out.getSample (Rf, 19999), 1.0f);
    }
}

TEST (ProcessBlock, MuteAndSoloRules)
{
    struct Case
    {
        std::vector<std::pair<const char*, float>> settings;
        float expectedLf, expectedRf;
    };

    const Case cases[] = {
        { { { "C Solo", 1.0f } }, 0.0f, 0.0f },
        { { { "Lf Solo", 1.0f } }, 1.0f, 0.0f },
        { { { "Lf Solo", 1.0f }, { "Lf Mute", 1.0f } }, 0.0f, 0.0f },
        { { { "Rf Mute", 1.0f } }, 1.0f, 0.0f },
        { { { "Lf Solo", 1.0f }, { "Rf Solo", 1.0f }, { "Lf Solo", 0.0f } }, 0.0f, 1.0f },
        { { { "C Solo", 1.0f }, { "C Solo", 0.0f } }, 1.0f, 1.0f },
    };

    for (const auto& c : cases)
    {
        BypassedRig rig;

        for (const auto& [id, value] : c.settings)
            setParameter (rig.processor, id, value);

        rig.settle();
        const auto& out = rig.process (512);
        EXPECT_EQ (out.getSample (Lf, 511), c.expectedLf) << c.settings.front().first;
        EXPECT_EQ (out.getSample (Rf, 511), c.expectedRf) << c.settings.front().first;
    }

    // Solo on C fades the others out over 0.18 s.
    BypassedRig rig (48000.0, 9000);
    setParameter (rig.processor, "C Solo", 1.0f);
    const auto& out = rig.process (9000);
    EXPECT_GT (out.getSample (Lf, 8638), 0.0f);
    EXPECT_EQ (out.getSample (Lf, 8639), 0.0f); // floor (0.18 * 48000) = 8640 steps
    EXPECT_NEAR (out.getSample (Rf, 4319), 0.5f, 1.0e-4f);
}

TEST (ProcessBlock, TransportJumps)
{
    // Each case plays blocks at the given (position, length) pairs after a
    // steady run; the last pair is the block under test.
    struct Case
    {
        const char* name;
        std::vector<std::pair<juce::int64, int>> blocks;
        bool jumps;
    };

    // Positions are relative to where the steady run ended.
    const Case cases[] = {
        { "exact advances", { { 0, 512 }, { 512, 512 }, { 1024, 512 } }, false },
        { "stopped transport", { { 0, 512 }, { 0, 512 }, { 0, 512 } }, false },
        { "back by one sample", { { 0, 512 }, { -1, 512 } }, true },
        { "loop back to the start", { { 0, 512 }, { 512, 512 }, { -4096, 512 } }, true },
        { "ahead by more than the block", { { 0, 512 }, { 513, 512 } }, true },
        { "shorter block after a longer one", { { 0, 512 }, { 512, 256 } }, false },
        { "longer block after a shorter one", { { 0, 256 }, { 256, 512 } }, false },
        { "ahead by the last block, not the current one", { { 0, 256 }, { 256, 100 }, { 356, 512 } }, false },
        { "ahead by more than the last block", { { 0, 256 }, { 257, 512 } }, true },
        { "empty block in place", { { 0, 512 }, { 0, 0 } }, false },
        { "empty block at the next position", { { 0, 512 }, { 512, 0 }, { 512, 512 } }, false },
        { "empty block behind", { { 0, 512 }, { -1, 0 } }, true },
        { "empty block beyond the next position", { { 0, 512 }, { 513, 0 } }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        BypassedRig rig;
        const auto base = rig.playHead.timeInSamples;

        for (const auto& [offset, length] : c.blocks)
        {
            rig.playHead.timeInSamples = base + offset;
            rig.process (length);
        }

        // A jump empties the dry delay: the next block (at the same
        // position, so not a jump itself) plays silence.
        rig.playHead.timeInSamples = base + c.blocks.back().first;
        const auto& after = rig.process (16);
        EXPECT_EQ (after.getSample (Lf, 0), c.jumps ? 0.0f : 1.0f);
    }
}

TEST (ProcessBlock, JumpFadesTheBlockIn)
{
    BypassedRig rig;
    rig.playHead.timeInSamples = 1000;
    const int n = 512;
    rig.process (n);

    // Playback restarts 10 s into the project: the block is faded in, and it
    // comes out of the dry path 8192 samples later.
    rig.playHead.timeInSamples = 480000;
    rig.process (n);
    rig.run (dryDelay - n, n);
    const auto& out = rig.process (n);

    for (int i = 0; i < n; ++i)
        ASSERT_NEAR (out.getSample (Lf, i), (float) i / (float) n, 1.0e-5f) << i;
}

TEST (ProcessBlock, FirstBlockAfterConstructionStartingLateIsAJump)
{
    // The first block has no block before it: it is measured by its own
    // length.
    const int n = 512;

    for (const juce::int64 start : { (juce::int64) 480000, (juce::int64) n + 1, (juce::int64) n, (juce::int64) 300 })
    {
        SCOPED_TRACE (start);
        ProcessorRig rig;
        setParameter (rig.processor, "Bypass", 1.0f);
        rig.prepare();
        rig.playHead.timeInSamples = start;
        rig.process (n);
        rig.run (dryDelay - n, n);

        // Ramped from the initial zero gains, and faded in after a jump.
        const auto& out = rig.process (n);
        EXPECT_EQ (out.getSample (Lf, 0) == 0.0f, start > n);
        EXPECT_GT (out.getSample (Lf, n - 1), 0.0f);
    }
}

TEST (ProcessBlock, NoPlayHeadMeansPositionZero)
{
    BypassedRig rig;
    rig.processor.setPlayHead (nullptr);
    rig.process (512); // from the settled position back to 0: a jump
    rig.run (dryDelay, 512);

    // From then on the transport never jumps.
    rig.run (4096, 512);
    EXPECT_EQ (rig.process (16).getSample (Lf, 0), 1.0f);
}

TEST (ProcessBlock, FewerThanSixOutputsPassTheInputAndClearTheRest)
{
    BrasqUpmixAudioProcessor processor;
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::stereo());
    layout.outputBuses.add (juce::AudioChannelSet::quadraphonic());
    ASSERT_TRUE (processor.setBusesLayout (layout));
    processor.prepareToPlay (48000.0, 256);

    juce::AudioBuffer<float> buffer (4, 256);
    juce::Random random (3);

    for (int ch = 0; ch < 4; ++ch)
        for (int i = 0; i < 256; ++i)
            buffer.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);

    juce::AudioBuffer<float> original (buffer);
    juce::MidiBuffer midi;

    for (int block = 0; block < 20; ++block)
    {
        processor.processBlock (buffer, midi);

        for (int ch = 0; ch < 2; ++ch)
            ASSERT_EQ (std::memcmp (buffer.getReadPointer (ch), original.getReadPointer (ch), sizeof (float) * 256), 0);

        // No input feeds channels 2 and 3: whatever the host left there is
        // cleared, each block anew.
        for (int ch = 2; ch < 4; ++ch)
        {
            ASSERT_EQ (buffer.getMagnitude (ch, 0, 256), 0.0f);
            buffer.copyFrom (ch, 0, original, ch, 0, 256);
        }
    }

    for (int ch = 0; ch < 6; ++ch)
    {
        EXPECT_EQ (processor.getPeakLevel (ch), -61.0f);
        EXPECT_EQ (processor.getRmsLevel (ch), -61.0f);
    }
}
