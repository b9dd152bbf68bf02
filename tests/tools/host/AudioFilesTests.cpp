/*
 * Tests the host's audio file layer. It covers reading WAV, RF64, AIFF and AIFF-C files, refusing
 * unreadable ones with a stated cause, writing WAV through a writer that only replaces its target
 * on finish, measuring channel levels, and checking render sample rates. Test files are assembled
 * byte by byte with the crafted helpers (wavFile, aifcFile, container, chunk), and JUCE's own
 * readers serve as the reference for sample values. Crafted and fuzzed headers are read inside
 * runBounded, which caps stack, hang time and memory growth. Each file's CPU time is taken on the
 * reading thread.
 */
#include "AudioFiles.h"
#include "BoundedWork.h"
#include "ChannelLevels.h"
#include "CraftedAudio.h"
#include "OfflineRender.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iostream>
#include <random>
#include <sys/stat.h>

using namespace crafted;

namespace
{
// Builds a 5.1 clip of 480 frames at 48 kHz. Channel ch is a square wave of amplitude (ch + 1) *
// 0.1, positive on even samples, so channel 5 swings between +0.6 and -0.6. Each channel's peak
// equals its RMS.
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

    // The same temporary file is reused for all three bit depths, and each write replaces the
    // previous one.
    for (int bits : { 32, 24, 16 })
    {
        ASSERT_TRUE (writeWavFile (temp.getFile(), written, bits, error)) << error;

        AudioClip read;
        ASSERT_TRUE (readAudioFile (temp.getFile(), read, error)) << error;
        EXPECT_EQ (read.layout, juce::AudioChannelSet::create5point1()) << bits;
        EXPECT_EQ (read.sampleRate, 48000.0);
        ASSERT_EQ (read.audio.getNumChannels(), 6);
        ASSERT_EQ (read.audio.getNumSamples(), 480);

        // A 32-bit round trip must be exact. The 1e-4 allowed at 16 and 24 bits exceeds the 16-bit
        // step of 1/32768, about 3.05e-5.
        const auto tolerance = bits == 32 ? 0.0f : 1.0e-4f;
        for (int ch = 0; ch < 6; ++ch)
            EXPECT_NEAR (read.audio.getSample (ch, 7), written.audio.getSample (ch, 7), tolerance) << bits;
    }
}

