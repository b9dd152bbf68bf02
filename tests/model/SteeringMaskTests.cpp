// Bit-exact expectations of the literal steering masks over all 16384 bins:
// they run against the reference model. The production model's masks are
// held to it by ModelEquivalenceTests.

#include "codegen_template_data.h"
#include "reference/SteeringMasks.h"
#include "reference/WorkRows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

using namespace reference;

namespace
{
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();
// Sum of a path kernel's taps; an interior bin with a flat ratio r gets a mask of r times this sum
// before clamping.
constexpr double kernelSum = 1.0000846382916866;
// The lower clamp 0.0001 times the 0.707 path scale: the gain of a path whose mask sits at its
// floor.
constexpr double floorGain = 0.0001 * 0.707;
// Far enough from both ends that the smoother's reach of five bins on each side stays inside the
// spectrum.
constexpr int interiorBin = 1000;

const double* kernelOf (int path) { return rtConstB.pathKernels[path][1]; }

// Forms one path's ratio, mask and spectrum; the rows are reused by the next path.
void formPath (DW& dw, int path)
{
    // PanMask writes the ratio row, MaskSmoother turns it into the mask row and formPathSpectrum
    // applies the mask; each reads the row the one before wrote, so the order is fixed.
    PanMask (dw, path);
    MaskSmoother (dw.work[WorkRow::ratio], kernelOf (path), dw.smoothed, dw.work[WorkRow::mask]);
    formPathSpectrum (dw, path);
}

// The spectrum a path's mask scales: left for Lf and Ls, right for Rf and Rs, specSum for any
// other path.
const creal_T& pathInput (const DW& dw, int path, int bin)
{
    switch (path)
    {
        case Path::Lf:
        case Path::Ls:
            return dw.specL[bin];
        case Path::Rf:
        case Path::Rs:
            return dw.specR[bin];
        default:
            return dw.specSum[bin];
    }
}
} // namespace

TEST (SteeringMasks, SafeHypot)
{
    struct Case
    {
        double re, im, expected;
    };
    const Case cases[] = {
        { 0.0, 0.0, 0.0 },
        { 3.0, 4.0, 5.0 },
        { -4.0, 3.0, 5.0 },
        { 1.0, -1.0, 1.4142135623730951 },
        { infinity, 1.0, infinity },
        { 1.0, -infinity, infinity },
        { infinity, infinity, infinity },
        { notANumber, 1.0, notANumber },
        { 1.0, notANumber, notANumber },
        { notANumber, notANumber, notANumber },
    };
    for (const auto& c : cases)
    {
        // NaN never compares equal, so NaN cases are checked with isnan instead of EXPECT_EQ.
        const double result = safeHypot (c.re, c.im);
        if (std::isnan (c.expected))
            EXPECT_TRUE (std::isnan (result)) << c.re << ", " << c.im;
        else
            EXPECT_EQ (result, c.expected) << c.re << ", " << c.im;
    }
}

