// Peak and RMS of every channel of a clip, to show where a render put the
// sound.

#pragma once

#include "AudioFiles.h"

#include <vector>

struct ChannelLevel
{
    juce::String name;
    float peakDb = -100.0f;
    float rmsDb = -100.0f;
};

std::vector<ChannelLevel> measureChannels (const AudioClip& clip);

// The same for a whole file, read in pieces, so that memory does not grow
// with its length.
std::vector<ChannelLevel> measureChannels (juce::AudioFormatReader& reader);

// One line per channel with a bar for the RMS level.
juce::String formatLevels (const std::vector<ChannelLevel>& levels);
