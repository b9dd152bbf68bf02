// Reading the stereo input and writing the 5.1 output of a render.

#pragma once

#include "RemoveOnSignal.h"

#include <juce_audio_formats/juce_audio_formats.h>

struct AudioClip
{
    juce::AudioBuffer<float> audio;
    double sampleRate = 0.0;
    juce::AudioChannelSet layout;
};

// Opens a WAV, RF64 or AIFF (AIFF-C) file for reading in pieces, through
// libsndfile. Returns null with a message that names the cause: no such
// file, a folder, a file that may not be read or is empty, a header cut
// short or damaged, no channels or too many, a sample rate or a sample
// format that is not read, no samples at all, or not WAV or AIFF. The
// reader's length is the frames the file holds, which is less than its
// header declares when the file is cut short; `warning` then says so with
// both counts. Its samples are floats, as JUCE's readers scale them.
std::unique_ptr<juce::AudioFormatReader> openAudioFile (const juce::File& file, juce::String& error, juce::String* warning = nullptr);

// Reads a WAV or AIFF file whole. Returns false with a message on failure.
bool readAudioFile (const juce::File& file, AudioClip& clip, juce::String& error);

// Writes a WAV piece by piece into a temporary file beside the target (for a
// symbolic link, beside the file it points to, which is replaced while the
// link stays), which replaces the target only when finish() succeeds, that
// is when every byte, the header included, reached the file. A failed or
// abandoned write, also one ended by SIGINT, SIGTERM or SIGHUP, leaves an
// earlier file of that name as it was and no temporary file. For integer
// samples it counts the samples that lie beyond full scale, which the format
// clips.
class WavFileWriter
{
public:
    WavFileWriter() = default;

    // bitsPerSample 16 or 24 for integer samples, 32 for float; the channel
    // mask follows the layout (5.1 for a render).
    bool open (const juce::File& target, double sampleRate, const juce::AudioChannelSet& layout, int bitsPerSample, juce::String& error);
    // Returns false once anything could not be written; failureMessage()
    // then says why.
    bool write (const juce::AudioBuffer<float>& audio, int numSamples);
    bool finish (juce::String& error);

    // "writing <target> failed: <cause>".
    juce::String failureMessage() const;

    juce::int64 getClippedSamples() const { return clippedSamples; }
    // The largest magnitude among the clipped samples, 0 when none.
    float getClippedPeak() const { return clippedPeak; }

private:
    juce::File target;
    // Declared in this order so that the writer closes the file before the
    // temporary file goes, and that goes before the signals are let go.
    RemoveOnSignal removeOnSignal;
    juce::String failure; // the stream's first failure
    std::unique_ptr<juce::TemporaryFile> temporary;
    std::unique_ptr<juce::AudioFormatWriter> writer;
    bool clips = false;
    juce::int64 clippedSamples = 0;
    float clippedPeak = 0.0f;

    JUCE_DECLARE_NON_COPYABLE (WavFileWriter)
};

// Writes a whole clip with a WavFileWriter.
bool writeWavFile (const juce::File& file, const AudioClip& clip, int bitsPerSample, juce::String& error);
