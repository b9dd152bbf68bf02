/*
 * Tests UpmixProcessor, which gathers stereo input into frames of frameSize samples, runs an
 * UpmixModel on each completed frame and plays the six outputs one frame later. makeInput builds a
 * seeded stereo signal. makePrepared sets up a processor, and runInBlocks feeds the signal through
 * it in blocks and gathers the output. The tests compare outputs bit for bit across block sizes,
 * empty blocks, clears, overruns and subnormal values.
 */
#include "UpmixProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

namespace
{
constexpr double sampleRate = 48000.0;
// The tests index the model's input and output arrays with this, so it must equal the model's
// frame length.
constexpr int frameSize = 1024;

// A stereo test signal: two different tones with a little noise.
juce::AudioBuffer<float> makeInput (int numSamples)
{
    juce::AudioBuffer<float> input (2, numSamples);
    // The fixed seed makes every call produce the same samples, which the bitwise comparisons rely
    // on.
    std::mt19937 random (7);
    std::uniform_real_distribution<float> noise (-0.05f, 0.05f);

    for (int i = 0; i < numSamples; ++i)
    {
        input.setSample (0, i, 0.5f * std::sin ((float) i * 0.031f) + noise (random));
        input.setSample (1, i, 0.4f * std::sin ((float) i * 0.047f + 1.0f) + noise (random));
    }

    return input;
}

std::unique_ptr<UpmixProcessor> makePrepared (int maximumBlockSize)
{
    auto adapter = std::make_unique<UpmixProcessor>();
    adapter->prepare (sampleRate, maximumBlockSize, 6, 1.0f);
    return adapter;
}

// Runs the input through the adapter in blocks of the given size and returns
// the six output channels.
juce::AudioBuffer<float> runInBlocks (UpmixProcessor& adapter, const juce::AudioBuffer<float>& input, int blockSize)
{
    const int total = input.getNumSamples();
    juce::AudioBuffer<float> output (6, total);
    // Only channels 0 and 1 carry input; the other four are zero and exist for the processor to
    // write into.
    juce::AudioBuffer<float> block (6, blockSize);

    for (int start = 0; start < total; start += blockSize)
    {
        // The final block can be short; for example, 20813 samples in blocks of 4096 end with a
        // block of 333.
        const int n = juce::jmin (blockSize, total - start);
        // Clearing each time makes channels 2 to 5 start from zero instead of holding the previous
        // block's output.
        block.clear();
        block.copyFrom (0, 0, input, 0, start, n);
        block.copyFrom (1, 0, input, 1, start, n);
        adapter.process (block, n);

        for (int ch = 0; ch < 6; ++ch)
            output.copyFrom (ch, start, block, ch, 0, n);
    }

    return output;
}

bool isSilent (const juce::AudioBuffer<float>& buffer, int start, int length)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = start; i < start + length; ++i)
            if (buffer.getSample (ch, i) != 0.0f)
                return false;

    return true;
}
} // namespace

TEST (FrameAdapter, OutputDoesNotDependOnBlockSize)
{
    // 20813 = 20 × 1024 + 333, so the run ends with a partial frame and a partial block for every
    // size tried.
    const int total = 5 * 4096 + 333;
    const auto input = makeInput (total);

    // Block size 1 is the reference, since every sample then passes through the processor on its
    // own.
    auto reference = makePrepared (1);
    const auto expected = runInBlocks (*reference, input, 1);

    // Exactly one frame of framing delay: nothing comes out before it; the
    // model's own output follows.
    EXPECT_TRUE (isSilent (expected, 0, frameSize));
    EXPECT_FALSE (isSilent (expected, 0, total));

    for (int blockSize : { 64, 1000, 1024, 4096 })
    {
        SCOPED_TRACE (blockSize);
        auto adapter = makePrepared (blockSize);
        const auto output = runInBlocks (*adapter, input, blockSize);

        for (int ch = 0; ch < 6; ++ch)
            ASSERT_EQ (std::memcmp (output.getReadPointer (ch), expected.getReadPointer (ch), sizeof (float) * (size_t) total), 0) << "channel " << ch;

        // The model saw the last completed frame, oldest sample first.
        auto& model = adapter->getModel();
        // 20813 / 1024 = 20 whole frames, so the last one starts at 19 × 1024 = 19456; the 333
        // samples after it never form a frame.
        const int lastFrameStart = (total / frameSize - 1) * frameSize;

        for (int j = 0; j < frameSize; ++j)
        {
            // Converting float to double is exact, so exact equality holds if the samples were
            // copied in order.
            ASSERT_EQ (model.rtU_InL[j], (double) input.getSample (0, lastFrameStart + j));
            ASSERT_EQ (model.rtU_InR[j], (double) input.getSample (1, lastFrameStart + j));
        }
    }
}

TEST (FrameAdapter, EmptyBlockChangesNothing)
{
    // One processor gets an extra zero-length call. Identical output afterwards shows that n = 0
    // neither moves the frame position nor runs the model.
    const auto input = makeInput (3000);
    auto a = makePrepared (512);
    auto b = makePrepared (512);

    juce::AudioBuffer<float> empty (6, 0);
    // 3000 = 2 × 1024 + 952, so the empty call comes with a frame only partly filled.
    runInBlocks (*a, input, 500);
    a->process (empty, 0);
    runInBlocks (*b, input, 500);

    const auto more = makeInput (4096);
    const auto outA = runInBlocks (*a, more, 512);
    const auto outB = runInBlocks (*b, more, 512);

    for (int ch = 0; ch < 6; ++ch)
        EXPECT_EQ (std::memcmp (outA.getReadPointer (ch), outB.getReadPointer (ch), sizeof (float) * 4096), 0);
}

