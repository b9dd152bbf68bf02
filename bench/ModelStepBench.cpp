// Cost of one model step on music-like input, for the production model and,
// in the same run, the literal reference model: the median and 99th
// percentile of single steps as a fraction of the real time a 1024-sample
// frame lasts (at 48 kHz unless the counter says otherwise), and the memory
// of one instance. A summary at the end sets the two side by side.

#include "FftPlans.h"
#include "VectorDispatch.h"
#include "codegen_template.h"
#include "reference/MusicLikeSignal.h"
#include "reference/ReferenceModel.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
// The stereo material holds this many model frames, and the timed loop cycles through them, so
// 4000 iterations reuse each frame about 62 times.
constexpr int inputFrames = 64;
constexpr double hostRate = 48000.0;
// Real time one frame lasts at the host rate: for a 1024-sample frame, 1024 / 48000 ≈ 21.33 ms,
// the reference that the %frame counters divide by.
constexpr double frameSeconds = modelFrameSize / hostRate;
// 64 / 48000 ≈ 1.333 ms, so with a 1024-sample frame the p99%block64 counter is 16 times
// p99%frame.
constexpr double smallBlockSeconds = 64 / hostRate; // a 64-sample host buffer

// Figures of one benchmark, kept after its run so that printSummary can set the models side by
// side.
struct StepFigures
{
    double median = 0.0, p99 = 0.0, mean = 0.0; // seconds per step
    double instanceBytes = 0.0;
};

// A function-local static, so the map exists before the first benchmark writes to it and is still
// there when printSummary runs after Shutdown; a name that runs again overwrites its entry.
std::map<std::string, StepFigures>& results()
{
    static std::map<std::string, StepFigures> figures;
    return figures;
}

// Built on first call and shared by every benchmark, so all models step over the same samples; it
// is read as interleaved left/right pairs, 2 × inputFrames × modelFrameSize values.
const std::vector<double>& programMaterial()
{
    static const std::vector<double> stereo = reference::musicLikeStereo (inputFrames * modelFrameSize);
    return stereo;
}

// Takes its argument by value, so sorting leaves the caller's vector in step order; the index
// rounds to the nearest rank, e.g. 300 samples at q = 0.99 gives 0.99 × 299 + 0.5 = 296.51, index
// 296, the fourth largest.
double quantile (std::vector<double> sorted, double q)
{
    std::sort (sorted.begin(), sorted.end());
    const auto index = static_cast<std::size_t> (q * static_cast<double> (sorted.size() - 1) + 0.5);
    return sorted[index];
}

template <typename Model>
void ModelStep (benchmark::State& state, const char* name)
{
    const auto& input = programMaterial();
    auto model = std::make_unique<Model>();
    // Initialised and reset once, before timing; the loop never resets it, so each timed step
    // follows the frames already stepped.
    model->codegen_template_initialize();
    model->reset();

    std::vector<double> seconds;
    // Reserving for every iteration keeps push_back from reallocating between timed steps.
    seconds.reserve (static_cast<std::size_t> (state.max_iterations));
    int frame = 0;

    for (auto _ : state)
    {
        // Start of this frame in the interleaved data; frame 3, for example, begins at 2 × 3 ×
        // modelFrameSize.
        const double* block = input.data() + 2 * frame * modelFrameSize;
        for (int n = 0; n < modelFrameSize; ++n)
        {
            model->rtU_InL[n] = block[2 * n];
            model->rtU_InR[n] = block[2 * n + 1];
        }

        // Only the step is timed here, so copying the input and recording the figure stay out of
        // the median and percentiles, though the library's own time includes them.
        const auto start = std::chrono::steady_clock::now();
        model->step (model->rtM_.dwork, model->rtM_.instP);
        const auto end = std::chrono::steady_clock::now();

        // Touching the first output sample keeps the compiler from discarding the step's work.
        benchmark::DoNotOptimize (model->rtY_OutC[0]);
        seconds.push_back (std::chrono::duration<double> (end - start).count());
        // Wraps from frame 63 back to 0.
        frame = (frame + 1) % inputFrames;
    }

    StepFigures figures;
    figures.median = quantile (seconds, 0.5);
    figures.p99 = quantile (seconds, 0.99);
    for (double s : seconds)
        figures.mean += s / static_cast<double> (seconds.size());
    // sizeof counts the model object alone; memory it reaches through pointers is not included.
    figures.instanceBytes = static_cast<double> (sizeof (Model));
    results()[name] = figures;

    // Percentages of the frame's duration: a median of about 1.067 ms against a 21.33 ms frame
    // reads 5.
    state.counters["median%frame"] = 100.0 * figures.median / frameSeconds;
    state.counters["p99%frame"] = 100.0 * figures.p99 / frameSeconds;
    state.counters["p99%block64"] = 100.0 * figures.p99 / smallBlockSeconds;
    state.counters["instanceMiB"] = figures.instanceBytes / (1024.0 * 1024.0);
}

