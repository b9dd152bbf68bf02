// The sample format a WAV or AIFF file declares in its header, read before
// the audio-format library sees the file, so that a file it cannot read is
// refused with the format named rather than as not being audio at all.

#pragma once

#include <juce_core/juce_core.h>

// The formats that are read, for messages: "8-, 16-, 24- or 32-bit integer
// or 32-bit float".
extern const char* const readableSampleFormats;

// The sample format of a WAV or AIFF file that is not among the readable
// ones, e.g. "64-bit float" or "A-law"; empty when it is readable, and when
// the file is not WAV or AIFF or its header does not say. Reads at most a
// few dozen chunk headers.
juce::String unreadableSampleFormat (const juce::File& file);