TEST (AudioFiles, UnreadableFileIsReportedWithItsCause)
{
    // A text file, an empty file, a named pipe, a missing file and a folder must each be refused
    // with a cause of its own.
    const auto folder = makeScratchFolder ("lumeno-unreadable");
    const auto text = folder.getChildFile ("text.wav");
    text.replaceWithText ("not audio");
    const auto empty = folder.getChildFile ("empty.wav");
    empty.create();
    const auto pipe = folder.getChildFile ("pipe.wav");
    // A FIFO that some reader opened would wait for a writer, so it must be refused as not being a
    // regular file.
    ASSERT_EQ (mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);

    const std::pair<juce::File, const char*> cases[] = {
        { text, "as WAV or AIFF" },
        { empty, ": the file is empty" },
        { pipe, ": it is not a regular file" },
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

    folder.deleteRecursively();
}

TEST (AudioFiles, HeaderDecidesTheFormatAndASampleFormatThatIsNotReadIsNamed)
{
    // A nullptr entry means the file must be read. Each such file holds 4 frames, which is checked
    // below. The other entries name the sample format that the refusal must state.
    const std::pair<juce::MemoryBlock, const char*> cases[] = {
        // Read: the refusal must not reach these.
        { wavFile (1, 8), nullptr },
        { wavFile (1, 16), nullptr },
        { wavFile (1, 24), nullptr },
        { wavFile (1, 32), nullptr },
        { wavFile (3, 32), nullptr },
        { wavFile (0xfffe, 24, 1), nullptr },
        { wavFile (0xfffe, 32, 3), nullptr },
        { rf64File (stereo16Format(), zeros (16)), nullptr },
        { aifcFile (nullptr, 8), nullptr },
        { aifcFile (nullptr, 32), nullptr },
        { aifcFile ("NONE", 24), nullptr },
        { aifcFile ("twos", 16), nullptr },
        { aifcFile ("sowt", 16), nullptr },
        { aifcFile ("fl32", 32), nullptr },
        { aifcFile ("FL32", 32), nullptr },

        // Not read, named.
        { wavFile (3, 64), "64-bit float" },
        { wavFile (0xfffe, 64, 3), "64-bit float" },
        { wavFile (3, 16), "16-bit float" },
        { wavFile (1, 12), "12-bit integer" },
        { wavFile (1, 20), "20-bit integer" },
        { wavFile (6, 8), "A-law" },
        { wavFile (7, 8), "mu-law" },
        { wavFile (2, 4), "ADPCM" },
        { wavFile (0x1234, 16), "WAVE format tag 0x1234" },
        { wavFile (0xfffe, 16, 0x1234), "of a WAVE_FORMAT_EXTENSIBLE sub-format that is not known" },
        { rf64File (chunk ("fmt ", wavFormat (3, 2, 48000, 64)), zeros (64)), "64-bit float" },
        { aifcFile ("fl64", 64), "64-bit float" },
        { aifcFile ("ulaw", 16), "mu-law" },
        { aifcFile ("NONE", 20), "20-bit integer" },
        { aifcFile (nullptr, 40), "40-bit integer" },
        { aifcFile ("ima4", 16), "AIFF-C compression 'ima4'" },
        { aifcFile ("xyzw", 16), "AIFF-C compression 'xyzw'" },
        // A float type holds floats of its own size: a sample size that
        // says otherwise is refused, never read as either.
        { aifcFile ("fl32", 16), "32-bit float with a sample size of 16 bits" },
        { aifcFile ("FL32", 12), "32-bit float with a sample size of 12 bits" },
    };

    for (const auto& [bytes, format] : cases)
    {
        // AIFF-C under its usual extension, which the header decides on.
        const juce::TemporaryFile temp (std::memcmp (bytes.getData(), "FORM", 4) == 0 ? ".aifc" : ".wav");
        // The crafted bytes are written unchanged, so the reader sees exactly the header under
        // test.
        ASSERT_TRUE (temp.getFile().replaceWithData (bytes.getData(), bytes.getSize()));
        AudioClip clip;
        juce::String error;
        const auto read = readAudioFile (temp.getFile(), clip, error);

        // A refusal must carry the full sentence, naming the format after ": its samples are " and
        // then listing what is read.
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
        // The writer is destroyed without finish. The target must keep its earlier text, and the
        // folder must hold only that one file.
        WavFileWriter writer;
        ASSERT_TRUE (writer.open (target, clip.sampleRate, clip.layout, 16, error)) << error;
        ASSERT_TRUE (writer.write (clip.audio, clip.audio.getNumSamples()));
    }

    EXPECT_EQ (target.loadFileAsString(), "earlier");
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 1);

    // Twice as loud, channel n is a square wave of amplitude 0.2 (n + 1): the
    // last one lies beyond full scale, the one before exactly on it.
    auto loud = clip;
    // Gain 2 makes channel 4 reach exactly 1.0 and channel 5 reach 1.2.
    loud.audio.applyGain (2.0f);
    WavFileWriter writer;
    ASSERT_TRUE (writer.open (target, clip.sampleRate, clip.layout, 16, error)) << error;
    ASSERT_TRUE (writer.write (loud.audio, loud.audio.getNumSamples()));
    ASSERT_TRUE (writer.finish (error)) << error;
    // After finish, no temporary file remains beside the target.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 1);
    // Only channel 5 exceeds full scale, once per frame: 480 clipped samples with a peak of 1.2.
    // Channel 4's samples, which sit exactly on 1.0, are not counted.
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
        // Peak and RMS share one expected value. For channel 0, 0.1 is -20 dB, which is also the
        // first figure the formatted text shows.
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
// The memory ceiling of reading one file of up to a few KB (a few hundred
// KB in normal work); the time, stack and hang bounds are those of
// BoundedWork.h.
constexpr long memoryBoundKiB = memoryBoundKiBFor (64 * 1024);

// Opens the file and reads all it holds, as `levels` does.
std::unique_ptr<juce::AudioFormatReader> openAndReadAll (const juce::File& file, juce::String& error, juce::String& warning)
{
    // Reads the file 4096 frames at a time into one buffer that is overwritten on each read, so
    // memory use stays flat whatever length the header claims. A null reader, with error set, is
    // returned as is.
    auto reader = openAudioFile (file, error, &warning);

    if (reader != nullptr)
    {
        juce::AudioBuffer<float> audio ((int) reader->numChannels, 4096);

        // start steps by 4096 while it is below lengthInSamples, so a length of 0 reads nothing,
        // and 10000 frames are read from 0, 4096 and 8192.
        for (juce::int64 start = 0; start < reader->lengthInSamples; start += 4096)
            reader->read (&audio, 0, 4096, start, true, true);
    }

    return reader;
}

// Returns the float's raw bit pattern, so comparisons tell -0.0 from 0.0. memcpy avoids reading
// the float through an integer pointer.
juce::uint32 bitsOf (float value)
{
    juce::uint32 bits = 0;
    std::memcpy (&bits, &value, sizeof (bits));
    return bits;
}

// The samples of the file as JUCE's own reader of its format reads them,
// or an empty buffer when it cannot.
juce::AudioBuffer<float> readWithJuce (const juce::File& file, bool isAiff)
{
    std::unique_ptr<juce::AudioFormat> format;
    // The caller picks JUCE's AIFF or WAV format explicitly, rather than letting the file's
    // extension decide.
    format = isAiff ? std::unique_ptr<juce::AudioFormat> (new juce::AiffAudioFormat()) : std::make_unique<juce::WavAudioFormat>();
    // The released stream is handed to createReaderFor. With true, it is deleted even when no
    // reader is made.
    std::unique_ptr<juce::AudioFormatReader> reader (format->createReaderFor (file.createInputStream().release(), true));

    if (reader == nullptr)
        return {};

    juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    return audio;
}
} // namespace

