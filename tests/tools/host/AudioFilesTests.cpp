#include "AudioFileProbe.h"
#include "AudioFiles.h"
#include "ChannelLevels.h"
#include "OfflineRender.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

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
    bytes.append ("\0\0", 2); // the compression's name: empty, padded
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
    const auto folder = makeScratchFolder ("lumeno-wav-writer");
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

namespace
{
// A chunk as it is written: its id, the size its header declares, and the
// bytes that follow, with a pad byte after an odd size unless left out.
struct Chunk
{
    const char* id;
    juce::uint32 declaredSize;
    juce::MemoryBlock body;
    bool pad = true;
};

juce::MemoryBlock zeros (size_t size)
{
    juce::MemoryBlock bytes;
    bytes.setSize (size, true);
    return bytes;
}

// The 16 bytes of a WAV format chunk.
juce::MemoryBlock wavFormat (int tag, int channels, juce::uint32 rate, int bits)
{
    juce::MemoryBlock fmt;
    appendLittle (fmt, (juce::uint32) tag, 2);
    appendLittle (fmt, (juce::uint32) channels, 2);
    appendLittle (fmt, rate, 4);
    appendLittle (fmt, rate * (juce::uint32) (channels * bits / 8), 4);
    appendLittle (fmt, (juce::uint32) (channels * bits / 8), 2);
    appendLittle (fmt, (juce::uint32) bits, 2);
    return fmt;
}

Chunk stereo16Format (juce::uint32 rate = 48000)
{
    return { "fmt ", 16, wavFormat (1, 2, rate, 16) };
}

// A RIFF/WAVE (or FORM/AIFF, big-endian) file of the given chunks; the
// container's size covers them unless given.
juce::MemoryBlock container (const char* magic, const char* kind, const std::vector<Chunk>& chunks, std::optional<juce::uint32> size = {})
{
    const auto big = std::strcmp (magic, "FORM") == 0;
    juce::MemoryBlock body;

    for (const auto& chunk : chunks)
    {
        body.append (chunk.id, 4);
        (big ? appendBig : appendLittle) (body, chunk.declaredSize, 4);
        body.append (chunk.body.getData(), chunk.body.getSize());

        if (chunk.pad && chunk.body.getSize() % 2 == 1)
            body.append ("", 1);
    }

    juce::MemoryBlock bytes;
    bytes.append (magic, 4);
    (big ? appendBig : appendLittle) (bytes, size.value_or ((juce::uint32) body.getSize() + 4), 4);
    bytes.append (kind, 4);
    bytes.append (body.getData(), body.getSize());
    return bytes;
}

// An AIFF COMM chunk: stereo 16-bit at 48 kHz with the given frame count.
Chunk aiffFormat (juce::uint32 frames)
{
    juce::MemoryBlock comm;
    appendBig (comm, 2, 2);
    appendBig (comm, frames, 4);
    appendBig (comm, 16, 2);
    comm.append ("\x40\x0e\xbb\x80\x00\x00\x00\x00\x00\x00", 10);
    return { "COMM", 18, comm };
}

// An SSND chunk declaring `declaredBytes` of samples and holding `heldBytes`.
Chunk aiffSamples (juce::uint32 declaredBytes, size_t heldBytes)
{
    auto body = zeros (8 + heldBytes);
    return { "SSND", 8 + declaredBytes, body };
}

std::unique_ptr<juce::AudioFormatReader> libraryReader (const juce::File& file)
{
    const auto isAiff = file.loadFileAsString().startsWith ("FORM");
    std::unique_ptr<juce::AudioFormat> format;
    format = isAiff ? std::unique_ptr<juce::AudioFormat> (new juce::AiffAudioFormat()) : std::make_unique<juce::WavAudioFormat>();
    return std::unique_ptr<juce::AudioFormatReader> (format->createReaderFor (file.createInputStream().release(), true));
}

// 64 chunks in all with the format and the data chunks, or `extra` more.
std::vector<Chunk> manyChunks (Chunk format, Chunk data, int extra)
{
    std::vector<Chunk> chunks { std::move (format) };

    for (int i = 0; i < AudioFileProbe::maxChunks - 2 + extra; ++i)
        chunks.push_back ({ "JUNK", 2, zeros (2) });

    chunks.push_back (std::move (data));
    return chunks;
}
} // namespace

