// Audio files read through libsndfile, which is made for damaged and
// hostile files: it walks the chunks of WAV, RF64 and AIFF (AIFF-C
// included) with bounded reads, refuses more than 1,024 channels, and counts
// the frames that the file really holds. The reader hands the samples over
// as a JUCE AudioFormatReader of floats, scaled as JUCE's own readers scale
// them (integers by 2^-(bits - 1)), so that a file reads to the same samples.

#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

struct sf_private_tag;

// A file opened by libsndfile, or why not.
class SndfileHandle
{
public:
    // Takes the open file descriptor `fd` and closes it in any case.
    explicit SndfileHandle (int fd);
    ~SndfileHandle();

    bool isOpen() const { return handle != nullptr; }

    // When open: what libsndfile found.
    int getChannels() const { return channels; }
    int getSampleRate() const { return sampleRate; }
    juce::int64 getFrames() const { return frames; } // those the file holds
    int getMajorFormat() const { return majorFormat; } // SF_FORMAT_WAV, ...
    int getSubtype() const { return subtype; } // SF_FORMAT_PCM_16, ...

    // A chunk that libsndfile met while it read the header: the size its
    // header declares, and the first `maxBytes` bytes of its data, zeros
    // past its declared size or the end of the file.
    struct Chunk
    {
        juce::uint32 declaredSize = 0;
        juce::MemoryBlock data;
    };
    // The chunks of that id (4 characters), in the order of the file.
    std::vector<Chunk> getChunks (const char* id, size_t maxBytes) const;

    // When not open: libsndfile's message, and its log of the header, in
    // which it names what it read.
    juce::String getError() const { return error; }
    juce::String getLog() const { return log; }

    sf_private_tag* get() const { return handle; }

private:
    sf_private_tag* handle = nullptr;
    int channels = 0, sampleRate = 0, majorFormat = 0, subtype = 0;
    juce::int64 frames = 0;
    juce::String error, log;

    JUCE_DECLARE_NON_COPYABLE (SndfileHandle)
};

// A number that libsndfile's log of a header gives for `field`, e.g. the
// 44100 of "  Sample Rate   : 44100" or the 3 of "Format : 0x3 => ...";
// the last one when there are several, and false when there is none.
bool findLogValue (const juce::String& log, const juce::String& field, juce::int64& value);

// Reads the first `length` frames of an open file as floats. The rate and
// sample size are given as the header gives them, the channel layout for
// the channels' names.
class SndfileReader : public juce::AudioFormatReader
{
public:
    SndfileReader (std::unique_ptr<SndfileHandle> file,
                   const juce::String& formatName,
                   double sampleRate,
                   int bitsPerSample,
                   juce::int64 length,
                   const juce::AudioChannelSet& layout);

    // Floats in the int buffers, as JUCE's float readers give them;
    // frames past the length, or that cannot be read, are silence.
    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer, juce::int64 startSampleInFile, int numSamples) override;
    juce::AudioChannelSet getChannelLayout() override { return layout; }

private:
    std::unique_ptr<SndfileHandle> file;
    juce::AudioChannelSet layout;
    std::vector<float> interleaved;
    juce::int64 position = -1; // libsndfile's read position; -1 when not known

    JUCE_DECLARE_NON_COPYABLE (SndfileReader)
};
