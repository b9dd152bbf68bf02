// Per-bin steering of the stereo spectra onto the five main outputs. Each
// path spectrum is one input spectrum (left, right or their sum) times a real
// gain per bin: a ratio of the bin's side and common magnitudes, smoothed
// across frequency and clamped. The stage keeps nothing between steps; all of
// its per-bin quantities live in the work arrays of DW (see WorkRows.h).

#pragma once

#include "ReferenceModel.h"

namespace reference
{

constexpr int spectrumBins = 16384;
constexpr int smoothingTaps = 11;
constexpr int smoothedLength = spectrumBins + smoothingTaps - 1; // 16394

// Main output paths, in the order they are formed and synthesised.
namespace Path
{
    enum : int
    {
        Lf,
        Rf,
        C,
        Ls,
        Rs,
        count
    };
}

// |re + i im| by scaling with the larger part; 0 for a zero bin without a
// division, NaN for a NaN part.
double safeHypot (double re, double im);

// Upper bound tested first; NaN fails both tests and passes unchanged.
inline double clampMask (double m)
{
    if (m > 8.0)
        return 8.0;
    if (m < 0.0001)
        return 0.0001;
    return m;
}

// From specL and specR: specSum and the rows |S|, P, aL, aR and b.
void CommonMagnitude (DW& dw, const InstP& instP);

// The ratio r_p of one path into the ratio row.
void PanMask (DW& dw, int path);

// Full linear convolution of the 16384 ratios with an 11-tap kernel into
// `smoothed` (16394 values), then the clamped centred value smoothed[k + 5]
// into mask[k].
void MaskSmoother (const double* ratio, const double* kernel, double* smoothed, double* mask);

// Path p's spectrum into pathSpec from the mask row and the common rows.
void formPathSpectrum (DW& dw, int path);

// PanMask, MaskSmoother with the path's kernel, then formPathSpectrum.
void formSteeredSpectrum (DW& dw, int path);
} // namespace reference
