#include "AudioFiles.h"
#include "ChannelLevels.h"

#include <gtest/gtest.h>

#include <cstring>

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

namespace
{
void appendLittle (juce::MemoryBlock& bytes, juce::uint32 value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes.append (&(const char&) (char) (value >> (8 * i)), 1);
}

void appendBig (juce::MemoryBlock& bytes, juce::uint32 value, int size)
{
    for (int i = size - 1; i >= 0; --i)
        bytes.append (&(const char&) (char) (value >> (8 * i)), 1);
}

// A stereo WAV of four silent frames with the given format tag and sample
// size; tag 0xfffe (extensible) carries `subTag` in its sub-format.
juce::MemoryBlock wavFile (int tag, int bits, int subTag = 0)
{
    const auto extensible = tag == 0xfffe;
    const auto frameBytes = 2u * (juce::uint32) bits / 8;
    juce::MemoryBlock fmt, bytes;
    appendLittle (fmt, (juce::uint32) tag, 2);
    appendLittle (fmt, 2, 2);
    appendLittle (fmt, 48000, 4);
    appendLittle (fmt, 48000 * frameBytes, 4);
    appendLittle (fmt, frameBytes, 2);
    appendLittle (fmt, (juce::uint32) bits, 2);

    if (extensible)
    {
        appendLittle (fmt, 22, 2);
        appendLittle (fmt, (juce::uint32) bits, 2);
        appendLittle (fmt, 3, 4); // front left and right
        appendLittle (fmt, (juce::uint32) subTag, 4);
        fmt.append ("\x00\x00\x10\x00\x80\x00\x00\xaa\x00\x38\x9b\x71", 12);
    }

    bytes.append ("RIFF", 4);
    appendLittle (bytes, (juce::uint32) (4 + 8 + fmt.getSize() + 8 + 4 * frameBytes), 4);
    bytes.append ("WAVEfmt ", 8);
    appendLittle (bytes, (juce::uint32) fmt.getSize(), 4);
    bytes.append (fmt.getData(), fmt.getSize());
    bytes.append ("data", 4);
    appendLittle (bytes, 4 * frameBytes, 4);
    bytes.setSize (bytes.getSize() + 4 * frameBytes, true);
    return bytes;
}

// The same as AIFF-C, with a compression type.
juce::MemoryBlock aifcFile (const char* compression, int bits)
{
    const auto frameBytes = 2u * (juce::uint32) bits / 8;
    juce::MemoryBlock bytes;
    bytes.append ("FORM", 4);
    appendBig (bytes, 4 + 8 + 24 + 8 + 8 + 4 * frameBytes, 4);
    bytes.append ("AIFCCOMM", 8);
    appendBig (bytes, 24, 4);
    appendBig (bytes, 2, 2);
    appendBig (bytes, 4, 4);
    appendBig (bytes, (juce::uint32) bits, 2);
    bytes.append ("\x40\x0e\xbb\x80\x00\x00\x00\x00\x00\x00", 10); // 48000 Hz
    bytes.append (compression, 4);
    bytes.append ("SSND", 4);
    appendBig (bytes, 8 + 4 * frameBytes, 4);
    bytes.setSize (bytes.getSize() + 8 + 4 * frameBytes, true);
    return bytes;
}
} // namespace

TEST (AudioFiles, HeaderDecidesTheFormatAndASampleFormatThatIsNotReadIsNamed)
{
    const std::pair<juce::MemoryBlock, const char*> cases[] = {
        // Read: the refusal must not reach these.
        { wavFile (1, 16), nullptr },
        { wavFile (1, 24), nullptr },
        { wavFile (3, 32), nullptr },
        { wavFile (0xfffe, 32, 3), nullptr },
        { aifcFile ("sowt", 16), nullptr },
        { aifcFile ("fl32", 32), nullptr },

        // Not read, named.
        { wavFile (3, 64), "64-bit float" },
        { wavFile (0xfffe, 64, 3), "64-bit float" },
        { wavFile (1, 12), "12-bit integer" },
        { wavFile (6, 8), "A-law" },
        { aifcFile ("fl64", 64), "64-bit float" },
        { aifcFile ("NONE", 20), "20-bit integer" },
        { aifcFile ("ima4", 16), "AIFF-C compression 'ima4'" },
    };

    for (const auto& [bytes, format] : cases)
    {
        // AIFF-C under its usual extension, which the header decides on.
        const juce::TemporaryFile temp (std::memcmp (bytes.getData(), "FORM", 4) == 0 ? ".aifc" : ".wav");
        ASSERT_TRUE (temp.getFile().replaceWithData (bytes.getData(), bytes.getSize()));
        AudioClip clip;
        juce::String error;
        const auto read = readAudioFile (temp.getFile(), clip, error);

        if (format == nullptr)
        {
            EXPECT_TRUE (read) << error;
            EXPECT_EQ (clip.audio.getNumSamples(), 4) << error;
        }
        else
        {
            EXPECT_FALSE (read);
            EXPECT_TRUE (error.contains (juce::String (": its samples are ") + format + "; WAV and AIFF files are read with 8-, 16-, 24- or 32-bit integer or 32-bit float samples")) << error;
        }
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
