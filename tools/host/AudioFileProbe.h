// What the tool itself reads of an audio file's header, on top of
// libsndfile, which walks the chunks and reads the samples (see
// SndfileReader.h):
// - the first 12 bytes, which tell WAV (RIFF or RF64) and AIFF (AIFF-C
//   included) apart whatever the name's extension, so that libsndfile never
//   sees a file of another kind, and whose size field tells a file cut
//   short;
// - the fields of the format chunk ("fmt " or "COMM") that libsndfile
//   located and read, to name a sample format that is not read, to hold the
//   format to the tool's rules, and for the exact rate, the channel mask and
//   AIFF's frame count.
// Neither walks the chunks: libsndfile hands over the format chunk.

#pragma once

#include <juce_core/juce_core.h>

// The formats that are read, for messages: "8-, 16-, 24- or 32-bit integer
// or 32-bit float".
extern const char* const readableSampleFormats;

struct AudioFileProbe
{
    enum class Container
    {
        unknown,
        wav,
        rf64,
        aiff
    };

    Container container = Container::unknown;
    juce::int64 fileSize = 0;
    // The container's size field (RIFF or FORM) says that the file goes on
    // past its end; never for RF64, whose size field is in its ds64 chunk.
    bool cutShort = false;
};

// Reads the first 12 bytes of the file.
AudioFileProbe probeAudioFile (const juce::File& file);
// The same from bytes already read and the file's size.
AudioFileProbe probeAudioFile (const juce::uint8* start, size_t numBytes, juce::int64 fileSize);

// The fields of a format chunk.
struct SampleFormat
{
    juce::int64 channels = 0;
    // The rate as the header gives it: WAV's 32-bit field, AIFF's 80-bit
    // float (NaN, infinite, 0 or negative too, for the message).
    double sampleRate = 0.0;
    int bitsPerSample = 0;
    bool isFloat = false;
    // The sample format when it is not among the readable ones, e.g.
    // "64-bit float", "A-law" or "AIFF-C compression 'ima4'"; also a float
    // format whose sample size is not its own ("32-bit float with a sample
    // size of 16 bits"). Empty when it is read.
    juce::String unreadable;

    // WAV: the channel mask of WAVE_FORMAT_EXTENSIBLE, when it has one.
    bool hasChannelMask = false;
    juce::uint32 channelMask = 0;

    // AIFF: the frame count of the COMM chunk.
    juce::int64 frames = -1;
};

// The fields of a WAV or RF64 "fmt " chunk: at least its first 16 bytes,
// 40 for WAVE_FORMAT_EXTENSIBLE.
SampleFormat readWavFormat (const juce::MemoryBlock& chunk);
// The fields of an AIFF "COMM" chunk of the given size, as libsndfile reads
// it: the compression type follows the 18 bytes of AIFF when the chunk has
// room for it.
SampleFormat readAiffFormat (const juce::MemoryBlock& chunk, juce::uint32 chunkSize);

// The name of a WAVE format tag, or of an AIFF-C compression type, that is
// not read; empty for a readable one at `bits`.
juce::String describeWavFormatTag (int tag, int bits);
juce::String describeAiffCompression (juce::uint32 compression, int bits);
