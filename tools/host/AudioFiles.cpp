#include "AudioFiles.h"

#include "AudioFileProbe.h"
#include "CheckedFileOutputStream.h"
#include "OutputFile.h"
#include "Plural.h"

#include <cmath>

namespace
{
// Whether the reader reports what the probe judged: the same rate, channels,
// sample size and length.
bool agrees (const juce::AudioFormatReader& reader, const AudioFileProbe& probe)
{
    return reader.sampleRate == probe.sampleRate && (juce::int64) reader.numChannels == probe.numChannels
           && (juce::int64) reader.bitsPerSample == probe.bitsPerSample && reader.lengthInSamples == probe.declaredFrames;
}
} // namespace

std::unique_ptr<juce::AudioFormatReader> openAudioFile (const juce::File& file, juce::String& error, juce::String* warning)
{
    const auto path = file.getFullPathName();

    if (file.isDirectory())
    {
        error = path + " is a folder, not a WAV or AIFF file";
        return nullptr;
    }

    if (! file.existsAsFile())
    {
        error = "no such file: " + path;
        return nullptr;
    }

    auto stream = std::make_unique<juce::FileInputStream> (file);

    if (! stream->openedOk())
    {
        error = "cannot read " + path + ": " + stream->getStatus().getErrorMessage();
        return nullptr;
    }

    const auto probe = probeAudioFile (file);

    if (probe.container != AudioFileProbe::Container::unknown && probe.damage.isNotEmpty())
    {
        error = "cannot read " + path + ": " + probe.damage;
        return nullptr;
    }

    if (probe.unreadableFormat.isNotEmpty())
    {
        error = "cannot read " + path + ": its samples are " + probe.unreadableFormat
                + "; WAV and AIFF files are read with " + readableSampleFormats + " samples";
        return nullptr;
    }

    // The reader follows the header, not the name's extension.
    std::unique_ptr<juce::AudioFormat> format;
    if (probe.container == AudioFileProbe::Container::wav)
        format = std::make_unique<juce::WavAudioFormat>();
    else if (probe.container == AudioFileProbe::Container::aiff)
        format = std::make_unique<juce::AiffAudioFormat>();

    std::unique_ptr<juce::AudioFormatReader> reader;

    if (format != nullptr)
        reader.reset (format->createReaderFor (stream.release(), true));

    if (reader == nullptr)
    {
        error = "cannot read " + path + " as WAV or AIFF";
        return nullptr;
    }

    if (! agrees (*reader, probe))
    {
        error = "cannot read " + path + ": its header is damaged";
        return nullptr;
    }

    if (! probe.hasSampleData || probe.framesHeld <= 0)
    {
        error = "cannot read " + path + ": it holds no samples"
                + (! probe.hasSampleData      ? juce::String ("; it has no sample data chunk")
                   : probe.declaredFrames > 0 ? "; its header declares " + countOf (probe.declaredFrames, "sample") + ", but the file ends before them"
                                              : juce::String());
        return nullptr;
    }

    // Only the frames the file holds: the reader would give silence for
    // the rest.
    if (probe.framesHeld < probe.declaredFrames && warning != nullptr)
        *warning = "the header of " + path + " declares " + countOf (probe.declaredFrames, "sample") + ", but the file holds "
                   + juce::String (probe.framesHeld) + "; only those are read";

    reader->lengthInSamples = probe.framesHeld;
    return reader;
}

bool readAudioFile (const juce::File& file, AudioClip& clip, juce::String& error)
{
    const auto reader = openAudioFile (file, error);

    if (reader == nullptr)
        return false;

    if (reader->lengthInSamples > std::numeric_limits<int>::max())
    {
        error = file.getFileName() + " is too long";
        return false;
    }

    clip.sampleRate = reader->sampleRate;
    clip.layout = reader->getChannelLayout();
    clip.audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&clip.audio, 0, (int) reader->lengthInSamples, 0, true, true);
    return true;
}

bool WavFileWriter::open (const juce::File& file, double sampleRate, const juce::AudioChannelSet& layout, int bitsPerSample, juce::String& error)
{
    target = file;
    const auto written = resolveOutputLinks (file); // the file behind a link
    const auto folder = written.getParentDirectory();
    error = checkOutputFile (file);

    if (error.isNotEmpty())
        return false;

    temporary = std::make_unique<juce::TemporaryFile> (written);
    auto stream = std::make_unique<CheckedFileOutputStream> (temporary->getFile(), failure);

    if (! stream->openedOk())
    {
        error = "cannot write " + file.getFullPathName() + ": cannot create a file in " + folder.getFullPathName() + ": " + failure;
        return false;
    }

    removeOnSignal.arm (temporary->getFile());

    juce::WavAudioFormat wav;
    writer.reset (wav.createWriterFor (stream.get(), sampleRate, layout, bitsPerSample, {}, 0));

    if (writer == nullptr)
    {
        error = "WAV cannot hold " + countOf (layout.size(), "channel") + " at " + juce::String (bitsPerSample) + " bits";
        return false;
    }

    stream.release(); // the writer owns it now
    clips = bitsPerSample < 32;
    clippedSamples = 0;
    clippedPeak = 0.0f;
    return true;
}

bool WavFileWriter::write (const juce::AudioBuffer<float>& audio, int numSamples)
{
    if (clips)
    {
        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        {
            if (audio.getMagnitude (ch, 0, numSamples) <= 1.0f)
                continue;

            const auto* samples = audio.getReadPointer (ch);

            for (int i = 0; i < numSamples; ++i)
            {
                const auto magnitude = std::abs (samples[i]);

                if (magnitude > 1.0f)
                {
                    ++clippedSamples;
                    clippedPeak = std::max (clippedPeak, magnitude);
                }
            }
        }
    }

    return writer != nullptr && writer->writeFromAudioSampleBuffer (audio, 0, numSamples);
}

bool WavFileWriter::finish (juce::String& error)
{
    if (writer == nullptr)
    {
        error = "nothing was written to " + target.getFullPathName();
        return false;
    }

    // The writer completes the header when deleted, and its stream then
    // syncs and closes the file; any failure of these is in `failure`.
    writer.reset();

    if (failure.isNotEmpty() || ! temporary->overwriteTargetFileWithTemporary())
    {
        error = failureMessage();
        return false;
    }

    return true;
}

juce::String WavFileWriter::failureMessage() const
{
    return "writing " + target.getFullPathName() + " failed" + (failure.isNotEmpty() ? ": " + failure : juce::String());
}

bool writeWavFile (const juce::File& file, const AudioClip& clip, int bitsPerSample, juce::String& error)
{
    WavFileWriter writer;

    if (! writer.open (file, clip.sampleRate, clip.layout, bitsPerSample, error))
        return false;

    if (! writer.write (clip.audio, clip.audio.getNumSamples()))
    {
        error = writer.failureMessage();
        return false;
    }

    return writer.finish (error);
}
