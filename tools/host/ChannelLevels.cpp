#include "ChannelLevels.h"

namespace
{
constexpr float floorDb = -100.0f;

juce::String channelName (const juce::AudioChannelSet& layout, int channel)
{
    static const juce::StringArray surroundNames { "Lf", "Rf", "C", "LFE", "Ls", "Rs" };

    if (layout == juce::AudioChannelSet::create5point1())
        return surroundNames[channel];

    if (channel < layout.size())
        return juce::AudioChannelSet::getAbbreviatedChannelTypeName (layout.getTypeOfChannel (channel));

    return "ch " + juce::String (channel + 1);
}
} // namespace

std::vector<ChannelLevel> measureChannels (const AudioClip& clip)
{
    std::vector<ChannelLevel> levels;
    const auto n = clip.audio.getNumSamples();

    for (int ch = 0; ch < clip.audio.getNumChannels(); ++ch)
    {
        ChannelLevel level;
        level.name = channelName (clip.layout, ch);
        level.peakDb = juce::Decibels::gainToDecibels (clip.audio.getMagnitude (ch, 0, n), floorDb);
        level.rmsDb = juce::Decibels::gainToDecibels (clip.audio.getRMSLevel (ch, 0, n), floorDb);
        levels.push_back (level);
    }

    return levels;
}

juce::String formatLevels (const std::vector<ChannelLevel>& levels)
{
    constexpr float barFloorDb = -60.0f;
    constexpr int barWidth = 40;
    juce::String text;

    for (const auto& level : levels)
    {
        const auto filled = juce::roundToInt (barWidth * juce::jlimit (0.0f, 1.0f, 1.0f - level.rmsDb / barFloorDb));
        text << level.name.paddedRight (' ', 5)
             << "peak " << juce::String (level.peakDb, 1).paddedLeft (' ', 6) << " dBFS   "
             << "rms " << juce::String (level.rmsDb, 1).paddedLeft (' ', 6) << " dBFS   "
             << juce::String::repeatedString ("#", filled) << "\n";
    }

    return text;
}
