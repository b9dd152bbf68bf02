// lumeno-democlip: writes the demo's stereo clip as a WAV file.

#include "DemoClip.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <iostream>

int main (int argc, char** argv)
{
    if (argc < 2 || argc > 4)
    {
        std::cerr << "usage: lumeno-democlip <output.wav> [seconds (default 12)] [sample rate (default 48000)]\n";
        return 2;
    }

    const auto seconds = argc > 2 ? juce::String (argv[2]).getDoubleValue() : 12.0;
    const auto sampleRate = argc > 3 ? juce::String (argv[3]).getDoubleValue() : 48000.0;

    if (seconds <= 0.0 || seconds > 600.0 || sampleRate < 8000.0 || sampleRate > 384000.0)
    {
        std::cerr << "lumeno-democlip: seconds must be in (0, 600] and the sample rate in [8000, 384000]\n";
        return 2;
    }

    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));
    file.deleteFile();
    auto stream = file.createOutputStream();

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (stream == nullptr ? nullptr : wav.createWriterFor (stream.get(), sampleRate, 2, 24, {}, 0));

    if (writer == nullptr)
    {
        std::cerr << "lumeno-democlip: cannot write " << file.getFullPathName() << "\n";
        return 1;
    }

    stream.release(); // owned by the writer now
    const auto clip = makeDemoClip (sampleRate, seconds);

    if (! writer->writeFromAudioSampleBuffer (clip, 0, clip.getNumSamples()))
    {
        std::cerr << "lumeno-democlip: writing " << file.getFullPathName() << " failed\n";
        return 1;
    }

    std::cout << "wrote " << file.getFullPathName() << ": stereo, " << sampleRate << " Hz, " << seconds << " s\n";
    return 0;
}
