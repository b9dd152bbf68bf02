#include "codegen_template_data.h"

#include "FilterDesign.h"

#include <cmath>

const InstP rtInstP = { 0.707, 1.6, 1.6, 0.5, 0.707 };

namespace
{
// Odd taps g[1], g[3], ..., g[23] of the 49-tap half-band prototype
// Kaiser(49, 7.856158) * sinc((n - 24) / 2). The filter runs against these
// exact values; evaluating the rule in double precision lands a few units
// in the last place away from some of them.
constexpr double halfbandOddTaps[12] = {
    -0.0002010766890850481,
    0.0007740754133129633,
    -0.0020428055285240435,
    0.004457108116602474,
    -0.00861802747915486,
    0.015322143464772446,
    -0.025682639904175544,
    0.04147118747689912,
    -0.06613834255360589,
    0.10840381318230942,
    -0.20034200470068872,
    0.6325760966512476
};

// Centre and first five taps of each path's smoothing kernel: the Gaussian
// exp(-0.5 (0.8 n)^2) scaled by 0.31918289179699966, fixed to these values.
constexpr double smoothingKernelHalf[6] = {
    0.0001070739316637446,
    0.0019074442690730727,
    0.01791725593173754,
    0.08874474958608174,
    0.2317743495287874,
    0.31918289179699966
};

// The index-order sum of the 16384 window values in double precision.
constexpr double hannWindowSum = 8191.99999999999;

void fillCrossover (double (&h)[501])
{
    // Kaiser-windowed sinc with its cut-off at 1/240 of Nyquist, computed for
    // the first half and mirrored so the taps are exactly symmetric.
    for (int n = 0; n <= 250; ++n)
    {
        h[n] = FilterDesign::kaiser (501, 0.5, n) * ((1.0 / 240.0) * FilterDesign::sinc ((n - 250) / 240.0));
        h[500 - n] = h[n];
    }

    double sum = 0.0;
    for (double tap : h)
        sum += tap;

    for (double& tap : h)
        tap /= sum;
}

ConstP makeConstP()
{
    ConstP p {};
    fillCrossover (p.crossoverTaps);

    for (int j = 0; j < 24; ++j)
    {
        const double odd = halfbandOddTaps[j < 12 ? j : 23 - j];
        const double even = j == 12 ? 1.0 : 0.0;
        p.interpPhase0[j] = even;
        p.interpPhase1[j] = odd;
        p.decimCoeffs[j] = odd / 2.0;
        p.decimCoeffs[24 + j] = even / 2.0;
    }

    for (int k = 0; k < 12288; ++k)
        p.cosTab[k] = std::cos (2.0 * M_PI * k / 16384.0);

    return p;
}

ConstB makeConstB()
{
    ConstB b {};

    // Periodic Hann, computed up to the peak and mirrored.
    for (int n = 0; n <= 8192; ++n)
    {
        b.window[n] = 0.5 * (1.0 - std::cos (2.0 * M_PI * n / 16384.0));
        if (n > 0)
            b.window[16384 - n] = b.window[n];
    }

    for (int path = 0; path < 5; ++path)
    {
        for (int i = 0; i < 11; ++i)
        {
            const double x = 0.8 * (i - 5);
            b.pathKernels[path][0][i] = std::exp (-0.5 * (x * x));
            b.pathKernels[path][1][i] = smoothingKernelHalf[i < 6 ? i : 10 - i];
        }

        b.windowSums[path] = hannWindowSum;
    }

    return b;
}
} // namespace

const ConstP rtConstP = makeConstP();
const ConstB rtConstB = makeConstB();
