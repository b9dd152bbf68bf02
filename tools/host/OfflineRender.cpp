#include "OfflineRender.h"

#include "PluginLoader.h"
#include "TransportPlayHead.h"

#include <algorithm>

namespace
{
constexpr int numOutputs = 6;

void copyInputBlock (const juce::AudioBuffer<float>& input, int start, juce::AudioBuffer<float>& block)
{
    block.clear();
    const auto available = std::min (block.getNumSamples(), input.getNumSamples() - start);

    if (available > 0)
        for (int ch = 0; ch < std::min (2, input.getNumChannels()); ++ch)
            block.copyFrom (ch, 0, input, ch, start, available);
}
} // namespace

juce::AudioBuffer<float> renderUpmix (juce::AudioPluginInstance& plugin,
                                      const juce::AudioBuffer<float>& stereoInput,
                                      double sampleRate,
                                      const RenderOptions& options)
{
    const auto blockSize = std::max (1, options.blockSize);
    TransportPlayHead playHead (sampleRate);
    plugin.setPlayHead (&playHead);
    plugin.setNonRealtime (true);

    if (! prepareForUpmix (plugin, sampleRate, blockSize))
    {
        plugin.setPlayHead (nullptr);
        return {};
    }

    const auto skip = options.compensateLatency ? plugin.getLatencySamples() : 0;
    const auto wanted = stereoInput.getNumSamples() + std::max (0, options.extraSamples);
    const auto total = wanted + skip;

    juce::AudioBuffer<float> output (numOutputs, wanted);
    output.clear();

    // Every block has the full size: the plug-in sees a steady transport,
    // with the input padded by silence at the end.
    juce::AudioBuffer<float> block (std::max (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels()), blockSize);
    juce::MidiBuffer midi;

    for (int start = 0; start < total; start += blockSize)
    {
        copyInputBlock (stereoInput, start, block);
        plugin.processBlock (block, midi);
        midi.clear();
        playHead.advance (blockSize);

        // Block samples [from, to) land in the output at start + i - skip.
        const auto from = std::max (0, skip - start);
        const auto to = std::min (blockSize, wanted + skip - start);

        if (to > from)
            for (int ch = 0; ch < numOutputs; ++ch)
                output.copyFrom (ch, start + from - skip, block, ch, from, to - from);

        if (options.progress)
            options.progress (std::min (1.0, (double) (start + blockSize) / total));
    }

    plugin.releaseResources();
    plugin.setPlayHead (nullptr);
    return output;
}
