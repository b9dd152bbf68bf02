// The crossover at the host rate: the low band of each input by fast
// convolution with the 501-tap low-pass, and the high band as the input
// delayed by 250 samples minus the low band.

#pragma once

#include "FftPlans.h"
#include "codegen_template.h"

// Low bands of both inputs into lowBand, high bands into highBand; keeps the
// last 500 input samples in crossoverState. Reads delayState, which the step
// updates at its end. Uses work rows 0 and 1 and pathSpec as scratch.
//
// A frame whose input or history holds a non-finite sample takes direct
// filter sums instead: a transform would spread that sample over the whole
// frame, while each filter output can only see the 501 samples it sums.
void splitBands (DW& dw, const FftPlans& plans);
