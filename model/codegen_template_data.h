// Read-only tables of the upmix model, shared by every instance.

#pragma once

#include "ModelTypes.h"

struct ConstP
{
    double crossoverTaps[501]; // low-pass h[0..500], symmetric, sums to 1
    double interpPhase0[24]; // half-band interpolator, even outputs
    double interpPhase1[24]; // half-band interpolator, odd outputs
    double cosTab[12288]; // cos(2*pi*k/16384), three quarters of a period
    double decimCoeffs[48]; // branch 0 (0..23), then branch 1 (24..47)
};

struct ConstB
{
    double window[16384]; // periodic Hann
    double pathKernels[5][2][11]; // per path (Lf, Rf, C, Ls, Rs): Gaussian, then smoothing kernel
    double windowSums[5]; // per path
};

extern const ConstP rtConstP;
extern const ConstB rtConstB;
extern const InstP rtInstP;
