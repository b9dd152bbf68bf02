/*
 * Builds the per-bin steering masks and the masked spectrum for each of the five output paths.
 * CommonMagnitude runs first for the step: from the two channel spectra it writes specSum and the
 * sum, common, side and front-common magnitude rows into work rows of DW. formSteeredSpectrum then
 * runs per path, chaining PanMask (a ratio per bin), MaskSmoother (convolution with the path's
 * kernel, centred and clamped) and formPathSpectrum, which scales one input spectrum into
 * pathSpec. pathSpec and the ratio and mask rows are overwritten by each path.
 */
#include "SteeringMasks.h"

#include "WorkRows.h"
#include "codegen_template_data.h"

#include <algorithm>
#include <cmath>

namespace reference
{

namespace
{
    constexpr double epsilon = 1e-6; // keeps every denominator away from zero
    constexpr double pathFactor = 0.707;

    // Front ratio |(a + b) - |a - b|| / ((a + b) + eps): largest where the side
    // magnitude a equals the weighted common magnitude b.
    void frontRatio (const double* side, const double* common, double* ratio)
    {
        // (a + b) - |a - b| equals 2 min(a, b), so a = b = 1 gives almost 1 and a = 3, b = 1 gives
        // 0.5.
        for (int k = 0; k < spectrumBins; ++k)
        {
            const double a = side[k];
            const double b = common[k];
            ratio[k] = std::fabs ((a + b) - std::fabs (a - b)) / ((a + b) + epsilon);
        }
    }

    // numerator / (|S| + eps), with the numerator's absolute value when asked.
    void sumRatio (const double* numerator, bool absolute, const double* sumMagnitude, double* ratio)
    {
        for (int k = 0; k < spectrumBins; ++k)
            ratio[k] = (absolute ? std::fabs (numerator[k]) : numerator[k]) / (sumMagnitude[k] + epsilon);
    }