// libsndfile reads every sample format that is read to the very floats that
// JUCE's readers, which the offline host used before, give: integers scaled
// by 2^-(bits - 1), floats as they are, in both byte orders and containers.
TEST (AudioFiles, SamplesReadAsJucesReadersReadThem)
{
    // A fixed seed makes every run build the same bytes and floats.
    std::mt19937 random (31);
    const auto randomBytes = [&random] (size_t size)
    {
        juce::MemoryBlock bytes (size);
        for (size_t i = 0; i < size; ++i)
            bytes[i] = (char) (random() & 0xff);
        return bytes;
    };
    // Floats up to twice full scale, in either byte order.
    const auto randomFloats = [&random] (size_t count, bool bigEndian)
    {
        juce::MemoryBlock bytes;
        std::uniform_real_distribution<float> value (-2.0f, 2.0f);
        for (size_t i = 0; i < count; ++i)
        {
            // Each float is drawn from [-2, 2) and appended as 4 bytes in the requested byte
            // order.
            const auto bits = bitsOf (value (random));
            (bigEndian ? appendBig : appendLittle) (bytes, bits, 4);
        }
        return bytes;
    };

    constexpr int frames = 3000;
    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
    };

    std::vector<Case> cases;
    for (const auto bits : { 8, 16, 24, 32 })
    {
        // Each bit depth gets 3000 stereo frames of random bytes, 18000 bytes at 24 bits for
        // example. The same bytes are shared by all seven containers of that depth.
        const auto samples = randomBytes ((size_t) frames * 2 * (size_t) bits / 8);
        cases.push_back ({ "WAV integer", wavFile (1, bits, 1, frames, samples) });
        cases.push_back ({ "WAV extensible integer", wavFile (0xfffe, bits, 1, frames, samples) });
        cases.push_back ({ "AIFF", aifcFile (nullptr, bits, samples) });
        cases.push_back ({ "AIFF-C NONE", aifcFile ("NONE", bits, samples) });
        cases.push_back ({ "AIFF-C twos", aifcFile ("twos", bits, samples) });
        cases.push_back ({ "AIFF-C sowt", aifcFile ("sowt", bits, samples) });
        cases.push_back ({ "RF64 integer", rf64File (chunk ("fmt ", wavFormat (1, 2, 48000, bits)), samples) });
    }

    // The AIFF-C cases take the big-endian floats, and the WAV and RF64 cases the little-endian
    // ones.
    const auto littleFloats = randomFloats (frames * 2, false), bigFloats = randomFloats (frames * 2, true);
    cases.push_back ({ "WAV float", wavFile (3, 32, 1, frames, littleFloats) });
    cases.push_back ({ "WAV extensible float", wavFile (0xfffe, 32, 3, frames, littleFloats) });
    cases.push_back ({ "RF64 float", rf64File (chunk ("fmt ", wavFormat (3, 2, 48000, 32)), littleFloats) });
    cases.push_back ({ "AIFF-C fl32", aifcFile ("fl32", 32, bigFloats) });
    cases.push_back ({ "AIFF-C FL32", aifcFile ("FL32", 32, bigFloats) });

    for (const auto& c : cases)
    {
        // A header that starts with FORM selects both the .aiff extension and JUCE's AIFF reader.
        const auto isAiff = std::memcmp (c.bytes.getData(), "FORM", 4) == 0;
        const juce::TemporaryFile temp (isAiff ? ".aiff" : ".wav");
        ASSERT_TRUE (temp.getFile().replaceWithData (c.bytes.getData(), c.bytes.getSize()));
        // The bit depth for messages comes from the file size divided by 6000 samples. A 24-bit
        // file of 18000 sample bytes plus a header under 6000 bytes gives 3, printed as 24.
        const auto bits = juce::String (c.bytes.getSize() / (frames * 2) * 8);

        const auto expected = readWithJuce (temp.getFile(), isAiff);
        // JUCE must read all 3000 frames; otherwise the reference is not comparable.
        ASSERT_EQ (expected.getNumSamples(), frames) << c.name << " " << bits;

        AudioClip clip;
        juce::String error;
        ASSERT_TRUE (readAudioFile (temp.getFile(), clip, error)) << c.name << " " << bits << ": " << error;
        ASSERT_EQ (clip.audio.getNumChannels(), 2);
        ASSERT_EQ (clip.audio.getNumSamples(), frames) << c.name << " " << bits;

        for (int ch = 0; ch < 2; ++ch)
            EXPECT_EQ (std::memcmp (clip.audio.getReadPointer (ch), expected.getReadPointer (ch), sizeof (float) * frames), 0) << c.name << " " << bits << " channel " << ch;

        // Read in pieces from anywhere, the same.
        const auto reader = openAudioFile (temp.getFile(), error);
        ASSERT_NE (reader, nullptr) << error;
        juce::AudioBuffer<float> piece (2, 777);

        // The three starts are mid-file, the first frame, and 300 frames before the end. From the
        // last one, a 777-frame read runs 477 frames past the end.
        for (const juce::int64 start : { (juce::int64) 1000, (juce::int64) 0, (juce::int64) frames - 300 })
        {
            piece.clear();
            reader->read (&piece, 0, piece.getNumSamples(), start, true, true);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < piece.getNumSamples(); ++i)
                {
                    // Frames past the end must read as exactly 0.0, and bitsOf makes -0.0 count as
                    // different.
                    const auto want = start + i < frames ? expected.getSample (ch, (int) start + i) : 0.0f;
                    ASSERT_EQ (bitsOf (piece.getSample (ch, i)), bitsOf (want)) << c.name << " " << bits << " from " << start << " at " << i;
                }
        }
    }
}

