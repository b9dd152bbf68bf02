// The processor driven as impolite hosts drive it: a bus switched on or off
// while active, followed by a block longer than prepared; sample rates that
// no audio path can run at. None may crash; the processor plays silence until
// the host prepares it for what it then sends.

#include "PluginProcessor.h"
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

using namespace testsupport;

namespace
{
bool isSilent (const juce::AudioBuffer<float>& buffer)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        if (buffer.getMagnitude (ch, 0, buffer.getNumSamples()) != 0.0f)
            return false;

    return true;
}

// Plays blocks of the given length into the rig; true when every one came
// out silent.
bool playsSilence (ProcessorRig& rig, int numBlocks, int blockSize)
{
    bool silent = true;

    for (int block = 0; block < numBlocks; ++block)
        silent = isSilent (rig.process (blockSize)) && silent;

    return silent;
}

// The upmix lags the input by 8466 samples.
constexpr int upmixDelay = 8466;

void setOutputLayout (juce::AudioProcessor& processor, const juce::AudioChannelSet& output)
{
    auto layout = processor.getBusesLayout();
    layout.outputBuses.getReference (0) = output;
    ASSERT_TRUE (processor.setBusesLayout (layout));
}
} // namespace

// Prepared for one layout and 512 samples, then given another layout without
// a new prepare, and blocks of 1024 and 256 samples: silence. Prepared again,
// the upmix runs in the new layout.
TEST (HostLifecycle, BusSwitchedWhileActivePlaysSilenceUntilPreparedAgain)
{
    struct Case
    {
        const char* name;
        juce::AudioChannelSet prepared, switchedTo;
    };

    const Case cases[] = {
        { "output switched on", juce::AudioChannelSet::disabled(), juce::AudioChannelSet::create5point1() },
        { "output switched off", juce::AudioChannelSet::create5point1(), juce::AudioChannelSet::disabled() },
        { "stereo to 5.1", juce::AudioChannelSet::stereo(), juce::AudioChannelSet::create5point1() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ProcessorRig rig (48000.0, 512);
        setOutputLayout (rig.processor, c.prepared);
        rig.prepare();
        setOutputLayout (rig.processor, c.switchedTo);

        EXPECT_TRUE (playsSilence (rig, 2, 1024));
        EXPECT_TRUE (playsSilence (rig, 2, 256));

        if (c.switchedTo.size() == 6)
        {
            rig.prepare();
            EXPECT_FALSE (isSilent (rig.run (upmixDelay + 2048, 1024)));
        }
    }
}

// Any rate a host can pass: outside 8 kHz to 384 kHz nothing is prepared and
// the processor plays silence, also when it ran at a good rate before. At the
// limits, and at the next good rate, it runs.
TEST (HostLifecycle, UnsupportedSampleRatesPlaySilenceUntilASupportedOne)
{
    constexpr auto inf = std::numeric_limits<double>::infinity();
    const double unsupported[] = { 0.0, -48000.0, std::numeric_limits<double>::quiet_NaN(), inf, -inf, 10.0e6, 7999.9, 384000.5, std::numeric_limits<double>::denorm_min(), 1.0e300 };

    for (const auto rate : unsupported)
    {
        SCOPED_TRACE (rate);
        ProcessorRig rig (rate, 512);
        rig.prepare();
        EXPECT_TRUE (playsSilence (rig, 4, 512));
        EXPECT_EQ (rig.processor.getInputPeakLevel (0), -61.0f) << "nothing was prepared";

        rig.processor.prepareToPlay (48000.0, 512);
        rig.run (4096, 512);
        EXPECT_GT (rig.processor.getInputPeakLevel (0), -100.0f);

        rig.prepare();
        EXPECT_TRUE (playsSilence (rig, 4, 512));
    }

    for (const auto rate : { 8000.0, 384000.0 })
    {
        SCOPED_TRACE (rate);
        ProcessorRig rig (rate, 512);
        rig.prepare();
        EXPECT_FALSE (isSilent (rig.run (upmixDelay + 2048, 512)));
        EXPECT_GT (rig.processor.getInputPeakLevel (0), -100.0f);
    }
}
