// Whole-model behaviour on simple signals: where tones end up, the common
// delay of all six outputs, and how long a NaN stays in the steered outputs.

#include "ModelTestSupport.h"
#include "codegen_template.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr int modelDelay = 7442;
constexpr int steeredOutputs[] = { 0, 1, 2, 4, 5 }; // Lf, Rf, C, Ls, Rs
constexpr const char* outputNames[6] = { "Lf", "Rf", "C", "LFE", "Ls", "Rs" };

struct Tone
{
    double cyclesPerSample, left, right; // amplitudes; a negative one inverts the phase
};

// RMS of each output over steps 16 .. 23, once the tone fills every frame.
std::array<double, 6> steadyRms (const Tone& tone, std::array<bool, 6>* exactlyZero = nullptr)
{
    auto model = makeReadyModel();
    std::array<double, 6> sumSquares {};
    if (exactlyZero != nullptr)
        exactlyZero->fill (true);

    for (int step = 0; step < 24; ++step)
    {
        Frame left (modelFrameSize), right (modelFrameSize);
        for (int n = 0; n < modelFrameSize; ++n)
        {
            const double x = std::sin (2.0 * M_PI * tone.cyclesPerSample * (step * modelFrameSize + n));
            left[n] = tone.left * x;
            right[n] = tone.right * x;
        }
        const auto out = runStep (*model, left, right);

        for (int c = 0; c < 6; ++c)
        {
            if (exactlyZero != nullptr && std::any_of (out[c].begin(), out[c].end(), [] (double y)
                                                       { return y != 0.0; }))
                (*exactlyZero)[c] = false;
            if (step >= 16)
                for (double y : out[c])
                    sumSquares[c] += y * y;
        }
    }

    std::array<double, 6> rms {};
    for (int c = 0; c < 6; ++c)
        rms[c] = std::sqrt (sumSquares[c] / (8 * modelFrameSize));
    return rms;
}
} // namespace

// The crossover sits at 1/480 of the host rate (100 Hz at 48 kHz); a tone at
// a quarter of that still leaves a high band about 27 dB down, hence the
// looser limit for the LFE case.
TEST (UpmixSignals, TonesGoWhereTheirPanningSteersThem)
{
    struct Case
    {
        const char* name;
        Tone tone;
        int dominant; // output channel carrying the tone
        double leak; // largest RMS of any other output, relative to it
    };
    const Case cases[] = {
        { "centred tone above the crossover", { 0.02, 0.5, 0.5 }, 2, 0.01 },
        { "left-only tone", { 0.02, 0.5, 0.0 }, 4, 0.01 },
        { "right-only tone", { 0.013, 0.0, 0.5 }, 5, 0.01 },
        { "centred tone below the crossover", { 0.0005, 0.5, 0.5 }, 3, 0.1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto rms = steadyRms (c.tone);
        EXPECT_GT (rms[c.dominant], 0.1);
        for (int other = 0; other < 6; ++other)
            if (other != c.dominant)
                EXPECT_LT (rms[other], c.leak * rms[c.dominant]) << outputNames[other];
    }
}

TEST (UpmixSignals, AntiPhaseToneLeavesTheCentreSilent)
{
    std::array<bool, 6> exactlyZero {};
    const auto rms = steadyRms ({ 0.02, 0.5, -0.5 }, &exactlyZero);

    EXPECT_TRUE (exactlyZero[2]) << "the sum spectrum is exactly zero";
    EXPECT_GT (rms[0], 0.0); // the fronts keep their floor share
    EXPECT_GT (rms[1], 0.0);
}

// An impulse in both channels (left louder) reaches every output; each
// response peaks 7442 samples after the input sample.
TEST (UpmixSignals, EveryOutputLagsTheInputBy7442Samples)
{
    for (int impulseAt : { 3000, 5119 })
    {
        SCOPED_TRACE (impulseAt);
        auto model = makeReadyModel();
        std::array<int, 6> peakAt {};
        std::array<double, 6> peak {};

        for (int step = 0; step < 15; ++step)
        {
            Frame left (modelFrameSize, 0.0), right (modelFrameSize, 0.0);
            if (impulseAt / modelFrameSize == step)
            {
                left[impulseAt % modelFrameSize] = 1.0;
                right[impulseAt % modelFrameSize] = 0.5;
            }
            const auto out = runStep (*model, left, right);

            for (int c = 0; c < 6; ++c)
                for (int n = 0; n < modelFrameSize; ++n)
                    if (std::fabs (out[c][n]) > peak[c])
                    {
                        peak[c] = std::fabs (out[c][n]);
                        peakAt[c] = step * modelFrameSize + n;
                    }
        }

        for (int c = 0; c < 6; ++c)
        {
            EXPECT_GT (peak[c], 0.0) << outputNames[c];
            EXPECT_EQ (peakAt[c], impulseAt + modelDelay) << outputNames[c];
        }
    }
}

// A NaN early in a frame stays within that step's high band, so the
// transform's hops are NaN for fifteen steps; the decimator's history carries
// it into the first samples of the sixteenth.
TEST (UpmixSignals, NaNMakesTheSteeredOutputsNaNForFifteenSteps)
{
    constexpr int nanStep = 3;
    constexpr int decimatorHistory = 24;
    auto model = makeReadyModel();
    std::mt19937 rng (11);

    for (int step = 0; step < nanStep + 19; ++step)
    {
        Frame left = randomFrame (rng), right = randomFrame (rng);
        if (step == nanStep)
            left[100] = std::numeric_limits<double>::quiet_NaN();
        const auto out = runStep (*model, left, right);

        for (int c : steeredOutputs)
        {
            SCOPED_TRACE (outputNames[c]);
            const auto nans = std::count_if (out[c].begin(), out[c].end(), [] (double y)
                                             { return std::isnan (y); });
            if (step > nanStep && step < nanStep + 15)
                EXPECT_EQ (nans, modelFrameSize) << "step " << step;
            else if (step == nanStep)
                EXPECT_GE (nans, modelFrameSize - 1) << "step " << step; // sample 0 completes from the previous step
            else if (step == nanStep + 15)
                EXPECT_TRUE (nans > 0 && std::all_of (out[c].begin() + decimatorHistory, out[c].end(), [] (double y)
                                                      { return std::isfinite (y); }))
                    << "step " << step;
            else
                EXPECT_EQ (nans, 0) << "step " << step;
        }
    }
}
