/*
 * Checks that a render can run at a file's sample rate and bounces stereo audio through the
 * plug-in into six channels. The streaming renderUpmix attaches a play head, asks for stereo in /
 * 5.1 out, then walks the input in chunks: the source fills a stereo chunk, each fixed-size block
 * is processed and advances the play head, the samples before the reported latency are trimmed,
 * and each filled output chunk goes to the sink. The buffer overload wraps the same loop with a
 * source and a sink over whole buffers.
 */
#include "OfflineRender.h"

#include "PluginLoader.h"
#include "TransportPlayHead.h"

#include <algorithm>
#include <cmath>

namespace
{
// Stereo in and 5.1 out, which is six channels in the output chunks.
constexpr int numInputs = 2;
constexpr int numOutputs = 6;
// Samples read and written at a time: memory stays the same for any input
// length, and file access stays in large pieces for small blocks.
constexpr int chunkSamples = 65536;
} // namespace

// The range is inclusive: exactly 8000 or 384000 Hz passes and returns an empty message.
juce::String checkRenderSampleRate (double sampleRate)
{
    if (sampleRate >= minRenderSampleRate && sampleRate <= maxRenderSampleRate)
        return {};

    // As an AIFF header may give it: not a number, infinite or a fraction
    // too.
    juce::String rate;

    // Each case gives a readable rate: 44100.0 prints "44100 Hz", 22050.5 prints "22050.500000"
    // trimmed to "22050.5 Hz", and from 1e18 up scientific notation is used so the int64 cast is
    // not reached.
    if (std::isnan (sampleRate))
        rate = "not a number";
    else if (std::isinf (sampleRate))
        rate = sampleRate < 0 ? "minus infinity" : "infinite";
    else if (std::abs (sampleRate) >= 1.0e18)
        rate = juce::String (sampleRate, 6, true) + " Hz";
    else if (sampleRate == std::floor (sampleRate))
        rate = juce::String ((juce::int64) sampleRate) + " Hz";
    else
        rate = juce::String (sampleRate, 6).trimCharactersAtEnd ("0") + " Hz";

    return sampleRateRefusal (rate);
}

juce::String sampleRateRefusal (const juce::String& rate)
{
    return "its sample rate is " + rate + ", and the plug-in runs at 8 kHz to 384 kHz only; resample to a rate from 8 kHz to 384 kHz";
}

RenderResult renderUpmix (juce::AudioPluginInstance& plugin,
                          juce::int64 inputLength,
                          double sampleRate,
                          const RenderOptions& options,
                          const RenderSource& source,
                          const RenderSink& sink)
{
    const auto blockSize = std::max (1, options.blockSize);
    // Lives on this stack frame, so every return path below detaches it from the plug-in first.
    TransportPlayHead playHead (sampleRate);
    plugin.setPlayHead (&playHead);
    plugin.setNonRealtime (true);

    if (! prepareForUpmix (plugin, sampleRate, blockSize))
    {
        plugin.setPlayHead (nullptr);
        return RenderResult::layoutRefused;
    }

    // Latency is read after prepareForUpmix, once the plug-in is active, so it matches the layout
    // and block size in use.
    const juce::int64 skip = options.compensateLatency ? plugin.getLatencySamples() : 0;
    const auto wanted = inputLength + std::max (0, options.extraSamples);
    // Example: 1000 input samples, 480 extra and 64 latency give wanted 1480 and total 1544
    // samples fed to the plug-in.
    const auto total = wanted + skip;

    // Whole blocks per chunk: every block has the full size, so the plug-in
    // sees a steady transport, with the input padded by silence at the end.
    const auto blocksPerChunk = std::max (1, chunkSamples / blockSize);
    // Example: blocks of 512 give 128 per chunk and 65536 samples; blocks of 1000 give 65 per
    // chunk and 65000; a block of 65536 gives one.
    const auto chunkLength = blocksPerChunk * blockSize;
    juce::AudioBuffer<float> inputChunk (numInputs, chunkLength);
    juce::AudioBuffer<float> outputChunk (numOutputs, chunkLength);
    // Sized for the wider side so processBlock gets room for all six output channels with two
    // inputs.
    juce::AudioBuffer<float> block (std::max (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels()), blockSize);
    juce::MidiBuffer midi;
    auto result = RenderResult::done;

    for (juce::int64 chunkStart = 0; chunkStart < total && result == RenderResult::done; chunkStart += chunkLength)
    {
        // Cleared first so that, past the input's end, the blocks read silence.
        inputChunk.clear();
        const auto fromInput = (int) std::clamp<juce::int64> (inputLength - chunkStart, 0, chunkLength);

        if (fromInput > 0)
            source (inputChunk, chunkStart, fromInput);

        auto produced = 0;

        for (int offset = 0; offset < chunkLength && chunkStart + offset < total; offset += blockSize)
        {
            const auto start = chunkStart + offset;
            // Clears the previous block's output so only the two input channels carry data into
            // processBlock.
            block.clear();

            for (int ch = 0; ch < numInputs; ++ch)
                block.copyFrom (ch, 0, inputChunk, ch, offset, blockSize);

            plugin.processBlock (block, midi);
            // Cleared after each call because the plug-in may leave events in the buffer.
            midi.clear();
            playHead.advance (blockSize);

            // Block samples [from, to) are output samples start + i - skip.
            const auto from = (int) std::clamp<juce::int64> (skip - start, 0, blockSize);
            // Example with skip 64 and block 512: the first block gives from 64, to 512, so 448
            // samples; a block wholly before the skip gives from equal to to, and nothing is
            // copied.
            const auto to = (int) std::clamp<juce::int64> (wanted + skip - start, 0, blockSize);

            for (int ch = 0; ch < numOutputs && to > from; ++ch)
                outputChunk.copyFrom (ch, produced, block, ch, from, to - from);

            produced += std::max (0, to - from);

            // The last block can run past total, so the fraction is capped at 1.
            if (options.progress)
                options.progress (std::min (1.0, (double) (start + blockSize) / (double) total));
        }

        // A failed sink ends the chunk loop through the result check in its condition.
        if (produced > 0 && ! sink (outputChunk, produced))
            result = RenderResult::sinkFailed;
    }

    // Reached on success and on sink failure alike, so the plug-in is always released once
    // prepared.
    plugin.releaseResources();
    plugin.setPlayHead (nullptr);
    return result;
}

juce::AudioBuffer<float> renderUpmix (juce::AudioPluginInstance& plugin,
                                      const juce::AudioBuffer<float>& stereoInput,
                                      double sampleRate,
                                      const RenderOptions& options)
{
    const auto length = stereoInput.getNumSamples();
    juce::AudioBuffer<float> output (numOutputs, length + std::max (0, options.extraSamples));
    auto written = 0;

    const auto source = [&] (juce::AudioBuffer<float>& chunk, juce::int64 start, int numSamples)
    {
        // A one-channel input fills only channel 0; channel 1 stays silent from the chunk's clear.
        for (int ch = 0; ch < std::min (numInputs, stereoInput.getNumChannels()); ++ch)
            chunk.copyFrom (ch, 0, stereoInput, ch, (int) start, numSamples);
    };

    const auto sink = [&] (const juce::AudioBuffer<float>& chunk, int numSamples)
    {
        for (int ch = 0; ch < numOutputs; ++ch)
            output.copyFrom (ch, written, chunk, ch, 0, numSamples);

        written += numSamples;
        return true;
    };

    // The sink here always returns true, so only a refused layout gives the empty buffer.
    if (renderUpmix (plugin, length, sampleRate, options, source, sink) != RenderResult::done)
        return {};

    return output;
}
