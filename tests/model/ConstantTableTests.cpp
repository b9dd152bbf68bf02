/*
 * Checks the generated constant tables against exact values, mirror symmetries and sums: the
 * crossover taps, two interpolator phases and the decimator coefficients built from them, a cosine
 * table, a Hann window with its stored sums, the smoothing kernels, and the instance gains. Most
 * checks use exact equality, so a table that differs by one unit in the last place fails. Sums go
 * through sumInIndexOrder, so their rounding is repeatable and can be compared exactly too.
 */
#include "FilterDesign.h"
#include "codegen_template_data.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Adds strictly from index 0 upward, so the rounding is fixed and the exact-equality checks on
// sums below are repeatable.
double sumInIndexOrder (const double* values, int count)
{
    double sum = 0.0;
    for (int i = 0; i < count; ++i)
        sum += values[i];
    return sum;
}
} // namespace

TEST (ConstantTables, TablesHaveTheirStatedSizes)
{
    // Sizes are counted in doubles, so a table that gains or loses even one entry fails here.
    EXPECT_EQ (sizeof (ConstP), 12885 * sizeof (double));
    EXPECT_EQ (sizeof (ConstB), 16499 * sizeof (double));
}

TEST (ConstantTables, CrossoverTapsAreExactAndSymmetric)
{
    const double* h = rtConstP.crossoverTaps;
    EXPECT_EQ (h[0], -0.00013402583811974306);
    EXPECT_EQ (h[500], -0.00013402583811974306);
    EXPECT_EQ (h[1], -0.00012123395706584557);
    EXPECT_EQ (h[250], 0.0035735528229333792);

    // The 501 taps mirror about the centre tap h[250], so h[n] must equal h[500 - n] bit for bit.
    for (int n = 0; n < 250; ++n)
        ASSERT_EQ (h[n], h[500 - n]) << n;

    EXPECT_NEAR (sumInIndexOrder (h, 501), 1.0, 4e-15);
}

TEST (ConstantTables, InterpolatorPhasesHoldTheirExactValues)
{
    const double expectedOdd[12] = { -0.0002010766890850481, 0.0007740754133129633, -0.0020428055285240435, 0.004457108116602474, -0.00861802747915486, 0.015322143464772446, -0.025682639904175544, 0.04147118747689912, -0.06613834255360589, 0.10840381318230942, -0.20034200470068872, 0.6325760966512476 };

    for (int j = 0; j < 24; ++j)
    {
        // Phase 0 is a unit impulse at index 12; phase 1 is symmetric, so index j and index 23 - j
        // both read expectedOdd[j] for j below 12.
        EXPECT_EQ (rtConstP.interpPhase0[j], j == 12 ? 1.0 : 0.0) << j;
        EXPECT_EQ (rtConstP.interpPhase1[j], expectedOdd[j < 12 ? j : 23 - j]) << j;

        // The stored taps are the half-band rule to within a few units in the last place (the rule depends on how I0 is summed).
        const double rule = FilterDesign::kaiser (49, 7.856158, 2 * j + 1) * FilterDesign::sinc ((2 * j + 1 - 24) / 2.0);
        EXPECT_NEAR (rtConstP.interpPhase1[j], rule, 1e-14 * std::fabs (rule)) << j;
    }

    // Symmetric taps: twice the half sum is the correctly rounded total.
    EXPECT_EQ (2.0 * sumInIndexOrder (rtConstP.interpPhase1, 12), 0.9999590548998198);
}

TEST (ConstantTables, DecimatorBranchesAreHalvedInterpolatorPhases)
{
    for (int j = 0; j < 24; ++j)
    {
        // The first 24 decimator coefficients are phase 1 halved and the next 24 are phase 0
        // halved, so the impulse becomes 0.5 at index 36.
        EXPECT_EQ (rtConstP.decimCoeffs[j], rtConstP.interpPhase1[j] / 2.0) << j;
        EXPECT_EQ (rtConstP.decimCoeffs[24 + j], j == 12 ? 0.5 : 0.0) << j;
    }

    // Half of the interpolator total: 0.9999590548998198 / 2 = 0.4999795274499099.
    EXPECT_EQ (2.0 * sumInIndexOrder (rtConstP.decimCoeffs, 12), 0.4999795274499099);
}