TEST (SteeringMasks, ClampTestsUpperBoundFirstAndPassesNaN)
{
    struct Case
    {
        double in, expected;
    };
    // Just above 8 and infinity come down to 8; zero and negatives rise to 0.0001; values already
    // in range pass unchanged.
    const Case cases[] = {
        { 8.0, 8.0 },
        { 0.0001, 0.0001 },
        { 8.0000001, 8.0 },
        { 0.0, 0.0001 },
        { -3.0, 0.0001 },
        { 1.0, 1.0 },
        { infinity, 8.0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (clampMask (c.in), c.expected) << c.in;
    // NaN fails both bound comparisons, so it leaves the clamp as NaN.
    EXPECT_TRUE (std::isnan (clampMask (notANumber)));
}

// Every bin holds the same pair (XL, XR); an interior bin then sees a flat
// ratio, so its mask is clamp(ratio * kernel sum).
TEST (SteeringMasks, UniformSpectra)
{
    struct Case
    {
        const char* name;
        creal_T xl, xr;
        double ratio[Path::count]; // Lf, Rf, C, Ls, Rs
        double gain[Path::count]; // path spectrum over path input
    };
    // A path's gain is 0.707 times its mask, so an unclamped mask of ratio * kernelSum gives front
    // * ratio; e.g. C in "left 1, right 0.5" has ratio 0.6666662 and gain front * 0.6666662.
    const double front = 0.707 * kernelSum;
    // A 1e-6 term in the denominators makes identical inputs give C a ratio of 2 / (2 + 1e-6)
    // rather than 1 and opposite inputs 2e6; a path whose input spectrum is zero, such as Rf with
    // the right silent, has gain 0 whatever its mask.
    const Case cases[] = {
        { "silence", { 0, 0 }, { 0, 0 }, { 0, 0, 0, 0, 0 }, { 0, 0, 0, 0, 0 } },
        { "identical", { 0.6, 0.8 }, { 0.6, 0.8 }, { 0, 0, 2 / (2 + 1e-6), 0, 0 }, { floorGain, floorGain, front, floorGain, floorGain } },
        { "left 1, right 0.5", { 1, 0 }, { 0.5, 0 }, { 0.8284997, 0, 0.6666662, 0.3333331, 0 }, { front * 0.8284997, floorGain, front * 0.6666662, front * 0.3333331, floorGain } },
        { "right silent", { 0.6, 0.8 }, { 0, 0 }, { 0, 0, 0, 1 / (1 + 1e-6), 0 }, { floorGain, 0, floorGain, front, 0 } },
        { "opposite", { 0.6, 0.8 }, { -0.6, -0.8 }, { 0, 0, 2e6, 0, 0 }, { floorGain, floorGain, 0, 0, 0 } },
    };

    auto dw = std::make_unique<DW>();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::fill (dw->specL, dw->specL + spectrumBins, c.xl);
        std::fill (dw->specR, dw->specR + spectrumBins, c.xr);
        // Run once per input pair before any path is formed, as every test in this file does.
        CommonMagnitude (*dw, rtInstP);

        for (int path = 0; path < Path::count; ++path)
        {
            SCOPED_TRACE (path);
            formPath (*dw, path);

            const double ratio = dw->work[WorkRow::ratio][interiorBin];
            // The tolerance grows with the ratio, so the 2e6 case is held to a relative 5e-7.
            EXPECT_NEAR (ratio, c.ratio[path], 5e-7 * std::max (1.0, c.ratio[path]));
            EXPECT_NEAR (dw->work[WorkRow::mask][interiorBin], clampMask (ratio * kernelSum), 1e-12);

            const creal_T in = pathInput (*dw, path, interiorBin);
            const creal_T out = dw->pathSpec[interiorBin];
            // The tolerance is relative to the expected output, so a zero gain must give exactly
            // zero.
            EXPECT_NEAR (out.re, c.gain[path] * in.re, 1e-5 * std::fabs (c.gain[path] * in.re));
            EXPECT_NEAR (out.im, c.gain[path] * in.im, 1e-5 * std::fabs (c.gain[path] * in.im));

            // Every bin is checked, edges included, so silent or cancelling inputs may leave no
            // NaN anywhere in the path spectrum.
            for (int k = 0; k < spectrumBins; ++k)
                ASSERT_FALSE (std::isnan (dw->pathSpec[k].re) || std::isnan (dw->pathSpec[k].im)) << "bin " << k;
        }
    }
}

TEST (SteeringMasks, OppositeChannelsSilenceCentreAtTheUpperClamp)
{
    auto dw = std::make_unique<DW>();
    std::fill (dw->specL, dw->specL + spectrumBins, creal_T { 0.6, 0.8 });
    std::fill (dw->specR, dw->specR + spectrumBins, creal_T { -0.6, -0.8 });
    CommonMagnitude (*dw, rtInstP);
    formPath (*dw, Path::C);

    for (int k = 0; k < spectrumBins; ++k)
    {
        // Even the edge bins, where the smoother sees fewer taps, stay far above 8 before the
        // clamp; the zero sum spectrum then makes C exactly zero despite the largest gain.
        ASSERT_EQ (dw->work[WorkRow::mask][k], 8.0) << "bin " << k;
        ASSERT_EQ (dw->pathSpec[k].re, 0.0);
        ASSERT_EQ (dw->pathSpec[k].im, 0.0);
    }
}

TEST (SteeringMasks, SmoothingSeesOnlyExistingBinsAtTheEdges)
{
    std::vector<double> ratio (spectrumBins, 1.0), smoothed (smoothedLength), mask (spectrumBins);
    // With a flat ratio of 1 each mask value is the sum of the kernel taps that land on existing
    // bins.
    MaskSmoother (ratio.data(), kernelOf (Path::C), smoothed.data(), mask.data());

    // Bin 0 has no neighbours below it, so its mask falls to about two thirds of the full sum;
    // each bin further in gains one more tap.
    EXPECT_DOUBLE_EQ (mask[0], 0.6596337650443431);
    EXPECT_DOUBLE_EQ (mask[1], 0.8914081145731305);
    EXPECT_LT (mask[1], mask[2]);
    EXPECT_LT (mask[2], mask[3]);
    EXPECT_LT (mask[3], mask[4]);
    EXPECT_LT (mask[4], kernelSum);
    for (int k = 5; k < spectrumBins - 5; ++k)
        ASSERT_DOUBLE_EQ (mask[k], kernelSum) << "bin " << k;
    // The top five bins must equal the bottom five, so the edge loss is the same at both ends.
    for (int d = 0; d < 5; ++d)
        EXPECT_DOUBLE_EQ (mask[spectrumBins - 1 - d], mask[d]);
}

TEST (SteeringMasks, BinsAboveNyquistMirrorTheLowerHalf)
{
    // Conjugate-symmetric random spectra, as the forward transform gives.
    std::mt19937_64 rng (5);
    std::uniform_real_distribution<double> dist (-1.0, 1.0);
    auto dw = std::make_unique<DW>();
    for (creal_T* x : { dw->specL, dw->specR })
    {
        // Bin 0 and the middle bin get a zero imaginary part, as for a real frame.
        for (int k = 0; k <= spectrumBins / 2; ++k)
            x[k] = { dist (rng), (k == 0 || k == spectrumBins / 2) ? 0.0 : dist (rng) };
        for (int k = 1; k < spectrumBins / 2; ++k)
            x[spectrumBins - k] = { x[k].re, -x[k].im };
    }
    CommonMagnitude (*dw, rtInstP);

    for (int path = 0; path < Path::count; ++path)
    {
        SCOPED_TRACE (path);
        formPath (*dw, path);
        const double* ratio = dw->work[WorkRow::ratio];
        const double* mask = dw->work[WorkRow::mask];

        // Exact equality: the ratio at bin N - k must come out to the same bits as at bin k.
        for (int k = 1; k < spectrumBins / 2; ++k)
            ASSERT_EQ (ratio[spectrumBins - k], ratio[k]) << "bin " << k;
        // Bins 8188 .. 8192 smooth over 8193 .. 8197, which mirror 8191 .. 8187.
        for (int d = 1; d <= 4; ++d)
            EXPECT_NEAR (mask[8192 + d], mask[8192 - d], 1e-14 * mask[8192 - d]);
    }
}

TEST (SteeringMasks, NaNBinReachesFiveNeighboursOnEachSide)
{
    auto dw = std::make_unique<DW>();
    std::fill (dw->specL, dw->specL + spectrumBins, creal_T { 0.6, 0.8 });
    std::fill (dw->specR, dw->specR + spectrumBins, creal_T { 0.2, -0.1 });
    // One NaN part at bin 2000 spoils that bin's magnitude; the smoother's five-bin reach spreads
    // it to bins 1995 through 2005 and no further.
    dw->specL[2000].im = notANumber;
    CommonMagnitude (*dw, rtInstP);

    for (int path = 0; path < Path::count; ++path)
    {
        SCOPED_TRACE (path);
        formPath (*dw, path);
        for (int k = 1990; k <= 2010; ++k)
        {
            // Bins 1990 to 1994 and 2006 to 2010 lie just outside that reach and must stay finite.
            const bool expectNaN = k >= 1995 && k <= 2005;
            EXPECT_EQ (std::isnan (dw->work[WorkRow::mask][k]), expectNaN) << "bin " << k;
            EXPECT_EQ (std::isnan (dw->pathSpec[k].re), expectNaN) << "bin " << k;
        }
    }
}
