// Memory of one BrasqUpmixAudioProcessor instance: heap bytes still in use
// after constructing it and preparing it at 44.1, 48, 96 and 192 kHz, taken
// from the C library's own allocation counters (mallinfo2), so every
// allocation counts, whether it came from operator new or from malloc.
// Reported per sample rate as heap_MiB: heap in use after construction and
// prepareToPlay, minus heap in use before.
// A first instance is made and destroyed before measuring, so that one-off
// shared allocations (the message manager, caches) are not charged to it.

#include "PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <memory>
#include <string>

namespace
{
constexpr int blockSize = 512;
constexpr double mebibyte = 1024.0 * 1024.0;

double heapInUse()
{
    const auto info = mallinfo2();
    return (double) info.uordblks + (double) info.hblkhd;
}

void preparedInstance (benchmark::State& state, double sampleRate)
{
    {
        BrasqUpmixAudioProcessor warmUp;
        warmUp.prepareToPlay (sampleRate, blockSize);
    }

    double heap = 0.0;

    for (auto _ : state)
    {
        const auto heapBefore = heapInUse();

        auto processor = std::make_unique<BrasqUpmixAudioProcessor>();
        processor->prepareToPlay (sampleRate, blockSize);

        heap = heapInUse() - heapBefore;
        benchmark::DoNotOptimize (processor.get());
    }

    // A sanitizer's allocator bypasses the C library's counters.
    if (heap <= 0.0)
        state.SkipWithError ("no heap figures from mallinfo2: measure in a build without sanitizers");

    state.counters["heap_MiB"] = heap / mebibyte;
}
} // namespace

int main (int argc, char** argv)
{
    // The processor's parameter state runs timers: it needs JUCE's message
    // manager.
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);

    for (double sampleRate : { 44100.0, 48000.0, 96000.0, 192000.0 })
        benchmark::RegisterBenchmark (("instanceMemory/" + std::to_string ((int) sampleRate) + "Hz").c_str(),
                                      preparedInstance,
                                      sampleRate)
            ->Iterations (3)
            ->Unit (benchmark::kMillisecond);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