// Only the frames that the file holds are read, and a file that holds none,
// or a header that is damaged, is refused with the cause. Each file, the
// crafted ones that earlier readers crashed or hung on included, is read or
// refused within a CPU-time bound far above the milliseconds it takes.
TEST (AudioFiles, OnlyFramesTheFileHoldsAreReadAndDamagedHeadersAreRefused)
{
    // declared is the frame count the header states and held is the count the bytes actually
    // contain. A non-empty refusal means opening must fail. A non-empty renderRefusal means the
    // file is read but its rate is refused for rendering.
    struct Case
    {
        juce::String name;
        juce::MemoryBlock bytes;
        juce::int64 declared, held;
        juce::String refusal; // empty when read
        juce::String renderRefusal;
    };

    // 2^62 bytes, 4611686018427387904, is the largest sample size these cases expect to be read;
    // one byte more is refused.
    constexpr auto maxBytes = (juce::uint64) 1 << 62;

    auto cutHeader = container ("RIFF", "WAVE", { stereo16Format(), chunk ("data", zeros (400)) });
    // The file is cut to 30 bytes, so it ends inside the header the full file would have.
    cutHeader.setSize (30);

    // Chunks before the samples: 1,000 are read, 20,000 (200 KB of chunk
    // headers) are more than libsndfile reads.
    const auto manyChunks = [] (int count)
    {
        std::vector<Chunk> chunks { stereo16Format() };
        for (int i = 0; i < count; ++i)
            chunks.push_back (chunk ("JUNK", zeros (2)));
        chunks.push_back (chunk ("data", zeros (400)));
        return container ("RIFF", "WAVE", chunks);
    };

    // The frame counts follow from 4 bytes per stereo 16-bit frame. For example, cut short
    // declares 400 bytes (100 frames) but holds 100 bytes (25 frames), and header only declares
    // 576000 bytes, or 144000 frames, while holding none.
    std::vector<Case> cases = {
        { "whole", container ("RIFF", "WAVE", { stereo16Format(), chunk ("data", zeros (400)) }), 100, 100, {}, {} },
        { "cut short", container ("RIFF", "WAVE", { stereo16Format(), { "data", 400, zeros (100) } }), 100, 25, {}, {} },
        { "200 MB declared", container ("RIFF", "WAVE", { stereo16Format(), { "data", 200000000, zeros (1024) } }), 50000000, 256, {}, {} },
        { "RF64 of 2^40 bytes", rf64File (stereo16Format(), zeros (400), (juce::uint64) 1 << 40), (juce::int64) 1 << 38, 100, {}, {} },
        { "RF64 at the size limit", rf64File (stereo16Format(), zeros (400), maxBytes), (juce::int64) (maxBytes / 4), 100, {}, {} },
        { "RF64 past the size limit", rf64File (stereo16Format(), zeros (400), maxBytes + 1), 0, 0, "its header declares more than 4611686018427387904 bytes of samples", {} },
        { "RF64 of 2^64 - 1 bytes", rf64File (stereo16Format(), zeros (400), ~(juce::uint64) 0), 0, 0, "its header declares more than 4611686018427387904 bytes of samples", {} },
        { "rate 2^31 - 1", container ("RIFF", "WAVE", { stereo16Format (0x7fffffff), chunk ("data", zeros (400)) }), 100, 100, {}, "its sample rate is 2147483647 Hz" },
        { "rate 2^31", container ("RIFF", "WAVE", { stereo16Format (0x80000000), chunk ("data", zeros (400)) }), 0, 0, "its sample rate is 2147483648 Hz", {} },
        { "header only", container ("RIFF", "WAVE", { stereo16Format(), { "data", 576000, {} } }), 144000, 0, "it holds no samples; its header declares 144000 samples, but the file ends before them", {} },
        { "no data chunk", container ("RIFF", "WAVE", { stereo16Format() }), 0, 0, "it holds no samples; it has no sample data chunk", {} },
        { "data before format", container ("RIFF", "WAVE", { chunk ("data", zeros (400)), stereo16Format() }), 0, 0, "its header has no format chunk", {} },
        { "30-byte header", cutHeader, 0, 0, "the file ends within its header; it is cut short", {} },
        { "RIFF size short of data", container ("RIFF", "WAVE", { stereo16Format(), chunk ("data", zeros (400)) }, 28), 100, 100, {}, {} },
        { "empty unknown chunk", container ("RIFF", "WAVE", { stereo16Format(), chunk ("JUNK", {}), chunk ("data", zeros (400)) }), 100, 100, {}, {} },
        { "bext chunk one byte past the end", container ("RIFF", "WAVE", { stereo16Format(), chunk ("data", zeros (400)), { "bext", 11, zeros (10), false } }), 100, 100, {}, {} },
        { "1000 chunks before the samples", manyChunks (1000), 100, 100, {}, {} },
        { "20000 chunks before the samples", manyChunks (20000), 0, 0, "its header has more chunks before its samples than are read", {} },

        { "AIFF whole", container ("FORM", "AIFF", { aiffFormat (100), aiffSamples (400, 400) }), 100, 100, {}, {} },
        // The COMM chunk's frame count bounds the frames read.
        { "AIFF frames beyond SSND", container ("FORM", "AIFF", { aiffFormat (1000), aiffSamples (400, 400) }), 1000, 100, {}, {} },
        { "AIFF frames short of SSND", container ("FORM", "AIFF", { aiffFormat (60), aiffSamples (400, 400) }), 60, 60, {}, {} },
        { "AIFF at 44100.5 Hz", container ("FORM", "AIFF", { aiffFormat (100, 16, nullptr, "\x40\x0e\xac\x44\x80\x00\x00\x00\x00\x00"), aiffSamples (400, 400) }), 100, 100, {}, {} },
    };

    // Of 100 frames each, when read.
    for (auto& c : craftedFiles())
        cases.push_back ({ c.name, c.bytes, c.framesRead > 0 ? 100 : 0, c.framesRead, c.refusal, c.renderRefusal });

    // All read in one bounded run (the sanitizer build's measure of memory
    // is slow), each file's CPU time on its own.
    struct Result
    {
        std::unique_ptr<juce::AudioFormatReader> reader;
        juce::String error, warning;
        double cpuSeconds = 0.0;
    };

    const auto folder = makeScratchFolder ("lumeno-crafted-audio");
    std::vector<Result> results (cases.size());
    const auto usage = runBounded ([&]
                                   {
                                       for (size_t i = 0; i < cases.size(); ++i)
                                       {
                                           const auto file = folder.getChildFile ("file" + juce::String (i));
                                           file.replaceWithData (cases[i].bytes.getData(), cases[i].bytes.getSize());
                                           // Only the open and read are timed, not the file write,
                                           // and on this thread's CPU clock, so a busy machine
                                           // does not count against a file.
                                           const auto start = threadCpuSeconds();
                                           results[i].reader = openAndReadAll (file, results[i].error, results[i].warning);
                                           results[i].cpuSeconds = threadCpuSeconds() - start;
                                       } },
                                   stackBound,
                                   hangSeconds,
                                   "Reading crafted audio files");
    // Memory growth across all files together must stay below the bound set for a single small
    // file.
    EXPECT_LT (usage.peakGrowthKiB, memoryBoundKiB);
    folder.deleteRecursively();

    for (size_t i = 0; i < cases.size(); ++i)
    {
        const auto& c = cases[i];
        const auto& reader = results[i].reader;
        const auto& error = results[i].error;
        const auto& warning = results[i].warning;
        // Every file must finish within the CPU bound, whether it was read or refused.
        EXPECT_LT (results[i].cpuSeconds, cpuBoundSeconds) << c.name;

        if (c.refusal.isNotEmpty())
        {
            EXPECT_EQ (reader, nullptr) << c.name;
            EXPECT_TRUE (error.contains (c.refusal)) << c.name << ": " << error;
            // A refusal for a cause other than the sample format must not mention a bit depth.
            EXPECT_FALSE (error.contains ("-bit") && ! c.refusal.contains ("-bit")) << c.name << ": " << error;
            continue;
        }

        ASSERT_NE (reader, nullptr) << c.name << ": " << error;
        // The reader must report the frames the bytes hold, not the frames the header declares.
        EXPECT_EQ (reader->lengthInSamples, c.held) << c.name;
        // A warning appears exactly when the file holds fewer frames than it declares, and it must
        // state both numbers.
        EXPECT_EQ (warning.isNotEmpty(), c.held < c.declared) << c.name << ": " << warning;

        if (c.held < c.declared)
            EXPECT_TRUE (warning.contains ("declares " + juce::String (c.declared) + " samples, but the file holds " + juce::String (c.held) + ";"))
                << c.name << ": " << warning;

        // The rate check runs on every file that was read, so a file can be read and still be
        // refused for rendering, as with a rate of 2^31 - 1.
        const auto rateError = checkRenderSampleRate (reader->sampleRate);
        EXPECT_EQ (rateError.isNotEmpty(), c.renderRefusal.isNotEmpty()) << c.name << ": " << rateError;
        EXPECT_TRUE (rateError.contains (c.renderRefusal)) << c.name << ": " << rateError;
    }
}