TEST (ConstantTables, CosineTableCoversThreeQuartersOfAPeriod)
{
    const double* c = rtConstP.cosTab;
    EXPECT_EQ (c[0], 1.0);
    // Entry k holds cos(2πk/16384), so entry 4096 is cos(π/2), which rounds to 6.12e-17 rather
    // than 0.
    EXPECT_EQ (c[4096], 6.123233995736766e-17);
    EXPECT_EQ (c[8192], -1.0);

    // Compared through sines, because cos(π/2 - x) = sin x and cos(π/2 + x) = -sin x.
    for (int k : { 1, 1000, 2048, 4095 })
    {
        EXPECT_NEAR (c[4096 - k], std::sin (2.0 * M_PI * k / 16384.0), 1e-15) << k;
        EXPECT_NEAR (c[4096 + k], -std::sin (2.0 * M_PI * k / 16384.0), 1e-15) << k;
    }
    EXPECT_NEAR (c[12287], std::cos (2.0 * M_PI * 12287 / 16384.0), 1e-15);
}

TEST (ConstantTables, WindowIsMirroredHannWithTheStatedSum)
{
    const double* w = rtConstB.window;
    EXPECT_EQ (w[0], 0.0);
    EXPECT_EQ (w[8192], 1.0);

    // Mirrored about the peak at 8192: w[n] equals w[16384 - n] exactly, with w[0] = 0 having no
    // partner.
    for (int n = 1; n < 8192; ++n)
        ASSERT_EQ (w[n], w[16384 - n]) << n;

    EXPECT_NEAR (w[4096], 0.5, 1e-15);
    EXPECT_EQ (sumInIndexOrder (w, 16384), 8191.99999999999);

    // Each stored window sum must equal the sum recomputed in index order.
    for (double sum : rtConstB.windowSums)
        EXPECT_EQ (sum, 8191.99999999999);
}

TEST (ConstantTables, SmoothingKernelsAreScaledGaussians)
{
    const double expectedHalf[6] = { 0.0001070739316637446, 0.0019074442690730727, 0.01791725593173754, 0.08874474958608174, 0.2317743495287874, 0.31918289179699966 };

    for (int path = 0; path < 5; ++path)
    {
        const double* gaussian = rtConstB.pathKernels[path][0];
        const double* kernel = rtConstB.pathKernels[path][1];
        // Each path holds a pair of 11-point arrays: the unscaled Gaussian, with 1.0 at its centre
        // index 5, and the kernel.
        EXPECT_EQ (gaussian[5], 1.0);

        for (int i = 0; i < 11; ++i)
        {
            EXPECT_EQ (kernel[i], expectedHalf[i < 6 ? i : 10 - i]) << path << ' ' << i;
            // The Gaussian is exp(-0.5 (0.8 (i - 5))²); at i = 4 that is exp(-0.32), about 0.726.
            EXPECT_NEAR (gaussian[i], std::exp (-0.5 * std::pow (0.8 * (i - 5), 2)), 1e-16) << i;
            EXPECT_NEAR (kernel[i], gaussian[i] * 0.31918289179699966, 1e-16) << i;
        }

        // After scaling by 0.31918289179699966 the 11 taps sum to 1.0000846382916866, slightly
        // above 1.
        EXPECT_EQ (sumInIndexOrder (kernel, 11), 1.0000846382916866);
    }
}

TEST (ConstantTables, InstanceParameters)
{
    EXPECT_EQ (rtInstP.lfeGain, 0.707);
    EXPECT_EQ (rtInstP.frontLeftGain, 1.6);
    EXPECT_EQ (rtInstP.frontRightGain, 1.6);
    EXPECT_EQ (rtInstP.commonShare, 0.5);
    EXPECT_EQ (rtInstP.commonWeight, 0.707);
}
