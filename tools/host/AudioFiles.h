// Reading the stereo input and writing the 5.1 output of a render.

#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

struct AudioClip
{
    juce::AudioBuffer<float> audio;
    double sampleRate = 0.0;
    juce::AudioChannelSet layout;
};

// Reads a WAV or AIFF file whole. Returns false with a message on failure.
bool readAudioFile (const juce::File& file, AudioClip& clip, juce::String& error);

// Writes a WAV whose channel mask follows the layout (5.1 for a render);
// bitsPerSample 16 or 24 for integer samples, 32 for float.
bool writeWavFile (const juce::File& file, const AudioClip& clip, int bitsPerSample, juce::String& error);
