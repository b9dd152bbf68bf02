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

TEST (AudioFiles, UnreadableFileIsReportedWithItsCause)
{
    juce::TemporaryFile temp (".wav");
    temp.getFile().replaceWithText ("not audio");
    const auto folder = temp.getFile().getParentDirectory();

    const std::pair<juce::File, const char*> cases[] = {
        { temp.getFile(), "cannot read" },
        { folder.getChildFile ("lumeno-missing.wav"), "no such file" },
        { folder, "is a folder" },
    };

    for (const auto& [file, words] : cases)
    {
        AudioClip clip;
        juce::String error;
        EXPECT_FALSE (readAudioFile (file, clip, error));
        EXPECT_TRUE (error.contains (words)) << error;
    }
}

TEST (AudioFiles, UnfinishedWriteLeavesTheEarlierFileAndNoTemporary)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("lumeno-wav-writer", "");
    ASSERT_TRUE (folder.createDirectory());
    const auto target = folder.getChildFile ("out.wav");
    target.replaceWithText ("earlier");
    const auto clip = surroundClip();
    juce::String error;

    {
        WavFileWriter writer;
        ASSERT_TRUE (writer.open (target, clip.sampleRate, clip.layout, 16, error)) << error;
        ASSERT_TRUE (writer.write (clip.audio, clip.audio.getNumSamples()));
    }

    EXPECT_EQ (target.loadFileAsString(), "earlier");
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 1);

    // Twice as loud, channel n is a square wave of amplitude 0.2 (n + 1): the
    // last one lies beyond full scale, the one before exactly on it.
    auto loud = clip;
    loud.audio.applyGain (2.0f);
    WavFileWriter writer;
    ASSERT_TRUE (writer.open (target, clip.sampleRate, clip.layout, 16, error)) << error;
    ASSERT_TRUE (writer.write (loud.audio, loud.audio.getNumSamples()));
    ASSERT_TRUE (writer.finish (error)) << error;
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 1);
    EXPECT_EQ (writer.getClippedSamples(), 480);
    EXPECT_FLOAT_EQ (writer.getClippedPeak(), 1.2f);

    AudioClip read;
    ASSERT_TRUE (readAudioFile (target, read, error)) << error;
    EXPECT_EQ (read.audio.getNumSamples(), 480);
    folder.deleteRecursively();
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

    // Read from a file in pieces, integer samples included, the same.
    for (int bits : { 32, 24 })
    {
        juce::TemporaryFile temp (".wav");
        juce::String error;
        ASSERT_TRUE (writeWavFile (temp.getFile(), surroundClip(), bits, error)) << error;
        const auto reader = openAudioFile (temp.getFile(), error);
        ASSERT_NE (reader, nullptr) << error;
        const auto fromFile = measureChannels (*reader);
        ASSERT_EQ (fromFile.size(), 6u);

        for (size_t ch = 0; ch < 6; ++ch)
        {
            EXPECT_EQ (fromFile[ch].name, levels[ch].name);
            EXPECT_NEAR (fromFile[ch].peakDb, levels[ch].peakDb, 1.0e-3f) << bits;
            EXPECT_NEAR (fromFile[ch].rmsDb, levels[ch].rmsDb, 1.0e-3f) << bits;
        }
    }
}
