/*
 * Host samples enter two input rings and are answered from six output rings at the same offset.
 * When a frame fills, runFrameStep widens it to doubles, runs one model step through rt_OneStep
 * and narrows the six outputs back into the rings. prepare must run before process. HostBypassFade
 * keeps its own delay line of the raw input: pushInput fills it before processing, and mix
 * crossfades it in afterwards.
 */
#include "UpmixProcessor.h"

#include <cmath>
#include <cstring>

namespace
{
// Nearest float to a model sample; subnormals (and zeros of either sign)
// come out as +0 so that they never reach the host.
inline float toOutputSample (double value) noexcept
{
    const auto narrowed = static_cast<float> (value);
    uint32_t bits;
    std::memcpy (&bits, &narrowed, sizeof (bits));
    // A zero exponent field means zero or a subnormal, and both become +0; infinities and NaN
    // pass. Example: 1e-40 narrows to a subnormal and returns 0.
    return (bits & 0x7F800000u) == 0 ? 0.0f : narrowed;
}

// Dry samples below this magnitude differ from one another by less than the
// largest float, so the mixer's delay never computes an infinity from them.
constexpr float dryLimit = 0x1p127f;
} // namespace

UpmixProcessor::UpmixProcessor()
    : model (std::make_unique<UpmixModel>())
    , modelRecord (&model->rtM_)
{
    // The mixer is told the wet path lags by dryLatencySamples, so it delays the dry path to
    // match.
    dryWet.setWetLatency (static_cast<float> (dryLatencySamples));
}

void UpmixProcessor::prepare (double sampleRate, int maximumBlockSize, int numOutputChannels, float wetProportion)
{
    model->codegen_template_initialize();

    auto allocate = [this] (FrameRing& ring)
    {
        // The mask stands in for a modulo only because the frame size is a power of two: 1030 &
        // 1023 gives 6.
        ring.size = frameSize;
        ring.mask = frameSize - 1;
        ring.data = std::make_unique<float[]> (static_cast<size_t> (frameSize));
    };

    for (auto& ring : inputRings)
        allocate (ring);

    for (auto& ring : outputRings)
        allocate (ring);

    // The clamps mean that zero outputs or a zero block size still give the mixer one channel and
    // one sample.
    numMixerChannels = juce::jmax (1, numOutputChannels);
    drySamples.setSize (numMixerChannels, juce::jmax (1, maximumBlockSize));
    dryWet.prepare ({ sampleRate, static_cast<juce::uint32> (juce::jmax (1, maximumBlockSize)), static_cast<juce::uint32> (numMixerChannels) });
    dryWet.setWetMixProportion (wetProportion);
    dryWet.setMixingRule (juce::dsp::DryWetMixingRule::linear);
    dryWet.reset();
    // The raw input for the host bypass is delayed by the same dryLatencySamples, so switching
    // keeps it level in time with the processed signal.
    hostBypass.prepare (sampleRate, juce::jmax (1, maximumBlockSize), dryLatencySamples);

    frameCounter = 0;
    clearBuffers();
}

void UpmixProcessor::clearBuffers() noexcept
{
    auto clear = [] (FrameRing& ring)
    {
        if (ring.data != nullptr)
            juce::FloatVectorOperations::clear (ring.data.get(), ring.size);

        ring.writeIndex = 0;
    };

    for (auto& ring : inputRings)
        clear (ring);

    for (auto& ring : outputRings)
        clear (ring);

    model->reset();
    dryWet.reset();
    hostBypass.reset();
    frameCounter = 0;
}

void UpmixProcessor::pushDrySamples (juce::dsp::AudioBlock<const float> block) noexcept
{
    // Clamping to the dry buffer truncates a block wider or longer than prepare allowed.
    const auto numChannels = juce::jmin (block.getNumChannels(), (size_t) drySamples.getNumChannels());
    const auto numSamples = juce::jmin (block.getNumSamples(), (size_t) drySamples.getNumSamples());

    for (size_t ch = 0; ch < numChannels; ++ch)
    {
        const float* in = block.getChannelPointer (ch);
        float* out = drySamples.getWritePointer ((int) ch);

        for (size_t i = 0; i < numSamples; ++i)
            out[i] = std::abs (in[i]) < dryLimit ? in[i] : 0.0f;
    }

    dryWet.pushDrySamples (juce::dsp::AudioBlock<float> (drySamples).getSubsetChannelBlock (0, numChannels).getSubBlock (0, numSamples));
}

void UpmixProcessor::process (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    jassert (buffer.getNumChannels() >= 6 && numSamples <= buffer.getNumSamples());

    // Works in runs that end at the next frame boundary; within a run every
    // sample's input is stored before its output overwrites the buffer, and
    // the frame step happens after the run's last output has been taken,
    // exactly as a sample-by-sample loop would order them.
    int done = 0;

    while (done < numSamples)
    {
        // With frameCounter in [0, frameSize), this equals frameCounter, so each output is read at
        // the offset where its input is written, from the previous frame. Example: (100 - 1024) &
        // 1023 = 100.
        const int readPosition = (frameCounter - frameSize) & readMask;
        // A run never crosses a frame boundary. With frameCounter 900 and 1000 samples left, the
        // run is 124 and the step fires before the other 876 samples.
        const int run = juce::jmin (numSamples - done, frameSize - frameCounter);

        for (size_t ch = 0; ch < inputRings.size(); ++ch)
        {
            auto& ring = inputRings[ch];
            jassert (ring.writeIndex == frameCounter);
            // Input must be copied before the output copy below overwrites channels 0 and 1 of the
            // same span.
            juce::FloatVectorOperations::copy (ring.data.get() + ring.writeIndex, buffer.getReadPointer ((int) ch, done), run);
            ring.writeIndex = (ring.writeIndex + run) & ring.mask;
        }

        for (size_t ch = 0; ch < outputRings.size(); ++ch)
            juce::FloatVectorOperations::copy (buffer.getWritePointer ((int) ch, done), outputRings[ch].data.get() + readPosition, run);

        frameCounter += run;
        done += run;

        if (frameCounter == frameSize)
        {
            runFrameStep();
            frameCounter = 0;
        }
    }
}

