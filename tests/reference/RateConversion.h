// The model's multirate front and back end: the crossover that splits each
// input into a low and a high band at the host rate, the half-band
// interpolators to twice the rate, the LFE delay line and the half-band
// decimator back to the host rate. Every sum starts from 0.0 and adds its
// products in a fixed order, so results are reproducible to the bit.

#pragma once

#include "ReferenceModel.h"

namespace reference
{

// Low band of both inputs into lowBand; the input delayed by 250 samples
// minus the low band into highBand. Updates crossoverState.
void CrossoverLowpass (DW& dw);

// Upsamples 1024 samples by two into 2048 with the half-band taps; history
// holds the 23 input samples before this block, newest first, and is
// updated for the next block.
void HalfbandInterpolator (const double* in, double* history, double* out);

// The LFE row of preDecim: lfeGain times the oldest 2048 samples of the
// LFE delay line.
void placeLfeBlock (DW& dw, const InstP& instP);

// Decimates the six preDecim rows by two into decimOut. Updates the
// accumulators, the tap buffers and the shared indices.
void HalfbandDecimator (DW& dw);

// Upsamples both low bands into the step's work memory for the LFE path.
void LfeInterpolator (DW& dw);

// End of step: keeps the last 250 input samples for the next crossover delay.
void storeDelayState (DW& dw);

// End of step: moves the LFE delay line down by one hop and appends the sum
// of the two upsampled low bands that LfeInterpolator produced.
void advanceLfeDelayLine (DW& dw);
} // namespace reference