TEST (FrameAdapter, SilenceForOneFrameAfterClear)
{
    auto adapter = makePrepared (256);
    runInBlocks (*adapter, makeInput (10000), 256);

    adapter->clearBuffers();

    auto& model = adapter->getModel();
    // The clear must zero the input frames and the output frames; these five arrays are spot
    // checks of that.
    for (auto* frame : { model.rtU_InL, model.rtU_InR, model.rtY_OutLf, model.rtY_OutC, model.rtY_OutRs })
        for (int j = 0; j < frameSize; ++j)
            ASSERT_EQ (frame[j], 0.0) << j;

    const auto output = runInBlocks (*adapter, makeInput (frameSize), 256);
    // The first frame played after a clear is the zeroed output frame, so exactly frameSize
    // samples are silent.
    EXPECT_TRUE (isSilent (output, 0, frameSize));
}

TEST (FrameAdapter, SkippedStepGivesASilentFrameAndOverrun)
{
    auto adapter = makePrepared (512);
    auto& model = adapter->getModel();
    // After twelve frames the delay is long past, and frame 11 is not silent, so any silence later
    // comes from the overrun.
    const auto steady = runInBlocks (*adapter, makeInput (12 * frameSize), 512);
    EXPECT_EQ (model.rtM_.errorStatus, nullptr);
    EXPECT_FALSE (isSilent (steady, 11 * frameSize, frameSize));

    // A step still running when the next frame completes.
    model.OverrunFlag = true;
    // With the flag set, the next completed frame finds a step still running. The first frame
    // played was computed before that, so it has sound; the second would have come from the
    // skipped step, so it is silent.
    const auto output = runInBlocks (*adapter, makeInput (2 * frameSize), 512);

    ASSERT_NE (model.rtM_.errorStatus, nullptr);
    EXPECT_STREQ (model.rtM_.errorStatus, "Overrun");
    EXPECT_FALSE (isSilent (output, 0, frameSize));
    EXPECT_TRUE (isSilent (output, frameSize, frameSize));
}

TEST (FrameAdapter, OneStepDriverRunsTheModelWhenFree)
{
    // The driver's steps against the model's own, side by side on the same
    // frames, past the model's delay so that its outputs carry the input.
    auto adapter = makePrepared (512);
    auto& model = adapter->getModel();
    // A reference model driven by hand, initialised and reset in that order before its first step.
    auto direct = std::make_unique<UpmixModel>();
    direct->codegen_template_initialize();
    direct->reset();

    const auto input = makeInput (10 * frameSize);

    for (int step = 0; step < 10; ++step)
    {
        for (int j = 0; j < frameSize; ++j)
        {
            model.rtU_InL[j] = direct->rtU_InL[j] = input.getSample (0, step * frameSize + j);
            model.rtU_InR[j] = direct->rtU_InR[j] = input.getSample (1, step * frameSize + j);
        }

        // The flag is clear here, so the driver runs the model's step; after the loop the flag is
        // still clear.
        adapter->rt_OneStep (&model.rtM_);
        direct->step (direct->rtM_.dwork, direct->rtM_.instP);
    }

    EXPECT_FALSE (model.OverrunFlag);
    EXPECT_EQ (model.rtM_.errorStatus, nullptr);

    const std::pair<const double*, const double*> outputs[] = {
        { model.rtY_OutLf, direct->rtY_OutLf },
        { model.rtY_OutRf, direct->rtY_OutRf },
        { model.rtY_OutC, direct->rtY_OutC },
        { model.rtY_OutLFE, direct->rtY_OutLFE },
        { model.rtY_OutLs, direct->rtY_OutLs },
        { model.rtY_OutRs, direct->rtY_OutRs },
    };

    for (const auto& [driven, expected] : outputs)
    {
        // The outputs are non-zero at two points, so the memcmp below compares real signal rather
        // than two frames of zeros.
        EXPECT_GT (std::abs (expected[frameSize - 1]) + std::abs (expected[frameSize / 2]), 0.0);
        EXPECT_EQ (std::memcmp (driven, expected, sizeof (double) * frameSize), 0);
    }
}

TEST (FrameAdapter, SubnormalAndNegativeZeroOutputsPlayAsPositiveZero)
{
    // An input near the smallest normal float comes out of the model, in
    // double, below it: as floats those outputs would be subnormal. Run
    // without flushing subnormals, as a test thread does.
    auto adapter = makePrepared (512);
    auto input = makeInput (16 * frameSize);
    // Peaks of about 0.55 become about 5.5e-38, a few times the smallest normal float, which is
    // near 1.18e-38.
    input.applyGain (1.0e-37f);

    const auto output = runInBlocks (*adapter, input, 512);
    int subnormalsInTheModel = 0;

    for (const double* frame : { adapter->getModel().rtY_OutLFE, adapter->getModel().rtY_OutLs })
        for (int j = 0; j < frameSize; ++j)
            subnormalsInTheModel += std::fpclassify ((float) frame[j]) == FP_SUBNORMAL ? 1 : 0;

    // Proves the run reached the subnormal case at all; otherwise the checks below would pass
    // trivially.
    ASSERT_GT (subnormalsInTheModel, 0);

    for (int ch = 0; ch < 6; ++ch)
        for (int i = 0; i < output.getNumSamples(); ++i)
        {
            const float sample = output.getSample (ch, i);
            // -0.0f compares equal to 0.0f, so signbit is what rejects negative zero.
            ASSERT_TRUE (std::fpclassify (sample) == FP_NORMAL || (sample == 0.0f && ! std::signbit (sample)))
                << "channel " << ch << " at " << i << ": " << sample;
        }
}
