// The production model against the literal reference model: fed the same
// frames, with the same resets, every output sample of every channel agrees
// to within 1e-12 of full scale, and silence gives exact zeros in both.

#include "ModelTestSupport.h"
#include "VectorDispatch.h"
#include "reference/MusicLikeSignal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iostream>
#include <vector>

namespace
{
constexpr double tolerance = 1e-12; // of full scale (1.0)
constexpr const char* outputNames[6] = { "Lf", "Rf", "C", "LFE", "Ls", "Rs" };

// Makes the input of step s; returns false to reset both models (as a
// transport jump does) before that step instead of stepping.
using Program = std::function<bool (int step, Frame& left, Frame& right)>;

struct Twins
{
    std::unique_ptr<UpmixModel> fast = makeReadyModel<UpmixModel>();
    std::unique_ptr<reference::UpmixModel> literal = makeReadyModel<reference::UpmixModel>();
    double largestDifference = 0.0;

    void run (int steps, const Program& program)
    {
        for (int s = 0; s < steps; ++s)
        {
            Frame left, right;
            if (! program (s, left, right))
            {
                fast->reset();
                literal->reset();
                continue;
            }

            const OutputFrames expected = runStep (*literal, left, right);
            const OutputFrames actual = runStep (*fast, left, right);

            for (int c = 0; c < 6; ++c)
                for (int n = 0; n < modelFrameSize; ++n)
                {
                    const double difference = std::fabs (actual[c][n] - expected[c][n]);
                    largestDifference = std::max (largestDifference, difference);
                    ASSERT_LE (difference, tolerance) << outputNames[c] << " step " << s << " sample " << n
                                                      << ": " << actual[c][n] << " vs " << expected[c][n];
                }
        }
    }
};

void musicFrames (long offset, Frame& left, Frame& right)
{
    const auto stereo = reference::musicLikeStereo (modelFrameSize, offset);
    left.resize (modelFrameSize);
    right.resize (modelFrameSize);
    for (int n = 0; n < modelFrameSize; ++n)
    {
        left[(size_t) n] = stereo[2 * (size_t) n];
        right[(size_t) n] = stereo[2 * (size_t) n + 1];
    }
}

void report (const char* run, double largestDifference)
{
    std::cout << "[          ] " << run << ": largest difference " << largestDifference << " of full scale\n";
}
} // namespace

// Program material with two transport-style clears, the second after a number
// of steps that leaves the rings away from their starting position.
TEST (ModelEquivalence, MusicWithClearsMatchesTheLiteralModel)
{
    Twins twins;
    twins.run (120, [] (int s, Frame& left, Frame& right)
               {
                   if (s == 40 || s == 75)
                       return false;
                   musicFrames (s * (long) modelFrameSize, left, right);
                   return true; });
    report ("music", twins.largestDifference);
}

// Segments that push the steering to its corners: one side only, identical
// and opposite channels, full-scale noise, bass below the crossover, single
// impulses and silence, with a clear in the middle.
TEST (ModelEquivalence, ExtremeMaterialMatchesTheLiteralModel)
{
    std::mt19937 rng (21);
    Twins twins;
    twins.run (64, [&rng] (int s, Frame& left, Frame& right)
               {
                   if (s == 37)
                       return false;
                   musicFrames (s * 977L, left, right);
                   const Frame noise = randomFrame (rng, 1.0);
                   switch ((s / 4) % 8)
                   {
                       case 0: right = constantFrame (0.0); break; // left only
                       case 1: left = constantFrame (0.0); break; // right only
                       case 2: right = left; break; // identical
                       case 3: for (size_t n = 0; n < right.size(); ++n) right[n] = -left[n]; break; // opposite
                       case 4: left = noise; right = randomFrame (rng, 1.0); break; // full-scale noise
                       case 5: // bass below the crossover, panned
                           for (int n = 0; n < modelFrameSize; ++n)
                           {
                               const double x = std::sin (2.0 * M_PI * 0.0007 * (s * modelFrameSize + n));
                               left[(size_t) n] = 0.9 * x;
                               right[(size_t) n] = 0.3 * x;
                           }
                           break;
                       case 6: // single impulses
                           left = right = constantFrame (0.0);
                           left[(size_t) (s * 131 % modelFrameSize)] = 1.0;
                           right[(size_t) (s * 71 % modelFrameSize)] = -0.5;
                           break;
                       default: left = right = constantFrame (0.0); break; // silence
                   }
                   return true; });
    report ("extreme material", twins.largestDifference);
}

// After a clear, and once music has left every filter, ring and tail,
// silence gives exact zeros on every output, as in the literal model.
TEST (ModelEquivalence, SilenceGivesExactZeros)
{
    constexpr int musicSteps = 12;
    constexpr int silentFrom = musicSteps + 17; // analysis frames, tails and filters all empty again

    auto model = makeReadyModel();
    const Frame zeros = constantFrame (0.0);
    for (int s = 0; s < 4; ++s)
    {
        const OutputFrames out = runStep (*model, zeros, zeros);
        for (int c = 0; c < 6; ++c)
            for (double y : out[c])
                ASSERT_EQ (y, 0.0) << outputNames[c] << " after a reset, step " << s;
    }

    for (int s = 0; s < silentFrom + 3; ++s)
    {
        Frame left = zeros, right = zeros;
        if (s < musicSteps)
            musicFrames (s * (long) modelFrameSize, left, right);
        const OutputFrames out = runStep (*model, left, right);

        if (s >= silentFrom)
            for (int c = 0; c < 6; ++c)
                for (double y : out[c])
                    ASSERT_EQ (y, 0.0) << outputNames[c] << " step " << s;
    }
}

// The wider forms of the vector loops compute every value with the same
// operations as the baseline forms: models stepped with each form the
// processor has give the same bits.
TEST (ModelEquivalence, VectorFormsAgreeToTheBit)
{
    const VectorForm widest = vectorForm();
    if (widest == VectorForm::baseline)
        GTEST_SKIP() << "this processor runs the baseline forms only";

    std::vector<VectorForm> narrower = { VectorForm::baseline };
    if (widest == VectorForm::avx512)
        narrower.push_back (VectorForm::avx2);

    auto wide = makeReadyModel();
    std::vector<std::unique_ptr<UpmixModel>> others;
    for (size_t i = 0; i < narrower.size(); ++i)
        others.push_back (makeReadyModel());
    std::mt19937 rng (22);

    for (int s = 0; s < 24; ++s)
    {
        Frame left, right;
        musicFrames (s * (long) modelFrameSize, left, right);
        if (s % 5 == 4)
            right = randomFrame (rng, 1.0);

        const OutputFrames expected = runStep (*wide, left, right);
        for (size_t i = 0; i < narrower.size(); ++i)
        {
            limitVectorForms (narrower[i]);
            const OutputFrames out = runStep (*others[i], left, right);
            limitVectorForms (VectorForm::avx512);
            ASSERT_TRUE (sameBits (out, expected)) << "form " << (int) narrower[i] << " step " << s;
        }
    }
}
