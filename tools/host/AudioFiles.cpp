#include "AudioFiles.h"

bool readAudioFile (const juce::File& file, AudioClip& clip, juce::String& error)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

    if (reader == nullptr)
    {
        error = "cannot read " + file.getFullPathName() + " as WAV or AIFF";
        return false;
    }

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

bool writeWavFile (const juce::File& file, const AudioClip& clip, int bitsPerSample, juce::String& error)
{
    file.deleteFile();
    auto stream = file.createOutputStream();

    if (stream == nullptr)
    {
        error = "cannot write " + file.getFullPathName();
        return false;
    }

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), clip.sampleRate, clip.layout, bitsPerSample, {}, 0));

    if (writer == nullptr)
    {
        error = "WAV cannot hold " + juce::String (clip.audio.getNumChannels()) + " channels at " + juce::String (bitsPerSample) + " bits";
        return false;
    }

    stream.release(); // the writer owns it now

    if (! writer->writeFromAudioSampleBuffer (clip.audio, 0, clip.audio.getNumSamples()))
    {
        error = "writing " + file.getFullPathName() + " failed";
        return false;
    }

    return true;
}