// The probe walks a header as the format library's reader does: for every
// file the library reads, both report the same rate, channels, sample size
// and length. Only the frames the file holds are read, and a file that holds
// none, or a header that cannot be judged, is refused with the cause.
TEST (AudioFiles, ProbeAgreesWithTheLibraryAndOnlyFramesTheFileHoldsAreRead)
{
    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
        juce::int64 declared, held;
        const char* refusal; // nullptr when read
    };

    // RF64 with the given data size in its ds64 chunk.
    const auto rf64 = [] (juce::uint64 dataSize)
    {
        auto bytes = container ("RF64", "WAVE", { { "ds64", 28, zeros (28) }, stereo16Format(), { "data", 0xffffffff, zeros (400) } }, 0xffffffff);

        for (const auto [offset, value] : { std::pair { 20, dataSize + 100 }, std::pair { 28, dataSize } })
            for (int i = 0; i < 8; ++i)
                static_cast<char*> (bytes.getData())[offset + i] = (char) (value >> (8 * i));

        return bytes;
    };
    constexpr auto maxBytes = (juce::uint64) AudioFileProbe::maxDeclaredBytes;

    auto cutHeader = container ("RIFF", "WAVE", { stereo16Format() });
    cutHeader.setSize (30);

    const Case cases[] = {
        { "whole", container ("RIFF", "WAVE", { stereo16Format(), { "data", 400, zeros (400) } }), 100, 100, nullptr },
        { "cut short", container ("RIFF", "WAVE", { stereo16Format(), { "data", 400, zeros (100) } }), 100, 25, nullptr },
        { "200 MB declared", container ("RIFF", "WAVE", { stereo16Format(), { "data", 200000000, zeros (1024) } }), 50000000, 256, nullptr },
        { "RF64 of 2^40 bytes", rf64 ((juce::uint64) 1 << 40), (juce::int64) 1 << 38, 100, nullptr },
        { "RF64 at the size limit", rf64 (maxBytes), (juce::int64) (maxBytes / 4), 100, nullptr },
        { "RF64 past the size limit", rf64 (maxBytes + 1), 0, 0, "its header declares more than 1152921504606846976 bytes of samples" },
        { "rate 2^31 - 1", container ("RIFF", "WAVE", { stereo16Format (0x7fffffff), { "data", 400, zeros (400) } }), 100, 100, nullptr },
        { "header only", container ("RIFF", "WAVE", { stereo16Format(), { "data", 576000, {} } }), 144000, 0, "it holds no samples; its header declares 144000 samples, but the file ends before them" },
        { "no data chunk", container ("RIFF", "WAVE", { stereo16Format() }), 0, 0, "it holds no samples; it has no sample data chunk" },
        // Without its pad byte the odd chunk hides the data chunk from the
        // reader, which skips one byte too many.
        { "odd chunk unpadded", container ("RIFF", "WAVE", { stereo16Format(), { "LIST", 3, zeros (3), false }, { "data", 400, zeros (400) } }), 0, 0, "no sample data chunk" },
        { "data before format", container ("RIFF", "WAVE", { { "data", 400, zeros (400) }, stereo16Format() }), 0, 0, "it holds no samples" },
        { "RIFF size short of data", container ("RIFF", "WAVE", { stereo16Format(), { "data", 400, zeros (400) } }, 28), 0, 0, "no sample data chunk" },
        { "empty unknown chunk", container ("RIFF", "WAVE", { stereo16Format(), { "JUNK", 0, {} }, { "data", 400, zeros (400) } }), 0, 0, "no sample data chunk" },
        { "30-byte header", cutHeader, 0, 0, "the file ends within its header; it is cut short" },
        { "bext chunk up to the end", container ("RIFF", "WAVE", { stereo16Format(), { "data", 400, zeros (400) }, { "bext", 10, zeros (10) } }), 100, 100, nullptr },
        { "bext chunk one byte past the end", container ("RIFF", "WAVE", { stereo16Format(), { "data", 400, zeros (400) }, { "bext", 11, zeros (10), false } }), 100, 0, "a chunk of its header runs past the end of the file" },
        { "64 chunks", container ("RIFF", "WAVE", manyChunks (stereo16Format(), { "data", 400, zeros (400) }, 0)), 100, 100, nullptr },
        { "65 chunks", container ("RIFF", "WAVE", manyChunks (stereo16Format(), { "data", 400, zeros (400) }, 1)), 0, 0, "its header has more than 64 chunks" },

        { "AIFF whole", container ("FORM", "AIFF", { aiffFormat (100), aiffSamples (400, 400) }), 100, 100, nullptr },
        { "AIFF cut short", container ("FORM", "AIFF", { aiffFormat (100), aiffSamples (400, 100) }), 100, 25, nullptr },
        // The reader counts the SSND chunk's 8 bytes of offset and block
        // size as two frames more.
        { "AIFF frames beyond SSND", container ("FORM", "AIFF", { aiffFormat (1000), aiffSamples (400, 400) }), 102, 100, nullptr },
        { "AIFF 64 chunks", container ("FORM", "AIFF", manyChunks (aiffFormat (100), aiffSamples (400, 400), 0)), 100, 100, nullptr },
        { "AIFF 65 chunks", container ("FORM", "AIFF", manyChunks (aiffFormat (100), aiffSamples (400, 400), 1)), 100, 0, "its header has more than 64 chunks" },
    };

    for (const auto& c : cases)
    {
        const juce::TemporaryFile temp (".wav");
        ASSERT_TRUE (temp.getFile().replaceWithData (c.bytes.getData(), c.bytes.getSize()));
        const auto probe = probeAudioFile (temp.getFile());

        if (c.refusal == nullptr || probe.damage.isEmpty())
        {
            const auto library = libraryReader (temp.getFile());
            ASSERT_NE (library, nullptr) << c.name;
            EXPECT_EQ (probe.sampleRate, library->sampleRate) << c.name;
            EXPECT_EQ (probe.numChannels, (juce::int64) library->numChannels) << c.name;
            EXPECT_EQ (probe.bitsPerSample, (juce::int64) library->bitsPerSample) << c.name;
            EXPECT_EQ (probe.declaredFrames, library->lengthInSamples) << c.name;
        }

        EXPECT_EQ (probe.declaredFrames, c.declared) << c.name;
        EXPECT_EQ (probe.framesHeld, c.held) << c.name;

        juce::String error, warning;
        const auto reader = openAudioFile (temp.getFile(), error, &warning);

        if (c.refusal != nullptr)
        {
            EXPECT_EQ (reader, nullptr) << c.name;
            EXPECT_TRUE (error.contains (c.refusal)) << c.name << ": " << error;
            EXPECT_FALSE (error.contains ("-bit")) << c.name << ": " << error;
            continue;
        }

        ASSERT_NE (reader, nullptr) << c.name << ": " << error;
        EXPECT_EQ (reader->lengthInSamples, c.held) << c.name;
        EXPECT_EQ (warning.isNotEmpty(), c.held < c.declared) << c.name << ": " << warning;

        if (c.held < c.declared)
            EXPECT_TRUE (warning.contains ("declares " + juce::String (c.declared) + " samples, but the file holds " + juce::String (c.held) + ";"))
                << c.name << ": " << warning;
    }
}

TEST (AudioFiles, RendersRunFrom8To384Kilohertz)
{
    const std::pair<double, bool> cases[] = { { 7999.0, false }, { 8000.0, true }, { 384000.0, true }, { 384001.0, false } };

    for (const auto& [rate, runs] : cases)
    {
        const auto error = checkRenderSampleRate (rate);
        EXPECT_EQ (error.isEmpty(), runs) << rate;

        if (! runs)
            EXPECT_TRUE (error.contains ("resample to a rate from 8 kHz to 384 kHz")) << error;
    }
}
