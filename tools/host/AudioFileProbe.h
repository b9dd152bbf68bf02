// What a file's header says it holds, read before the audio-format library
// sees the file: whether it is WAV or AIFF (AIFF-C included), whatever its
// name's extension, and the sample format, so that a file the library cannot
// read is refused with the format named rather than as not being audio.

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

    Container container = Container::unknown;
    // The sample format when it is not among the readable ones, e.g.
    // "64-bit float" or "A-law"; empty when it is, or the header does not
    // say.
    juce::String unreadableFormat;
};

// Reads the header and at most a few dozen chunk headers.
AudioFileProbe probeAudioFile (const juce::File& file);
