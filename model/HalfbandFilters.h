// The half-band filters around the transform stage: the interpolators that
// take the high bands and the summed low bands to twice the rate, and the
// decimator that brings the six outputs back to the host rate. Both filters
// are symmetric, so each pair of mirrored samples is added before its tap
// multiplies it.

#pragma once

#include "codegen_template.h"

// Upsamples 1024 samples by two into 2048: even outputs are the input twelve
// samples earlier, odd outputs the half-band interpolation. `history` holds
// the 23 samples before the block, oldest first, and takes the block's last
// 23. `scratch` holds at least 1047 doubles.
void interpolateHalfband (const double* in, double* history, double* out, double* scratch);

// Decimates the six preDecim rows by two into decimOut; updates decimSum,
// decimTaps and decimTapIndex. Uses work rows 0 and 1 as scratch.
void decimateOutputs (DW& dw);
