#include "AudioFiles.h"
#include "ChannelLevels.h"

#include <gtest/gtest.h>

namespace
{
AudioClip surroundClip()
{
    AudioClip clip;
    clip.sampleRate = 48000.0;
    clip.layout = juce::AudioChannelSet::create5point1();
    clip.audio.setSize (6, 480);
    clip.audio.clear();
    for (int ch = 0; ch < 6; ++ch)
        for (int i = 0; i < 480; ++i)
            clip.audio.setSample (ch, i, (ch + 1) * 0.1f * (i % 2 == 0 ? 1.0f : -1.0f));
    return clip;
}
} // namespace

TEST (AudioFiles, SurroundWavKeepsItsChannelMaskAndSamples)
{
    juce::TemporaryFile temp (".wav");
    const auto written = surroundClip();
    juce::String error;

    for (int bits : { 32, 24, 16 })
    {
        ASSERT_TRUE (writeWavFile (temp.getFile(), written, bits, error)) << error;

        AudioClip read;
        ASSERT_TRUE (readAudioFile (temp.getFile(), read, error)) << error;
        EXPECT_EQ (read.layout, juce::AudioChannelSet::create5point1()) << bits;
        EXPECT_EQ (read.sampleRate, 48000.0);
        ASSERT_EQ (read.audio.getNumChannels(), 6);
        ASSERT_EQ (read.audio.getNumSamples(), 480);

        const auto tolerance = bits == 32 ? 0.0f : 1.0e-4f;
        for (int ch = 0; ch < 6; ++ch)
            EXPECT_NEAR (read.audio.getSample (ch, 7), written.audio.getSample (ch, 7), tolerance) << bits;
    }
}

TEST (AudioFiles, UnreadableFileIsReported)
{
    juce::TemporaryFile temp (".wav");
    temp.getFile().replaceWithText ("not audio");
    AudioClip clip;
    juce::String error;
    EXPECT_FALSE (readAudioFile (temp.getFile(), clip, error));
    EXPECT_TRUE (error.contains ("cannot read"));
}

TEST (ChannelLevels, SurroundChannelsAreNamedAndMeasured)
{
    const auto levels = measureChannels (surroundClip());
    ASSERT_EQ (levels.size(), 6u);

    const juce::StringArray names { "Lf", "Rf", "C", "LFE", "Ls", "Rs" };
    for (int ch = 0; ch < 6; ++ch)
    {
        EXPECT_EQ (levels[(size_t) ch].name, names[ch]);
        const auto dB = juce::Decibels::gainToDecibels ((ch + 1) * 0.1f);
        EXPECT_NEAR (levels[(size_t) ch].peakDb, dB, 1.0e-4f);
        EXPECT_NEAR (levels[(size_t) ch].rmsDb, dB, 1.0e-4f); // a square wave
    }

    EXPECT_TRUE (formatLevels (levels).startsWith ("Lf   peak  -20.0 dBFS"));
}
