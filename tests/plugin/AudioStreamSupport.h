// Plays a stream of test audio through any juce::AudioProcessor (the
// processor itself, or the bundle loaded by a host) block by block, the way a
// host does, and collects the six outputs. The same stream cut into other
// blocks gives the same input samples, so outputs can be compared sample for
// sample.

#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <tuple>
#include <vector>

namespace audiostream
{
// Two tones per channel and a little noise, a function of the position alone.
inline float signal (int channel, std::int64_t t)
{
    auto hash = static_cast<std::uint32_t> (t) * 2654435761u + static_cast<std::uint32_t> (channel) * 40503u;
    hash ^= hash >> 15;
    hash *= 2246822519u;
    hash ^= hash >> 13;
    const auto noise = (float) (hash & 0xFFFFu) / 32768.0f - 1.0f;
    const auto x = (double) t;
    return (float) (0.3 * std::sin (x * (channel == 0 ? 0.013 : 0.021)) + 0.2 * std::sin (x * 0.0021 + channel)) + 0.02f * noise;
}

struct PlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (running);
        info.setTimeInSamples (position);
        return info;
    }

    bool running = true;
    std::int64_t position = 0;
};

struct Stream
{
    std::vector<int> blocks; // lengths, played in order
    bool transportRunning = true;
    int inputChannels = 2;
    int outputChannels = 6;
    // Run before the first block that starts at or after the position.
    std::vector<std::pair<std::int64_t, std::function<void()>>> actions;
    // Blocks starting inside one of these [from, to) ranges go to
    // processBlockBypassed, as from a host that bypasses the plug-in.
    std::vector<std::pair<std::int64_t, std::int64_t>> hostBypass;
    // Input samples replaced: position, channel, value.
    std::vector<std::tuple<std::int64_t, int, float>> replaced;

    std::int64_t length() const
    {
        std::int64_t total = 0;
        for (auto n : blocks)
            total += n;
        return total;
    }
};

// The stream's outputs, outputChannels × its length.
inline juce::AudioBuffer<float> play (juce::AudioProcessor& processor, const Stream& stream)
{
    PlayHead playHead;
    playHead.running = stream.transportRunning;
    processor.setPlayHead (&playHead);

    const auto total = (int) stream.length();
    juce::AudioBuffer<float> output (stream.outputChannels, total);
    const int bufferChannels = juce::jmax (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
    juce::AudioBuffer<float> block;
    juce::MidiBuffer midi;
    size_t nextAction = 0;
    std::int64_t start = 0;

    for (auto n : stream.blocks)
    {
        while (nextAction < stream.actions.size() && stream.actions[nextAction].first <= start)
            stream.actions[nextAction++].second();

        block.setSize (bufferChannels, n);
        block.clear();

        for (int ch = 0; ch < juce::jmin (stream.inputChannels, bufferChannels); ++ch)
            for (int i = 0; i < n; ++i)
                block.setSample (ch, i, signal (ch, start + i));

        for (const auto& [at, channel, value] : stream.replaced)
            if (at >= start && at < start + n)
                block.setSample (channel, (int) (at - start), value);

        bool bypassed = false;
        for (const auto& [from, to] : stream.hostBypass)
            bypassed = bypassed || (start >= from && start < to);

        if (bypassed)
            processor.processBlockBypassed (block, midi);
        else
            processor.processBlock (block, midi);

        midi.clear();

        for (int ch = 0; ch < stream.outputChannels; ++ch)
            output.copyFrom (ch, (int) start, block, ch, 0, n);

        start += n;

        if (stream.transportRunning)
            playHead.position = start;
    }

    processor.setPlayHead (nullptr);
    return output;
}

// Bus layouts that the processor accepts with fewer or more than six outputs.
struct Layout
{
    const char* name;
    juce::AudioChannelSet input, output;
};

inline std::vector<Layout> unusualLayouts()
{
    using Set = juce::AudioChannelSet;
    return {
        { "mono to stereo", Set::mono(), Set::stereo() },
        { "stereo to LCR", Set::stereo(), Set::createLCR() },
        { "stereo to quad", Set::stereo(), Set::quadraphonic() },
        { "stereo to 5.0", Set::stereo(), Set::create5point0() },
        { "mono to quad", Set::mono(), Set::quadraphonic() },
        { "5.1 to stereo", Set::create5point1(), Set::stereo() },
        { "stereo to 7.1", Set::stereo(), Set::create7point1() },
        { "7.1 to 7.1", Set::create7point1(), Set::create7point1() },
    };
}

inline std::vector<int> steadyBlocks (int total, int size)
{
    std::vector<int> blocks ((size_t) (total / size), size);

    if (total % size != 0)
        blocks.push_back (total % size);

    return blocks;
}

// Blocks of random lengths from minLength to maxLength, cut shorter where
// they must end exactly at each of the boundaries (ascending; the last one
// is the stream's length).
inline std::vector<int> randomBlocks (const std::vector<int>& boundaries, int maxLength, unsigned seed, int minLength = 0)
{
    std::mt19937 random (seed);
    std::uniform_int_distribution<int> length (minLength, maxLength);
    std::vector<int> blocks;
    int position = 0;

    for (auto boundary : boundaries)
        while (position < boundary)
        {
            const auto n = juce::jmin (length (random), boundary - position);
            blocks.push_back (n);
            position += n;
        }

    return blocks;
}

inline bool allFinite (const juce::AudioBuffer<float>& audio, int channel, int from, int to)
{
    for (int i = from; i < to; ++i)
        if (! std::isfinite (audio.getSample (channel, i)))
            return false;

    return true;
}

inline bool sameSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int channel)
{
    return a.getNumSamples() == b.getNumSamples()
           && std::memcmp (a.getReadPointer (channel), b.getReadPointer (channel), sizeof (float) * (size_t) a.getNumSamples()) == 0;
}
} // namespace audiostream