// A few thousand mutations of the headers of small valid WAV, RF64, AIFF
// and AIFF-C files: each is read no longer than the samples its bytes hold,
// or refused, within the bounds; never a crash (the sanitizer build runs it
// too), a hang or an allocation beyond the bound.
TEST (AudioFiles, HeaderFuzzReadsNoMoreThanTheFileHoldsOrRefuses)
{
    // Each of the six seeds gets 500 mutated files, and a seed stops early once 10 failures have
    // accumulated.
    constexpr int mutationsPerSeed = 500;
    const auto samples = [] (size_t bytes)
    {
        // Fills the samples with a repeating pattern of i * 37 truncated to a byte, so the sample
        // data is not all zeros.
        juce::MemoryBlock block (bytes);
        for (size_t i = 0; i < bytes; ++i)
            block[i] = (char) (i * 37);
        return block;
    };

    // Builds the body of a LIST chunk: an INFO list with one ISFT entry of 6 bytes.
    juce::MemoryBlock list;
    list.append ("INFOISFT", 8);
    appendLittle (list, 6, 4);
    list.append ("Lumen\0", 6);
    // Builds the body of an AIFF MARK chunk holding one marker, whose fields are written
    // big-endian.
    juce::MemoryBlock mark;
    appendBig (mark, 1, 2);
    appendBig (mark, 1, 2);
    appendBig (mark, 10, 4);
    mark.append ("\x02"
                 "ab\0",
                 4);
    juce::MemoryBlock version;
    appendBig (version, 0xa2805140, 4);

    // Valid files of each container are used, with extra chunks that a parser must skip, so
    // mutations can hit chunk walking as well as format fields.
    const juce::MemoryBlock seeds[] = {
        container ("RIFF", "WAVE", { stereo16Format(), chunk ("LIST", list), chunk ("data", samples (400)) }),
        container ("RIFF", "WAVE", { chunk ("fmt ", wavFormat (0xfffe, 2, 44100, 32, 3)), chunk ("data", samples (800)) }),
        rf64File (chunk ("fmt ", wavFormat (1, 2, 96000, 24)), samples (600)),
        container ("FORM", "AIFF", { aiffFormat (100), chunk ("MARK", mark), aiffSamples (400, 400, samples (400)) }),
        container ("FORM", "AIFC", { chunk ("FVER", version), aiffFormat (100, 16, "sowt"), aiffSamples (400, 400, samples (400)) }),
        container ("FORM", "AIFC", { chunk ("FVER", version), aiffFormat (50, 32, "fl32"), aiffSamples (400, 400) }),
    };

    const auto folder = makeScratchFolder ("lumeno-header-fuzz");
    const auto file = folder.getChildFile ("fuzzed");
    // A fixed seed makes the mutations, and any failure they find, the same on every run.
    std::mt19937 random (2024);
    int read = 0, refused = 0, failures = 0;
    double slowestCpuSeconds = 0.0;

    const auto fuzz = [&]
    {
        for (const auto& seed : seeds)
        {
            for (int m = 0; m < mutationsPerSeed && failures < 10; ++m)
            {
                auto bytes = seed;
                // Each file gets one to four mutations.
                const auto mutations = 1 + (int) (random() % 4);

                // Mutation stops once a cut leaves 16 bytes or fewer. This also keeps headerEnd -
                // 8 positive below.
                for (int i = 0; i < mutations && bytes.getSize() > 16; ++i)
                {
                    auto* data = static_cast<juce::uint8*> (bytes.getData());
                    // In the header: the bytes before the samples.
                    const auto headerEnd = std::min<size_t> (bytes.getSize(), 120);
                    // Positions run from 4 to headerEnd - 5, so the four signature bytes are never
                    // changed.
                    const auto at = 4 + random() % (headerEnd - 8);

                    switch (random() % 6)
                    {
                        case 0: // a random byte
                            data[at] = (juce::uint8) random();
                            break;
                        case 1: // a field of 2 or 4 bytes at an extreme
                        case 2:
                        {
                            static const juce::uint32 extremes[] = { 0, 1, 2, 0x7f, 0x80, 0xff, 0xffff, 0x7fffffff, 0x80000000, 0xffffffff };
                            const auto value = random() % 3 == 0 ? (juce::uint32) random() : extremes[random() % std::size (extremes)];
                            const auto width = random() % 2 == 0 ? 2 : 4;
                            for (int b = 0; b < width && at + (size_t) b < bytes.getSize(); ++b)
                                data[at + (size_t) b] = (juce::uint8) (value >> (8 * (random() % 2 == 0 ? b : width - 1 - b)));
                            break;
                        }
                        case 3: // cut short
                            // The new size runs from 12 to one byte short of the current size.
                            bytes.setSize (12 + random() % (bytes.getSize() - 12));
                            break;
                        case 4: // a chunk header of any size inserted
                        {
                            juce::MemoryBlock inserted;
                            // Inserts a 12-byte chunk: an id, a random 4-byte size, then adtl, at
                            // an offset from 12 up to headerEnd - 1.
                            inserted.append (random() % 2 == 0 ? "LIST" : random() % 2 == 0 ? "data"
                                                                                            : "COMM",
                                             4);
                            appendLittle (inserted, random(), 4);
                            inserted.append ("adtl", 4);
                            bytes.insert (inserted.getData(), inserted.getSize(), 12 + random() % (headerEnd - 12));
                            break;
                        }
                        default: // bytes swapped
                            std::swap (data[at], data[4 + random() % (headerEnd - 8)]);
                            break;
                    }
                }

                // Failing to write the file counts as a failure and skips the read.
                if (! file.replaceWithData (bytes.getData(), bytes.getSize()))
                {
                    ++failures;
                    ADD_FAILURE() << "cannot write " << file.getFullPathName();
                    continue;
                }

                const auto start = threadCpuSeconds();
                juce::String error, warning;
                const auto reader = openAndReadAll (file, error, warning);
                slowestCpuSeconds = std::max (slowestCpuSeconds, threadCpuSeconds() - start);

                if (reader == nullptr)
                {
                    ++refused;
                    continue;
                }

                ++read;
                // The container's header and the data chunk's come before
                // the samples.
                const auto sampleBytes = reader->lengthInSamples * (juce::int64) reader->numChannels * (juce::int64) (reader->bitsPerSample / 8);

                // A read file must report at least one frame, and no more sample bytes than the
                // file size minus 20. A 420-byte file may therefore report at most 400 bytes of
                // samples.
                if (reader->lengthInSamples <= 0 || sampleBytes > (juce::int64) bytes.getSize() - 20)
                {
                    ++failures;
                    ADD_FAILURE() << "seed " << (&seed - seeds) << ", mutation " << m << ": " << reader->lengthInSamples << " frames of "
                                  << reader->numChannels << " x " << reader->bitsPerSample << " bits from a file of " << bytes.getSize() << " bytes";
                }
            }
        }
    };

    // The fuzz runs under fuzzHangSeconds rather than hangSeconds.
    const auto usage = runBounded (fuzz, stackBound, fuzzHangSeconds, "The header fuzz");
    EXPECT_LT (slowestCpuSeconds, cpuBoundSeconds);

    // The memory bound is checked only where memoryBoundHoldsOverManyRuns is set.
    if (memoryBoundHoldsOverManyRuns)
        EXPECT_LT (usage.peakGrowthKiB, memoryBoundKiB);

    // Both ways, many times.
    EXPECT_GT (read, 100);
    EXPECT_GT (refused, 100);
    EXPECT_EQ (failures, 0);
    std::cout << read << " read, " << refused << " refused, slowest " << slowestCpuSeconds << " s of CPU\n";
    folder.deleteRecursively();
}

