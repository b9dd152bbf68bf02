// What a file's header says it holds, read before the audio-format library
// sees the file: whether it is WAV or AIFF (AIFF-C included), whatever its
// name's extension, the sample format, so that a file the library cannot
// read is refused with the format named rather than as not being audio, and
// the rate, channels, sample size and length that the library's reader will
// report, with how many of those frames the file really holds.
//
// The chunks are walked the way the library's readers walk them, so that
// the probe judges what the reader will decode rather than the raw bytes.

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
        aiff
    };

    // Chunk headers read at most: a file with more is refused whole rather
    // than left to the reader.
    static constexpr int maxChunks = 64;
    // Bytes of samples an RF64 header may declare (1 EiB): beyond, the
    // reader's sums of positions and sizes would overflow.
    static constexpr juce::int64 maxDeclaredBytes = (juce::int64) 1 << 60;

    Container container = Container::unknown;
    // The sample format when it is not among the readable ones, e.g.
    // "64-bit float" or "A-law"; empty when it is, or the header does not
    // say.
    juce::String unreadableFormat;
    // Why the header cannot be read whole, e.g. "the file ends within its
    // header"; empty when it can.
    juce::String damage;

    // As the reader will report them.
    double sampleRate = 0.0;
    juce::int64 numChannels = 0;
    juce::int64 bitsPerSample = 0;
    juce::int64 declaredFrames = 0; // the reader's length, from the header
    bool hasSampleData = false; // a data chunk was found

    // Of the declared frames, those whose bytes lie within the file.
    juce::int64 framesHeld = 0;
};

// Reads the header and at most maxChunks chunk headers.
AudioFileProbe probeAudioFile (const juce::File& file);
