#include "LevelMeters.h"

#include "SmoothedTarget.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

namespace
{
bool allFinite (const float* samples, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        if (! std::isfinite (samples[i]))
            return false;

    return true;
}
} // namespace

namespace Utility
{
void Fifo::prepare (double sampleRate, int numChannels)
{
    const auto wholeRate = (int) sampleRate;
    capacity = wholeRate + 1;
    window.store (wholeRate);
    writePos.store (0);
    readFrom.store (noReader);
    buffer.setSize (numChannels, capacity);
    buffer.clear();
}

void Fifo::push (const juce::AudioBuffer<float>& source) noexcept
{
    // Only the audio thread moves writePos; window is the reader's reservation.
    const auto pos = writePos.load (std::memory_order_relaxed);
    auto count = std::min (source.getNumSamples(), capacity - window.load());

    // A copy still running: write no further than where it starts.
    if (const auto from = readFrom.load(); from != noReader)
        count = std::min (count, from >= pos ? from - pos : from - pos + capacity);

    if (count <= 0)
        return;

    const auto first = std::min (count, capacity - pos);
    const auto second = count - first;
    const auto channels = std::min (buffer.getNumChannels(), source.getNumChannels());

    // copyFrom zeroes the range for a source marked clear, and skips even
    // that while the ring is still all zero.
    for (int ch = 0; ch < channels; ++ch)
    {
        buffer.copyFrom (ch, pos, source, ch, 0, first);
        buffer.copyFrom (ch, 0, source, ch, first, second);
    }

    auto next = pos + count;
    if (next >= capacity)
        next -= capacity;

    writePos.store (next);
}

void Fifo::copyLatest (int channel, int windowSamples, float* destination) noexcept
{
    window.store (windowSamples);

    // Announce where the copy starts, and make sure no push finished in the
    // meantime: a push that had already begun stays outside the window.
    int pos, start;
    do
    {
        pos = writePos.load();
        start = pos - windowSamples < 0 ? pos - windowSamples + capacity : pos - windowSamples;
        readFrom.store (start);
    } while (writePos.load() != pos);

    // Raw pointers: the ring's clear flag belongs to the audio thread.
    const auto* ring = buffer.getReadPointer (channel);
    const auto first = std::min (windowSamples, capacity - start);
    juce::FloatVectorOperations::copy (destination, ring + start, first);
    juce::FloatVectorOperations::copy (destination + first, ring, windowSamples - first);

    readFrom.store (noReader);
}
} // namespace Utility

void MeterTap::prepare (double sampleRate, int numChannels, double fallSeconds, int maxWindowSamples)
{
    const std::lock_guard<std::mutex> lock (storageLock);

    readings.clear();
    readings.resize ((size_t) std::max (0, numChannels));

    for (auto& reading : readings)
    {
        reading.reset (sampleRate, fallSeconds);
        reading.setCurrentAndTargetValue (silence);
    }

    readingsAdvancedTo.assign (readings.size(), 0);
    samplesAdvanced.store (0);

    fifo.prepare (sampleRate, numChannels);
    scratch.setSize (1, juce::jlimit (0, fifo.capacity, maxWindowSamples));
    scratch.clear();
}

void MeterTap::advance (int numSamples) noexcept
{
    samplesAdvanced.fetch_add (numSamples, std::memory_order_relaxed);
}

void MeterTap::push (const juce::AudioBuffer<float>& block) noexcept
{
    fifo.push (block);
}

float MeterTap::readLevel (int channel, int windowSamples, Measure measure)
{
    const std::lock_guard<std::mutex> lock (storageLock);

    const auto hasChannel = channel >= 0
                            && (size_t) channel < readings.size()
                            && channel < fifo.buffer.getNumChannels();

    // A window as long as the ring would leave pushes no room at all.
    if (! hasChannel || windowSamples <= 0 || windowSamples >= fifo.capacity || windowSamples > scratch.getNumSamples())
        return noLevel;

    auto* samples = scratch.getWritePointer (0);
    fifo.copyLatest (channel, windowSamples, samples);

    // The peak scan may pass over a NaN, so the window is checked first; a
    // non-finite sample makes the sum of squares non-finite by itself (as do
    // squares beyond the float range).
    const auto x = measure == Measure::peak
                       ? (allFinite (samples, windowSamples) ? scratch.getMagnitude (0, 0, windowSamples)
                                                             : std::numeric_limits<float>::quiet_NaN())
                       : scratch.getRMSLevel (0, 0, windowSamples);

    if (! std::isfinite (x))
    {
        readings[(size_t) channel].setCurrentAndTargetValue (silence);
        return noLevel;
    }

    return applyBallistics ((size_t) channel, juce::Decibels::gainToDecibels (x, silence));
}

void MeterTap::catchUp (size_t channel) noexcept
{
    const auto now = samplesAdvanced.load (std::memory_order_relaxed);
    const auto behind = now - readingsAdvancedTo[channel];
    readingsAdvancedTo[channel] = now;

    if (behind > 0)
        readings[channel].skip ((int) std::min<std::int64_t> (behind, INT_MAX));
}

float MeterTap::applyBallistics (size_t channel, float level) noexcept
{
    catchUp (channel);
    auto& reading = readings[channel];

    // Falling: a new lower target restarts the fall from where the reading
    // is now; the return is the present value (or the level when the fall
    // has no length).
    if (reading.getCurrentValue() > level)
    {
        setSmoothedTarget (reading, level);
        return reading.getCurrentValue();
    }

    reading.setCurrentAndTargetValue (level);
    return level;
}
