// Per-bin steering of the stereo spectra onto the five main outputs. Each
// path spectrum is one input spectrum (left, right or their sum) times a real
// gain per bin: a ratio of the bin's side and common magnitudes, smoothed
// across frequency and clamped, times the path weight w / (w + eps).
//
// Only bins 0 .. 8192 are formed: the spectra of real frames are conjugate
// symmetric, so every ratio above bin 8192 mirrors one below it.

#pragma once

#include "codegen_template.h"

namespace Path
{
enum : int
{
    Lf,
    Rf,
    C,
    Ls,
    Rs
};
}

// From specL and specR: specSum, the five ratios in work rows 0 .. 4 (bin k at
// index binRowOffset + k, with the edges that the smoothing reads filled in)
// and the three per-bin factors w / (w + eps) * 0.707 / 16384 in work rows 5
// (Lf), 6 (Rf) and 7 (C, Ls, Rs). The 1/16384 of the inverse transform rides
// along: scaling by a power of two is exact.
void formRatios (DW& dw, const InstP& instP);

// Path p's spectrum into pathSpec: its ratio smoothed with the path's kernel,
// clamped to [0.0001, 8.0], times the path's factor and input spectrum.
void formPathSpectrum (DW& dw, int path);