void UpmixProcessor::runFrameStep() noexcept
{
    auto& m = *model;
    double* const outputs[] = { m.rtY_OutLf, m.rtY_OutRf, m.rtY_OutC, m.rtY_OutLFE, m.rtY_OutLs, m.rtY_OutRs };

    for (double* frame : { m.rtU_InL, m.rtU_InR, m.rtY_OutLf, m.rtY_OutRf, m.rtY_OutC, m.rtY_OutLFE, m.rtY_OutLs, m.rtY_OutRs })
        std::memset (frame, 0, sizeof (double) * modelFrameSize);

    for (int j = 0; j < frameSize; ++j)
    {
        m.rtU_InL[j] = static_cast<double> (inputRings[0].data[(size_t) j]);
        m.rtU_InR[j] = static_cast<double> (inputRings[1].data[(size_t) j]);
    }

    rt_OneStep (modelRecord);

    for (size_t k = 0; k < outputRings.size(); ++k)
    {
        float* ring = outputRings[k].data.get();

        for (int j = 0; j < frameSize; ++j)
            ring[j] = toOutputSample (outputs[k][j]);
    }
}

void UpmixProcessor::rt_OneStep (tag_RTM* rtM) noexcept
{
    // The flag is set only while step runs. Finding it set drops this step, leaving the outputs as
    // runFrameStep zeroed them.
    if (model->OverrunFlag)
    {
        rtM->errorStatus = "Overrun";
        return;
    }

    model->OverrunFlag = true;
    model->step (rtM->dwork, rtM->instP);
    model->OverrunFlag = false;
}

//==============================================================================
void HostBypassFade::prepare (double sampleRate, int maximumBlockSize, int delaySamples)
{
    ring.setSize (maxChannels, delaySamples);
    delayed.setSize (maxChannels, maximumBlockSize);
    // Both ramps last 0.05 s; the reset below snaps them to their targets, so prepare never starts
    // mid-fade.
    wetVolume.reset (sampleRate, 0.05);
    dryVolume.reset (sampleRate, 0.05);
    reset();
}

void HostBypassFade::reset() noexcept
{
    ring.clear();
    ringPosition = 0;
    wetVolume.setCurrentAndTargetValue (wetVolume.getTargetValue());
    dryVolume.setCurrentAndTargetValue (dryVolume.getTargetValue());
}

void HostBypassFade::setBypassed (bool shouldBeBypassed) noexcept
{
    wetVolume.setTargetValue (shouldBeBypassed ? 0.0f : 1.0f);
    dryVolume.setTargetValue (shouldBeBypassed ? 1.0f : 0.0f);
}

void HostBypassFade::pushInput (const juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept
{
    const int length = ring.getNumSamples();
    numInputChannels = juce::jlimit (0, maxChannels, juce::jmin (numChannels, buffer.getNumChannels()));
    // Samples beyond the delayed buffer's size are not delayed; mix clamps to the same count.
    numSamples = juce::jmin (numSamples, delayed.getNumSamples());

    // A zero-length ring leaves nothing to delay and would make the modulo below divide by zero.
    if (length == 0)
        return;

    // Each stretch first takes what the ring held, then stores the input in
    // its place: every sample comes back exactly `length` samples later.
    for (int done = 0; done < numSamples;)
    {
        // Runs stop at the ring's end. With length 8192, position 8000 and 512 samples, the runs
        // are 192 and 320, and the position ends at 320.
        const int run = juce::jmin (numSamples - done, length - ringPosition);

        for (int ch = 0; ch < numInputChannels; ++ch)
        {
            delayed.copyFrom (ch, done, ring, ch, ringPosition, run);
            ring.copyFrom (ch, ringPosition, buffer, ch, done, run);
        }

        ringPosition = (ringPosition + run) % length;
        done += run;
    }
}

void HostBypassFade::mix (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    const int numChannels = juce::jmin (maxChannels, buffer.getNumChannels());
    numSamples = juce::jmin (numSamples, delayed.getNumSamples());

    if (! wetVolume.isSmoothing())
    {
        if (wetVolume.getTargetValue() != 0.0f)
            return;

        // Fully bypassed: nothing of the processed output remains.
        for (int ch = 0; ch < numChannels; ++ch)
        {
            if (ch < numInputChannels)
                buffer.copyFrom (ch, 0, delayed, ch, 0, numSamples);
            else
                buffer.clear (ch, 0, numSamples);
        }

        return;
    }

    // The same arithmetic as the bypass mixer: wet * volume + dry * volume.
    for (int i = 0; i < numSamples; ++i)
    {
        // The volumes advance once per sample and are shared by all channels, so every channel
        // sees the same point of the ramp.
        const float wet = wetVolume.getNextValue();
        const float dry = dryVolume.getNextValue();

        for (int ch = 0; ch < numChannels; ++ch)
        {
            float* out = buffer.getWritePointer (ch);
            const float input = ch < numInputChannels ? delayed.getSample (ch, i) : 0.0f;
            out[i] = out[i] * wet + input * dry;
        }
    }
}
