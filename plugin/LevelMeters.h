// The processor's level meters: the audio thread appends samples to a tap
// and advances its readings; the message thread measures the latest window
// of samples and moves the reading. Neither side takes a lock.

#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>
#include <vector>

namespace Utility
{
// A ring of the latest samples of every channel. A push stores at most
// capacity - window samples, so it never reaches the latest `window` samples
// that a reader has located; while a reader copies, pushes also stop short of
// the samples it copies (readFrom), however many of them come meanwhile.
class Fifo
{
public:
    void prepare (double sampleRate, int numChannels);
    void push (const juce::AudioBuffer<float>& source) noexcept;

    // Reader side: locates the latest windowSamples (published as the
    // window), copies them out of `channel` and releases them to the pushes.
    void copyLatest (int channel, int windowSamples, float* destination) noexcept;

    static constexpr int noReader = -1;

    int capacity = 0;
    std::atomic<int> window { 0 };
    std::atomic<int> writePos { 0 };
    std::atomic<int> readFrom { noReader }; // first sample being copied, or noReader
    juce::AudioBuffer<float> buffer;
};
} // namespace Utility

struct MeterTap
{
    enum class Measure
    {
        peak,
        rms
    };

    // Before the ring: one reading per channel at -100 dB that falls over
    // floor (fallSeconds * sampleRate) samples.
    void prepareReadings (double sampleRate, int numChannels, double fallSeconds);
    void prepareRing (double sampleRate, int numChannels);

    // Audio thread, before each push: the readings move n samples on.
    void advance (int numSamples) noexcept;
    void push (const juce::AudioBuffer<float>& block) noexcept;

    // Message thread: the level of the latest windowSamples of a channel in
    // dB (-100 floor) with the reading's rise and fall applied; -61 when the
    // tap has no such channel or the window does not fit the ring.
    float readLevel (int channel, int windowSamples, Measure measure);

    static constexpr float noLevel = -61.0f;
    static constexpr float silence = -100.0f;

    // Touched by the message thread only. The audio thread's advances reach
    // them through samplesAdvanced: each reading catches up with it before
    // it is read or moved, so the fall follows processed audio alone.
    std::vector<juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>> readings;
    std::vector<std::int64_t> readingsAdvancedTo;
    std::atomic<std::int64_t> samplesAdvanced { 0 };

    Utility::Fifo fifo;
    juce::AudioBuffer<float> scratch;

private:
    void catchUp (size_t channel) noexcept;
    float applyBallistics (size_t channel, float level) noexcept;
};
