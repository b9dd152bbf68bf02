#include "UpmixProcessor.h"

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
    return (bits & 0x7F800000u) == 0 ? 0.0f : narrowed;
}
} // namespace

UpmixProcessor::UpmixProcessor()
    : model (std::make_unique<UpmixModel>())
    , modelRecord (&model->rtM_)
{
    dryWet.setWetLatency (static_cast<float> (dryLatencySamples));
}

void UpmixProcessor::prepare (double sampleRate, int maximumBlockSize, int numOutputChannels, float wetProportion)
{
    model->codegen_template_initialize();

    auto allocate = [this] (FrameRing& ring)
    {
        ring.size = frameSize;
        ring.mask = frameSize - 1;
        ring.data = std::make_unique<float[]> (static_cast<size_t> (frameSize));
    };

    for (auto& ring : inputRings)
        allocate (ring);

    for (auto& ring : outputRings)
        allocate (ring);

    numMixerChannels = juce::jmax (1, numOutputChannels);
    dryWet.prepare ({ sampleRate, static_cast<juce::uint32> (juce::jmax (1, maximumBlockSize)), static_cast<juce::uint32> (numMixerChannels) });
    dryWet.setWetMixProportion (wetProportion);
    dryWet.setMixingRule (juce::dsp::DryWetMixingRule::linear);
    dryWet.reset();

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
    frameCounter = 0;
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
        const int readPosition = (frameCounter - frameSize) & readMask;
        const int run = juce::jmin (numSamples - done, frameSize - frameCounter);

        for (size_t ch = 0; ch < inputRings.size(); ++ch)
        {
            auto& ring = inputRings[ch];
            jassert (ring.writeIndex == frameCounter);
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
    if (model->OverrunFlag)
    {
        rtM->errorStatus = "Overrun";
        return;
    }

    model->OverrunFlag = true;
    model->step (rtM->dwork, rtM->instP);
    model->OverrunFlag = false;
}
