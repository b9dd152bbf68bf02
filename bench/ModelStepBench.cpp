// Cost of one model step on music-like input, as time per step and as a
// fraction of the real time a 1024-sample frame lasts at common host rates,
// and the memory of one model instance.

#include "TransformStage.h"
#include "codegen_template.h"
#include "codegen_template_data.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace
{
constexpr int inputFrames = 64;

// Stereo program material: a panned bass line below the crossover, chords of
// decaying harmonic tones at different pans, a centred voice-like tone and
// uncorrelated noise in both channels.
std::vector<double> musicLikeStereo()
{
    const int samples = inputFrames * modelFrameSize;
    std::vector<double> stereo (2 * samples);
    std::uint32_t noiseState = 12345;
    auto noise = [&noiseState]
    {
        noiseState = noiseState * 1664525u + 1013904223u;
        return static_cast<double> (noiseState) / 4294967296.0 - 0.5;
    };
    const double twoPi = 2.0 * M_PI;

    for (int n = 0; n < samples; ++n)
    {
        const double beat = std::fmod (n / 12000.0, 1.0);
        const double envelope = std::exp (-4.0 * beat);
        const double bass = 0.3 * std::sin (twoPi * 0.0012 * n);
        double chordL = 0.0, chordR = 0.0;
        for (int h = 1; h <= 6; ++h)
        {
            const double a = std::sin (twoPi * 0.0091 * h * n) / h;
            const double b = std::sin (twoPi * 0.0137 * h * n) / h;
            chordL += 0.8 * a + 0.3 * b;
            chordR += 0.3 * a + 0.8 * b;
        }
        const double voice = 0.2 * std::sin (twoPi * 0.021 * n + 2.0 * std::sin (twoPi * 0.0001 * n));

        stereo[2 * n] = bass + 0.1 * envelope * chordL + voice + 0.02 * noise();
        stereo[2 * n + 1] = 0.8 * bass + 0.1 * envelope * chordR + voice + 0.02 * noise();
    }
    return stereo;
}

// Reports the mean wall-clock time per iteration as a fraction of the
// duration of one 1024-sample frame at each host rate (1.0 = real time).
void reportFrameFractions (benchmark::State& state, std::chrono::steady_clock::duration elapsed)
{
    const double secondsPerStep = std::chrono::duration<double> (elapsed).count() / static_cast<double> (state.iterations());
    for (const auto& [name, rate] : { std::pair { "fractionOfFrame@44.1k", 44100.0 }, { "fractionOfFrame@48k", 48000.0 }, { "fractionOfFrame@96k", 96000.0 } })
        state.counters[name] = secondsPerStep / (modelFrameSize / rate);
}

void ModelStep (benchmark::State& state)
{
    const auto input = musicLikeStereo();
    auto model = std::make_unique<UpmixModel>();
    model->codegen_template_initialize();
    model->reset();

    int frame = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        const double* block = input.data() + 2 * frame * modelFrameSize;
        for (int n = 0; n < modelFrameSize; ++n)
        {
            model->rtU_InL[n] = block[2 * n];
            model->rtU_InR[n] = block[2 * n + 1];
        }
        model->step (model->rtM_.dwork, model->rtM_.instP);
        benchmark::DoNotOptimize (model->rtY_OutC[0]);
        frame = (frame + 1) % inputFrames;
    }

    reportFrameFractions (state, std::chrono::steady_clock::now() - start);
    state.counters["instanceBytes"] = benchmark::Counter (static_cast<double> (sizeof (UpmixModel)), benchmark::Counter::kDefaults, benchmark::Counter::OneK::kIs1024);
}

// The transform stage alone (two forward and five inverse transforms, the
// masks and the overlap-add), on the same kind of material at twice the rate.
void TransformStage (benchmark::State& state)
{
    const auto input = musicLikeStereo();
    auto dw = std::make_unique<DW>();
    const int blocks = inputFrames / 2;

    int block = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        const double* source = input.data() + 2 * block * analysisHop;
        for (int n = 0; n < analysisHop; ++n)
        {
            dw->upHigh[0][n] = source[2 * n];
            dw->upHigh[1][n] = source[2 * n + 1];
        }
        runTransformStage (*dw, rtInstP);
        benchmark::DoNotOptimize (dw->preDecim[2][0]);
        block = (block + 1) % blocks;
    }

    reportFrameFractions (state, std::chrono::steady_clock::now() - start);
}
} // namespace

BENCHMARK (ModelStep)->Unit (benchmark::kMillisecond);
BENCHMARK (TransformStage)->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