    // Y[k] = (X[k] * ((w * g) * 0.707)) * (1 / (w + eps)), part by part.
    void applyMask (const creal_T* input, const double* weight, const double* mask, creal_T* output)
    {
        // When w is far above eps the weight cancels and Y is about X * mask * 0.707; w = 0 gives
        // zero output. The product order is kept fixed.
        for (int k = 0; k < spectrumBins; ++k)
        {
            const double w = weight[k];
            const double gain = (w * mask[k]) * pathFactor;
            const double reciprocal = 1.0 / (w + epsilon);
            output[k].re = (input[k].re * gain) * reciprocal;
            output[k].im = (input[k].im * gain) * reciprocal;
        }
    }
} // namespace

double safeHypot (double re, double im)
{
    // Dividing by the larger part avoids squaring it at full size: (3, 4) gives 4 * sqrt(0.75^2 +
    // 1) = 5.
    const double x = std::fabs (re);
    const double y = std::fabs (im);

    if (y > x)
    {
        const double r = x / y;
        return y * std::sqrt (r * r + 1.0);
    }

    if (x > y)
    {
        const double r = y / x;
        return x * std::sqrt (r * r + 1.0);
    }

    // Equal parts give x * sqrt 2, so (0, 0) gives 0; with a NaN part both comparisons fail and
    // NaN comes back through one of the two returns.
    if (! std::isnan (y))
        return x * 1.4142135623730951;

    return y;
}

// Must run before formSteeredSpectrum for any path: it fills specSum and the magnitude rows every
// path reads.
void CommonMagnitude (DW& dw, const InstP& instP)
{
    double* sumMagnitude = dw.work[WorkRow::sumMagnitude];
    double* common = dw.work[WorkRow::commonMagnitude];
    double* sideL = dw.work[WorkRow::sideLeft];
    double* sideR = dw.work[WorkRow::sideRight];
    double* frontCommon = dw.work[WorkRow::frontCommon];

    for (int k = 0; k < spectrumBins; ++k)
    {
        const creal_T xl = dw.specL[k];
        const creal_T xr = dw.specR[k];

        const creal_T s = { xl.re + xr.re, xl.im + xr.im };
        dw.specSum[k] = s;
        const double dRe = xl.re - xr.re;
        const double dIm = xl.im - xr.im;

        const double sMag = safeHypot (s.re, s.im);
        const double dMag = safeHypot (dRe, dIm);
        // For L = R = (1, 0): sMag = 2, dMag = 0, p = 2, and each side row is 1 - 2 * commonShare.
        const double p = std::fabs (sMag - dMag);
        const double c = instP.commonShare * p;

        sumMagnitude[k] = sMag;
        common[k] = p;
        sideL[k] = safeHypot (xl.re, xl.im) - c;
        frontCommon[k] = instP.commonWeight * p;
        sideR[k] = safeHypot (xr.re, xr.im) - c;
    }
}

void PanMask (DW& dw, int path)
{
    const double* sumMagnitude = dw.work[WorkRow::sumMagnitude];
    double* ratio = dw.work[WorkRow::ratio];

    switch (path)
    {
        case Path::Lf:
            frontRatio (dw.work[WorkRow::sideLeft], dw.work[WorkRow::frontCommon], ratio);
            break;
        case Path::Rf:
            frontRatio (dw.work[WorkRow::sideRight], dw.work[WorkRow::frontCommon], ratio);
            break;
        case Path::C:
            sumRatio (dw.work[WorkRow::commonMagnitude], false, sumMagnitude, ratio);
            break;
        case Path::Ls:
            sumRatio (dw.work[WorkRow::sideLeft], true, sumMagnitude, ratio);
            break;
        case Path::Rs:
            sumRatio (dw.work[WorkRow::sideRight], true, sumMagnitude, ratio);
            break;
        default:
            break;
    }
}

void MaskSmoother (const double* ratio, const double* kernel, double* smoothed, double* mask)
{
    // Ratios outside 0 .. 16383 are zero, so the sum runs over the taps whose
    // bins exist, lowest tap first.
    for (int n = 0; n < smoothedLength; ++n)
    {
        // first keeps n - j at or below the last bin, last keeps it at or above 0; n = 0 gives
        // only ratio[0] * kernel[0]. The sum starts from the first valid product rather than 0.0.
        const int first = std::max (0, n - (spectrumBins - 1));
        const int last = std::min (smoothingTaps - 1, n);
        double sum = ratio[n - first] * kernel[first];
        for (int j = first + 1; j <= last; ++j)
            sum += ratio[n - j] * kernel[j];
        smoothed[n] = sum;
    }

    // Reading from half the taps onward centres the kernel on bin k and drops the partial sums at
    // both ends.
    constexpr int centre = smoothingTaps / 2;
    for (int k = 0; k < spectrumBins; ++k)
        mask[k] = clampMask (smoothed[k + centre]);
}

void formPathSpectrum (DW& dw, int path)
{
    const double* mask = dw.work[WorkRow::mask];
    const double* sumMagnitude = dw.work[WorkRow::sumMagnitude];

    switch (path)
    {
        case Path::Lf:
        case Path::Rf:
        {
            // Front weight aL + b (or aR + b), the denominator of the front ratio.
            const double* side = dw.work[path == Path::Lf ? WorkRow::sideLeft : WorkRow::sideRight];
            const double* frontCommon = dw.work[WorkRow::frontCommon];
            double* weight = dw.work[WorkRow::frontWeight];
            for (int k = 0; k < spectrumBins; ++k)
                weight[k] = side[k] + frontCommon[k];
            applyMask (path == Path::Lf ? dw.specL : dw.specR, weight, mask, dw.pathSpec);
            break;
        }
        case Path::C:
            // The C, Ls and Rs paths all take |L + R| as their weight, each with its own input
            // spectrum.
            applyMask (dw.specSum, sumMagnitude, mask, dw.pathSpec);
            break;
        case Path::Ls:
            applyMask (dw.specL, sumMagnitude, mask, dw.pathSpec);
            break;
        case Path::Rs:
            applyMask (dw.specR, sumMagnitude, mask, dw.pathSpec);
            break;
        default:
            break;
    }
}

void formSteeredSpectrum (DW& dw, int path)
{
    // The order matters: PanMask writes the ratio row, the smoother reads it and writes the mask
    // row, and formPathSpectrum reads that mask.
    PanMask (dw, path);
    MaskSmoother (dw.work[WorkRow::ratio], rtConstB.pathKernels[path][1], dw.smoothed, dw.work[WorkRow::mask]);
    formPathSpectrum (dw, path);
}
} // namespace reference
