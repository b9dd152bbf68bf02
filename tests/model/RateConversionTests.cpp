// Bit-exact expectations of the literal crossover, interpolator and
// decimator: they run against the reference model. The production model's
// filters are held to it by ModelEquivalenceTests.

#include "codegen_template_data.h"
#include "reference/RateConversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

using namespace reference;

namespace
{
std::unique_ptr<DW> makeState()
{
    auto dw = std::make_unique<DW>();
    dw->decimPhase = 1;
    dw->decimCoeffIndex = 24;
    dw->decimTapIndex = 23;
    return dw;
}

void fillRandom (double* values, int count, std::mt19937& rng)
{
    std::uniform_real_distribution<double> dist (-1.0, 1.0);
    for (int i = 0; i < count; ++i)
        values[i] = dist (rng);
}
} // namespace

TEST (CrossoverLowpass, BandsAddUpToTheInputDelayedBy250Samples)
{
    auto dw = makeState();
    std::mt19937 rng (1);
    std::vector<double> input[2];

    for (int frame = 0; frame < 3; ++frame)
    {
        for (int c = 0; c < 2; ++c)
        {
            fillRandom (dw->inFrame[c], 1024, rng);
            input[c].insert (input[c].end(), dw->inFrame[c], dw->inFrame[c] + 1024);
        }

        CrossoverLowpass (*dw);

        for (int c = 0; c < 2; ++c)
        {
            for (int n = 0; n < 1024; ++n)
            {
                const int m = frame * 1024 + n - 250;
                const double delayed = m >= 0 ? input[c][(size_t) m] : 0.0;

                // Before the delayed input arrives, the high band is the negated low band.
                if (m < 0)
                    ASSERT_EQ (dw->highBand[c][n], -dw->lowBand[c][n]) << n;

                ASSERT_NEAR (dw->lowBand[c][n] + dw->highBand[c][n], delayed, 1e-15) << frame << ' ' << c << ' ' << n;
            }
        }

        storeDelayState (*dw);
    }
}

TEST (CrossoverLowpass, ImpulseGivesTheTapsAcrossAFrameBoundary)
{
    auto dw = makeState();
    dw->inFrame[0][1000] = 1.0;
    CrossoverLowpass (*dw);
    storeDelayState (*dw);

    for (int n = 0; n < 1024; ++n)
        ASSERT_EQ (dw->lowBand[0][n], n >= 1000 ? rtConstP.crossoverTaps[n - 1000] : 0.0) << n;

    dw->inFrame[0][1000] = 0.0;
    CrossoverLowpass (*dw);

    for (int n = 0; n < 1024; ++n)
        ASSERT_EQ (dw->lowBand[0][n], n + 24 <= 500 ? rtConstP.crossoverTaps[n + 24] : 0.0) << n;

    EXPECT_EQ (dw->highBand[0][226], 1.0 - rtConstP.crossoverTaps[250]);
}

TEST (HalfbandInterpolator, EvenSamplesAreTheInputTwelveSamplesEarlier)
{
    std::mt19937 rng (2);
    double history[23] {};
    double previous[1024] {};
    double in[1024];
    double out[2048];

    for (int block = 0; block < 2; ++block)
    {
        fillRandom (in, 1024, rng);
        HalfbandInterpolator (in, history, out);

        for (int n = 0; n < 1024; ++n)
            ASSERT_EQ (out[2 * n], n >= 12 ? in[n - 12] : previous[1024 + n - 12]) << n;

        // Odd samples interpolate halfway between the inputs 12 and 11 places back.
        for (int n = 12; n < 1024; ++n)
        {
            double expected = 0.0;
            for (int k = 0; k < 24; ++k)
                expected += rtConstP.interpPhase1[k] * (n - k >= 0 ? in[n - k] : previous[1024 + n - k]);
            ASSERT_EQ (out[2 * n + 1], expected) << n;
        }

        std::copy (in, in + 1024, previous);
        for (int j = 0; j < 23; ++j)
            ASSERT_EQ (history[j], in[1023 - j]);
    }
}

namespace
{
// y[k] = sum of d[m] u[2k - 1 - 2m] (branch 0), then of d[24 + m] u[2k - 2m]
// (branch 1), in the decimator's own order of addition.
double directDecimation (const std::vector<double>& u, long k)
{
    const double* d = rtConstP.decimCoeffs;
    auto at = [&u] (long i)
    { return i >= 0 ? u[(size_t) i] : 0.0; };
    double acc = 0.0;

    for (long m = 0; m < 24; ++m)
        acc += at (2 * k - 1 - 2 * m) * d[m];

    for (long m = 0; m < 24; ++m)
        acc += at (2 * k - 2 * m) * d[24 + m];

    return acc;
}
} // namespace

TEST (HalfbandDecimator, MatchesTheDirectConvolutionWhereverTheTapIndexStands)
{
    // Blocks of 2048 move the tap index on by 12 of its 23 positions, so
    // these starting points cover every wrap of the circular groups.
    for (int warmUpBlocks : { 0, 1, 5, 22 })
    {
        auto dw = makeState();
        for (int b = 0; b < warmUpBlocks; ++b)
            HalfbandDecimator (*dw);

        std::mt19937 rng ((unsigned) warmUpBlocks);
        std::vector<double> u[6];

        for (int block = 0; block < 3; ++block)
        {
            for (int c = 0; c < 6; ++c)
            {
                fillRandom (dw->preDecim[c], 2048, rng);
                u[c].insert (u[c].end(), dw->preDecim[c], dw->preDecim[c] + 2048);
            }

            HalfbandDecimator (*dw);
            EXPECT_EQ (dw->decimPhase, 1);
            EXPECT_EQ (dw->decimCoeffIndex, 24);
            EXPECT_GE (dw->decimTapIndex, 23);
            EXPECT_LE (dw->decimTapIndex, 45);

            for (int c = 0; c < 6; ++c)
                for (int k = 0; k < 1024; ++k)
                    ASSERT_EQ (dw->decimOut[c][k], directDecimation (u[c], block * 1024 + k))
                        << "warm-up " << warmUpBlocks << " block " << block << " channel " << c << " output " << k;
        }
    }
}

TEST (HalfbandDecimator, ImpulsesReachTheirStatedOutputs)
{
    struct Case
    {
        int position; // in the first block of 2048
        int firstOutput; // counted across both blocks
        bool centreTapOnly;
    };

    const Case cases[] = {
        { 0, 12, true }, // even 2k: 0.5 at k + 12
        { 2046, 1035, true }, // lands in the next block
        { 1, 1, false }, // odd 2k + 1: outputs k + 1 ... k + 24 through branch 0
        { 2047, 1024, false },
    };

    for (const Case& tc : cases)
    {
        auto dw = makeState();
        const int channel = tc.position % 6;
        dw->preDecim[channel][tc.position] = 1.0;

        std::vector<double> y;
        for (int block = 0; block < 2; ++block)
        {
            HalfbandDecimator (*dw);
            y.insert (y.end(), dw->decimOut[channel], dw->decimOut[channel] + 1024);
            dw->preDecim[channel][tc.position] = 0.0;
        }

        for (int k = 0; k < 2048; ++k)
        {
            const int m = k - tc.firstOutput;
            double expected = 0.0;
            if (tc.centreTapOnly)
                expected = m == 0 ? 0.5 : 0.0;
            else if (m >= 0 && m < 24)
                expected = rtConstP.decimCoeffs[m];

            ASSERT_EQ (y[(size_t) k], expected) << "position " << tc.position << " output " << k;
        }
    }
}
