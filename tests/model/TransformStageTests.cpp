// Expectations of the literal transform stage (frame assembly, overlap-add,
// hop scaling, NaN duration): they run against the reference model, whose
// stage functions work on its full-size state record.

#include "codegen_template_data.h"
#include "reference/RealFft.h"
#include "reference/SteeringMasks.h"
#include "reference/TransformStage.h"
#include "reference/WorkRows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <memory>
#include <random>
#include <vector>

using namespace reference;

namespace
{
// The unchanged path's output is its input times this, not exactly one, because the divisor in the
// scaling sits just below 8192.
constexpr double unchangedPathGain = 1.0000000000000013; // 4 * 2048 / 8191.99999999999
// Maps each path index to its row in preDecim; row 3 is skipped, and the silence test checks that
// the stage leaves it untouched.
constexpr int steeredRows[Path::count] = { 0, 1, 2, 4, 5 };

// Fills exactly one hop with uniform values in [-1, 1); a fixed seed makes every run repeat the
// same samples.
void fillRandom (double* block, std::mt19937_64& rng)
{
    std::uniform_real_distribution<double> dist (-1.0, 1.0);
    std::generate (block, block + analysisHop, [&]
                   { return dist (rng); });
}

// One step of a path that passes the left spectrum on unchanged; returns the
// hop times hop / window sum.
std::vector<double> unchangedPathStep (DW& dw)
{
    analyseChannel (dw, 0);
    // Copying the left spectrum unaltered into pathSpec makes the Lf path an identity, so only
    // framing and overlap-add shape the output.
    std::copy (dw.specL, dw.specL + realFftLength, dw.pathSpec);
    synthesisePath (dw, Path::Lf);

    // Each sample is scaled by 2048 over the Lf window sum, which gives the input back times
    // unchangedPathGain.
    std::vector<double> out (analysisHop);
    for (int i = 0; i < analysisHop; ++i)
        out[i] = (dw.synth[Path::Lf].hop[i] * 2048.0) / rtConstB.windowSums[Path::Lf];
    return out;
}

double largestMagnitude (const std::vector<double>& x)
{
    // Starts at zero, so an empty vector reports zero.
    double m = 0.0;
    for (double v : x)
        m = std::max (m, std::fabs (v));
    return m;
}
} // namespace

TEST (TransformStage, FrameHoldsTheLastEightBlocksOldestFirst)
{
    auto dw = std::make_unique<DW>();
    // Trace: 6144 advances one hop to 8192, and 12288 wraps to 0, so the ring holds seven hops
    // (14336 samples).
    dw->analysisIndex[0] = 6144; // any position: a cleared buffer is all zeros

    const double* frame = dw->work[WorkRow::analysisFrame];
    std::vector<int> indices;
    for (int step = 0; step < 10; ++step)
    {
        std::fill (dw->upHigh[0], dw->upHigh[0] + analysisHop, step + 1.0);
        AnalysisBuffer (*dw, 0);
        indices.push_back (dw->analysisIndex[0]);

        for (int block = 0; block < 8; ++block)
        {
            // Block 7 is the current step's hop and block 0 is seven steps older; steps before 0
            // read the cleared buffer as zero.
            const int blockStep = step - 7 + block;
            const double expected = blockStep < 0 ? 0.0 : blockStep + 1.0;
            ASSERT_EQ (frame[block * analysisHop], expected) << "step " << step << " block " << block;
            // Checking both the first and the last sample of each block catches a block placed at
            // the wrong offset.
            ASSERT_EQ (frame[block * analysisHop + analysisHop - 1], expected) << "step " << step << " block " << block;
        }
    }
    EXPECT_EQ (indices, (std::vector<int> { 8192, 10240, 12288, 0, 2048, 4096, 6144, 8192, 10240, 12288 }));
}

TEST (TransformStage, UnchangedPathReturnsTheInputSevenHopsLater)
{
    auto dw = std::make_unique<DW>();
    std::mt19937_64 rng (7);
    std::vector<std::vector<double>> inputs;

    for (int step = 0; step < 12; ++step)
    {
        inputs.emplace_back (analysisHop);
        fillRandom (inputs.back().data(), rng);
        std::copy (inputs.back().begin(), inputs.back().end(), dw->upHigh[0]);

        const auto out = unchangedPathStep (*dw);
        // Steps 0 to 6 give near-silence: the first input hop only leaves seven hops later.
        if (step < 7)
        {
            EXPECT_LT (largestMagnitude (out), 1e-12) << "step " << step;
            continue;
        }
        for (int i = 0; i < analysisHop; ++i)
            ASSERT_NEAR (out[i], inputs[step - 7][i] * unchangedPathGain, 1e-12) << "step " << step << " sample " << i;
    }
}