TEST (AudioFiles, RendersRunFrom8To384Kilohertz)
{
    // The limits 8000 and 384000 are both accepted. NaN and infinity are described in words, and
    // 1e300 is printed in exponent form.
    const std::pair<double, const char*> cases[] = {
        { 7999.0, "its sample rate is 7999 Hz" },
        { 8000.0, nullptr },
        { 44100.0, nullptr },
        { 384000.0, nullptr },
        { 384001.0, "its sample rate is 384001 Hz" },
        { 0.0, "its sample rate is 0 Hz" },
        { 0.5, "its sample rate is 0.5 Hz" },
        { -44100.0, "its sample rate is -44100 Hz" },
        { std::nan (""), "its sample rate is not a number" },
        { HUGE_VAL, "its sample rate is infinite" },
        { 1.0e300, "its sample rate is 1.000000e+300 Hz" },
    };

    for (const auto& [rate, words] : cases)
    {
        const auto error = checkRenderSampleRate (rate);
        // An empty error means the rate is accepted. Every refusal must give the rate and the
        // allowed range.
        EXPECT_EQ (error.isEmpty(), words == nullptr) << rate;

        if (words != nullptr)
        {
            EXPECT_TRUE (error.contains (words)) << error;
            EXPECT_TRUE (error.contains ("resample to a rate from 8 kHz to 384 kHz")) << error;
        }
    }
}