void FastStep (benchmark::State& state) { ModelStep<UpmixModel> (state, "fast"); }

// The production model with its vector loops held to narrower forms, as on
// processors without AVX-512 or AVX2.
void FastStepWithVectorForm (benchmark::State& state, VectorForm widest, const char* name)
{
    // Held to the narrower form for this run only, then put back at AVX-512 so later benchmarks
    // and the summary's vectorForm() query are not left at it.
    limitVectorForms (widest);
    ModelStep<UpmixModel> (state, name);
    limitVectorForms (VectorForm::avx512);
}

void FastStepAvx2 (benchmark::State& state) { FastStepWithVectorForm (state, VectorForm::avx2, "fast, AVX2"); }
void FastStepBaseline (benchmark::State& state) { FastStepWithVectorForm (state, VectorForm::baseline, "fast, baseline"); }

// Any form other than the two wider ones prints as the baseline.
const char* formName (VectorForm form)
{
    return form == VectorForm::avx512 ? "AVX-512" : form == VectorForm::avx2 ? "AVX2"
                                                                             : "baseline (SSE2)";
}
void LiteralStep (benchmark::State& state) { ModelStep<reference::UpmixModel> (state, "literal"); }

// Prints nothing unless both the fast and literal runs took place, as when a filter leaves one
// out; narrower-form columns appear only for the runs that took place.
void printSummary()
{
    const auto& r = results();
    if (r.count ("fast") == 0 || r.count ("literal") == 0)
        return;

    const StepFigures& literal = r.at ("literal");
    const StepFigures& fast = r.at ("fast");
    std::vector<std::pair<const char*, const StepFigures*>> narrower;
    for (const char* name : { "fast, AVX2", "fast, baseline" })
        if (r.count (name) != 0)
            narrower.emplace_back (name, &r.at (name));

    // The member pointer picks which figure the row shows; the speed-up is the unscaled ratio
    // literal / fast, so a 20 ms literal median against a 0.5 ms fast one prints 40.0x whatever
    // the row's scale.
    auto row = [&] (const char* what, double scale, double StepFigures::*figure)
    {
        std::printf ("%-40s %10.3f %10.3f %9.1fx", what, scale * literal.*figure, scale * fast.*figure, literal.*figure / fast.*figure);
        for (const auto& other : narrower)
            std::printf (" %15.3f", scale * other.second->*figure);
        std::printf ("\n");
    };

    std::printf ("\nOne model step at 48 kHz on music-like input, measured in this run\n");
    std::printf ("(fast: %s vector loops, transforms planned from %s)\n", formName (vectorForm()), prepareFftPlans().fromWisdom ? "the stored FFTW wisdom" : "FFTW's estimate");
    std::printf ("%-40s %10s %10s %10s", "", "literal", "fast", "speed-up");
    for (const auto& other : narrower)
        std::printf (" %15s", other.first);
    std::printf ("\n");
    row ("median step, % of a 1024-sample frame", 100.0 / frameSeconds, &StepFigures::median);
    row ("99th percentile, % of a frame", 100.0 / frameSeconds, &StepFigures::p99);
    row ("mean step, ms", 1e3, &StepFigures::mean);
    row ("99th percentile, % of a 64-sample block", 100.0 / smallBlockSeconds, &StepFigures::p99);
    row ("one instance, MiB", 1.0 / (1024.0 * 1024.0), &StepFigures::instanceBytes);
}
} // namespace

// Fixed iteration counts; the literal model's 300 steps give its 99th percentile from the fourth
// largest sample.
BENCHMARK (FastStep)->Unit (benchmark::kMicrosecond)->Iterations (4000);
BENCHMARK (FastStepAvx2)->Unit (benchmark::kMicrosecond)->Iterations (2000);
BENCHMARK (FastStepBaseline)->Unit (benchmark::kMicrosecond)->Iterations (2000);
BENCHMARK (LiteralStep)->Unit (benchmark::kMicrosecond)->Iterations (300);

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Runs after all benchmarks, once every entry of results() has been filled.
    printSummary();
    return 0;
}