TEST (TransformStage, ImpulseComesOutAtItsPositionSevenHopsLater)
{
    // Positions at both ends of a hop and one in the middle exercise the frame edges of the
    // overlap-add.
    for (int position : { 0, 1, 1023, 2047 })
    {
        SCOPED_TRACE (position);
        auto dw = std::make_unique<DW>();
        for (int step = 0; step <= 7; ++step)
        {
            std::fill (dw->upHigh[0], dw->upHigh[0] + analysisHop, 0.0);
            if (step == 0)
                dw->upHigh[0][position] = 1.0;

            auto out = unchangedPathStep (*dw);
            if (step == 7)
            {
                EXPECT_NEAR (out[position], unchangedPathGain, 1e-12);
                // Clearing the expected peak lets the next check confirm that every other sample
                // is near zero.
                out[position] = 0.0;
            }
            EXPECT_LT (largestMagnitude (out), 1e-12) << "step " << step;
        }
    }
}

TEST (TransformStage, SilenceStaysExactlyZeroAndLeavesTheLfeRowAlone)
{
    auto dw = std::make_unique<DW>();
    // Row 3 is set to a marker value; if it survives each step, runTransformStage never writes
    // that row.
    std::fill (dw->preDecim[3], dw->preDecim[3] + analysisHop, 0.25);

    for (int step = 0; step < 3; ++step)
    {
        runTransformStage (*dw, rtInstP);
        for (int row : steeredRows)
            for (int i = 0; i < analysisHop; ++i)
                ASSERT_EQ (dw->preDecim[row][i], 0.0) << "row " << row;
        for (const auto& tail : dw->olaTail)
            for (double x : tail)
                ASSERT_EQ (x, 0.0);
        ASSERT_EQ (dw->preDecim[3][0], 0.25);
    }
    // Each call moves both channels' analysis index on by one hop: three calls from zero give
    // 6144.
    EXPECT_EQ (dw->analysisIndex[0], 3 * analysisHop);
    EXPECT_EQ (dw->analysisIndex[1], 3 * analysisHop);
}

TEST (TransformStage, HopsAreScaledIntoTheirRowsWithTheFrontGains)
{
    auto dw = std::make_unique<DW>();
    std::mt19937_64 rng (8);
    // Nine steps fill all eight blocks of the frame, so every path's hop carries signal at sample
    // 100.
    for (int step = 0; step < 9; ++step)
    {
        fillRandom (dw->upHigh[0], rng);
        fillRandom (dw->upHigh[1], rng);
        runTransformStage (*dw, rtInstP);
    }

    // Only the Lf and Rf paths take a front gain; the other three paths are scaled by one.
    const double gains[Path::count] = { rtInstP.frontLeftGain, rtInstP.frontRightGain, 1.0, 1.0, 1.0 };
    for (int path = 0; path < Path::count; ++path)
    {
        const double* hop = dw->synth[path].hop;
        EXPECT_GT (std::fabs (hop[100]), 1e-6) << "path " << path;
        for (int i = 0; i < analysisHop; ++i)
        {
            const double scaled = (hop[i] * 2048.0) / 8191.99999999999;
            // Exact equality holds only if the stage scales in the same order: multiply by 2048,
            // divide by the sum, then apply the gain.
            ASSERT_EQ (dw->preDecim[steeredRows[path]][i], path < 2 ? scaled * gains[path] : scaled) << "path " << path;
        }
    }
}

// A non-finite sample stays in eight frames; the NaN tails take seven more
// hops to leave, so exactly fifteen hops are NaN.
TEST (TransformStage, NaNInTheHighBandMakesFifteenHopsNaN)
{
    auto dw = std::make_unique<DW>();
    std::mt19937_64 rng (9);
    constexpr int nanStep = 2;

    for (int step = 0; step < nanStep + 18; ++step)
    {
        fillRandom (dw->upHigh[0], rng);
        fillRandom (dw->upHigh[1], rng);
        if (step == nanStep)
            dw->upHigh[0][700] = std::numeric_limits<double>::quiet_NaN();
        runTransformStage (*dw, rtInstP);

        // With nanStep 2, steps 2 through 16 are NaN and steps 17 to 19 must be finite again.
        const bool expectNaN = step >= nanStep && step < nanStep + 15;
        for (int row : steeredRows)
            for (int i = 0; i < analysisHop; ++i)
                ASSERT_EQ (std::isnan (dw->preDecim[row][i]), expectNaN) << "step " << step << " row " << row << " sample " << i;
    }
}
