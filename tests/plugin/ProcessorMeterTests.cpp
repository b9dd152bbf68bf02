#include "PluginProcessor.h"
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace testsupport;

namespace
{
float levelOf (float amplitude)
{
    return 20.0f * std::log10 (amplitude);
}

// Publishes every getter's window, so that later blocks reach the rings whole.
void readAllMeters (BrasqUpmixAudioProcessor& processor)
{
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
    EXPECT_EQ (rig.processor.getRmsLevel (-1), -61.0f);
}

TEST (ProcessorMeters, InputMetersFollowTheInputGains)
{
    ProcessorRig rig;
    setParameter (rig.processor, "L In Gain", -6.0f);
    rig.prepare();
    readAllMeters (rig.processor);
    rig.run (48000, 512, 0.5f, 0.5f);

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
    rig.run (8192 + 48000, 512, 0.25f, 0.25f);

    EXPECT_NEAR (rig.processor.getPeakLevel (0), levelOf (0.25f) + 12.0f, 1.0e-3f);
    EXPECT_NEAR (rig.processor.getRmsLevel (0), levelOf (0.25f) + 12.0f, 1.0e-3f);
    EXPECT_NEAR (rig.processor.getPeakLevel (1), levelOf (0.25f), 1.0e-3f);

    for (int ch = 2; ch < 6; ++ch)
        EXPECT_EQ (rig.processor.getPeakLevel (ch), -100.0f) << ch;
}

TEST (ProcessorMeters, FewerThanSixOutputsFeedNothing)
{
    ProcessorRig rig;
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::stereo());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    ASSERT_TRUE (rig.processor.setBusesLayout (layout));
    rig.prepare();
    readAllMeters (rig.processor);
    rig.run (48000, 512, 0.5f, 0.5f);

    EXPECT_EQ (rig.processor.getInputPeakLevel (0), -100.0f);
    EXPECT_EQ (rig.processor.getPeakLevel (0), -61.0f);
}
