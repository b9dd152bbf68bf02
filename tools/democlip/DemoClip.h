// A short music-like stereo clip, synthesised, for trying the upmix without
// bringing a file: a voice-like melody in the centre, a plucked part hard
// left, bells and ticks hard right, a bass line in the centre and a diffuse
// ambience that differs between the channels.

#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Deterministic: the same arguments give the same samples. Peaks at -1 dBFS.
juce::AudioBuffer<float> makeDemoClip (double sampleRate, double seconds);
