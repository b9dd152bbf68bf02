// The processor's level meters: the audio thread appends samples to a tap
// and advances its readings; the message thread measures the latest window
// of samples and moves the reading. The audio thread takes no lock.

#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>
#include <mutex>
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

// Who owns what:
// - prepare() runs on the host's thread (prepareToPlay), never while a block
//   is processed, but possibly while an open editor reads: it sizes and
//   resets everything below while holding storageLock.
// - readLevel() runs on the message thread and holds storageLock too, so it
//   never sees storage that prepare() is replacing. The audio thread never
//   takes the lock: between two prepares it only writes ring samples and
//   writePos (push) and counts samplesAdvanced (advance), which readLevel()
//   reaches through atomics alone.
// - readings, readingsAdvancedTo, scratch and the ring's size belong to
//   whoever holds storageLock; the audio thread never touches the first
//   three and only reads the ring's size.
struct MeterTap
{
    enum class Measure
    {
        peak,
        rms
    };

    // Host thread, while no block is processed: one reading per channel at
    // -100 dB that falls over floor (fallSeconds * sampleRate) samples, a
    // cleared ring of trunc (sampleRate) + 1 samples per channel, and room
    // to copy out one channel's window of up to maxWindowSamples.
    void prepare (double sampleRate, int numChannels, double fallSeconds, int maxWindowSamples);

    // Audio thread, before each push: the readings move n samples on.
    void advance (int numSamples) noexcept;
    void push (const juce::AudioBuffer<float>& block) noexcept;

    // Message thread: the level of the latest windowSamples of a channel in
    // dB (-100 floor) with the reading's rise and fall applied; -61 when the
    // tap has no such channel, the window does not fit the ring or the
    // scratch, or the window holds a non-finite sample. In that last case the
    // reading restarts from silence, so it follows the audio again as soon as
    // the window is finite.
    float readLevel (int channel, int windowSamples, Measure measure);

    static constexpr float noLevel = -61.0f;
    static constexpr float silence = -100.0f;

    // The audio thread's advances reach the readings through
    // samplesAdvanced: each reading catches up with it before it is read or
    // moved, so the fall follows processed audio alone.
    std::vector<juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>> readings;
    std::vector<std::int64_t> readingsAdvancedTo;
    std::atomic<std::int64_t> samplesAdvanced { 0 };

    Utility::Fifo fifo;

    // One channel's window at a time: a reading copies no more than that.
    juce::AudioBuffer<float> scratch;

private:
    void catchUp (size_t channel) noexcept;
    float applyBallistics (size_t channel, float level) noexcept;

    std::mutex storageLock;
};
