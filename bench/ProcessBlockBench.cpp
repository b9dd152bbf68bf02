// Cost of BrasqUpmixAudioProcessor::processBlock at 48 kHz for several block
// sizes. Reported per block size:
//   rt_fraction        mean processing time / audio duration of the blocks
//   worst_block_us     the slowest block (one that runs a model step)
//   worst_fraction     that block's time / one block's audio duration
// A worst_fraction above 1 means that block overruns its own duration; a
// host with enough buffering absorbs it as long as rt_fraction stays low.

#include "PluginProcessor.h"
#include "Preferences.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr double secondsOfAudio = 10.0;

void processBlockAt48k (benchmark::State& state, int blockSize)
{
    BrasqUpmixAudioProcessor processor;
    processor.prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> input (2, blockSize);
    juce::Random random (7);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < blockSize; ++i)
            input.setSample (ch, i, 0.5f * random.nextFloat() - 0.25f);

    juce::AudioBuffer<float> buffer (6, blockSize);
    juce::MidiBuffer midi;
    double total = 0.0, worst = 0.0;

    for (auto _ : state)
    {
        buffer.clear();
        buffer.copyFrom (0, 0, input, 0, 0, blockSize);
        buffer.copyFrom (1, 0, input, 1, 0, blockSize);

        const auto start = std::chrono::steady_clock::now();
        processor.processBlock (buffer, midi);
        const auto seconds =
            std::chrono::duration<double> (std::chrono::steady_clock::now() - start)
                .count();

        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        total += seconds;
        worst = std::max (worst, seconds);
    }

    const auto blockSeconds = blockSize / sampleRate;
    state.counters["rt_fraction"] =
        total / ((double) state.iterations() * blockSeconds);
    state.counters["worst_block_us"] = worst * 1.0e6;
    state.counters["worst_fraction"] = worst / blockSeconds;
    state.SetItemsProcessed ((int64_t) state.iterations() * blockSize);
}
} // namespace

int main (int argc, char** argv)
{
    // The processor's parameter state runs timers: it needs JUCE's message
    // manager.
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);

    // Ten seconds of audio per block size, so that every size runs a few
    // hundred model steps.
    for (int blockSize : { 32, 64, 128, 512, 2048 })
        benchmark::RegisterBenchmark (
            ("processBlock/48kHz/block:" + std::to_string (blockSize)).c_str(),
            processBlockAt48k,
            blockSize)
            ->Iterations ((benchmark::IterationCount) (secondsOfAudio * sampleRate / blockSize))
            ->Unit (benchmark::kMicrosecond);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
