/*
 * Measures the peak and RMS level of each channel, either of a clip held whole or of a reader's
 * file taken in chunks, and formats the results as a text table with bars. Both measureChannels
 * overloads feed audio to one ChannelMeasure. It keeps a running peak and a sum of squares per
 * channel, plus the frames seen, so the levels do not depend on how the audio was split. levels()
 * then turns these into decibels, with channel names taken from the layout.
 */
#include "ChannelLevels.h"

#include <algorithm>

namespace
{
// gainToDecibels returns this for any gain at or below it, so silence reports -100 dB instead of
// minus infinity.
constexpr float floorDb = -100.0f;

// A 5.1 layout gets fixed names by index, so index 3 gives "LFE". A channel beyond the layout's
// size is numbered from 1, so index 6 gives "ch 7".
juce::String channelName (const juce::AudioChannelSet& layout, int channel)
{
    static const juce::StringArray surroundNames { "Lf", "Rf", "C", "LFE", "Ls", "Rs" };

    if (layout == juce::AudioChannelSet::create5point1())
        return surroundNames[channel];

    if (channel < layout.size())
        return juce::AudioChannelSet::getAbbreviatedChannelTypeName (layout.getTypeOfChannel (channel));

    return "ch " + juce::String (channel + 1);
}
// Running peak and sum of squares per channel.
class ChannelMeasure
{
public:
    explicit ChannelMeasure (int channels)
        : peaks ((size_t) channels)
        , sums ((size_t) channels)
    {
    }

    void add (const juce::AudioBuffer<float>& audio, int numSamples)
    {
        // The loop runs over the channel count given at construction, so the buffer must have at
        // least that many channels.
        for (size_t ch = 0; ch < peaks.size(); ++ch)
        {
            const auto* samples = audio.getReadPointer ((int) ch);
            peaks[ch] = std::max (peaks[ch], audio.getMagnitude ((int) ch, 0, numSamples));

            for (int i = 0; i < numSamples; ++i)
                sums[ch] += (double) samples[i] * samples[i];
        }

        // Counts frames, not samples over all channels, because each channel's sum is divided by
        // it.
        length += numSamples;
    }

    std::vector<ChannelLevel> levels (const juce::AudioChannelSet& layout) const
    {
        std::vector<ChannelLevel> result;

        for (size_t ch = 0; ch < peaks.size(); ++ch)
        {
            ChannelLevel level;
            level.name = channelName (layout, (int) ch);
            level.peakDb = juce::Decibels::gainToDecibels (peaks[ch], floorDb);
            // With no frames, RMS is taken as 0, and both levels come out at floorDb. For example,
            // a square wave at ±0.5 gives sum = 0.25 × length, so the RMS is 0.5, about -6 dB.
            const auto rms = length > 0 ? std::sqrt (sums[ch] / (double) length) : 0.0;
            level.rmsDb = juce::Decibels::gainToDecibels ((float) rms, floorDb);
            result.push_back (level);
        }

        return result;
    }

private:
    std::vector<float> peaks;
    std::vector<double> sums;
    juce::int64 length = 0;
};
} // namespace

std::vector<ChannelLevel> measureChannels (const AudioClip& clip)
{
    ChannelMeasure measure (clip.audio.getNumChannels());
    measure.add (clip.audio, clip.audio.getNumSamples());
    return measure.levels (clip.layout);
}

std::vector<ChannelLevel> measureChannels (juce::AudioFormatReader& reader)
{
    // Pieces of at most 2^20 samples in all, whatever the number of
    // channels (up to the 1024 that are read).
    const auto channels = (int) reader.numChannels;
    // 1 << 20 is divided by the channel count, and zero channels count as one. Six channels give
    // 174762, which is clamped to 65536. 32 channels give 32768, and 1024 give 1024.
    const auto chunkSamples = std::clamp ((1 << 20) / std::max (1, channels), 1, 65536);
    juce::AudioBuffer<float> chunk (channels, chunkSamples);
    ChannelMeasure measure (channels);

    for (juce::int64 start = 0; start < reader.lengthInSamples; start += chunkSamples)
    {
        // The last chunk is shorter. For example, 100000 frames in chunks of 65536 are read as
        // 65536 and then 34464.
        const auto n = (int) std::min<juce::int64> (chunkSamples, reader.lengthInSamples - start);
        reader.read (&chunk, 0, n, start, true, true);
        measure.add (chunk, n);
    }

    return measure.levels (reader.getChannelLayout());
}

juce::String formatLevels (const std::vector<ChannelLevel>& levels)
{
    constexpr float barFloorDb = -60.0f;
    constexpr int barWidth = 40;
    juce::String text;

    for (const auto& level : levels)
    {
        // The bar grows from -60 dB up to 0 dB. 0 dB fills all 40 marks, -30 dB fills 20, and -60
        // dB or below fills none. Levels above 0 dB are clamped to 40.
        const auto filled = juce::roundToInt (barWidth * juce::jlimit (0.0f, 1.0f, 1.0f - level.rmsDb / barFloorDb));
        text << level.name.paddedRight (' ', 5)
             << "peak " << juce::String (level.peakDb, 1).paddedLeft (' ', 6) << " dBFS   "
             << "rms " << juce::String (level.rmsDb, 1).paddedLeft (' ', 6) << " dBFS   "
             << juce::String::repeatedString ("#", filled) << "\n";
    }

    return text;
}
